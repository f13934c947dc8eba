// Sentences that are clean alone stay clean beside the messages of a long text: a given name of
// someone listed earlier that is also a plant or tree word opens a garden list's line as the word;
// lower-case chat in one message does not make the words of the next one names; a town found in an
// address is not copied as a name onto the town after "in"; a lower-case word of a letter after
// chat in lower case is no name.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  [
    'sv',
    'Kopia: Elsa Lindqvist, Björk Lind\n\nTrädgården i maj:\n- Viol och Lilja i rabatten\n- Björk vid staketet\nViktor Nyberg vattnar när vi är borta.',
    ['Björk Lind', 'Elsa Lindqvist', 'Viktor Nyberg'],
  ],
  [
    'sv',
    'Närvarande: Ros Holm, Erik Lund\n\nKolonilotten, vecka 19\n\nRos vid staketet, Björk i hörnet. Alva Hedlund sådde dill.',
    ['Alva Hedlund', 'Erik Lund', 'Ros Holm'],
  ],
  // Lower-case chat is read where a paragraph opens in lower case, not through the whole text.
  [
    'nb',
    'i kveld kommer ingrid og nora på middag\n\nLucia feires i kirka på søndag; Sander Johansen synger i koret.',
    ['Sander Johansen', 'ingrid', 'nora'],
  ],
  ['nb', 'Vi ses på fredag.\n\ner hos eirik med nora nå', ['eirik', 'nora']],
  // The same for the words of the dictionary pass: a lower-case word of a letter or a phone line
  // after chat in lower case is the word (a long text's piece may open on such a line).
  [
    'sv',
    'ikväll kommer axel och syhanna på middag\n\nHälsningar från Zaliyah Perović.\n\nTack för receptet. Livet här går sin gilla gång.',
    ['Zaliyah Perović', 'axel', 'syhanna'],
  ],
  [
    'sv',
    'ikväll kommer axel och syhanna på middag\n\nHälsningar från Zaliyah Perović.\n\nMitt privata nummer är 070-884 83 69.',
    ['070-884 83 69', 'Zaliyah Perović', 'axel', 'syhanna'],
  ],
  // A given name that is also a word of the language, in lower case before "is" outside chat, is
  // the word, and is not copied onto the same word elsewhere ("gamla stan"); with a capital and a
  // verb of a person it stays the person.
  ['sv', 'Vi var ute hela dagen och stan är full av folk.', []],
  [
    'sv',
    'Resedagbok, dag 3\n\nVi var ute hela dagen och stan är full av folk. Sedan guidade Park Ha-eun oss genom gamla stan.\n\nKram från Siv',
    ['Park Ha-eun', 'Siv'],
  ],
  ['sv', 'Hej Stan! Vi ses i stan i morgon.', ['Stan']],
  // A blank line ends a signature: the next message's heading is no organisation of the signer.
  ['sv', 'Kramar\nIngrid\n\nReseanteckningar, Hanoi\n\nVi åt pho till frukost.', ['Ingrid']],
  ['sv', 'Med vänliga hälsningar\nBirgitta Falk\n\nDagbok, söndag\n\nRegn hela morgonen.', ['Birgitta Falk']],
  ['nb', 'Klem fra\nSiv\n\nHanoi, mars\n\nVi spiste pho til frokost.', ['Siv']],
  // A travel note that opens with "I dag" is Swedish, so the words of the next message stay words.
  [
    'sv',
    'I dag guidade Trần Đức Anh oss genom gamla stan.\n\nStjärna och Sol, säger barnen om granen, skriver Dymir Monod.',
    ['Dymir Monod', 'Trần Đức Anh'],
  ],
  // A listed given name that is also a possessive ("Min", "my") opening a later line before a
  // lower-case word is the possessive; before a verb of a person it stays the person.
  ['sv', 'Närvarande: Min Lindqvist, Erik Holm\n\nMin nya kollega börjar på måndag.', ['Erik Holm', 'Min Lindqvist']],
  [
    'sv',
    'Närvarande: Min Lindqvist, Erik Holm\nÅtgärd: Min skriver protokollet.',
    ['Erik Holm', 'Min', 'Min Lindqvist'],
  ],
  // Chat in lower case after a letter is still read as chat.
  [
    'sv',
    'Hälsningar från Zaliyah Perović.\n\nikväll kommer axel och syhanna på middag',
    ['Zaliyah Perović', 'axel', 'syhanna'],
  ],
  // A line of speech opened by a dash is no text in lower case.
  [
    'nb',
    '— Kaffe eller te? spurte Zaliyah Perović.\n\nLucia feires i kirka på søndag; Sander Johansen synger i koret.',
    ['Sander Johansen', 'Zaliyah Perović'],
  ],
  // A town of an address found is the place where another message writes it after "in".
  [
    'nb',
    'Send pakken til Bryggen 7, 5003 Bergen.\n\nHører du Kygo? Han spiller i Bergen på lørdag, skriver Sander Johansen.',
    ['Bryggen 7, 5003 Bergen', 'Sander Johansen'],
  ],
  // Before a verb of a person it stays the person listed.
  ['sv', 'Kopia: Elsa Lindqvist, Björk Lind\n\nBjörk skriver protokollet.', ['Björk', 'Björk Lind', 'Elsa Lindqvist']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('a long context adds no false names', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(names(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });
});
