import { describe, expect, it } from 'vitest';
import {
  GateRejectedError,
  PlaceholderVault,
  defaultViewSettings,
  isSealedPayload,
  rawTextOf,
  scrub,
  scrubCountsOf,
} from '../kloak/index';
import { clipAttachmentBlocks, clipMarker } from './prompt';
import { resealClippedTurn } from './reseal';

const CARD = '4111 1111 1111 1111';
const IBAN = 'DE89 3704 0044 0532 0130 00';

function sealedTurn(text: string) {
  const vault = new PlaceholderVault('conv-clip');
  return { vault, original: scrub(text, vault, defaultViewSettings) };
}

const line = (i: number) => `Line ${i}: mail tamsin${i}@example.org, card ${CARD}, iban ${IBAN}.`;
const fileBlock = (name: string, lines: number) =>
  `Attached file: ${name}\n${Array.from({ length: lines }, (_, i) => line(i)).join('\n')}`;

describe('resealClippedTurn', () => {
  const turns = [
    { name: 'one file block', text: `Read this\n\n${fileBlock('attached.txt', 400)}` },
    {
      name: 'two file blocks',
      text: `Compare\n\n${fileBlock('attached.txt', 300)}\n\n${fileBlock('attached-2.txt', 200)}`,
    },
    { name: 'plain text, no header', text: Array.from({ length: 500 }, (_, i) => line(i)).join('\n') },
  ];
  it.each(turns)("seals every clip of $name with the original's counts and no value in clear", ({ text }) => {
    const { vault, original } = sealedTurn(text);
    for (const limit of [400, 401, 997, 2_000, 5_003, 12_000, original.scrubbed.length - 1]) {
      const clipped = clipAttachmentBlocks(original.scrubbed, limit);
      expect(clipped).not.toBe(original.scrubbed);
      const sealed = resealClippedTurn({ original, wireHistory: [{ role: 'user', content: clipped }], vault });
      expect(isSealedPayload(sealed)).toBe(true);
      expect(sealed.scrubbed).toBe(clipped);
      expect(scrubCountsOf(sealed)).toEqual(scrubCountsOf(original));
      expect(sealed.scrubbed).not.toMatch(/4111|tamsin|DE89/i);
      expect(rawTextOf(sealed)).toContain('tamsin0@example.org');
    }
  });

  const refused = [
    { name: 'the raw text', content: (raw: string) => raw },
    {
      name: 'a value after the marker',
      content: (_raw: string, masked: string) => `${masked.slice(0, 200)}${clipMarker}\ncard ${CARD}`,
    },
    {
      name: 'a value before the marker',
      content: (_raw: string, masked: string) => `card ${CARD}${clipMarker}\n${masked.slice(-200)}`,
    },
    {
      name: 'two masked parts joined without the marker',
      content: (_raw: string, masked: string) => `${masked.slice(0, 30)} 4111${masked.slice(-30)}`,
    },
  ];
  it.each(refused)('refuses $name', ({ content }) => {
    const raw = `Read this\n\n${fileBlock('attached.txt', 50)}`;
    const { vault, original } = sealedTurn(raw);
    expect(() =>
      resealClippedTurn({ original, wireHistory: [{ role: 'user', content: content(raw, original.scrubbed) }], vault }),
    ).toThrow(GateRejectedError);
  });

  it('keeps the original payload when the turn was not clipped', () => {
    const { vault, original } = sealedTurn(`card ${CARD}`);
    expect(resealClippedTurn({ original, wireHistory: [{ role: 'user', content: original.scrubbed }], vault })).toBe(
      original,
    );
    expect(resealClippedTurn({ original, wireHistory: [], vault })).toBe(original);
    expect(() => resealClippedTurn({ original: { ...original }, wireHistory: [], vault })).toThrow(GateRejectedError);
  });
});
