import { describe, expect, it } from 'vitest';
import { normalizeSpokenNumbers, SPOKEN_NUMBER_WORDS, spokenNumberVocabulary } from './spoken_numbers';

describe('normalizeSpokenNumbers', () => {
  it.each([
    [
      'a phone number after the kept draft',
      'Call me at zero six one two three four five six seven eight',
      'en-US',
      'Call me at 0612345678',
    ],
    ['commas and dashes become "-"', 'zero six, one two three, four five six seven', 'en-US', '06-123-4567'],
    ['a repeat word', 'double four one two three four five', 'en-US', '4412345'],
    ['triple', 'triple nine one two three four', 'en', '9991234'],
    ['a repeat before a written digit', 'double 4 one two three four five', 'en', '4412345'],
    ['fewer than seven digits', 'I have two cats and three dogs', 'en-US', 'I have two cats and three dogs'],
    ['six spoken digits stay words', 'one two three four five six', 'en', 'one two three four five six'],
    ['seven spoken digits become a number', 'one two three four five six seven', 'en', '1234567'],
    ['three digits', 'five five five', 'en-US', 'five five five'],
    ['"oh" between digits', 'one two three four five six seven oh eight', 'en-US', '123456708'],
    ['a leading "oh" stays', 'oh six one two three four five six', 'en-US', 'oh 6123456'],
    ['only written digits: unchanged', 'call 0612345678 now', 'en', 'call 0612345678 now'],
    [
      'a spoken IBAN',
      'N L nine one A B N A zero four one seven one six four three zero zero',
      'en',
      'NL91ABNA0417164300',
    ],
    [
      'the word IBAN before a spoken one',
      'IBAN N L nine one A B N A zero four one seven one six four three zero zero',
      'en',
      'IBAN NL91ABNA0417164300',
    ],
    ['"I" before a number is dropped', 'I zero six one two three four five six', 'en', 'I 06123456'],
    ['a full stop ends the run', 'zero six one. two three four five', 'en', 'zero six one. two three four five'],
    ['two commas end the run', 'zero six one,, two three four five', 'en', 'zero six one,, two three four five'],
    [
      'text around stays exact',
      'Hi 👋\r\nzero six one two three four five six\r\nbye\u2028',
      'en',
      'Hi 👋\r\n06123456\r\nbye\u2028',
    ],
    ['NFD text around stays exact', 'Cafe\u0301: zero six one two three four five', 'en', 'Cafe\u0301: 0612345'],
    ['capitals of the language', 'ZERO SIX ONE TWO THREE FOUR FIVE', 'en', '0612345'],
    ['empty', '', 'en', ''],
    ['one word', 'seven', 'en', 'seven'],
  ])('%s', (_name, text, locale, expected) => {
    expect(normalizeSpokenNumbers(text, locale)).toBe(expected);
  });

  it.each([
    ['nl', 'nul zes één twee drie vier vijf zeven acht negen', '0612345789'],
    ['nl', 'dubbele een twee drie vier vijf zes', '1123456'],
    ['de', 'null sechs zwo drei vier fünf fuenf sieben acht neun eins', '06234557891'],
    ['de', 'doppelte null sechs eins zwei drei vier', '0061234'],
    ['fr', 'zéro six un deux trois quatre cinq sept huit neuf', '0612345789'],
    ['fr', 'triple zero une deux trois quatre', '0001234'],
    ['it', 'zero sei uno due tre quattro cinque sette otto nove', '0612345789'],
    ['it', 'doppio tre uno due quattro cinque sei', '3312456'],
    ['es', 'cero seis uno dos tres cuatro cinco siete ocho nueve', '0612345789'],
    ['es', 'doble un una tres cuatro cinco seis', '1113456'],
    ['pt', 'zero meia um dois três quatro cinco sete oito nove', '0612345789'],
    ['pt', 'duplo duas uma tres quatro cinco seis', '2213456'],
    ['sv', 'noll sex ett två tre fyra fem sju åtta nio', '0612345789'],
    ['sv', 'dubbla en två tre fyra fem sex', '1123456'],
    ['da', 'nul seks en to tre fire fem syv otte ni', '0612345789'],
    ['da', 'dobbelt et to tre fire fem seks', '1123456'],
    ['nb', 'null seks en to tre fire fem sju åtte ni', '0612345789'],
    ['nb', 'dobbel ei ett syv tre fire fem', '1117345'],
    ['pl', 'zero sześć jeden dwa trzy cztery pięć siedem osiem dziewięć', '0612345789'],
    ['pl', 'podwójne jedna dwie jedno trzy cztery pięć', '1121345'],
  ])('%s: %s', (language, text, expected) => {
    expect(normalizeSpokenNumbers(text, language)).toBe(expected);
  });

  it('English words count in every language', () => {
    expect(normalizeSpokenNumbers('zero six one two three four five', 'de-DE')).toBe('0612345');
  });

  it('a language outside the eleven hears all of them', () => {
    expect(normalizeSpokenNumbers('nul sechs één dwa tre fyra cinq', 'ja')).toBe('0612345');
  });

  it('"İ" growing in lower case does not move the replaced span', () => {
    expect(normalizeSpokenNumbers('İİ zero six one two three four five.', 'en')).toBe('İİ 0612345.');
  });
});

describe('spoken-number vocabulary', () => {
  it('the eleven languages together give no word two values', () => {
    const seen = new Map<string, string>();
    for (const [language, words] of Object.entries(SPOKEN_NUMBER_WORDS)) {
      words.digits.forEach((forms, digit) => {
        for (const form of forms) {
          const known = seen.get(form);
          expect(known === undefined || known === `d${digit}`, `${language} ${form}`).toBe(true);
          seen.set(form, `d${digit}`);
        }
      });
      for (const [form, times] of Object.entries(words.repeats)) {
        const known = seen.get(form);
        expect(known === undefined || known === `r${times}`, `${language} ${form}`).toBe(true);
        seen.set(form, `r${times}`);
      }
    }
  });

  it('is built once per language', () => {
    expect(spokenNumberVocabulary('nl')).toBe(spokenNumberVocabulary('nl'));
    expect(spokenNumberVocabulary('ja')).toBe(spokenNumberVocabulary('xx'));
  });
});
