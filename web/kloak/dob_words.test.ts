// A date of birth with its day written in words, in the eleven languages, is one DOB finding,
// as it is with the day in digits.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

const cases: Array<[string, string, string]> = [
  ['en', 'I was born on the third of March 1985.', 'the third of March 1985'],
  ['en', 'My date of birth is the twenty-first of June 1990.', 'the twenty-first of June 1990'],
  ['en', 'born on March twenty-second, 1985', 'March twenty-second, 1985'],
  ['de', 'Ich bin am dritten März 1985 geboren.', 'dritten März 1985'],
  ['de', 'geboren am einundzwanzigsten Juni 1990', 'einundzwanzigsten Juni 1990'],
  ['fr', 'Je suis née le trois mars 1985.', 'trois mars 1985'],
  ['fr', 'né le premier avril 1990', 'premier avril 1990'],
  ['es', 'Nací el tres de marzo de 1985.', 'tres de marzo de 1985'],
  ['it', 'Sono nato il ventitré marzo 1985.', 'ventitré marzo 1985'],
  ['nl', 'Ik ben geboren op drieëntwintig maart 1985.', 'drieëntwintig maart 1985'],
  ['pt', 'Nasci em três de março de 1985.', 'três de março de 1985'],
  ['sv', 'Jag föddes den tredje mars 1985.', 'tredje mars 1985'],
  ['da', 'Jeg er født den enogtyvende marts 1985.', 'enogtyvende marts 1985'],
  ['nb', 'Jeg ble født tjueandre mars 1985.', 'tjueandre mars 1985'],
  ['pl', 'Urodziłem się trzeciego marca 1985 roku.', 'trzeciego marca 1985'],
  ['pl', 'Urodziłam się dwudziestego pierwszego maja 1990.', 'dwudziestego pierwszego maja 1990'],
  // The ways of saying "born" that are no label: a birthday, the past participle, the dia.
  ['de', 'Mein Geburtstag ist der 3. März 1985.', '3. März 1985'],
  ['it', 'Nata il 3 marzo 1985 a Bari.', '3 marzo 1985'],
  ['es', 'Nacida el 3 de marzo de 1985.', '3 de marzo de 1985'],
  ['pt', 'Nasci a 8 de novembro de 1983.', '8 de novembro de 1983'],
  ['pt', 'Nasci no dia cinco de julho de 1978.', 'cinco de julho de 1978'],
  ['nl', 'Geboren op 3 maart 1985 in Utrecht.', '3 maart 1985'],
  ['sv', 'Jag är född den fjärde juli 1984.', 'fjärde juli 1984'],
  ['da', 'Født den tredje marts 1985 i Aarhus.', 'tredje marts 1985'],
  ['nb', 'Født den tredje mars 1985 i Bergen.', 'tredje mars 1985'],
];

const dobsOf = (text: string) =>
  new Scrubber()
    .collect(text, new PlaceholderVault('c'), defaultViewSettings)
    .filter((f) => f.type === 'DOB')
    .map((f) => f.original);

// The other ways of telling a date of birth: a label with its linking word and article, the date
// before its label, the verb of being born in other persons and tenses, the year in words.
const phrases: Array<[string, string, string]> = [
  ['en', 'March 5, 1984 is my date of birth.', 'March 5, 1984'],
  ['en', 'My daughter was born on the fifth of March nineteen eighty-four.', 'the fifth of March nineteen eighty-four'],
  ['en', 'He was born in Leeds on March 5, 1984.', 'March 5, 1984'],
  ['en', 'I celebrate my birthday on the fifth of March 1984.', 'the fifth of March 1984'],
  ['de', 'Jonas Hoffmann (geb. 5. März 1984) kommt mit.', '5. März 1984'],
  ['de', 'Meine Tochter wurde am 5. März 1984 geboren.', '5. März 1984'],
  ['de', 'Er kam am fünften März 1984 in Köln zur Welt.', 'fünften März 1984'],
  ['de', 'Ich bin am 5. März neunzehnhundertvierundachtzig geboren.', '5. März neunzehnhundertvierundachtzig'],
  ['fr', 'Ma date de naissance est le 5 mars 1984.', '5 mars 1984'],
  [
    'fr',
    'Mon anniversaire : 5 mars mille neuf cent quatre-vingt-quatre.',
    '5 mars mille neuf cent quatre-vingt-quatre',
  ],
  ['it', 'La mia data di nascita è il 5 marzo 1984.', '5 marzo 1984'],
  ['it', 'Mia figlia è nata il cinque marzo millenovecentottantaquattro.', 'cinque marzo millenovecentottantaquattro'],
  ['es', 'Mi hija nació el 5 de marzo de 1984.', '5 de marzo de 1984'],
  [
    'es',
    'Mi fecha de nacimiento es el cinco de marzo de mil novecientos ochenta y cuatro.',
    'cinco de marzo de mil novecientos ochenta y cuatro',
  ],
  ['pt', 'A minha filha nasceu a 5 de março de 1984.', '5 de março de 1984'],
  ['nl', 'Mijn zoon werd geboren op 5 maart negentienvierentachtig.', '5 maart negentienvierentachtig'],
  ['sv', 'Min son föddes den 5 mars 1984.', '5 mars 1984'],
  ['sv', 'Jag är född den femte mars nittonhundraåttiofyra.', 'femte mars nittonhundraåttiofyra'],
  ['da', 'Min datter blev født den 5. marts 1984.', '5. marts 1984'],
  ['nb', 'Fødselsdatoen min er 5. mars 1984.', '5. mars 1984'],
  ['pl', 'Moja córka urodziła się 5 marca 1984.', '5 marca 1984'],
  [
    'pl',
    'Moja data urodzenia to piątego marca tysiąc dziewięćset osiemdziesiątego czwartego roku.',
    'piątego marca tysiąc dziewięćset osiemdziesiątego czwartego roku',
  ],
];

describe('dates of birth told by other phrases', () => {
  it.each(phrases)('%s: %s', (_lang, text, dob) => {
    expect(dobsOf(text)).toEqual([dob]);
  });

  it.each([
    ['a date that is no birth', 'The invoice of 5 March 1984 is my oldest one.'],
    ['a year in words without a birth', 'We met on 5 March nineteen eighty-four in Leeds.'],
    ['a birthday party date', 'The party is on 5 March 2025 at my place.'],
  ])('%s is no date of birth', (_what, text) => {
    expect(dobsOf(text)).toEqual([]);
  });
});

describe('dates of birth in words', () => {
  it.each(cases)('%s: %s', (_lang, text, dob) => {
    expect(dobsOf(text)).toEqual([dob]);
  });

  it('a day in words without a month is no date', () => {
    expect(dobsOf('I was born third in a family of five.')).toEqual([]);
  });
});
