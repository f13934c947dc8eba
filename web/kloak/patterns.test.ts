import { describe, expect, it } from 'vitest';
import { candidateLanguages, detectorRoute, routeLanguage, stopWords } from './language';
import { patternWindows, runPatterns } from './patterns';
import type { EntityType } from './types';

const found = (text: string) => runPatterns(text).map((f) => ({ type: f.type, original: f.original }));
const typesOf = (text: string, value: string): EntityType[] =>
  runPatterns(text)
    .filter((f) => f.original === value)
    .map((f) => f.type);

describe('pattern rows', () => {
  it.each<[string, string, string, EntityType | undefined]>([
    ['grouped IBAN', 'IBAN DE89 3704 0044 0532 0130 00 today', 'DE89 3704 0044 0532 0130 00', 'IBAN'],
    [
      'grouped IBAN with one digit changed',
      'IBAN DE89 3704 0044 0532 0130 01 today',
      'DE89 3704 0044 0532 0130 01',
      undefined,
    ],
    [
      'grouped IBAN followed by a capitalised word',
      'pay DE89 3704 0044 0532 0130 00 BIC COBADEFFXXX',
      'DE89 3704 0044 0532 0130 00',
      'IBAN',
    ],
    ['compact IBAN', 'to GB82WEST12345698765432 please', 'GB82WEST12345698765432', 'IBAN'],
    ['16 digits passing Luhn, any prefix', 'no 9999 9999 9999 9995 here', '9999 9999 9999 9995', 'CARD_NUMBER'],
    ['16 digits failing Luhn', 'no 4111 1111 1111 1112 here', '4111 1111 1111 1112', undefined],
    ['15 digits starting 37', 'amex 378282246310005 ok', '378282246310005', 'CARD_NUMBER'],
    ['15 digits starting 99', 'ref 999999999999994 ok', '999999999999994', undefined],
    ['eight digits reading as a date', 'on 20240131 we met', '20240131', undefined],
    ['eight digits', 'account 12345678 please', '12345678', 'BANK_ACCOUNT'],
    ['sort code after the words sort code', 'sort code 12-34-56 please', '12-34-56', 'BANK_ACCOUNT'],
    ['nn-nn-nn after the word on', 'we meet on 12-34-56 again', '12-34-56', undefined],
    ['nn-nn-nn next to the word due', 'payment due 12-34-56', '12-34-56', undefined],
    ['nn-nn-nn with no banking word', 'the code 12-34-56 opens', '12-34-56', undefined],
    ['nn-nn-nn next to a banking word', 'transfer to 12-34-56 please', '12-34-56', 'BANK_ACCOUNT'],
    ['eight identical digits as a phone', 'ring 0 6666 6666 now', '06666 6666', undefined],
    ['a number before km', 'drove 0612 345678 km', '0612 345678', undefined],
    ['a house number before days', 'Hauptstraße 5 days later', 'Hauptstraße 5', undefined],
    ['a house number before %', 'Hauptstraße 5% more', 'Hauptstraße 5', undefined],
    ['German street', 'ich wohne Hauptstraße 5, 10115 Berlin.', 'Hauptstraße 5, 10115 Berlin', 'ADDRESS'],
    ['day-first date with full stops', 'am 31.12.2024 fertig', '31.12.2024', 'DATE'],
    ['month-first date', 'on 12/11/2024 done', '12/11/2024', 'DATE'],
    ['day over 12', 'on 31/12/2024 done', '31/12/2024', 'DATE'],
    ['e-mail', 'mail tamsin@example.org now', 'tamsin@example.org', 'EMAIL'],
    ['German phone', 'call +49 30 12345678', '+49 30 12345678', 'PHONE'],
    ['passport after a label', 'passport no: X1234567', 'X1234567', 'PASSPORT_NUMBER'],
    ['company suffix', 'she works for Acme Widgets Ltd, in town', 'Acme Widgets Ltd', 'ORGANIZATION'],
    ['title and name', 'ask Dr Tamsin Quellby about it', 'Dr Tamsin Quellby', 'PERSON_NAME'],
    ['untitled title-case run', 'yesterday Tamsin Quellby called', 'Tamsin Quellby', 'PERSON_NAME'],
    ['placeholder is never a match', 'write to [TOKEN_1] soon', '[TOKEN_1]', undefined],
  ])('%s', (_name, text, value, type) => {
    expect(typesOf(text, value)).toEqual(type ? [type] : []);
  });

  it('never reports a placeholder inside a longer match', () => {
    expect(
      found('Dear [TOKEN_1] Quellby, see [TOKEN_2]@example.org').filter((f) => f.original.includes('[TOKEN')),
    ).toEqual([]);
  });

  it('German text never yields untitled title-case names', () => {
    const text = 'Ich habe gestern mit Tamsin Quellby und der Familie gesprochen, aber sie ist nicht da.';
    expect(found(text).filter((f) => f.type === 'PERSON_NAME')).toEqual([]);
  });

  it('five capitalised words yield at most a four-word name', () => {
    const names = found('I saw Tamsin Quellby Vorlanc Brightwater Ashdown at the market.').filter(
      (f) => f.type === 'PERSON_NAME',
    );
    expect(names.length).toBeGreaterThan(0);
    for (const n of names) expect(n.original.split(' ').length).toBeLessThanOrEqual(4);
  });

  it('findings are sorted from the end and exact slices of the text', () => {
    const text = '🙂 mail tamsin@example.org, call +49 30 12345678, card 4111 1111 1111 1111';
    const findings = runPatterns(text);
    expect(findings.map((f) => f.start)).toEqual([...findings.map((f) => f.start)].sort((a, b) => b - a));
    for (const f of findings) expect(text.slice(f.start, f.end)).toBe(f.original);
  });
});

describe('SSN row', () => {
  it.each([
    ['123-45-6789', true],
    ['123 45 6789', true], // blanks alone separate the parts
    ['123  45   6789', true],
    ['123 - 45 - 6789', true],
    ['123–45–6789', true],
    ['123.45.6789', true],
    ['123/45/6789', true],
    ['123-\n45-6789', true],
    ['123\n-45-6789', true],
    ['000-12-3456', false],
    ['666-12-3456', false],
    ['912-34-5678', false],
    ['123-00-4567', false],
    ['123-45-0000', false],
    ['123    45 6789', false], // four blanks are not a separator
  ])('%j -> %s', (value, isSsn) => {
    expect(typesOf(`ssn ${value} ok`, value)).toEqual(isSsn ? ['SSN'] : []);
  });
});

describe('windows', () => {
  it('cuts a 12,000-character text into three windows', () => {
    expect(patternWindows(12_000)).toEqual([
      [0, 5000],
      [4750, 9750],
      [9500, 12_000],
    ]);
    expect(patternWindows(10_000)).toEqual([[0, 10_000]]);
  });

  const filler = (n: number) => 'lorem ipsum dolor sit amet '.repeat(Math.ceil(n / 27)).slice(0, n);
  it.each<[string, string, EntityType]>([
    ['a 19-digit card', '4000 0000 0000 0000 006', 'CARD_NUMBER'],
    ['a 16-digit card', '4111 1111 1111 1111', 'CARD_NUMBER'],
    ['a compact IBAN', 'DE89370400440532013000', 'IBAN'],
    ['a grouped IBAN', 'DE89 3704 0044 0532 0130 00', 'IBAN'],
  ])('%s straddling a window cut is found once with its complete span', (_name, value, type) => {
    for (const cut of [5000, 9750]) {
      for (let k = 1; k < value.length; k++) {
        const at = cut - k;
        const text = `${filler(at - 1)} ${value} ${filler(12_000)}`.slice(0, 12_000);
        const hits = runPatterns(text).filter((f) => f.start < at + value.length && at < f.end);
        expect(hits.map((f) => [f.type, f.start, f.original])).toEqual([[type, at, value]]);
      }
    }
  });
});

describe('routeLanguage', () => {
  it('keeps the stop-word list sizes', () => {
    const sizes = Object.fromEntries(Object.entries(stopWords).map(([l, s]) => [l, s.size]));
    expect(sizes).toEqual({ de: 78, nl: 71, fr: 84, es: 76, it: 80, pt: 76, sv: 56, da: 48, nb: 53, pl: 71, en: 75 });
  });

  it.each([
    ['eight Han and seven Latin letters', '我们今天在北京见面abcdefg', 'han', 'zh', false],
    ['seven Han and seven Latin letters', '我们今天在北京见abcdefg', 'han', 'zh', false],
    ['no letters', '12345 !!! 678', 'other', 'und', false],
    ['English', 'Can you please tell me what the weather will be tomorrow?', 'latin', 'en', true],
    ['no stop words', 'Zyxel qwerty flarn', 'latin', 'und', true],
    ['a German and French tie', 'und le', 'latin', 'und', false],
    ['a tie that includes English', 'the der', 'latin', 'en', true],
    ['German', 'Ich bin heute nicht da, aber morgen wieder.', 'latin', 'de', false],
  ])('%s', (_name, text, script, language, onnx) => {
    const route = routeLanguage(text);
    expect([route.script, route.language, route.useEnglishOnnx, route.useAppleNer]).toEqual([
      script,
      language,
      onnx,
      !onnx,
    ]);
    expect(detectorRoute(route)).toBe(onnx ? 'onnx' : 'none');
  });

  it('turns untitled names off for German and Han text only', () => {
    expect(routeLanguage('Ich bin heute nicht da').untitledTitleCasePerson).toBe(false);
    expect(routeLanguage('我们今天在北京见面').untitledTitleCasePerson).toBe(false);
    expect(routeLanguage('Tamsin is here today').untitledTitleCasePerson).toBe(true);
    expect(routeLanguage('123 Σ').untitledTitleCasePerson).toBe(true);
  });

  it.each([
    ['und le', ['de', 'fr', 'it']],
    ['the der', ['en']],
    ['我们今天在北京见面', []],
    ['Zyxel qwerty', []],
    // Swedish writes "i dag" and "i morgon" apart as Danish and Norwegian do: still Swedish.
    ['I dag guidade Tran Duc Anh oss genom gamla stan. Stjärna och Sol, säger barnen om granen.', ['sv', 'da', 'nb']],
  ])('candidateLanguages(%s)', (text, langs) => expect(candidateLanguages(text)).toEqual(langs));
});
