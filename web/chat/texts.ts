// The chat engine's screen texts, each looked up in the text catalogue by its key. No English
// lives here: a translated catalogue changes every text and nothing else.
import { translate } from '../i18n/index';
import type { ContextNotice } from './context';

export const chatTextKeys = {
  offline: 'offline.send',
  readOnly: 'send.readOnly',
  secondPhoto: 'attach.secondPhotoNeedsDirect',
  photoVision: 'send.photoVision',
  attachPhotoAgain: 'send.attachPhotoAgain',
  timeout: 'send.timeout',
  pictureTimeout: 'send.pictureTimeout',
  miss: 'send.miss',
  signIn: 'send.signIn',
  atCapacity: 'send.atCapacity',
  cannotReach: 'send.cannotReach',
  providerUnavailable: 'send.providerUnavailable',
  couldNotComplete: 'send.couldNotComplete',
  modelCouldNotAnswer: 'send.modelCouldNotAnswer',
  notProtected: 'send.notProtected',
  unavailable: 'send.unavailable',
  keepFailed: 'chats.keep.failed',
  noReply: 'chrome.compare.noReply',
  couldNotReach: 'chrome.compare.couldNotReach',
  instructionsNotSent: 'projects.instructionsNotSent',
  longFilesOrvane: 'chooser.longFilesOrvane',
  briefSaved: 'progress.briefSaved',
  fileClipped: 'progress.fileClipped',
} as const;

export type ChatTextName = keyof typeof chatTextKeys;

const text = (name: ChatTextName) => () => translate(chatTextKeys[name]);

export const texts = {
  offline: text('offline'),
  readOnly: text('readOnly'),
  secondPhoto: text('secondPhoto'),
  photoVision: text('photoVision'),
  attachPhotoAgain: text('attachPhotoAgain'),
  timeout: text('timeout'),
  pictureTimeout: text('pictureTimeout'),
  miss: text('miss'),
  signIn: text('signIn'),
  atCapacity: text('atCapacity'),
  cannotReach: text('cannotReach'),
  providerUnavailable: text('providerUnavailable'),
  couldNotComplete: text('couldNotComplete'),
  modelCouldNotAnswer: (title: string) => translate(chatTextKeys.modelCouldNotAnswer, { title }),
  notProtected: text('notProtected'),
  unavailable: text('unavailable'),
  keepFailed: text('keepFailed'),
  noReply: text('noReply'),
  couldNotReach: text('couldNotReach'),
  instructionsNotSent: text('instructionsNotSent'),
  longFilesOrvane: text('longFilesOrvane'),
  // The notices of fitting the history, without the progress note: that one only shows while fitting runs.
  contextNotices: (notices: readonly ContextNotice[]) =>
    notices
      .flatMap((n) => (n === 'brief' ? [text('briefSaved')()] : n === 'clip' ? [text('fileClipped')()] : []))
      .join(' '),
};
