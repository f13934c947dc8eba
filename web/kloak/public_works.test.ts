// Works, painters, writers and composers of each language's canon, and the job title under a
// signature, are kept as written; the person beside them is still found.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  ['en', 'Ask Tamsin Quellby to bring Wuthering Heights by Emily Brontë.', ['Tamsin Quellby']],
  ['en', 'We saw The Hay Wain by John Constable with Anna Berg.', ['Anna Berg']],
  ['de', 'Jonas Weber liest Die Blechtrommel von Günter Grass.', ['Jonas Weber']],
  ['fr', 'Camille Rondeau lit Madame Bovary de Gustave Flaubert.', ['Camille Rondeau']],
  ['it', 'Giulia Bertoni legge I promessi sposi di Alessandro Manzoni.', ['Giulia Bertoni']],
  ['es', 'Lucía Ferrán lee Cien años de soledad de Gabriel García Márquez.', ['Lucía Ferrán']],
  ['pt', 'A Inês Valadares lê Memorial do Convento de José Saramago.', ['Inês Valadares']],
  [
    'nl',
    'Sanne Kuipers leest Het Achterhuis van Anne Frank en ziet Het meisje met de parel van Johannes Vermeer.',
    ['Sanne Kuipers'],
  ],
  ['sv', 'Elin Brandqvist läser Röda rummet av August Strindberg.', ['Elin Brandqvist']],
  ['da', 'Mette Kjærsgaard læser Den lille havfrue og ser malerier af P.S. Krøyer.', ['Mette Kjærsgaard']],
  ['nb', 'Ingrid Solbakken leser Peer Gynt av Henrik Ibsen og hører Edvard Grieg.', ['Ingrid Solbakken']],
  ['pl', 'Agnieszka Wróblewska czyta Lalkę Bolesława Prusa i słucha Fryderyka Chopina.', ['Agnieszka Wróblewska']],
  // A verb opening the sentence, the work and its author read as one run of capitalised words.
  ['es', 'Leemos Bodas de Sangre de Federico García Lorca con Lucía Ferrán.', ['Lucía Ferrán']],
  ['pl', 'Czytamy Quo Vadis Henryka Sienkiewicza, mówi Agnieszka Wróblewska.', ['Agnieszka Wróblewska']],
  ['nl', 'Sanne Kuipers zegt: Lees Het Achterhuis van Anne Frank.', ['Sanne Kuipers']],
  // A title read after a verb of reading, its author after its "by", the performers after a verb
  // of listening: public by the sentence, whether a list holds them or not.
  ['nb', 'Ingrid Solbakken leser Kristin Lavransdatter av Sigrid Undset.', ['Ingrid Solbakken']],
  ['sv', 'Elin Brandqvist lyssnar på Evert Taube och Cornelis Vreeswijk.', ['Elin Brandqvist']],
  ['nl', 'Sanne Kuipers leest De avonden van Gerard Reve.', ['Sanne Kuipers']],
  ['da', 'Mette Kjærsgaard læser Lykke-Per af Henrik Pontoppidan og hører Kim Larsen.', ['Mette Kjærsgaard']],
  ['pt', 'Lemos Memorial do Convento e ouvimos Carlos Paredes, diz a Inês Valadares.', ['Inês Valadares']],
  ['pl', 'Agnieszka Wróblewska czyta Chłopów Władysława Reymonta i słucha Czesława Niemena.', ['Agnieszka Wróblewska']],
  ['en', 'Tamsin Quellby is reading Mrs Dalloway by Virginia Woolf.', ['Tamsin Quellby']],
  ['it', 'Stasera rileggo La coscienza di Zeno di Italo Svevo con Giulia Bertoni.', ['Giulia Bertoni']],
  // Works and figures of the wider canons, with no verb to tell them.
  ['sv', 'Elin Brandqvist tycker mest om Evert Taube.', ['Elin Brandqvist']],
  ['nb', 'Favorittboka til Ingrid Solbakken er Kristin Lavransdatter.', ['Ingrid Solbakken']],
  ['en', 'Tamsin Quellby loves the films of David Attenborough.', ['Tamsin Quellby']],
  ['pl', 'Agnieszka Wróblewska lubi Sklepy cynamonowe Brunona Schulza.', ['Agnieszka Wróblewska']],
  // The maker after a work's noun and its "by", whether a list holds them or not.
  ['sv', 'Elin Brandqvist spelade en låt av Lars Winnerbäck.', ['Elin Brandqvist']],
  ['da', 'Mette Kjærsgaard hørte en sang af Thomas Helmig.', ['Mette Kjærsgaard']],
  ['en', 'Tamsin Quellby loves the poem Warming Her Pearls by Carol Ann Duffy.', ['Tamsin Quellby']],
  ['de', 'Das Buch von Anna liegt auf dem Tisch, sagt Jonas Weber.', ['Anna', 'Jonas Weber']],
  // A person beside the same verbs stays one.
  ['en', "I read Anna Berg's letter twice.", ["Anna Berg's"]],
  ['sv', 'Jag lyssnar på Anna när hon pratar.', ['Anna']],
  // Famous people of the maintained list beyond the hand-written canon.
  ['en', 'Tamsin Quellby reads poems by William Wordsworth.', ['Tamsin Quellby']],
  ['nl', 'Sanne Kuipers ziet schilderijen van Frans Hals.', ['Sanne Kuipers']],
  ['de', 'Jonas Weber hört Musik von Jean Sibelius.', ['Jonas Weber']],
];

// A job title under the name in a signature, after the language's sign-off.
const signatures: Array<[string, string, string]> = [
  ['de', 'Beste Grüße', 'Leiter Vertrieb'],
  ['it', 'Cordiali saluti,', 'Responsabile vendite'],
  ['fr', 'Bien à vous,', 'Directrice commerciale'],
  ['es', 'Saludos,', 'Director de ventas'],
  ['pt', 'Com os melhores cumprimentos,', 'Diretora comercial'],
  ['nl', 'Groeten,', 'Teamleider'],
  ['sv', 'Vänliga hälsningar', 'Ekonomichef'],
  ['da', 'Mange hilsner', 'Salgschef'],
  ['nb', 'Hilsen', 'Daglig leder'],
  ['pl', 'Pozdrawiam', 'Kierownik sprzedaży'],
];

// The same works in a text the engine reads as a document (400 characters or more, a form line,
// a salutation) or beside a phone number; a name given in a form field stays a person.
const filler = ' The meeting moved to the second floor and the agenda stays as it was.'.repeat(6);
const documentCases: Array<[string, string, string[]]> = [
  ['en', `Ask Tamsin Quellby about Great Expectations by Charles Dickens.${filler}`, ['Tamsin Quellby']],
  ['sv', `Elin Brandqvist läser Röda rummet av August Strindberg.${filler}`, ['Elin Brandqvist']],
  ['pl', `Agnieszka Wróblewska czyta Pana Tadeusza Adama Mickiewicza.${filler}`, ['Agnieszka Wróblewska']],
  ['nb', 'Dear Ingrid,\nwe see Peer Gynt by Henrik Ibsen on Friday.', ['Ingrid']],
  ['es', 'Lucía Ferrán (+34 612 345 678) lee Don Quijote de Miguel de Cervantes.', ['+34 612 345 678', 'Lucía Ferrán']],
  ['de', `Jonas Weber sieht Bilder von Caspar David Friedrich.${filler}`, ['Jonas Weber']],
  ['da', `Mette Kjærsgaard læser eventyr af H.C. Andersen.${filler}`, ['Mette Kjærsgaard']],
  ['en', 'Name: Charles Dickens\nCity: Leeds', ['Charles Dickens']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('public works and figures are no persons', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(names(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });

  it.each([
    ['sv', 'Tack för svaret.\n\nMed vänliga hälsningar\nElin Brandqvist'],
    ['en', 'Thanks for the reply.\n\nKind regards,\nTamsin Quellby'],
  ])('%s: a sign-off below a thanks line is no organisation', (_lang, text) => {
    expect(names(collect(text))).toHaveLength(1);
  });

  it.each(documentCases)('%s, read as a document: %s', (_lang, text, expected) => {
    expect(names(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });

  it.each(signatures)('%s: %s, the name, then %s is kept', (_lang, signOff, title) => {
    const text = `Thanks.\n\n${signOff}\nTamsin Quellby\n${title}`;
    expect(names(collect(text))).toEqual(['Tamsin Quellby']);
  });
});
