// Words a long text repeats that read as a name in one shape: a singer of the canon heard with
// the verb's subject between, a German noun before a comma and "und" that opens a new clause, and
// the weather of a Nordic diary day. Each stays as written where the sentence reads it so, and
// the person beside it is still found.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  // A one-word figure of the canon heard, the subject between the verb and the figure.
  ['de', 'Heute Abend hören wir Nena und lesen Hermann Hesse, sagt Lena Vogt.', ['Lena Vogt']],
  ['de', 'Morgens höre ich Nena, schreibt Lena Vogt.', ['Lena Vogt']],
  ['nb', 'I kveld hører vi Kygo, skriver Thea Lie.', ['Thea Lie']],
  ['it', 'Stasera ascoltiamo noi Mina, scrive Giulia Bertoni.', ['Giulia Bertoni']],
  // Someone listened to is still the person.
  ['de', 'Heute hören wir Anna zu, sagt Lena Vogt.', ['Anna', 'Lena Vogt']],
  // A German comma before "und" opens a new clause: the noun ending the one before is no name.
  ['de', 'Die Erika am Zaun blüht, die Rose braucht Dünger, und Leon Wolf will mehr Jasmin.', ['Leon Wolf']],
  ['de', 'Der Rasen braucht Kalk, und Jonas Weber mäht morgen.', ['Jonas Weber']],
  // Without the comma, names joined by "und" stay a pair.
  ['de', 'Morgen kommen Leon und Mia Wolf zum Essen.', ['Leon', 'Mia Wolf']],
  // The weather of a diary day, with no verb: the person of the same given name stays found.
  [
    'sv',
    'Dagbok, tisdag: Sol hela förmiddagen, sedan Storm från havet. Sol Berg tar båten; Sol hela dagen annars.',
    ['Sol Berg'],
  ],
  [
    'da',
    'Dagbog, tirsdag: Sol hele formiddagen, så Storm fra havet. Storm Jensen tænder op i pejsen.',
    ['Storm Jensen'],
  ],
  ['nb', 'Dagbok: Storm fra vest og Sol og regn i helgen, skriver Thea Lie.', ['Thea Lie']],
  ['nb', 'Storm Hansen kommer fra Bergen i dag, skriver Thea Lie.', ['Storm Hansen', 'Thea Lie']],
  // A surname found after a title, copied onto a line start joined by "and" to a lower-case noun.
  ['nb', 'I går ringte sykepleieren Berg om prøvesvarene.\n\nSkolen, uke 12: Berg og daler i geografi.', ['Berg']],
  ['sv', 'I går ringde sjuksköterskan Berg om proverna.\n\nSkolan: Berg och dalar i geografin.', ['Berg']],
  ['nb', 'I går ringte sykepleieren Berg om prøvesvarene.\n\nBerg og Ida kommer i morgen.', ['Berg', 'Berg', 'Ida']],
  // A menu's word heading a list or a day, which a given name shares.
  ['sv', 'Meny lördag:\n- Köttbullar\n- Janssons frestelse\nKock: Ebba Forsberg', ['Ebba Forsberg']],
  ['nb', 'Meny:\n- Fårikål\n- Lutefisk\n\nHilsen Thea Lie', ['Thea Lie']],
  ['sv', 'Meny ringde i går och sa att hon kommer.', ['Meny']],
  ['en', 'Menu:\n- Shepherd’s Pie\n- Treacle Tart\n\nCooked by Oliver Hughes', ['Oliver Hughes']],
  // A given name that is also a word, alone on the line after a sign-off.
  ['da', 'Roserne har aldrig været finere.\n\nKærlig hilsen\nAsk', ['Ask']],
  ['nb', 'Bjørka har aldri vært finere.\n\nKlem fra\nAsk', ['Ask']],
  ['sv', 'Trädgården har aldrig varit finare.\n\nKram,\nBjörk', ['Björk']],
  ['en', 'See you soon.\n\nBest,\nHope', ['Hope']],
  ['da', 'Tak for i går!\n\nKnus\nSol', ['Sol']],
  ['it', 'Il giardino non è mai stato così bello.\n\nBaci,\nSperanza', ['Speranza']],
  // A given name that is also a word, thanked first in a list of people.
  [
    'nb',
    'Storm og regn hele uka.\n\nTakk Storm, Thea Moen og Filip for hjelpen med flyttingen!',
    ['Filip', 'Storm', 'Thea Moen'],
  ],
  [
    'sv',
    'Storm och regn hela veckan.\n\nTack Storm, Elsa Engström och Alva för hjälpen!',
    ['Alva', 'Elsa Engström', 'Storm'],
  ],
  ['da', 'Tak Sol, Ida Holm og Emil for hjælpen!', ['Emil', 'Ida Holm', 'Sol']],
  ['es', 'Gracias Luz, Lucía Martínez y Mateo por la ayuda con la mudanza.', ['Luz', 'Lucía Martínez', 'Mateo']],
  ['sv', 'Tack för maten, skriver Elsa Engström.', ['Elsa Engström']],
  // A Nordic given name that is also an English verb, before its surname.
  ['da', 'Mødet med læge Jensen flyttes til torsdag, skriver Ask Lind.', ['Ask Lind', 'Jensen']],
  ['da', 'Vi ser Matador og Borgen i juleferien med Ask Lind.', ['Ask Lind']],
  ['sv', 'Vi ses på fredag, skriver Ask Lindqvist.', ['Ask Lindqvist']],
  // In English the verb stays a verb.
  ['en', 'Ask Lind about the invoice tomorrow.', ['Lind']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('words a long text repeats are kept where their sentence reads them as words', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(names(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });
});
