import { describe, expect, it } from 'vitest';
import {
  byFirstLetter,
  partyRole,
  partyRoleNeeds,
  procedure,
  procedureNeeds,
  spansNeeding,
  statuteMention,
  statuteSpans,
  withoutExceptions,
} from './filters';
import type { EntityType, Finding, FindingSource } from './types';

const matches = (source: string, text: string) =>
  [...text.matchAll(new RegExp(`(?<![\\p{L}])(?:the\\s+)?(?:${source})(?:'s)?(?![\\p{L}])`, 'giu'))].map((m) => [
    m.index,
    m[0],
  ]);

describe('byFirstLetter', () => {
  const places = String.raw`Virginia|Kansas|Missouri|New York|Nevada|New Jersey|Utah|West Virginia|Washington DC|Washington D\.C\.|United States of America|United States|USA|U\.S\.A\.|U\.S\.|North Dakota`;

  it.each([
    ['a longer name of the same start', 'West Virginia, then virginia'],
    ['the longest country first', "the United States of America's and the United States"],
    ['dotted forms', 'U.S.A. or U.S. or USA, Washington D.C. or WASHINGTON DC'],
    ['names run together', 'NevadaNew York, New Jerseyan, New  York'],
    ['case-folded letters', '\u212Aansas and Mi\u017F\u017Fouri'],
    ['after a hyphen or a digit', 'pro-Utah 4Kansas North-Dakota'],
    ['blanks after the article', 'the\n\tNevada the  Utah'],
  ])('finds what the plain alternation finds: %s', (_, text) => {
    expect(matches(byFirstLetter(places), text)).toEqual(matches(places, text));
  });

  it('refuses a word that opens with anything but a plain letter', () => {
    expect(() => byFirstLetter('Utah|(?:x)')).toThrow();
  });
});

describe('statuteSpans', () => {
  it.each([
    ['a numbered title', '42 U.S.C. § 1983 and 40 C.F.R. 63'],
    ['letters alone', 'under USC and USCA, not USCB'],
    ['a number after a letter or an underscore', 'x42 USC, _7 CFR, é42 USC, 42USC'],
    ['blanks of every kind', '42\n\t U.S.C., 5\u00a0CFR, 9\u2003 USC'],
    ['runs of numbers and letters', '12 34 USC, USC 42 USC, C.F.R.42 CFR, 1.2 USC'],
    ['spans side by side', 'USCUSC, 1USC 2USC, CFRCFR'],
    ['letters running on', 'USCs, CFRA, U. S. C. A. and U.S.C.Sec'],
    ['at both ends', '3 CFR'],
  ])('finds what the expression finds: %s', (_, text) => {
    const plain = [...text.matchAll(statuteMention)];
    expect(statuteSpans(text)).toEqual({
      starts: plain.map((m) => m.index),
      ends: plain.map((m) => m.index + m[0].length),
    });
  });
});

describe('spansNeeding', () => {
  const scans = [
    ['procedures', procedure, procedureNeeds],
    ['party roles', partyRole, partyRoleNeeds],
  ] as const;
  const texts = [
    'Radical prostatectomy, a BIOPSY and then chemotherapy; two biopsies, one craniotomy',
    'biop\u017Fy, Radiotherapy, laparoTOMIES, Prostectemy and cholecystectomies',
    'xbiopsy, biopsyx, radical  mastectomy, radical\nhysterectomy',
    'the Plaintiff-Appellant and defendants appellees; Industry\nPetitioners under the Clean  Air Act',
    'CLEAN AIR ACT, respondent-appellee, environmental petitioner, petitioners-appellants',
    'a custom otomy, a clean desk and a petitioner alone, appellate court',
    'nothing medical or legal here',
  ];
  it.each(scans.flatMap(([name, re, needed]) => texts.map((text) => [name, text, re, needed] as const)))(
    'finds what the expression finds: %s in %j',
    (_, text, re, needed) => {
      const plain = [...text.matchAll(re)];
      expect(plain.filter((m) => !needed.test(m[0]))).toEqual([]);
      expect(spansNeeding(re, needed, text)).toEqual({
        starts: plain.map((m) => m.index),
        ends: plain.map((m) => m.index + m[0].length),
      });
    },
  );
});

describe('withoutExceptions', () => {
  // Each row: a text, the type and wording of a finding at the wording's first place, its source,
  // and whether it stays.
  it.each<[string, EntityType, string, FindingSource, boolean]>([
    ['Attached file: report-7.pdf\nsee above', 'DOC_REF', 'report-7.pdf', 'regex', false],
    ['Summarize this for me', 'PERSON_NAME', 'Summarize', 'regex', false],
    ['We moved to Texas last year', 'ORGANIZATION', 'Texas', 'regex', false],
    ['We moved to the United States of America', 'LOCATION', 'United States', 'regex', false],
    ['He had a radical prostatectomy', 'PERSON_NAME', 'radical', 'regex', false],
    ['Results for Q3 2024 are in', 'ORGANIZATION', 'Q3 2024', 'regex', false],
    ['The EBITDA Margin grew', 'LOCATION', 'EBITDA Margin', 'regex', false],
    ['Glucose: 5.4 mmol/L', 'PERSON_NAME', 'Glucose', 'regex', false],
    ['Anna Berg 12,50', 'PERSON_NAME', 'Anna Berg', 'regex', false],
    ['See 2019 WL 12345678 at 3', 'BANK_ACCOUNT', '12345678', 'regex', false],
    ['In the District Court, see 87654321', 'BANK_ACCOUNT', '87654321', 'regex', false],
    ['Sold to Widgets Inc.', 'ORGANIZATION', 'Inc.', 'regex', false],
    ['Under 40 C.F.R. Part 63', 'LOCATION', 'Under 40', 'regex', false],
    ['Under the Clean Air Act', 'PERSON_NAME', 'Clean Air', 'regex', false],
    ['Filed: March 3, 2020', 'DATE', 'March 3, 2020', 'regex', false],
    ['See Doc 7 Mara Lind', 'PERSON_NAME', 'Doc 7 Mara', 'regex', false],
    ['See the Exhibit Summary', 'PERSON_NAME', 'Exhibit Summary', 'regex', false],
    ['Tenant: Tamsin Quellby, reachable by mail', 'PERSON_NAME', 'Tamsin Quellby', 'regex', true],
    ['We spoke with Acme Widgets Ltd about it', 'ORGANIZATION', 'Acme Widgets Ltd', 'regex', true],
    ['Anna Berg 12,50', 'PERSON_NAME', 'Anna Berg', 'custom', true],
  ])('in %j, %s %j stays: %s', (text, type, original, source, stays) => {
    const start = text.indexOf(original);
    const f: Finding = { start, end: start + original.length, type, confidence: 0.9, original, source };
    expect(withoutExceptions(text, [f])).toEqual(stays ? [f] : []);
  });
});
