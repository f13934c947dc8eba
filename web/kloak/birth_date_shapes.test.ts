// A date of birth in the shapes people write it: a birth word a few words before the date, short
// forms of "born", ordinal marks, days up to the thirty-first and years in words, the verb after
// the date. Each is one DOB over the date only; a date that is no birth stays.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

const dobsOf = (text: string) =>
  new Scrubber()
    .collect(text, new PlaceholderVault('c'), defaultViewSettings)
    .filter((f) => f.type === 'DOB')
    .map((f) => f.original);

const shapes: Array<[string, string, string]> = [
  ['en', 'Birthdate: the thirty-first of December 1990.', 'the thirty-first of December 1990'],
  ['en', 'Mara Quill, b. 3 March 1985, Leeds', '3 March 1985'],
  ['en', 'Tom Eske, b. 3 Mar 1985, Leeds', '3 Mar 1985'],
  ['de', 'Geb. am 3. Okt. 1985 in Köln', '3. Okt. 1985'],
  ['en', 'I came into the world on the twelfth of May 1979.', 'the twelfth of May 1979'],
  ['en', 'She was born on the third day of March 1985.', 'the third day of March 1985'],
  ['en', 'born at home on the 22nd of July, nineteen ninety-one', 'the 22nd of July, nineteen ninety-one'],
  ['en', 'Born in Cork on the ninth of October two thousand and three.', 'the ninth of October two thousand and three'],
  ['de', 'Geb. am dritten März 1985 in Köln', 'dritten März 1985'],
  ['de', '* 3. März 1985 in Köln', '3. März 1985'],
  ['de', 'Sie ist am einunddreißigsten Dezember 1990 in Graz geboren.', 'einunddreißigsten Dezember 1990'],
  ['de', 'Ich kam am 5. Jänner neunzehnhundert achtundsiebzig zur Welt.', '5. Jänner neunzehnhundert achtundsiebzig'],
  ['fr', 'Je suis venue au monde le vingt et un juin 1990.', 'vingt et un juin 1990'],
  [
    'fr',
    'né à Lille le trente et un mai dix-neuf cent quatre-vingt-six',
    'trente et un mai dix-neuf cent quatre-vingt-six',
  ],
  ['it', 'Sono nata il 1° marzo 1985.', '1° marzo 1985'],
  ['it', 'Nato a Bari il trentuno ottobre del 1979', 'trentuno ottobre del 1979'],
  ['es', 'Nací el 1.º de marzo de 1985.', '1.º de marzo de 1985'],
  ['es', 'Nació en Sevilla el veintiocho de febrero de dos mil uno.', 'veintiocho de febrero de dos mil uno'],
  [
    'pt',
    'Nasci no dia vinte e nove de fevereiro de mil novecentos e oitenta e oito.',
    'vinte e nove de fevereiro de mil novecentos e oitenta e oito',
  ],
  ['pt', 'Nascida em Braga a 15 de agosto de 1992', '15 de agosto de 1992'],
  ['nl', 'Ik ben op 3 maart 1985 geboren.', '3 maart 1985'],
  ['nl', 'Zij is geboren op de derde maart 1985.', 'derde maart 1985'],
  ['nl', 'Geboren te Utrecht op 12 mei negentienhonderdzesentachtig', '12 mei negentienhonderdzesentachtig'],
  ['sv', 'Jag föddes den 3:e mars 1985.', '3:e mars 1985'],
  ['sv', 'Hon är född i Lund den tjugoförsta maj nittonhundraåttionio.', 'tjugoförsta maj nittonhundraåttionio'],
  ['da', 'Jeg er født i Odense den 31. december 1979.', '31. december 1979'],
  ['da', 'Født: toogtyvende april nitten hundrede og femogfirs', 'toogtyvende april nitten hundrede og femogfirs'],
  ['nb', 'Jeg ble født på Haukeland 17. mai 1988.', '17. mai 1988'],
  ['nb', 'Kari Lund (f. 3. mars 1985) begynner i mai.', '3. mars 1985'],
  [
    'pl',
    'Urodziłem się dnia trzeciego marca tysiąc dziewięćset osiemdziesiątego piątego roku.',
    'trzeciego marca tysiąc dziewięćset osiemdziesiątego piątego roku',
  ],
  ['pl', 'ur. 12 października 1979 r. w Krakowie', '12 października 1979'],
  ['pl', 'Przyszła na świat 30 listopada 1991 w Łodzi.', '30 listopada 1991'],
];

describe('dates of birth in the shapes people write them', () => {
  it.each(shapes)('%s: %s', (_lang, text, dob) => {
    expect(dobsOf(text)).toEqual([dob]);
  });

  it.each([
    ['en', 'Born and raised in Leeds, I moved on 3 March 2010.'],
    ['en', 'My birthday party is on 5 March 2025.'],
    ['de', 'Geboren in Köln, umgezogen am 3. März 2010 nach Berlin.'],
    ['de', 'Mein Geburtstag ist bald, die Feier ist am 5. März 2025.'],
    ['fr', 'Née à Lyon, elle a signé le 3 mars 2010.'],
    ['pl', 'Urodziny mam w maju, a umowę podpisałem 3 marca 2010.'],
  ])('%s: %s holds no date of birth', (_lang, text) => {
    expect(dobsOf(text)).toEqual([]);
  });
});
