import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { collect } from './collect';
import { restoreText } from './placeholders';
import { scrub } from './scrubber';
import { PlaceholderVault } from './vault';
import { defaultViewSettings } from './view_settings';
import { scaled } from '../lib/testing/time';

// Lower-case prose without digits, so any digit left after masking came from a value.
const proseWords = [
  'the',
  'invoice',
  'arrived',
  'late',
  'again',
  'please',
  'check',
  'with',
  'accounts',
  'before',
  'friday',
  'thanks',
  'and',
  'regards',
  'office',
  'notes',
  'for',
  'review',
];
const prose = (length: number, seed: number) => {
  let out = '';
  let i = seed;
  while (out.length < length) {
    out += `${proseWords[i % proseWords.length]} `;
    i = (i * 7 + 3) % 9973;
  }
  return out.slice(0, length);
};

function luhnComplete(body: string): string {
  for (let c = 0; c < 10; c++) {
    const digits = body + c;
    let sum = 0;
    for (let i = 0; i < digits.length; i++) {
      let d = Number(digits[digits.length - 1 - i]);
      if (i % 2 === 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
      sum += d;
    }
    if (sum % 10 === 0) return digits;
  }
  throw new Error('unreachable');
}

function germanIban(bban: string): string {
  const numeric = `${bban}131400`; // D = 13, E = 14, check digits 00
  let rem = 0;
  for (const ch of numeric) rem = (rem * 10 + Number(ch)) % 97;
  return `DE${String(98 - rem).padStart(2, '0')}${bban}`;
}

const digitString = (n: number) =>
  fc.array(fc.integer({ min: 0, max: 9 }), { minLength: n, maxLength: n }).map((d) => d.join(''));
const group4 = (s: string, sep: string) => s.match(/.{1,4}/g)!.join(sep);

const cardValue = fc
  .tuple(digitString(14), fc.constantFrom('', ' ', '-'))
  .map(([body, sep]) => group4(luhnComplete(`4${body}`), sep));
const ibanValue = fc.tuple(digitString(18), fc.boolean()).map(([bban, grouped]) => {
  const iban = germanIban(bban);
  return grouped ? group4(iban, ' ') : iban;
});
const ssnValue = fc
  .tuple(
    fc.integer({ min: 1, max: 899 }),
    fc.integer({ min: 1, max: 99 }),
    fc.integer({ min: 1, max: 9999 }),
    fc.constantFrom('-', ' ', '.'),
  )
  .filter(([area]) => area !== 666)
  .map(([a, g, s, sep]) =>
    [String(a).padStart(3, '0'), String(g).padStart(2, '0'), String(s).padStart(4, '0')].join(sep),
  );
const floorValue = fc.oneof(cardValue, ibanValue, ssnValue);

function leaks(scrubbed: string, value: string): boolean {
  const rest = scrubbed.replace(/\[TOKEN_\d+\]/g, ' ');
  if (rest.includes(value)) return true;
  const digits = value.replace(/\D/g, '');
  for (let i = 0; i + 4 <= digits.length; i++) if (rest.includes(digits.slice(i, i + 4))) return true;
  return false;
}

function placed(length: number, offset: number, value: string, seed: number): string {
  return `${prose(offset - 1, seed)} ${value} ${prose(length, seed + 1)}`.slice(
    0,
    Math.max(length, offset + value.length + 1),
  );
}

describe('floor values never leave', () => {
  it(
    'at any offset of a short text',
    () => {
      fc.assert(
        fc.property(floorValue, fc.integer({ min: 1, max: 600 }), fc.nat(1000), (value, offset, seed) => {
          const text = placed(offset + 200, offset, value, seed);
          expect(leaks(scrub(text, new PlaceholderVault('p'), defaultViewSettings).scrubbed, value)).toBe(false);
        }),
        { numRuns: 60 },
      );
    },
    scaled(30_000),
  );

  it(
    'at every offset across the window cuts of a 12,000-character text',
    () => {
      const offsets = [...Array(31).keys()].map((i) => 4980 + i).concat([...Array(21).keys()].map((i) => 9740 + i));
      fc.assert(
        fc.property(floorValue, fc.nat(1000), (value, seed) => {
          for (const offset of offsets) {
            const text = placed(12_000, offset, value, seed);
            expect(text.length).toBe(12_000);
            expect(leaks(scrub(text, new PlaceholderVault('p'), defaultViewSettings).scrubbed, value)).toBe(false);
          }
        }),
        { numRuns: 3 },
      );
      // 156 full scrubs of 12,000 characters, each with every name pass.
    },
    scaled(60_000),
  );
});

const astral = fc.constantFrom('🙂', '👩‍👩‍👧', '𝒜', '𠀀', '🇩🇪', 'é', '\u0301');
const valueWithType = fc.oneof(
  cardValue.map((v) => [v, 'CARD_NUMBER'] as const),
  ibanValue.map((v) => [v, 'IBAN'] as const),
  fc.constantFrom(['tamsin@example.org', 'EMAIL'] as const, ['+49 30 12345678', 'PHONE'] as const),
);

describe('offsets', () => {
  it('are exact with astral characters before the value', () => {
    fc.assert(
      fc.property(fc.array(astral, { maxLength: 12 }), valueWithType, (prefix, [value, type]) => {
        const text = `${prefix.join('')} note ${value} end`;
        const findings = collect(text, new PlaceholderVault('p'), defaultViewSettings);
        for (const f of findings) expect(text.slice(f.start, f.end)).toBe(f.original);
        expect(findings.find((f) => f.original === value)).toMatchObject({ type, start: text.indexOf(value) });
      }),
      { numRuns: 60 },
    );
  });
});

const rehydratableValue = fc.constantFrom(
  'tamsin@example.org',
  'q.vorlanc@example.net',
  '+49 30 12345678',
  '+33 1 23 45 67 89',
  'Dr Tamsin Quellby',
  'Acme Widgets Ltd',
);
const message = fc
  .array(fc.tuple(rehydratableValue, fc.nat(50)), { minLength: 1, maxLength: 5 })
  .map((parts) => parts.map(([v, seed]) => `${prose(20 + seed, seed)} ${v}`).join(', '));

describe('round trips', () => {
  it('restoreText of the scrubbed text gives the input back when every mapping is rehydratable', () => {
    fc.assert(
      fc.property(message, (text) => {
        const vault = new PlaceholderVault('p');
        const payload = scrub(text, vault, defaultViewSettings);
        fc.pre(vault.all().every((m) => m.rehydratable));
        expect(restoreText(payload.scrubbed, vault)).toBe(text);
      }),
      { numRuns: 60 },
    );
  });

  it('scrubbing a scrubbed text makes no new mapping', () => {
    fc.assert(
      fc.property(fc.tuple(message, floorValue), ([text, value]) => {
        const vault = new PlaceholderVault('p');
        const once = scrub(`${text} and ${value}`, vault, defaultViewSettings);
        const twice = scrub(once.scrubbed, vault, defaultViewSettings);
        expect(twice.mappings).toEqual([]);
        expect(twice.scrubbed).toBe(once.scrubbed);
      }),
      {
        numRuns: 60,
        // A random run once drew this: "late" (a given name too) was taken as a name before "a".
        examples: [
          [
            [
              'the late check befor Dr Tamsin Quellby, late check before and friday the arrived tamsin@example.org, accounts please arrived review accounts late a tamsin@example.org, the late check befor tamsin@example.org',
              '4000000000000002',
            ],
          ],
        ],
      },
    );
  });
});
