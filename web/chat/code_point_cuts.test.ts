// Every cut of user text by length ends on a whole code point: a cut that splits an emoji
// leaves a lone surrogate, which the host's JSON reader refuses when the chat is sealed or saved.
import { describe, expect, it } from 'vitest';
import { isWellFormedText } from '../lib/testing/well_formed';
import { fitEarlierTurns, splitMemoryBrief } from './context';
import { parseImages, parseSourceList, readChatEvents } from './events';
import { clipFileBlock, safeFileName, shortFileName } from './prompt';
import { parseConversation } from './record';
import { reminderBodyFields } from '../reminders/reminder_request';

const emoji = '😀';
// A text whose emoji straddles the cut at `at` UTF-16 units.
const straddling = (at: number, tail = 'tail') => `${'a'.repeat(at - 1)}${emoji}${tail}`;

async function caption(text: string): Promise<string | undefined> {
  let seen: string | undefined;
  const data = JSON.stringify({ phase: 'thinking', caption: text });
  for await (const piece of readChatEvents(`event: status\ndata: ${data}\n`, {
    onStatus: (_phase, c) => {
      seen = c;
    },
  }))
    void piece;
  return seen;
}

function recallSource() {
  const record = parseConversation({
    v: 1,
    conversationId: 'c-1',
    mappings: [],
    wireHistory: [],
    displayHistory: [
      {
        role: 'assistant',
        content: 'x',
        recall: { sources: [{ chatId: straddling(80), title: straddling(120), lines: [straddling(600)] }] },
      },
    ],
  });
  return record!.displayHistory[0].recall!.sources[0];
}

function pending() {
  const fields = reminderBodyFields(true, { kind: 'reminder', what: straddling(200), whenWords: straddling(80) });
  return fields.schedule_pending as { what: string; when_words: string };
}

const settings = { contextWindow: 4096, systemOverhead: 64, replyReserve: 256 };

describe('cuts of user text by length', () => {
  it.each([
    {
      name: 'a source title',
      bound: 120,
      cut: async () => parseSourceList([{ title: straddling(120), url: 'https://a.example' }])[0].title,
    },
    {
      name: 'an image source',
      bound: 80,
      cut: async () => parseImages([{ original: 'https://a.example/p.png', source: straddling(80) }])[0].source!,
    },
    { name: 'a status caption', bound: 120, cut: async () => (await caption(straddling(120)))! },
    { name: 'a pending reminder', bound: 200, cut: async () => pending().what },
    { name: 'its words of when', bound: 80, cut: async () => pending().when_words },
    { name: 'a recalled chat id', bound: 80, cut: async () => recallSource().chatId! },
    { name: 'a recalled title', bound: 120, cut: async () => recallSource().title! },
    { name: 'a recalled line', bound: 600, cut: async () => recallSource().lines[0] },
    { name: 'a file name', bound: 120, cut: async () => safeFileName(straddling(120, '.pdf')) },
    { name: 'a short file name', bound: 17, cut: async () => shortFileName(`abcd${emoji}efghijkl${emoji}zzzz.txt`) },
    {
      name: 'a shortened earlier answer',
      bound: 482,
      cut: async () =>
        fitEarlierTurns(
          [
            { role: 'assistant', content: straddling(480, 'x'.repeat(5000)) },
            { role: 'user', content: 'and now?' },
          ],
          2000,
          settings,
        ).messages[0].content,
    },
    {
      name: 'the brief of earlier turns',
      bound: 2000,
      cut: async () =>
        splitMemoryBrief([{ role: 'system', content: `Orvane memory: ${straddling(2000)}` }]).memoryBrief!,
    },
  ])('$name ends on a whole code point', async ({ cut, bound }) => {
    const text = await cut();
    expect(isWellFormedText(text)).toBe(true);
    expect(text.length).toBeLessThanOrEqual(bound);
    expect(text).not.toBe('');
  });

  it('a clipped file block never splits an emoji, whatever the limit', () => {
    const text = `Attached file: attached.txt\n${emoji.repeat(600)}\n${'b'.repeat(7)}${emoji.repeat(600)}`;
    for (const limit of [301, 302, 999, 1001, 1500]) {
      const clipped = clipFileBlock(text, limit);
      expect(isWellFormedText(clipped), `limit ${limit}`).toBe(true);
      expect(clipped.length).toBeLessThanOrEqual(limit);
    }
  });
});
