// The complete vocabulary of failures of the service's calls (chat and document jobs). Every
// failure carries a code (or, for a failure of the call itself, its HTTP status); the screens
// sort failures by those alone and take their texts from the catalogue, so a translated
// catalogue changes no decision.
import { texts } from './texts';

export class ChatCapacityError extends Error {
  readonly code = 'at_capacity';
  constructor(readonly serviceMessage = '') {
    super(serviceMessage || texts.atCapacity());
    this.name = 'ChatCapacityError';
  }
}

// A coded refusal of the service. `serviceMessage` is the service's own text, empty when it
// sent none; the message falls back to `fallback` so that a log still reads.
export class ChatPlanError extends Error {
  constructor(
    readonly code: string,
    readonly serviceMessage: string,
    fallback = code,
  ) {
    super(serviceMessage || fallback);
    this.name = 'ChatPlanError';
  }
}

// A failure of the call outside the service's coded answers. Its message is for developers;
// nothing shows it.
export class ChatHttpError extends Error {
  constructor(
    readonly status: number | 'empty body' | 'line too long',
    call = 'chat',
  ) {
    super(`${call} HTTP ${status}`);
  }
}

// Failures the send flow itself decides.
export type TurnFailureCode = 'timeout' | 'empty_reply';
export class ChatTurnError extends Error {
  constructor(readonly code: TurnFailureCode) {
    super(code);
    this.name = 'ChatTurnError';
  }
}

type ErrorBody = { code: string; message: string };

export function readErrorBody(text: string): ErrorBody {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { code: '', message: '' };
  }
  return errorBodyOf(value);
}

/** The code and message of an error reply already parsed as JSON. */
export function errorBodyOf(value: unknown): ErrorBody {
  if (typeof value !== 'object' || value === null) return { code: '', message: '' };
  const record = value as { error?: { code?: unknown; message?: unknown }; detail?: unknown };
  const error = typeof record.error === 'object' && record.error !== null ? record.error : {};
  const code = typeof error.code === 'string' ? error.code : '';
  const message =
    typeof error.message === 'string' ? error.message : typeof record.detail === 'string' ? record.detail : '';
  return { code, message };
}

// Two failures are sorted by the service's wording, here and below. It shares its texts with the
// phone app and sends no code of its own for "sign in again on the iPhone". Such a message is a
// sign-in failure whatever code came with it, and its wording does not apply here.
const mentionsPhone = (message: string) => message.toLowerCase().includes('iphone');
const asksPhoneSignIn = (message: string) => mentionsPhone(message) && /sign in|expired|log in/i.test(message);

// What differs between the calls when they fail: the name in their developers' messages, the
// message of a sign-in failure without the service's own words, and whether the call reaches a
// model provider (only the chat call does): then a 403 without a code means the provider
// refused, and a message naming the upstream's HTTP status means it failed.
export type ServiceCall = { name: string; signInMessage: () => string; reachesProvider: boolean };

export const chatCall: ServiceCall = { name: 'chat', signInMessage: () => texts.signIn(), reachesProvider: true };
export const documentJobCall: ServiceCall = {
  name: 'document job',
  signInMessage: () => 'Sign in required.',
  reachesProvider: false,
};

// The service passes a model provider's failure on in its own words ("upstream HTTP 502"),
// whatever its code or status.
const namesUpstreamFailure = (message: string) => /upstream http/i.test(message);
const providerFailure = () => new ChatPlanError('provider_unavailable', '', texts.providerUnavailable());

function signInError(serviceMessage: string, call: ServiceCall): ChatPlanError {
  return new ChatPlanError('sign_in', serviceMessage, call.signInMessage());
}

function codedError(code: string, serviceMessage: string, fallback: string, call: ServiceCall): ChatPlanError {
  return asksPhoneSignIn(serviceMessage) ? signInError('', call) : new ChatPlanError(code, serviceMessage, fallback);
}

// The error for a non-success answer of one of the service's calls.
export function errorForStatus(status: number, body: ErrorBody, call: ServiceCall = chatCall): Error {
  const { code, message } = body;
  if (status === 503 && code === 'at_capacity') return new ChatCapacityError(message);
  if (status === 401) return signInError(mentionsPhone(message) ? '' : message, call);
  if (call.reachesProvider && namesUpstreamFailure(message)) return providerFailure();
  if ([400, 403, 409, 429].includes(status) && code)
    return codedError(code, message, `${call.name} HTTP ${status}`, call);
  if (status === 403 && call.reachesProvider) return new ChatPlanError('provider_unavailable', '', texts.cannotReach());
  return new ChatHttpError(status, call.name);
}

// A stream "error" event.
export function errorForStreamEvent(data: string): ChatPlanError {
  let code = 'provider_unavailable';
  let message = '';
  try {
    const value = JSON.parse(data.trim()) as { error?: { code?: unknown; message?: unknown } };
    const error = value && typeof value === 'object' ? value.error : undefined;
    if (error && typeof error === 'object') {
      if (typeof error.code === 'string' && error.code) code = error.code;
      if (typeof error.message === 'string' && error.message) message = error.message;
    }
  } catch {
    /* unreadable data keeps the defaults */
  }
  if (namesUpstreamFailure(message)) return providerFailure();
  return codedError(code, message, texts.providerUnavailable(), chatCall);
}
