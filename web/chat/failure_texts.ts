// Failures of a turn as the chat screen shows them: each error becomes a code once, and every
// text comes from the catalogue by that code. Nothing here reads an error's message.
import { FailClosedError } from '../kloak/index';
import { ChatCapacityError, ChatHttpError, ChatPlanError, ChatTurnError } from './errors';
import { isOutsideModel, modelTitle } from './models';
import { translate } from '../i18n/index';
import { chatTextKeys, texts } from './texts';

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

// Sends that stop before any call. Each has its answer in `refusalAnswers`, so a code added
// here without one does not compile, and the table's test reads every code.
export const refusalCodes = [
  'first-run',
  'offline',
  'read-only',
  'busy',
  'consent',
  'second-photo',
  'photo-vision',
  'unreadable-photo',
  'scanned',
  'too-large',
  'deep-review',
  'exact-lookup',
  'empty',
  'review-cancelled',
  'not-an-answer',
] as const;
export type RefusalCode = (typeof refusalCodes)[number];

// The dialogs that answer a refusal: the attached file's (the documents side draws it) and the
// exact lookup's (the chat screen's own).
export type RefusalDialog = 'file' | 'exact-lookup';

// How the user learns why the send stopped: the line above the composer, a dialog, or nothing
// more because the user's own answer to a dialog stopped it (`chosen`) or the press has nothing
// to act on, as the screen already shows (`ignored`: a send still running, an empty composer).
export type RefusalAnswer =
  { kind: 'line'; key: string } | { kind: 'dialog'; dialog: RefusalDialog } | { kind: 'chosen' } | { kind: 'ignored' };

export const refusalAnswers = {
  // The first-run screens stand in front of the chat until they are done.
  'first-run': { kind: 'ignored' },
  offline: { kind: 'line', key: chatTextKeys.offline },
  'read-only': { kind: 'line', key: chatTextKeys.readOnly },
  busy: { kind: 'ignored' },
  consent: { kind: 'chosen' },
  'second-photo': { kind: 'line', key: chatTextKeys.secondPhoto },
  'photo-vision': { kind: 'line', key: chatTextKeys.photoVision },
  'unreadable-photo': { kind: 'line', key: chatTextKeys.attachPhotoAgain },
  scanned: { kind: 'dialog', dialog: 'file' },
  'too-large': { kind: 'dialog', dialog: 'file' },
  'deep-review': { kind: 'dialog', dialog: 'file' },
  'exact-lookup': { kind: 'dialog', dialog: 'exact-lookup' },
  empty: { kind: 'ignored' },
  'review-cancelled': { kind: 'chosen' },
  // Regenerate offered only under answers; anything else has nothing to ask again.
  'not-an-answer': { kind: 'ignored' },
} as const satisfies Readonly<Record<RefusalCode, RefusalAnswer>>;

// The refusals one dialog answers, read from the table.
export type RefusalsAnsweredBy<D extends RefusalDialog> = {
  [K in RefusalCode]: (typeof refusalAnswers)[K] extends { dialog: D } ? K : never;
}[RefusalCode];

// The line a refusal shows above the composer, if it is answered by one.
export function refusalLine(reason: RefusalCode): string | undefined {
  const answer: RefusalAnswer = refusalAnswers[reason];
  return answer.kind === 'line' ? translate(answer.key) : undefined;
}

// The dialog that answers a refusal, if any.
export function refusalDialog(reason: RefusalCode): RefusalDialog | undefined {
  const answer: RefusalAnswer = refusalAnswers[reason];
  return answer.kind === 'dialog' ? answer.dialog : undefined;
}
