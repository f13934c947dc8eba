// The complete vocabulary of chat call failures; the send flow maps these to screen texts.

export const capacityMessage =
  'Orvane is at capacity right now. Your request was not processed or charged. Please try again shortly.';
export const signInExpiredMessage = 'Sign in expired. Log in again, then send.';
export const cannotReachMessage = "Can't reach Orvane. Send again.";
export const providerUnavailableMessage = 'That AI is temporarily unavailable.';

export class ChatCapacityError extends Error {
  readonly code = 'at_capacity';
  constructor(message?: string) {
    super(message || capacityMessage);
    this.name = 'ChatCapacityError';
  }
}

export class ChatPlanError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = 'ChatPlanError';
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

// The error for a non-success answer of the chat call.
export function errorForStatus(status: number, body: ErrorBody): Error {
  const { code, message } = body;
  if (status === 503 && code === 'at_capacity') return new ChatCapacityError(message);
  if (status === 401) {
    const useService = message !== '' && !message.toLowerCase().includes('iphone');
    return new ChatPlanError('sign_in', useService ? message : signInExpiredMessage);
  }
  if ([400, 403, 409, 429].includes(status) && code) return new ChatPlanError(code, message || `chat HTTP ${status}`);
  if (status === 403) return new ChatPlanError('provider_unavailable', cannotReachMessage);
  return new Error(`chat HTTP ${status}`);
}

// A stream "error" event.
export function errorForStreamEvent(data: string): ChatPlanError {
  let code = 'provider_unavailable';
  let message = providerUnavailableMessage;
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
  return new ChatPlanError(code, message);
}
