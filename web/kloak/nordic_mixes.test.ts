// Danish and Norwegian messages mixed into one long text: a sentence clean alone stays clean
// beside the others. Lower-case chat opening the text (or the window a piece of a long text is
// read in) makes no names of the lower-case words of the letters and notes after it.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  [
    'da',
    'er hos freja med magnus nu\n\nJulefrokost hos Oscar Nielsen i år: sild, frikadeller og ris à l’amande.',
    ['Oscar Nielsen', 'freja', 'magnus'],
  ],
  [
    'da',
    'er hos freja med magnus nu\n\nSofie, Magnus Hansen og Ask bager boller til basaren.',
    ['Ask', 'Magnus Hansen', 'Sofie', 'freja', 'magnus'],
  ],
  [
    'da',
    'frokost i morgen med emil og frederik?\n\nRing gerne til mig på +45 69 31 29 55 efter frokost.',
    ['+45 69 31 29 55', 'emil', 'frederik'],
  ],
  [
    'nb',
    'er hos eirik med nora nå\n\nVi baker boller til basaren, og Sander Johansen tar med kaffe.',
    ['Sander Johansen', 'eirik', 'nora'],
  ],
  // Chat in lower case after a letter is still chat.
  ['da', 'Kære mor!\n\nTak for sidst.\n\ner hos freja med magnus nu', ['freja', 'magnus']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('Danish and Norwegian mixes add no false names', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(names(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });
});
