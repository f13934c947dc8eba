// Failures of a turn as the chat screen shows them: each error becomes a code once, and every
// text comes from the catalogue by that code. Nothing here reads an error's message.
import { FailClosedError } from '../kloak/index';
import { ChatCapacityError, ChatHttpError, ChatPlanError, ChatTurnError } from './errors';
import { isOutsideModel, modelTitle } from './models';
import { texts } from './texts';

// The service's own codes pass through unchanged; these are the ones the screen knows.
export const failureCodes = {
  notProtected: 'not_protected',
  atCapacity: 'at_capacity',
  signIn: 'sign_in',
  providerUnavailable: 'provider_unavailable',
  providerNotAllowed: 'provider_not_allowed',
  timeout: 'timeout',
  pictureTimeout: 'picture_timeout',
  emptyReply: 'empty_reply',
  noReply: 'no_reply',
} as const;

// `serviceMessage` is the service's own text for a coded refusal, empty when it sent none.
export type ChatFailure = { code: string; serviceMessage: string };

export type TimerState = { timedOut: boolean; whilePictureWait: boolean };

export function chatFailureOf(error: unknown, timer: TimerState): ChatFailure {
  const own = (code: string): ChatFailure => ({ code, serviceMessage: '' });
  if (error instanceof FailClosedError) return own(failureCodes.notProtected);
  if (error instanceof ChatCapacityError || error instanceof ChatPlanError)
    return { code: error.code, serviceMessage: error.serviceMessage };
  if (error instanceof ChatHttpError && error.status === 401) return own(failureCodes.signIn);
  if (error instanceof ChatTurnError && error.code === 'empty_reply') return own(failureCodes.emptyReply);
  if (timer.timedOut) return own(timer.whilePictureWait ? failureCodes.pictureTimeout : failureCodes.timeout);
  return own(failureCodes.noReply);
}

const isModelFailure = (code: string) =>
  code === failureCodes.providerUnavailable || code === failureCodes.providerNotAllowed;

// Failures that are not the service's answer: the call broke, timed out or brought nothing.
const isCallFailure = (code: string) =>
  code === failureCodes.noReply || code === failureCodes.timeout || code === failureCodes.pictureTimeout;

const fixedReplyTexts: Readonly<Record<string, () => string>> = {
  [failureCodes.notProtected]: texts.notProtected,
  [failureCodes.signIn]: texts.signIn,
  [failureCodes.timeout]: texts.timeout,
  [failureCodes.pictureTimeout]: texts.pictureTimeout,
  [failureCodes.emptyReply]: texts.miss,
  [failureCodes.noReply]: texts.miss,
};

// The text appended as the assistant's answer when a turn fails after the user's turn was added.
export function failureReplyText(failure: ChatFailure, model: string): string {
  const { code, serviceMessage } = failure;
  if (code === failureCodes.atCapacity) return serviceMessage || texts.atCapacity();
  if (isModelFailure(code))
    return isOutsideModel(model) ? texts.modelCouldNotAnswer(modelTitle(model)) : texts.couldNotComplete();
  const fixed = fixedReplyTexts[code];
  if (fixed) return fixed();
  // Any other coded refusal of the service: its own words, else the catalogue's.
  return serviceMessage || texts.couldNotComplete();
}

// The error line above the composer.
export function failureErrorLine(failure: ChatFailure, model: string, turnAdded: boolean): string {
  if (isCallFailure(failure.code) && !turnAdded) return texts.unavailable();
  return failureReplyText(failure, model);
}

// The error of an alternative answer that failed.
export function compareFailureText(failure: ChatFailure): string {
  if (failure.serviceMessage) return failure.serviceMessage;
  if (failure.code === failureCodes.timeout) return texts.timeout();
  return texts.couldNotReach();
}

// Sends that stop before any call, each with the line it shows (none for those the screen
// answers with a dialog of its own).
export type RefusalCode =
  | 'first-run'
  | 'offline'
  | 'read-only'
  | 'busy'
  | 'consent'
  | 'second-photo'
  | 'photo-vision'
  | 'unreadable-photo'
  | 'deep-review-follow-up'
  | 'scanned'
  | 'too-large'
  | 'deep-review'
  | 'exact-lookup'
  | 'empty'
  | 'review-cancelled'
  | 'not-an-answer';

const refusalTexts: Partial<Record<RefusalCode, () => string>> = {
  offline: texts.offline,
  'read-only': texts.readOnly,
  'second-photo': texts.secondPhoto,
  'photo-vision': texts.photoVision,
  'unreadable-photo': texts.attachPhotoAgain,
};

export function refusalLine(reason: RefusalCode): string | undefined {
  return refusalTexts[reason]?.();
}
