// Phones in the shapes people write them, in the eleven languages: the trunk "(0)" after the
// country code, the area code in brackets, slash groupings, and national numbers after words
// that are no phone label. The whole number is one finding; no digit of it is left.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

const cases: Array<[string, string, string]> = [
  ['en', 'Call me on +44 (0)20 7946 0958 tomorrow.', '+44 (0)20 7946 0958'],
  ['de', 'Ruf an: +49 (0) 30 1234567', '+49 (0) 30 1234567'],
  ['nl', 'Bel me op +31 (0)6 12345678 aub', '+31 (0)6 12345678'],
  ['fr', 'Appelez le +33 (0)1 23 45 67 89 svp', '+33 (0)1 23 45 67 89'],
  ['de', 'Festnetz (0 30) 12 34 56', '(0 30) 12 34 56'],
  ['nl', 'Nummer: (06) 1234 5678', '(06) 1234 5678'],
  ['nl', 'noodcontact 06 1234 5678', '06 1234 5678'],
  ['nl', 'ons kantoor: 020 123 4567', '020 123 4567'],
  ['en', 'my office is 020 7946 0958', '020 7946 0958'],
  ['it', 'in caso di emergenza chiama il 333/1234567', '333/1234567'],
  ['de', 'Erreichbar unter 030/1234567', '030/1234567'],
  ['en', 'my personal number is 07700 900123', '07700 900123'],
  ['en', 'emergency contact 0171 2345678 (my wife)', '0171 2345678'],
  ['de', 'Meine Handynummer ist 0151 23456789.', '0151 23456789'],
  ['pl', 'mój numer to 512 345 678', '512 345 678'],
  ['sv', 'kontakt i nödfall: 070 123 45 67', '070 123 45 67'],
  ['es', 'contacto de emergencia: 699 123 456', '699 123 456'],
  ['pt', 'o meu número é 912 345 678', '912 345 678'],
  ['da', 'mit nummer er 20 12 34 56', '20 12 34 56'],
  ['nb', 'nummeret mitt er 412 34 567', '412 34 567'],
  ['fr', 'mon fixe : 04/72/18/33/90', '04/72/18/33/90'],
  ['sv', 'ring hem på 031/712 40 88', '031/712 40 88'],
  ['es', 'el fijo de casa es (93) 412 77 05', '(93) 412 77 05'],
  ['pt', 'o fixo é (22) 614 0837', '(22) 614 0837'],
  ['da', 'ring på (86) 12 40 77', '(86) 12 40 77'],
  ['nb', 'hjemme: (55) 31 20 84', '(55) 31 20 84'],
  ['pl', 'stacjonarny: (12) 421 55 07', '(12) 421 55 07'],
  ['de', 'Meine Handynummer lautet 0171 / 123 45 67.', '0171 / 123 45 67'],
  ['de', 'Tel.: 0 30 / 12 34 56', '0 30 / 12 34 56'],
  ['it', 'in ufficio allo 06/6982 1234', '06/6982 1234'],
  ['en', 'Call 0049 30 12345678 from abroad.', '0049 30 12345678'],
  ['nl', 'Nummer (0031) 20 123 4567', '(0031) 20 123 4567'],
  ['pl', 'Mój numer domowy: 22/123 45 67.', '22/123 45 67'],
  ['pl', 'Numer: (0-22) 123 45 67', '(0-22) 123 45 67'],
  ['es', 'Mi fijo: 91/555 12 34', '91/555 12 34'],
  ['it', 'Contatto di emergenza: (02) 0486 0202', '(02) 0486 0202'],
  ['pt', 'Liga para (+351) 21 912 8275 amanhã.', '(+351) 21 912 8275'],
  ['nl', 'Bel me gerust op 020 - 820 6921 na zessen.', '020 - 820 6921'],
];

describe('phones as people write them', () => {
  it.each(cases)('%s: %s', (_lang, text, phone) => {
    const found = new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);
    expect(found.filter((f) => f.type === 'PHONE').map((f) => f.original)).toEqual([phone]);
  });

  it.each([
    ['a year range', 'From 2019/2020 on we grew.'],
    ['a price', 'It costs 1 234 567 kr.'],
    ['a date', 'Born 12/03/1980 in Bern.'],
    ['a bracketed count before figures', 'Rooms (12) 40 and 41 are free.'],
    ['a slashed date', 'Le 04/07/2024 à 10 h.'],
    ['a month and year', 'Seit 05/2024 10 Stunden pro Woche.'],
    ['a long reference', 'Ref. 0012345678901 is closed.'],
  ])('%s is no phone', (_what, text) => {
    const found = new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);
    expect(found.filter((f) => f.type === 'PHONE')).toEqual([]);
  });
});
