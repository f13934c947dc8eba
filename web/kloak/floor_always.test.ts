// Floor values (cards, IBANs, bank accounts, SSNs, passports, national IDs) never leave as
// written, whatever the automatic-detection switch says; with it off nothing else is masked
// but the protected terms.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, Scrubber, defaultViewSettings, type NameDetector } from './index';

const floorValues: Array<[string, string, string]> = [
  ['an IBAN', 'Pay NL91 ABNA 0417 1643 00 today', 'NL91 ABNA 0417 1643 00'],
  ['a card', 'Charge 4111 1111 1111 1111 for the ferry', '4111 1111 1111 1111'],
  ['an SSN', 'My SSN is 123-45-6789.', '123-45-6789'],
  ['a passport', 'Passport number: C01X00T47, thanks', 'C01X00T47'],
  ['a bank account', 'Account number: 12345678, please', '12345678'],
  ['a French national number', 'NIR 1 84 12 76 451 089 46', '1 84 12 76 451 089 46'],
  ['a German identity card', 'Mein Personalausweis: T22000129', 'T22000129'],
];

const off = () => new Scrubber({ automaticDetection: false, customTerms: ['Brackenfold'] });

describe('with automatic detection off', () => {
  it.each(floorValues)('%s never leaves as written', (_what, text, value) => {
    const sealed = off().scrub(text, new PlaceholderVault('c'), defaultViewSettings);
    expect(sealed.scrubbed).not.toContain(value);
    expect(sealed.mappings.map((m) => [m.original, m.rehydratable])).toEqual([[value, false]]);
  });

  it('a floor value deep in a long text, read in pieces, never leaves either', async () => {
    const text = `${'The harvest was late this year and the rain kept on. '.repeat(400)}Pay NL91 ABNA 0417 1643 00 now.`;
    expect(text.length).toBeGreaterThan(16_000);
    const sealed = await off().scrubWithDetector(text, new PlaceholderVault('c'), defaultViewSettings, undefined);
    expect(sealed.scrubbed).not.toContain('NL91 ABNA');
  });

  it('masks the protected terms and floor values only, and never asks the name finder', async () => {
    let asked = 0;
    const detector: NameDetector = {
      detect: async () => {
        asked++;
        return [];
      },
    };
    const text = 'Tamsin Quellby (tamsin@example.org) of Brackenfold pays NL91 ABNA 0417 1643 00';
    const sealed = await off().scrubWithDetector(text, new PlaceholderVault('c'), defaultViewSettings, detector);
    expect(sealed.scrubbed).toBe('Tamsin Quellby (tamsin@example.org) of [TOKEN_1] pays [TOKEN_2]');
    expect(asked).toBe(0);
  });

  it('a floor value is masked even when the user set it to go as written', () => {
    const sealed = off().scrub('Pay NL91 ABNA 0417 1643 00 today', new PlaceholderVault('c'), defaultViewSettings, [], {
      ignoreOriginals: ['NL91 ABNA 0417 1643 00'],
    });
    expect(sealed.scrubbed).toBe('Pay [TOKEN_1] today');
  });
});
