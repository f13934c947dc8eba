// The complete vocabulary of chat call failures. Every failure carries a code (or, for a
// failure of the call itself, its HTTP status); the screens sort failures by those alone and
// take their texts from the catalogue, so a translated catalogue changes no decision.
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
  constructor(readonly status: number | 'empty body' | 'line too long') {
    super(`chat HTTP ${status}`);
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
  if (typeof value !== 'object' || value === null) return { code: '', message: '' };
  const record = value as { error?: { code?: unknown; message?: unknown }; detail?: unknown };
  const error = typeof record.error === 'object' && record.error !== null ? record.error : {};
  const code = typeof error.code === 'string' ? error.code : '';
  const message =
    typeof error.message === 'string' ? error.message : typeof record.detail === 'string' ? record.detail : '';
  return { code, message };
}

// The service shares its texts with the phone app. A message about signing in again on the
// iPhone is a sign-in failure whatever code came with it, and its wording does not apply here.
const mentionsPhone = (message: string) => message.toLowerCase().includes('iphone');
const asksPhoneSignIn = (message: string) => mentionsPhone(message) && /sign in|expired|log in/i.test(message);

function signInError(serviceMessage: string): ChatPlanError {
  return new ChatPlanError('sign_in', serviceMessage, texts.signIn());
}

function codedError(code: string, serviceMessage: string, fallback: string): ChatPlanError {
  return asksPhoneSignIn(serviceMessage) ? signInError('') : new ChatPlanError(code, serviceMessage, fallback);
}

// The error for a non-success answer of the chat call.
export function errorForStatus(status: number, body: ErrorBody): Error {
  const { code, message } = body;
  if (status === 503 && code === 'at_capacity') return new ChatCapacityError(message);
  if (status === 401) return signInError(mentionsPhone(message) ? '' : message);
  if ([400, 403, 409, 429].includes(status) && code) return codedError(code, message, `chat HTTP ${status}`);
  if (status === 403) return new ChatPlanError('provider_unavailable', '', texts.cannotReach());
  return new ChatHttpError(status);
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
  return codedError(code, message, texts.providerUnavailable());
}
