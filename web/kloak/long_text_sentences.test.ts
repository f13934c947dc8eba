// A sentence gets the same findings inside a long text as alone: what the other sentences hold
// (a person's name with a Polish letter, a list that names one of its people) must not change
// how its words are read.
import { describe, expect, it } from 'vitest';
import { cueLanguages, wordLanguages } from './cue_text';
import { Scrubber } from './scrubber';
import { PlaceholderVault } from './vault';
import { defaultViewSettings } from './view_settings';

const masked = (text: string, value: string) => {
  const payload = new Scrubber().scrub(text, new PlaceholderVault('long-text'), defaultViewSettings);
  return !payload.scrubbed.includes(value);
};

describe('a sentence inside a long text', () => {
  it.each([
    {
      name: 'a Norwegian given name that is a Polish word, beside a name with a Polish letter',
      sentences: [
        'Reisedagbok: Fjellet var tåkete, Hytta varm. Maxum Lucić lagde mat.',
        'Vi ser på Exit og Nytt på nytt, sier Sander.',
        'Møte på Mandag? Filip kan ikke før Onsdag.',
      ],
      value: 'Filip',
    },
    {
      name: 'a Swedish given name after a thank-you, with a name with a Polish letter in the next paragraph',
      sentences: [
        'Tack Maja, Oskar Holm och Nils för hjälpen.',
        'Hörs snart.',
        'Närvarande: Nils Bergström, Jareli Kuliński, Viktor Lindqvist',
      ],
      value: 'Maja',
    },
    {
      name: 'an Italian full name after a listed given name and a comma',
      sentences: [
        'Presenti:\nMattia Gallo\nAlessandro Greco\nVidalia Menozzi',
        'Grazie per la risposta.',
        'Mattia, Sofia Gallo e Aurora portano la torta.',
      ],
      value: 'Sofia Gallo',
    },
    {
      name: 'a Norwegian full name after a given name the meeting list holds',
      sentences: [
        'Til stede: Sander Bakken, Shmaya Bluth, Henrik Haugen\nAgenda: budsjett og rekruttering',
        'Oppgave: Sander sender referatet innen fredag.',
        'Sander, Jakob Hagen og Ingrid tar med kaken.',
      ],
      value: 'Jakob Hagen',
    },
  ])('$name stays masked', ({ sentences, value }) => {
    const alone = sentences.find((s) => s.includes(value))!;
    expect(masked(alone, value)).toBe(true);
    expect(masked(sentences.join('\n\n'), value)).toBe(true);
  });
});

describe('the languages of a text', () => {
  it.each([
    { text: 'Tack Maja för hjälpen. Jareli Kuliński kommer också.', names: ['sv', 'pl'], words: ['sv'] },
    { text: 'Spotkanie jest w środę, przyjdzie też Maja.', names: ['pl'], words: ['pl'] },
    { text: 'Wir treffen Łukasz Nowak am Freitag, sagt sie.', names: ['de', 'pl'], words: ['de'] },
  ])('$text: names read in $names, words in $words', ({ text, names, words }) => {
    expect(cueLanguages(text)).toEqual(names);
    expect(wordLanguages(text)).toEqual(words);
  });
});
