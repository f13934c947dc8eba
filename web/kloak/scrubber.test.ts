import { describe, expect, it, vi } from 'vitest';
import { applyAndSeal } from './apply_and_seal';
import { collect, strictlyInside, strictlyInsideAny } from './collect';
import { restoreText } from './placeholders';
import { acceptFinding, isPublicLiterature, mergeFindings, proofOf, reclassifyChecksummed } from './policy';
import {
  FailClosedError,
  GateRejectedError,
  isSealedPayload,
  rawTextOf,
  requireSealedPayload,
  resealSlice,
  scrubCountsOf,
} from './sealed';
import { Scrubber, scrub } from './scrubber';
import type { Finding } from './types';
import { PlaceholderVault } from './vault';
import { defaultViewSettings, type ViewSettings } from './view_settings';

const finding = (start: number, end: number, over: Partial<Finding> = {}): Finding => ({
  start,
  end,
  type: 'PERSON_NAME',
  confidence: 0.9,
  original: 'x'.repeat(end - start),
  source: 'regex',
  ...over,
});

describe('golden scrubs', () => {
  it('masks an e-mail address and a phone number', () => {
    const payload = scrub(
      'mail tamsin@example.org, call +49 30 12345678',
      new PlaceholderVault('c'),
      defaultViewSettings,
    );
    expect(payload.scrubbed).toBe('mail [TOKEN_1], call [TOKEN_2]');
    expect(payload.mappings.map((m) => [m.placeholder, m.original, m.type, m.rehydratable])).toEqual([
      ['[TOKEN_1]', 'tamsin@example.org', 'EMAIL', true],
      ['[TOKEN_2]', '+49 30 12345678', 'PHONE', true],
    ]);
    expect(payload.pii_scrubbed).toBe(true);
    expect(Object.isFrozen(payload) && Object.isFrozen(payload.mappings) && Object.isFrozen(payload.mappings[0])).toBe(
      true,
    );
  });

  it('the same value keeps its number within a message and across messages', () => {
    const vault = new PlaceholderVault('c');
    const first = scrub('mail tamsin@example.org or tamsin@example.org', vault, defaultViewSettings);
    const second = scrub('call +49 30 12345678, then mail tamsin@example.org', vault, defaultViewSettings);
    expect(first.scrubbed).toBe('mail [TOKEN_1] or [TOKEN_1]');
    expect(first.mappings).toHaveLength(1);
    expect(second.scrubbed).toBe('call [TOKEN_2], then mail [TOKEN_1]');
    expect(second.mappings.map((m) => m.original)).toEqual(['+49 30 12345678']);
    expect(scrubCountsOf(first)).toEqual({ byType: { EMAIL: 1 }, floor: 0, custom: 0 });
  });

  it('[TOKEN_1] restores while [TOKEN_10] is untouched', () => {
    const vault = new PlaceholderVault('c');
    scrub('mail tamsin@example.org', vault, defaultViewSettings);
    expect(restoreText('[TOKEN_1] and [TOKEN_10]', vault)).toBe('tamsin@example.org and [TOKEN_10]');
  });

  it('a lone given name after the full name reuses its placeholder', () => {
    const vault = new PlaceholderVault('c');
    const text = 'Tamsin Quellby called. Tamsin said hi.';
    const findings = [finding(0, 14, { original: 'Tamsin Quellby' }), finding(23, 29, { original: 'Tamsin' })];
    expect(applyAndSeal(text, findings, vault, defaultViewSettings).scrubbed).toBe(
      '[TOKEN_1] called. [TOKEN_1] said hi.',
    );
  });

  it('floor types are never rehydratable and count as floor', () => {
    const payload = scrub(
      'card 4111 1111 1111 1111 and ssn 123-45-6789',
      new PlaceholderVault('c'),
      defaultViewSettings,
    );
    expect(payload.scrubbed).toBe('card [TOKEN_1] and ssn [TOKEN_2]');
    expect(payload.mappings.every((m) => !m.rehydratable)).toBe(true);
    expect(scrubCountsOf(payload)?.floor).toBe(2);
  });

  it('a value found again under a kept type tightens the stored mapping', () => {
    const vault = new PlaceholderVault('c');
    scrub('mail tamsin@example.org', vault, defaultViewSettings);
    const keepEmail: ViewSettings = { viewMode: 'restored', extraNonRehydratable: new Set(['EMAIL']) };
    scrub('mail tamsin@example.org', vault, keepEmail);
    expect(vault.getByPlaceholder('[TOKEN_1]')?.rehydratable).toBe(false);
  });

  it('one text under two types in one message takes two numbers; the store then resolves it to the first', () => {
    const vault = new PlaceholderVault('c');
    const text = 'Quellby and Quellby';
    const payload = applyAndSeal(
      text,
      [finding(0, 7, { original: 'Quellby', type: 'ORGANIZATION' }), finding(12, 19, { original: 'Quellby' })],
      vault,
      defaultViewSettings,
    );
    expect(payload.scrubbed).toBe('[TOKEN_1] and [TOKEN_2]');
    expect(vault.getByOriginal('Quellby', 'PERSON_NAME')?.placeholder).toBe('[TOKEN_1]');
  });

  it('a value later found under a floor type is never shown restored again', () => {
    const vault = new PlaceholderVault('c');
    applyAndSeal(
      'ref 12345678',
      [finding(4, 12, { original: '12345678', type: 'DOC_REF' })],
      vault,
      defaultViewSettings,
    );
    expect(vault.getByPlaceholder('[TOKEN_1]')?.rehydratable).toBe(true);
    const again = applyAndSeal(
      'acct 12345678',
      [finding(5, 13, { original: '12345678', type: 'BANK_ACCOUNT' })],
      vault,
      defaultViewSettings,
    );
    expect([again.scrubbed, again.mappings]).toEqual(['acct [TOKEN_1]', []]);
    expect(vault.getByPlaceholder('[TOKEN_1]')).toMatchObject({ type: 'BANK_ACCOUNT', rehydratable: false });
  });

  it('no findings: the text as written, no mappings, confidence 1', () => {
    const payload = scrub('nothing personal here', new PlaceholderVault('c'), defaultViewSettings);
    expect([payload.scrubbed, payload.mappings, payload.confidence]).toEqual(['nothing personal here', [], 1]);
  });
});

describe('overlapping spans given to applyAndSeal', () => {
  // "card 4111 1111 1111 1111 end": the card spans 5-24.
  const text = 'card 4111 1111 1111 1111 end';
  it.each<[string, Array<[number, number]>, string]>([
    [
      'one span inside another',
      [
        [5, 24],
        [10, 14],
      ],
      'card [TOKEN_1] end',
    ],
    [
      'the inner span listed first',
      [
        [10, 14],
        [5, 24],
      ],
      'card [TOKEN_1] end',
    ],
    [
      'two spans crossing',
      [
        [5, 14],
        [10, 24],
      ],
      'card [TOKEN_1][TOKEN_2] end',
    ],
    [
      'same start, the longer wins',
      [
        [5, 9],
        [5, 24],
      ],
      'card [TOKEN_2] end',
    ],
    [
      'spans side by side',
      [
        [5, 14],
        [15, 24],
      ],
      'card [TOKEN_1] [TOKEN_2] end',
    ],
  ])('%s: no character of any span survives', (_name, spans, expected) => {
    const findings = spans.map(([start, end]) => finding(start, end, { type: 'CARD_NUMBER', confidence: 0.95 }));
    const payload = applyAndSeal(text, findings, new PlaceholderVault('c'), defaultViewSettings);
    expect(payload.scrubbed).toBe(expected);
    expect(payload.scrubbed).not.toMatch(/\d{4}/);
  });
});

describe('fail closed', () => {
  const lowRule = { type: 'PERSON_NAME' as const, regex: /Zorblax/g, baseConfidence: 0.69 };

  it('an extra pattern at 0.69 refuses the text, leaves the store unchanged and uses up no number', () => {
    const vault = new PlaceholderVault('c');
    scrub('mail tamsin@example.org', vault, defaultViewSettings);
    const before = [vault.all(), vault.nextIndex('PERSON_NAME')];
    const onLowConfidence = vi.fn();
    const strict = new Scrubber({ extraPatterns: [lowRule], onLowConfidence });
    const text = 'call +49 30 12345678 about Zorblax';
    expect(() => strict.scrub(text, vault, defaultViewSettings)).toThrow(FailClosedError);
    expect([vault.all(), vault.nextIndex('PERSON_NAME')]).toEqual(before);
    expect(onLowConfidence).toHaveBeenCalledWith(
      expect.objectContaining({ placeholderCount: 2, lowConfidenceTypes: ['PERSON_NAME'], inputLength: text.length }),
    );
    expect(scrub('call +49 30 12345678', vault, defaultViewSettings).scrubbed).toBe('call [TOKEN_2]');
  });

  it('the error carries its fixed message and event', () => {
    const error = (() => {
      try {
        new Scrubber({ extraPatterns: [lowRule] }).scrub('Zorblax', new PlaceholderVault('c'), defaultViewSettings);
      } catch (e) {
        return e as FailClosedError;
      }
    })();
    expect(error?.message).toBe('PII tokenization failed closed; original content was not sent.');
    expect(error?.event.placeholderCount).toBe(1);
  });

  it('with failClosed false the preview never throws', () => {
    const payload = new Scrubber({ extraPatterns: [lowRule] }).scrub(
      'Zorblax',
      new PlaceholderVault('c'),
      defaultViewSettings,
      [],
      { failClosed: false },
    );
    expect([payload.scrubbed, payload.confidence]).toEqual(['[TOKEN_1]', 0.69]);
  });
});

describe('the gate rule', () => {
  const payload = scrub('mail tamsin@example.org', new PlaceholderVault('c'), defaultViewSettings);

  it('passes only the registered payload', () => {
    expect(isSealedPayload(payload)).toBe(true);
    expect(requireSealedPayload(payload)).toBe(payload);
  });

  it.each([
    ['a spread copy', () => ({ ...payload })],
    ['a structuredClone', () => structuredClone(payload)],
    [
      'a frozen look-alike',
      () =>
        Object.freeze({ scrubbed: payload.scrubbed, mappings: payload.mappings, confidence: 1, pii_scrubbed: true }),
    ],
    ['a string', () => 'mail [TOKEN_1]'],
    ['nothing', () => undefined],
  ])('refuses %s', (_name, make) => {
    const value = make();
    expect(isSealedPayload(value)).toBe(false);
    expect(() => requireSealedPayload(value)).toThrow(new GateRejectedError());
    expect(() => requireSealedPayload(value, 'Kloak gate refused')).toThrow('Kloak gate refused');
  });

  it('rawTextOf gives the exact input for a payload and a reconstruction for a copy', () => {
    const text = 'mail TAMSIN@example.org and tamsin@example.org';
    const sealed = scrub(text, new PlaceholderVault('c'), defaultViewSettings);
    expect(rawTextOf(sealed)).toBe(text);
    const copy = { ...sealed };
    expect(rawTextOf(copy)).toBe(text);
    expect(
      rawTextOf({
        ...copy,
        scrubbed: '[TOKEN_12] [TOKEN_1]',
        mappings: [
          { placeholder: '[TOKEN_1]', original: 'a', type: 'EMAIL', rehydratable: true, confidence: 1 },
          { placeholder: '[TOKEN_12]', original: 'b', type: 'EMAIL', rehydratable: true, confidence: 1 },
        ],
      }),
    ).toBe('b a');
    expect(scrubCountsOf(copy)).toBeUndefined();
  });
});

describe('collect', () => {
  const vault = () => new PlaceholderVault('c');

  it.each<[string, Array<[number, number]>]>([
    ['none', []],
    [
      'nested and side by side',
      [
        [10, 20],
        [12, 14],
        [0, 5],
        [20, 24],
      ],
    ],
    [
      'shared starts and ends',
      [
        [3, 9],
        [3, 6],
        [5, 9],
        [3, 9],
      ],
    ],
    [
      'overlapping, out of order',
      [
        [7, 15],
        [2, 8],
        [14, 14],
        [4, 11],
      ],
    ],
  ])('strictlyInsideAny tells what asking every span tells: %s', (_name, outer) => {
    const of = (spans: Array<[number, number]>) => spans.map(([s, e]) => finding(s, e));
    const outers = of(outer);
    const inners = [];
    for (let s = 0; s <= 25; s++) for (let e = s; e <= 26; e++) inners.push(finding(s, e));
    const inside = strictlyInsideAny(outers);
    expect(inners.filter((f) => inside(f))).toEqual(inners.filter((f) => outers.some((o) => strictlyInside(f, o))));
  });

  it('with automatic detection off masks nothing but protected terms', () => {
    const off = new Scrubber({ automaticDetection: false });
    expect(off.scrub('mail tamsin@example.org', vault(), defaultViewSettings).scrubbed).toBe('mail tamsin@example.org');
    expect(off.automaticDetectionEnabled()).toBe(false);
  });

  // A long text runs the full pipeline piece by piece, so the name finder is heard there too.
  it.each([
    [16_000, true],
    [16_001, true],
  ])('a text of %i characters runs the name finder: %s', (length, full) => {
    const text = `tamsin vorlanc ${'x'.repeat(length - 15)}`;
    const spans = [{ start: 0, end: 14, type: 'PERSON_NAME' as const, confidence: 0.9 }];
    const names = collect(text, vault(), defaultViewSettings, spans).filter((f) => f.source === 'contextual');
    expect(names.length > 0).toBe(full);
  });

  it('a short text drops a city found only by the name finder; my sister keeps it', () => {
    const spans = (text: string) => [
      { start: text.indexOf('Lyon'), end: text.indexOf('Lyon') + 4, type: 'LOCATION' as const, confidence: 0.9 },
    ];
    const plain = 'I flew to Lyon.';
    const personal = 'my sister flew to Lyon.';
    expect(collect(plain, vault(), defaultViewSettings, spans(plain))).toEqual([]);
    expect(collect(personal, vault(), defaultViewSettings, spans(personal)).map((f) => f.original)).toEqual(['Lyon']);
  });

  it('a detector that fails counts as no spans', async () => {
    const broken = { detect: () => Promise.reject(new Error('onnx unavailable')) };
    const payload = await new Scrubber().scrubWithDetector(
      'mail tamsin@example.org',
      vault(),
      defaultViewSettings,
      broken,
    );
    expect(payload.scrubbed).toBe('mail [TOKEN_1]');
  });

  it('dates found by a pattern are never masked', () => {
    expect(scrub('see you on 31.12.2024', vault(), defaultViewSettings).scrubbed).toBe('see you on 31.12.2024');
  });

  it('a question about a famous person leaves the name as written', () => {
    expect(scrub('who won the race, Tamsin Quellby?', vault(), defaultViewSettings).mappings).toEqual([]);
  });

  it('a grouped IBAN followed by a word is masked without the word', () => {
    expect(scrub('IBAN DE89 3704 0044 0532 0130 00 BIC COBADEFFXXX', vault(), defaultViewSettings).scrubbed).toBe(
      'IBAN [TOKEN_1] BIC COBADEFFXXX',
    );
  });
});

describe('merge, proof and acceptance', () => {
  it('primary wins; among secondaries the longer span, then the earlier start', () => {
    const primary = [finding(0, 4, { source: 'custom' })];
    const secondary = [finding(2, 12), finding(6, 9), finding(10, 14), finding(13, 17), finding(20, 20)];
    expect(mergeFindings(primary, secondary).map((f) => [f.start, f.end])).toEqual([
      [10, 14],
      [6, 9],
      [0, 4],
    ]);
  });

  it.each<[string, Array<[number, number]>, Array<[number, number]>, Array<[number, number]>]>([
    [
      'same start: the first wins',
      [
        [5, 9],
        [5, 7],
      ],
      [],
      [[5, 9]],
    ],
    [
      'an empty span takes nothing',
      [
        [8, 8],
        [3, 9],
      ],
      [],
      [[3, 9]],
    ],
    [
      'touching spans both stay',
      [
        [5, 9],
        [3, 5],
      ],
      [],
      [
        [5, 9],
        [3, 5],
      ],
    ],
    [
      'a span around an earlier one gives way',
      [
        [6, 8],
        [2, 10],
        [0, 1],
      ],
      [],
      [
        [6, 8],
        [0, 1],
      ],
    ],
    [
      'a secondary fills a gap only',
      [
        [10, 12],
        [0, 4],
      ],
      [
        [3, 6],
        [4, 10],
        [11, 14],
      ],
      [
        [10, 12],
        [4, 10],
        [0, 4],
      ],
    ],
    [
      'not from the end: order of priority',
      [
        [0, 4],
        [10, 12],
        [3, 11],
      ],
      [[4, 10]],
      [
        [10, 12],
        [4, 10],
        [0, 4],
      ],
    ],
  ])('merging a primary list: %s', (_name, primary, secondary, kept) => {
    const of = (spans: Array<[number, number]>) => spans.map(([s, e]) => finding(s, e));
    expect(mergeFindings(of(primary), of(secondary)).map((f) => [f.start, f.end])).toEqual(kept);
  });

  it.each<[string, Array<[number, number]>, Array<[number, number]>]>([
    [
      'from the end',
      [
        [10, 12],
        [0, 4],
      ],
      [
        [3, 6],
        [4, 10],
        [5, 7],
        [11, 14],
        [12, 16],
        [13, 15],
      ],
    ],
    [
      'in order of priority, one giving way',
      [
        [0, 4],
        [10, 12],
        [3, 11],
      ],
      [
        [4, 10],
        [5, 9],
        [12, 13],
        [2, 3],
        [12, 12],
      ],
    ],
    [
      'no primaries',
      [],
      [
        [1, 3],
        [2, 4],
        [3, 7],
        [0, 1],
      ],
    ],
  ])('admitting secondaries takes what filtering them first takes: %s', (_name, primary, secondary) => {
    const of = (spans: Array<[number, number]>) => spans.map(([s, e]) => finding(s, e));
    // Turns away every span of odd length, one finding at a time.
    const even = (fs: readonly Finding[]) => fs.filter((f) => (f.end - f.start) % 2 === 0);
    const asked: Finding[] = [];
    const admit = (free: Finding[]) => (asked.push(...free), even(free));
    const spans = (fs: readonly Finding[]) => fs.map((f) => [f.start, f.end]);
    const primaries = of(primary);
    const merged = mergeFindings(primaries, of(secondary), admit);
    expect(spans(merged)).toEqual(spans(mergeFindings(primaries, even(of(secondary)))));
    const kept = merged.filter((f) => primaries.includes(f));
    expect(asked.filter((a) => kept.some((k) => a.start < k.end && k.start < a.end))).toEqual([]);
  });

  it.each<[string, Partial<Finding>, 'proven' | 'proposed']>([
    ['own proof', { proof: 'proposed', source: 'custom' }, 'proposed'],
    ['custom', { source: 'custom' }, 'proven'],
    ['vault', { source: 'vault' }, 'proven'],
    ['cue with a number type', { source: 'cue', type: 'DOB' }, 'proven'],
    ['cue with a name', { source: 'cue' }, 'proposed'],
    ['contextual', { source: 'contextual', type: 'EMAIL' }, 'proposed'],
    ['regex card', { type: 'CARD_NUMBER' }, 'proven'],
    ['regex phone with +', { type: 'PHONE', original: '+49 30 1' }, 'proven'],
    ['regex phone without +', { type: 'PHONE', original: '030 1' }, 'proposed'],
  ])('proofOf: %s', (_name, over, proof) => expect(proofOf(finding(0, 5, over))).toBe(proof));

  it.each<[string, Partial<Finding>, Parameters<typeof acceptFinding>[1], boolean]>([
    ['a pattern date', { type: 'DATE' }, {}, false],
    ['a protected-term date', { type: 'DATE', source: 'custom' }, {}, true],
    ['a floor type sent as written by choice', { type: 'SSN', original: 'x' }, { ignoreOriginals: ['X'] }, true],
    ['an ignored name', { original: 'Tamsin' }, { ignoreOriginals: ['tamsin'] }, false],
    ['a proposal by default', { type: 'ADDRESS', proof: 'proposed' }, {}, true],
    [
      'none: a reviewable address',
      { type: 'ADDRESS', proof: 'proposed', original: 'Main Road' },
      { acceptProposals: 'none' },
      false,
    ],
    ['none: a short name', { proof: 'proposed', original: 'Al Bo' }, { acceptProposals: 'none' }, true],
    [
      'list: a listed address',
      { type: 'ADDRESS', proof: 'proposed', original: 'Main Road' },
      { acceptProposals: ['main road'] },
      true,
    ],
    ['list: an unlisted name', { proof: 'proposed', original: 'Tamsin Quellby' }, { acceptProposals: [] }, true],
    [
      'list: a name in public literature',
      { proof: 'proposed', original: 'Tamsin Quellby' },
      { acceptProposals: [], publicLit: true },
      false,
    ],
  ])('acceptFinding: %s', (_name, over, policy, accepted) =>
    expect(acceptFinding(finding(0, 5, over), policy)).toBe(accepted),
  );

  it.each([
    ['no filing marker', 'Quarterly notes for the team.', false],
    ['one filing marker', 'Filed with the Securities and Exchange Commission.', false],
    ['the first two markers', 'Securities and Exchange Commission, Commission File Number 1-234.', true],
    ['the last two markers', 'Under the Securities Exchange Act of 1934, CIK 0001234567.', true],
    ['the first and the last marker', 'Securities and Exchange Commission; CIK: 0001234567.', true],
    ['a court opinion alone', 'United States Court of Appeals for the Ninth Circuit', true],
  ])('isPublicLiterature: %s', (_name, text, publicLit) => expect(isPublicLiterature(text)).toBe(publicLit));

  it.each([
    ['a Luhn-valid 16-digit phone', '4111-1111-1111-1111', 'PHONE', 'CARD_NUMBER'],
    ['a Luhn-valid 15-digit number with dots', '378.282.246.310.005', 'DOC_REF', 'CARD_NUMBER'],
    ['a valid IBAN found as a reference', 'GB82WEST12345698765432', 'DOC_REF', 'IBAN'],
    ['a Luhn-failing number', '4111-1111-1111-1112', 'PHONE', 'PHONE'],
    ['a number with a plus', '+4111111111111111', 'PHONE', 'PHONE'],
    ['a bare 15-digit card number', '378282246310005', 'PHONE', 'CARD_NUMBER'],
    ['the shortest valid IBAN', 'NO9386011117947', 'DOC_REF', 'IBAN'],
    ['a grouped IBAN across a line break', 'GB82 WEST\n1234 5698 7654 32', 'DOC_REF', 'IBAN'],
    ['an IBAN with a stray sign', 'GB82-WEST-1234-5698-7654-32', 'DOC_REF', 'DOC_REF'],
    ['a card number in full-width digits', '４１１１ １１１１ １１１１ １１１１', 'PHONE', 'PHONE'],
    ['a long name without digits', 'Tamsin Quellby-Vorlanc', 'PERSON_NAME', 'PERSON_NAME'],
  ] as const)('reclassifyChecksummed: %s', (_name, original, type, result) => {
    expect(reclassifyChecksummed([finding(0, original.length, { original, type })])[0].type).toBe(result);
  });
});

describe('resealSlice', () => {
  const vault = new PlaceholderVault('c');
  const original = scrub('mail tamsin@example.org, call +49 30 12345678', vault, defaultViewSettings);

  it('seals a part of the masked text and refuses anything else', () => {
    const slice = resealSlice(original, 'call [TOKEN_2]', (t) => restoreText(t, vault));
    expect([isSealedPayload(slice), slice.scrubbed, rawTextOf(slice)]).toEqual([
      true,
      'call [TOKEN_2]',
      'call +49 30 12345678',
    ]);
    expect(resealSlice(original, original.scrubbed, (t) => t)).toBe(original);
    expect(() => resealSlice(original, 'call +49 30 12345678', (t) => t)).toThrow(GateRejectedError);
    expect(() => resealSlice({ ...original }, 'call [TOKEN_2]', (t) => t)).toThrow(GateRejectedError);
  });
});
