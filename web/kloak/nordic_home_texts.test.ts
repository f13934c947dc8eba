// Swedish, Danish and Norwegian texts written at home (menus, diaries, letters, newsletters): a
// heading word that only a Polish case ending makes a given name ("Meny" of Mena) is the word,
// in one message and in every copy of a long text; people found the same way stay found.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  ['sv', 'Meny, lördag', []],
  ['nb', 'Meny lørdag:\n- Fårikål\n- Lutefisk', []],
  ['sv', 'Meny, lördag\n\nVarmrätt: Kalops med rödbetor\nEfterrätt: Kladdkaka\n\nVälkomna! Anna', ['Anna']],
  ['nb', 'Meny, lørdag\n\nHovedrett: Fårikål med poteter\nDessert: Riskrem\n\nVelkommen! Kari', ['Kari']],
  // People found only through such an ending keep their place: in a sentence, before a surname.
  ['de', 'Einkaufsliste:\n- Milch\n- Brot\nMarceli Schöckel kauft am Samstag ein.', ['Marceli Schöckel']],
  ['da', 'Møde på Mandag? Teodoras kan først Onsdag.', ['Teodoras']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('Nordic home texts keep their headings and their people', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(names(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });

  it('keeps a menu heading in every copy of a long text', () => {
    const menu = 'Meny, lördag\n\nVarmrätt: Kalops med rödbetor\nEfterrätt: Kladdkaka\n\nVälkomna! Anna Holm';
    const found = names(collect(Array.from({ length: 6 }, () => menu).join('\n\n')));
    expect(found.filter((n) => n === 'Meny')).toEqual([]);
    expect(found.filter((n) => n === 'Anna Holm')).toHaveLength(6);
  });
});
