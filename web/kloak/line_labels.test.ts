// A finding ends at a line break when the next line begins with a label, whichever source found
// it; a value that really goes on over a line is kept whole.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber, type DetectorSpan } from './index';

const IBAN = 'DE89 3704 0044 0532 0130 00';

// The text, the stretch the name model reports (as text), and the findings expected.
const cases: Array<[string, string, string, string[]]> = [
  [
    'a name before an IBAN label',
    `My landlord is Tamsin Quellby\nIBAN ${IBAN}`,
    'Tamsin Quellby\nIBAN',
    [`IBAN:${IBAN}`, 'PERSON_NAME:Tamsin Quellby'],
  ],
  [
    'an address before a phone label',
    'Send it to 12 Baker Street\nPhone: 020 7946 0958',
    '12 Baker Street\nPhone',
    ['PHONE:020 7946 0958', 'ADDRESS:12 Baker Street'],
  ],
  [
    'a German address before a field label',
    `Anschrift Lindenweg 7\nKontoinhaber: ${IBAN}`,
    'Lindenweg 7\nKontoinhaber',
    [`IBAN:${IBAN}`, 'ADDRESS:Lindenweg 7'],
  ],
  ['a bulleted label', 'I met Anna Berg\n- BIC: COBADEFFXXX', 'Anna Berg\n- BIC', ['PERSON_NAME:Anna Berg']],
];

const spanOf = (text: string, stretch: string, type: DetectorSpan['type']): DetectorSpan => {
  const start = text.indexOf(stretch);
  return { start, end: start + stretch.length, type, confidence: 0.95 };
};

describe('a finding and the next line', () => {
  it.each(cases)('%s: the finding ends at the line break', (_what, text, stretch, expected) => {
    const type = expected.at(-1)!.split(':')[0] as DetectorSpan['type'];
    const found = new Scrubber()
      .collect(text, new PlaceholderVault('c'), defaultViewSettings, [spanOf(text, stretch, type)])
      .map((f) => `${f.type}:${f.original}`);
    expect(found.filter((f) => !f.startsWith('BANK_ACCOUNT') && !f.startsWith('DOC_REF'))).toEqual(expected);
  });

  it.each([
    ['en', 'Patient: Oliver Hughes, DOB: March 5, 1984', ['DOB:March 5, 1984', 'PERSON_NAME:Oliver Hughes']],
    ['de', 'Patient: Jonas Hoffmann; Geburtsdatum: 5. März 1984', ['DOB:5. März 1984', 'PERSON_NAME:Jonas Hoffmann']],
    ['fr', 'Patient : Louis Petit, Tél : 06 12 34 56 78', ['PHONE:06 12 34 56 78', 'PERSON_NAME:Louis Petit']],
  ])('%s: a name ends before the label that follows it on its line', (_lang, text, expected) => {
    const found = new Scrubber()
      .collect(text, new PlaceholderVault('c'), defaultViewSettings)
      .map((f) => `${f.type}:${f.original}`);
    expect(found).toEqual(expected);
  });

  it('a street line and its postcode line stay one address', () => {
    const text = 'Please write to\nKerkstraat 12\n1012 AB Amsterdam\nThanks';
    const found = new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);
    expect(found.map((f) => f.original)).toContain('Kerkstraat 12\n1012 AB Amsterdam');
  });

  it('a name the model reads over two lines without a label stays whole', () => {
    const text = 'The tenant is Tamsin\nQuellby, who pays on time.';
    const found = new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings, [
      spanOf(text, 'Tamsin\nQuellby', 'PERSON_NAME'),
    ]);
    expect(found.map((f) => f.original)).toContain('Tamsin\nQuellby');
  });
});
