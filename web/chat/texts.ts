// The chat engine's fixed texts. Each is looked up in the text catalogue by its key; a key the
// catalogue does not hold yet falls back to the English text given here.
import { translate } from '../i18n/index';

export function chatText(key: string, english: string, values: Record<string, string | number> = {}): string {
  let text: string;
  try {
    text = translate(key, values);
  } catch {
    text = key;
  }
  if (text === key || text.endsWith(`.${key}`)) {
    text = english.replace(/\{(\w+)\}/g, (whole, name: string) => (name in values ? String(values[name]) : whole));
  }
  return text;
}

export const texts = {
  offline: () => chatText('offline.send', 'Connect to the internet to send this message.'),
  readOnly: () => chatText('send.readOnly', 'This Kloak Chat continues on the device that started it.'),
  secondPhoto: () =>
    chatText(
      'attach.secondPhotoNeedsDirect',
      'A second photo works in Direct Chat with Orvane. In Kloak Chat, a second photo needs words Orvane can read on this device.',
    ),
  photoVision: () => chatText('send.photoVision', 'Orvane will look at this picture to answer you.'),
  attachPhotoAgain: () =>
    chatText('send.attachPhotoAgain', 'Attach the photo again. Image vision is not available yet.'),
  timeout: () => chatText('send.timeout', 'That took too long. Send again.'),
  pictureTimeout: () =>
    chatText(
      'send.pictureTimeout',
      'The picture took too long, so Orvane stopped waiting. It doesn’t count toward your pictures. Send again to try once more.',
    ),
  miss: () => chatText('send.miss', 'Reply didn’t come through. Send again.'),
  signIn: () => chatText('send.signIn', 'Sign in expired. Log in again, then send.'),
  couldNotComplete: () => chatText('send.couldNotComplete', 'Could not complete that request. Send again.'),
  modelCouldNotAnswer: (title: string) =>
    chatText('send.modelCouldNotAnswer', '{title} could not answer. Try Orvane, or send again.', { title }),
  notProtected: () => chatText('send.notProtected', 'Could not protect this message. Nothing was sent.'),
  unavailable: () =>
    chatText('send.unavailable', 'The assistant is unavailable. Nothing identifying was kept on the server.'),
  keepFailed: () => chatText('chats.keep.failed', 'Couldn’t keep this chat. Your conversation is still open.'),
  noReply: () => chatText('compare.noReply', 'No reply from that AI.'),
  couldNotReach: () => chatText('compare.couldNotReach', 'Could not reach that AI.'),
  instructionsNotSent: () => chatText('project.instructionsNotSent', 'Instructions weren’t sent with this message.'),
  longFilesOrvane: () => chatText('chooser.longFilesOrvane', 'Long files use Orvane only.'),
};
