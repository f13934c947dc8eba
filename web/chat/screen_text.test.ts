// The screen's text of a streaming reply, kept line by line, reads as the whole reply cleaned.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { WritingHint } from './chat_types';
import { cleanReplyForWire } from './reply_text';
import { ScreenText } from './screen_text';
import { formatByWritingHint } from './writing';

const cleanedWhole = (reply: string, hint?: WritingHint) => cleanReplyForWire(formatByWritingHint(reply, hint, false));

// Every prefix of `pieces` joined, as the reply grows, against the whole of it cleaned afresh.
function expectSameAsWhole(pieces: readonly string[], hint?: WritingHint) {
  const screen = new ScreenText();
  let reply = '';
  for (const piece of pieces) {
    reply += piece;
    expect(screen.of(reply, hint), JSON.stringify(reply)).toBe(cleanedWhole(reply, hint));
  }
}

const fragments = [
  'The plan',
  ' works.',
  ' ',
  '\t',
  '\n',
  '\n\n',
  '\r\n',
  '  \n',
  '# Heading',
  '- item',
  '1. step',
  '```',
  '| a | b |',
  '**Bold:** text',
  'Do not reprint the document.',
  'Identify what this document is',
  '<think>',
  'reasoning',
  '</think>',
  'Attached file: notes.txt',
  '[document-ab12:notes](x)',
  '::fork',
  '::ask Which one?',
  '![Photo](https://example.com/p.png)',
  '[Source](https://example.com)',
];

const hints: (WritingHint | undefined)[] = [
  undefined,
  { shape: 'prose', client: false, locale: 'en' },
  { shape: 'prose', client: true, locale: 'en' },
];

describe('ScreenText', () => {
  it('reads as the whole reply cleaned, piece by piece, for any reply and writing hint', () => {
    const pieces = fc.array(
      fc.array(fc.constantFrom(...fragments), { minLength: 1, maxLength: 4 }).map((parts) => parts.join('')),
      { maxLength: 24 },
    );
    fc.assert(
      fc.property(pieces, fc.constantFrom(...hints), (parts, hint) => {
        // Pieces of any size: each fragment run is also cut in two at a point of its own.
        const cut = parts.flatMap((part) => [part.slice(0, part.length >> 1), part.slice(part.length >> 1)]);
        expectSameAsWhole(cut, hint);
      }),
      { numRuns: 400 },
    );
  });

  // A mark cut across two pieces at every offset, inside a reply with finished lines before it.
  const marks = [
    ['reasoning', 'Intro line.\n<think>plan it</think>Answer.\nMore.'],
    ['an open reasoning block', 'Intro line.\nAnswer so far <think>still thinking'],
    ['an attachment echo', 'The answer.\nAttached file: report.pdf\nwhatever follows'],
    ['a document marker', 'Line one.\nSee [document-ab12:report](x) here.\nDone.'],
    ['a follow-up block', 'Answer.\n\n::fork\nOne\nTwo'],
    // Dropped as an instruction, then put back at the end as a photo line.
    ['a photo line', 'Look:\n![Photo](https://example.com/a.png) do not reprint\nNice.'],
    ['an instruction line', 'Answer.\nDo not reprint the text.\nMore answer.\n  '],
  ];
  it.each(marks)('reads %s cut at every offset as the whole', (_name, reply) => {
    for (let at = 0; at <= reply.length; at++) expectSameAsWhole([reply.slice(0, at), reply.slice(at)]);
  });

  it('starts again when the reply is not the one before grown', () => {
    const screen = new ScreenText();
    expect(screen.of('First line.\nSecond', undefined)).toBe('First line.\nSecond');
    expect(screen.of('Other\n', undefined)).toBe('Other');
  });
});
