// Swedish, Danish and Norwegian texts written at home (menus, diaries, letters, newsletters): a
// heading word that only a Polish case ending makes a given name ("Meny" of Mena) is the word,
// in one message and in every copy of a long text; people found the same way stay found. A word
// that is also a name, capitalised after a semicolon or "then" before no verb, is the word.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';
import { foundOriginals, modelSpansOf } from './testing/model_spans';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  ['sv', 'Meny, lördag', []],
  ['nb', 'Meny lørdag:\n- Fårikål\n- Lutefisk', []],
  ['sv', 'Meny, lördag\n\nVarmrätt: Kalops med rödbetor\nEfterrätt: Kladdkaka\n\nVälkomna! Anna', ['Anna']],
  ['nb', 'Meny, lørdag\n\nHovedrett: Fårikål med poteter\nDessert: Riskrem\n\nVelkommen! Kari', ['Kari']],
  // A dish named after a town, on a menu and in a sentence.
  ['sv', 'Meny, lördag\n\nFörrätt: Toast Skagen\nEfterrätt: Kladdkaka\n\nVälkomna! Anna Holm', ['Anna Holm']],
  ['sv', 'Till julbordet gör Erik Holm sill och Toast Skagen.', ['Erik Holm']],
  // People found only through such an ending keep their place: in a sentence, before a surname.
  ['de', 'Einkaufsliste:\n- Milch\n- Brot\nMarceli Schöckel kauft am Samstag ein.', ['Marceli Schöckel']],
  ['da', 'Møde på Mandag? Teodoras kan først Onsdag.', ['Teodoras']],
  // A word that is also a given name, capitalised after a semicolon or right after "then" and
  // before no verb, is the word; before a verb it is the person who acts.
  ['sv', 'I går ringde doktor Holm om provsvaren; Sol hela dagen annars.', ['Holm']],
  [
    'sv',
    'Dagbok, tisdag: Sol hela förmiddagen, sedan Storm från havet. Viktor Engström tände brasan.',
    ['Viktor Engström'],
  ],
  ['da', 'Dagbog, tirsdag: Sol hele formiddagen, så Storm fra havet. Clara Jensen tændte op.', ['Clara Jensen']],
  ['nb', 'Dagbok, tirsdag: Sol hele formiddagen, så Storm fra havet. Filip Haugen tente i peisen.', ['Filip Haugen']],
  ['da', 'Koret øver til afslutningen; Ida spiller orgel.', ['Ida']],
  ['sv', 'Kören övar till avslutningen; Ebba ackompanjerar.', ['Ebba']],
  ['sv', 'Vi åt middag, och så lo Oscar.', ['Oscar']],
  // A surname a title found is not copied onto a clause its word opens with "and" and a noun.
  [
    'nb',
    'I går ringte sykepleieren Berg om prøvesvarene.\n\nSkolen, uke 12: Berg og daler i geografi. Emma har lekser.',
    ['Berg', 'Emma'],
  ],
  ['sv', 'I går ringde sjuksköterskan Berg om provsvaren.\n\nSkolan, vecka 12: Berg och dalar i geografin.', ['Berg']],
  ['nb', 'I går ringte sykepleieren Berg om prøvesvarene.\n\nBerg og Holm kommer i morgen.', ['Berg', 'Berg', 'Holm']],
  // A given name that is also a word, ending a sign-off line of its own, is the writer.
  ['sv', 'Kära mamma!\n\nAllt är bra här.\n\nKram från Siv', ['Siv']],
  ['da', 'Kære mor!\n\nAlt er godt her.\n\nKærlig hilsen Rut', ['Rut']],
  ['nb', 'Kjære mamma!\n\nAlt er bra her.\n\nKlem fra Siv', ['Siv']],
  ['sv', 'Tack för maten!\n\nKram', []],
  // Those who sent their apologies or signed up are a list of people too.
  [
    'da',
    'Til stede: Emma Holm, Liv Berg\nAfbud: Bo Lind\n\nDag og tid for næste møde: tirsdag.',
    ['Bo Lind', 'Emma Holm', 'Liv Berg'],
  ],
  ['nb', 'Forfall: Tor Lind\nPåmeldt: Emma Holm, Nora Lie', ['Emma Holm', 'Nora Lie', 'Tor Lind']],
  ['sv', 'Frånvarande: Stig Lind\n\nStig och sten vid lotterna ska rensas.', ['Stig Lind']],
  ['sv', 'Frånvarande: Stig Lind\n\nStig och jag kommer i morgon.', ['Stig', 'Stig Lind']],
  // A listed given name that heads the items of a numbered list ("Dag 1:") is the word there;
  // before a verb it stays the person.
  [
    'sv',
    'Deltagare:\nAlva Sjöberg\nDag Strand\n\nResedagbok\n\nDag 1: Kiruna, snö och norrsken.\nDag 2: Abisko.',
    ['Alva Sjöberg', 'Dag Strand'],
  ],
  [
    'da',
    'Deltagere:\nClara Jensen\nDag Berg\n\nDag 1: Skagen.\nDag 2: Grenen.\n\nDag kommer i morgen.',
    ['Clara Jensen', 'Dag', 'Dag Berg'],
  ],
  // An association named by what it does is no person; one named after a person keeps the person.
  [
    'da',
    'Nyhedsbrev, Lokalhistorisk Forening\n\nForårets program: Sankthans ved stranden.\n\nPå bestyrelsens vegne\nMette Hansen\nformand',
    ['Mette Hansen'],
  ],
  ['sv', 'Hälsningar från Svenska Schackförbundet och Anna Holm', ['Anna Holm']],
  ['da', 'Referat fra Mette Hansens Forening.', ['Mette Hansens Forening']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('Nordic home texts keep their headings and their people', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(names(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });

  // [language, text, the model stand-in's stretch, what is found]
  const withModel: Array<[string, string, string, string[]]> = [
    ['da', 'Dagbog, mandag: Regn. Tirsdag: Sol. Clara Jensen tændte op.', 'Dagbog', ['Clara Jensen']],
    ['sv', 'Dagbok, tisdag: Regn hela dagen. Viktor Engström tände brasan.', 'Dagbok', ['Viktor Engström']],
    ['sv', 'Meny, lördag\n\nVarmrätt: Kalops\n\nVälkomna! Anna Holm', 'Meny', ['Anna Holm']],
    // A person's name before a day stays the person.
    ['da', 'Clara, mandag: Regn hele dagen.', 'Clara', ['Clara']],
    ['nb', 'Holm, tirsdag: ring meg.', 'Holm', ['Holm']],
  ];
  it.each(withModel)('with the model, %s: %s', (_lang, text, stretch, expected) => {
    const found = new Scrubber().collect(
      text,
      new PlaceholderVault('m'),
      defaultViewSettings,
      modelSpansOf(text, stretch),
    );
    expect(foundOriginals(found).join(' · ')).toEqual([...expected].sort().join(' · '));
  });

  it('keeps a menu heading in every copy of a long text', () => {
    const menu = 'Meny, lördag\n\nVarmrätt: Kalops med rödbetor\nEfterrätt: Kladdkaka\n\nVälkomna! Anna Holm';
    const found = names(collect(Array.from({ length: 6 }, () => menu).join('\n\n')));
    expect(found.filter((n) => n === 'Meny')).toEqual([]);
    expect(found.filter((n) => n === 'Anna Holm')).toHaveLength(6);
  });
});
