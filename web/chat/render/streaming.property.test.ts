// Streaming must draw what a full parse of the same text draws: the parser keeps finished
// blocks and the runs keep finished lines and sentences, and neither may show anything else.
import fc from 'fast-check';
import { isDeepStrictEqual as isDeepEqual } from 'node:util';
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, type ViewSettings } from '../../kloak/index';
import { displayRuns, splitSentences, type DisplayRun } from '../display_runs';
import type { Block } from './blocks';
import { parseReply, ReplyParser } from './parse_reply';
import { StreamingRuns, type StreamMode } from './streaming_runs';

const vault = new PlaceholderVault('property');
vault.put({
  placeholder: '[NAME_1]',
  original: 'Tamsin Quellby',
  type: 'PERSON_NAME',
  rehydratable: true,
  confidence: 0.9,
});
vault.put({
  placeholder: '[CARD_1]',
  original: '4111 1111 1111 1111',
  type: 'CARD_NUMBER',
  rehydratable: false,
  confidence: 0.99,
});
vault.put({ placeholder: '[CITY_1]', original: 'Leeds', type: 'LOCATION', rehydratable: true, confidence: 0.9 });

const fragments = [
  'The plan',
  ' works',
  ' well',
  '. ',
  '! ',
  '? ',
  ', ',
  ' ',
  '\n',
  '\n\n',
  'Dr. ',
  'Tamsin',
  ' Quellby',
  'Leeds',
  ' Then',
  '4111 1111',
  ' 1111 1111',
  '[NAME_1]',
  '[CARD_1]',
  '[CITY_1]',
  '**',
  '*',
  '_',
  '`',
  '[',
  ']',
  '(',
  ')',
  '](',
  'https://example.com/a',
  'https://exa',
  'example.org',
  '|',
  ' | ',
  '---',
  '- ',
  '* ',
  '• ',
  '1. ',
  '2) ',
  '3',
  '# ',
  '### ',
  'Summary ',
  '```',
  '$$',
  '\\[',
  '\\]',
  '\\(',
  '\\frac{a}{b}',
  '\\)',
  '【',
  '】',
  '3†source',
  '<',
  '>',
  '![Photo](',
  '[Photo](',
  'data:image/png;base64,',
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk',
  'orvane-made:orvane-made-ab12.png',
  '\u00A0',
  '\u2011',
  '\uE000',
  '0\uE001',
  'Sources: ',
  'a'.repeat(72),
];

// Long words that make a sentence end at a blank (after 70 characters) inside an original.
const splitting = ['x'.repeat(64) + '(Tamsin', ' Quellby', 'y'.repeat(66) + '(4111', ' 1111 1111 1111', 'Leeds\nThe'];
// Whole lines, so that lists and tables run over several finished lines.
const lines = [
  '1. one\n',
  '1. two\n',
  '7) seven\n',
  '- item\n',
  '  - nested\n',
  '   1. step\n',
  '    more of it\n',
  '> quoted\n',
  '| a | b |\n',
  '|---|---|\n',
  '| 1 | 2 |\n',
  '```\n',
];

const reply = fc
  .array(
    fc.oneof(
      { arbitrary: fc.constantFrom(...fragments), weight: 5 },
      { arbitrary: fc.constantFrom(...splitting), weight: 1 },
      { arbitrary: fc.constantFrom(...lines), weight: 2 },
    ),
    { maxLength: 48 },
  )
  .map((parts) => parts.join(''));

// Text runs side by side read the same as one; only their cut points may differ.
function merged(runs: readonly DisplayRun[]): DisplayRun[] {
  const out: DisplayRun[] = [];
  for (const run of runs) {
    const last = out.at(-1);
    if (run.kind === 'text' && last?.kind === 'text' && !last.cipher === !run.cipher) {
      out[out.length - 1] = { ...last, text: last.text + run.text };
    } else if (run.kind !== 'text' || run.text) out.push(run);
  }
  return out;
}

// Chunks of one character at least, so that every safe sentence end is a cut.
function streamEveryPrefix(
  text: string,
  mode: StreamMode,
  expectedRuns: (shown: string, final: boolean) => DisplayRun[],
) {
  const runs = new StreamingRuns(mode, 1);
  const parser = new ReplyParser();
  for (let end = 0; end <= text.length; end++) {
    const shown = text.slice(0, end);
    const streamed = runs.update(shown, false);
    expect(merged(streamed)).toEqual(merged(expectedRuns(shown, false)));
    expect(parser.update(streamed, false)).toEqual(parseReply(streamed));
  }
  const last = runs.update(text, true);
  expect(merged(last)).toEqual(merged(expectedRuns(text, true)));
  expect(parser.update(last, true)).toEqual(parseReply(expectedRuns(text, true)));
}

// Blocks that read as before, and whose next block does too (a block may look at the line after
// it), come back as the same objects so that drawing skips them; the block of the open line and
// the one before it, which may look at that line, are new.
function expectFinishedKept(before: Block[], after: Block[]) {
  let same = 0;
  while (same < Math.min(before.length, after.length) && isDeepEqual(before[same], after[same])) same++;
  for (let k = 0; k < Math.min(same - 1, before.length - 2); k++) expect(after[k]).toBe(before[k]);
}

// The same through `append`, in pieces of any size, as the pacing hands them over.
function streamInPieces(
  text: string,
  sizes: number[],
  mode: StreamMode,
  expectedRuns: (shown: string, final: boolean) => DisplayRun[],
  chunkLength?: number,
) {
  const runs = new StreamingRuns(mode, chunkLength);
  const parser = new ReplyParser();
  let at = 0;
  let before: Block[] = [];
  for (let k = 0; at < text.length; k++) {
    const size = sizes.length ? sizes[k % sizes.length] : text.length;
    runs.append(text.slice(at, at + size));
    at += size;
    const streamed = runs.runs(false);
    expect(merged(streamed)).toEqual(merged(expectedRuns(text.slice(0, at), false)));
    const blocks = parser.update(streamed, false);
    expect(blocks).toEqual(parseReply(streamed));
    expectFinishedKept(before, blocks);
    before = blocks;
  }
  expect(parser.update(runs.runs(true), true)).toEqual(parseReply(expectedRuns(text, true)));
}

// The reveal as stated: every sentence but the last while streaming, all of them at the end.
function revealedSentences(text: string, final: boolean): number {
  const count = splitSentences(text).length;
  return final ? count : Math.max(0, count - 1);
}

const restoredView: ViewSettings = { viewMode: 'restored', extraNonRehydratable: new Set() };

describe('streaming an answer prefix by prefix', () => {
  it('Direct Chat: every prefix draws as a full parse of it, and the end as the committed answer', () => {
    fc.assert(
      fc.property(reply, (text) =>
        streamEveryPrefix(text, { kind: 'direct', vault }, (shown) =>
          displayRuns(shown, defaultViewSettings, vault, undefined, 'open_research'),
        ),
      ),
      { numRuns: 300 },
    );
  });

  it('Kloak Chat with the reveal: revealed sentences, scrambled tail, then the whole', () => {
    const settings = defaultViewSettings;
    fc.assert(
      fc.property(reply, (text) =>
        streamEveryPrefix(text, { kind: 'kloak', vault, settings, reveal: true }, (shown, final) =>
          displayRuns(shown, settings, vault, revealedSentences(shown, final)),
        ),
      ),
      { numRuns: 300 },
    );
  });

  it('pieces of any size give the same runs and blocks as the text so far', () => {
    const settings = defaultViewSettings;
    const sizes = fc.array(fc.integer({ min: 1, max: 90 }), { maxLength: 12 });
    fc.assert(
      fc.property(reply, sizes, (text, cut) => {
        for (const chunkLength of [1, 64, undefined]) {
          streamInPieces(
            text,
            cut,
            { kind: 'direct', vault },
            (shown) => displayRuns(shown, settings, vault, undefined, 'open_research'),
            chunkLength,
          );
          streamInPieces(
            text,
            cut,
            { kind: 'kloak', vault, settings, reveal: true },
            (shown, final) => displayRuns(shown, settings, vault, revealedSentences(shown, final)),
            chunkLength,
          );
        }
      }),
      { numRuns: 300 },
    );
  });

  it('Kloak Chat without the reveal, in the restored view', () => {
    fc.assert(
      fc.property(reply, (text) =>
        streamEveryPrefix(text, { kind: 'kloak', vault, settings: restoredView, reveal: false }, (shown) =>
          displayRuns(shown, restoredView, vault),
        ),
      ),
      { numRuns: 300 },
    );
  });
});
