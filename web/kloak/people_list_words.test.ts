// The words around a list of people and around a person that are no people: a listed given name
// that is also a word, used as the word before the noun it qualifies ("Amber warning"); a street's
// name after its street word, with a relation word later in the sentence ("ulica Długa, klucze ma
// Anna Nowak", where "ma" is the Polish "has"); a town after "i" following a person ("hos Karin i
// Visby"). The people beside them stay found.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

// [language, text, the people found]
const cases: Array<[string, string, string[]]> = [
  // A listed given name before a lower-case noun it qualifies is the word.
  [
    'en',
    'Minutes of the allotment committee\nPresent: Jo Hart, Tom Hart, Amber Lowell\n\nWeather: Amber warning for wind on Sunday.',
    ['Amber Lowell', 'Jo Hart', 'Tom Hart'],
  ],
  ['en', 'Present: Jo Hart, Amber Lowell\nPlease heed an Amber warning and stop.', ['Amber Lowell', 'Jo Hart']],
  ['en', 'Please heed an Amber warning and stop at the amber light.', []],
  // The listed person alone at a line start, before what they do, is still the person.
  [
    'en',
    'Present: Jo Hart, Amber Lowell\n\nAction: Amber to send the minutes.\nAmber sends the agenda.',
    ['Amber', 'Amber', 'Amber Lowell', 'Jo Hart'],
  ],
  ['en', 'Present: Jo Hart, Amber Lowell\nAmber to send the minutes.', ['Amber', 'Amber Lowell', 'Jo Hart']],
  ['en', 'Present: Jo Hart, Amber Lowell\nAmber takes the minutes.', ['Amber', 'Amber Lowell', 'Jo Hart']],
  [
    'nl',
    'Aanwezig: Fleur de Wit, Sem Bakker\n\nActie: Fleur regelt de koffie.',
    ['Fleur', 'Fleur de Wit', 'Sem Bakker'],
  ],
  ['sv', 'Närvarande: Ebba Lind, Erik Holm\n\nÅtgärd: Ebba bokar lokalen.', ['Ebba', 'Ebba Lind', 'Erik Holm']],
  // A street's name after its street word, a relation word later in the sentence.
  ['pl', 'Nowa siedziba klubu: ulica Długa, klucze ma Anna Nowak.', ['Anna Nowak']],
  ['pl', 'Nowe biuro to ulica Piękna, klucze ma Jan Kowalski.', ['Jan Kowalski']],
  ['es', 'Vivimos en la calle Rosa, la madre de Ana Ruiz vive enfrente.', ['Ana Ruiz']],
  // A person before the relation word is still the person.
  ['en', 'I rang Tamsin, my mum’s neighbour, about the keys.', ['Tamsin']],
  // A town after "i" following a person is a place, not a company.
  ['sv', 'Vi bodde hos Karin i Visby i somras.', ['Karin']],
  ['sv', 'Vecka 28 hyr vi hos Maj Lind i Visby, sedan Fårö.', ['Maj Lind']],
  ['da', 'I uge 28 bor vi hos Maj Lind i Ribe.', ['Maj Lind']],
  // A company after "på" or "hos" is still the company.
  ['sv', 'Jag pratade med Karin Berg på Nordbanken Konsult AB i går.', ['Karin Berg']],
];

const people = (found: { original: string; type: string }[]) =>
  found
    .filter((f) => f.type === 'PERSON_NAME')
    .map((f) => f.original)
    .sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('the words around lists of people and around a person stay words', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(people(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });

  it('keeps the town after "i" following a person as written', () => {
    const found = collect('Vi bodde hos Karin i Visby i somras.');
    expect(found.map((f) => f.original)).not.toContain('Visby');
  });

  it('keeps the company after a person', () => {
    const found = collect('Jag pratade med Karin Berg på Nordbanken Konsult AB i går.');
    expect(found.some((f) => f.type === 'ORGANIZATION' && f.original.includes('Nordbanken'))).toBe(true);
  });
});
