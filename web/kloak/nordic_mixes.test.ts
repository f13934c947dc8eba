// Danish and Norwegian messages mixed into one long text: a sentence clean alone stays clean
// beside the others. Lower-case chat opening the text (or the window a piece of a long text is
// read in) makes no names of the lower-case words of the letters and notes after it, and a
// travel diary's places stay in every copy of its lines.
import { describe, expect, it } from 'vitest';
import { ContextualDetector, PlaceholderVault, defaultViewSettings, Scrubber } from './index';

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
  // A place that is also a given name, alone after a travel diary's "Day 2:", is the place; a
  // person there is still found.
  ['nb', 'Reisedagbok\n\nDag 1: Tromsø, snø og nordlys.\nDag 2: Senja. Kari mistet lua.\nDag 3: Hjem igjen.', ['Kari']],
  ['da', 'Rejsedagbog\n\nDag 1: Skagen.\nDag 2: Senja, blæst og sand.', []],
  ['sv', 'Resedagbok\n\nDag 1: Visby.\nDag 2: Senja. Elsa Lindqvist badade.', ['Elsa Lindqvist']],
  ['nb', 'Dag 2: Kari Nordmann kom på besøk.', ['Kari Nordmann']],
  // The next message's first word, an English verb ("Ask"), says nothing of the word before it.
  ['da', 'Dag 1: Ribe. Dag 2: Rømø.\n\nAsk og Bøg står langs stien.', []],
  // Chat in lower case after a letter is still chat.
  ['da', 'Kære mor!\n\nTak for sidst.\n\ner hos freja med magnus nu', ['freja', 'magnus']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
// With the rules' name finder, as the outgoing path reads a text when the model is not asked.
const collect = (text: string) =>
  new Scrubber().collectWithDetector(text, new PlaceholderVault('c'), defaultViewSettings, new ContextualDetector());

describe('Danish and Norwegian mixes add no false names', () => {
  it.each(cases)('%s: %s', async (_lang, text, expected) => {
    expect(names(await collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });
});
