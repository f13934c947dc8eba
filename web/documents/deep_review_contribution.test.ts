// The file steps of a send: a scan-like file is refused whatever the model or the ask; a long
// file asked to be read in full is refused for the review's dialog; anything else goes on.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings } from '../kloak/index';
import type { SendDraft } from '../chat/contributions';
import type { Attachment } from '../chat/prompt';
import { deepReviewContribution } from './deep_review_contribution';

const pages = (count: number, perPage: number) => Array.from({ length: count }, () => 'w'.repeat(perPage)).join('\f');
const file = (text: string, name = 'contract.pdf'): Attachment => ({ name, text });

function draft(text: string, attachments: Attachment[], model = 'orvane_default'): SendDraft {
  return {
    conversationId: 'c',
    mode: 'protected',
    model,
    vault: new PlaceholderVault('c'),
    viewSettings: defaultViewSettings,
    thread: { wireHistory: [], displayHistory: [] },
    keptId: undefined,
    sessionKey: {},
    notify: () => undefined,
    text,
    attachments,
    options: {},
  };
}

describe('the deep-review send step', () => {
  it.each([
    ['a scan of 12 thin pages', 'What does it say?', [file(pages(12, 200))], 'orvane_default', 'scanned'],
    ['a scan with an outside model', 'Summarize', [file(pages(12, 200))], 'gpt_default', 'scanned'],
    [
      'a scan as the second file',
      'Compare',
      [file('A short letter.'), file(pages(9, 100))],
      'orvane_default',
      'scanned',
    ],
    [
      'a long file asked to be read in full',
      'Deep review this',
      [file('x'.repeat(30_000))],
      'orvane_default',
      'deep-review',
    ],
    ['a file too long to read in full', 'Deep review this', [file('x'.repeat(50_000))], 'orvane_default', 'too-large'],
  ])('%s is refused as %s', async (_name, text, attachments, model, reason) => {
    expect(await deepReviewContribution().beforeSend!(draft(text, attachments, model))).toEqual({
      kind: 'refuse',
      reason,
    });
  });

  it.each([
    ['a short letter', [file('A short letter about the lease.')]],
    ['a photo whose text was read', [file('', 'receipt.png')]],
    ['no file', []],
  ])('%s goes on', async (_name, attachments) => {
    expect(await deepReviewContribution().beforeSend!(draft('What does it say?', attachments))).toEqual({ kind: 'go' });
  });
});
