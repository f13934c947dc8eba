// Letters, diaries, recipes and menus in English, German, Dutch, Polish, Italian, Spanish and
// Portuguese: a word that is also a given name stays where it reads as the word, alone and in a
// long text of the same sentences (where one false name found in each copy would be sent masked
// again and again), and a person whose given name is such a word stays masked.
import { describe, expect, it } from 'vitest';
import { ContextualDetector, PlaceholderVault, Scrubber, defaultViewSettings } from './index';

// The outgoing path of a Kloak turn with the rules' name finder.
const scrubbed = async (text: string) =>
  (
    await new Scrubber().scrubWithDetector(
      text,
      new PlaceholderVault('long-texts-more'),
      defaultViewSettings,
      new ContextualDetector(),
      { failClosed: false },
    )
  ).scrubbed;

// Each row: the text, the stretches that must stay as written (with what stands around them, so
// the word is read where it stands) and the people that must be masked.
const wordsAndPeople = [
  {
    name: 'English "Will" opening a two-word subject',
    text: 'School report: Nurse Cooper says Will power is not the issue; Maths needs practice.',
    kept: ['Will power'],
    people: ['Nurse Cooper'],
  },
  {
    name: 'Italian weather after "poi" at a clause end',
    text: 'Diario di viaggio, giorno 3: Nebbia sul lago, poi Sole. Mattia Marino ha trovato un bar.',
    kept: ['poi Sole.'],
    people: ['Mattia Marino'],
  },
  {
    name: 'Spanish weather after "luego" at a clause end',
    text: 'Diario de viaje, día 3: Niebla en el puerto, luego Sol. Pablo Ruiz encontró un café.',
    kept: ['luego Sol.'],
    people: ['Pablo Ruiz'],
  },
  {
    name: 'Portuguese weather and a quay at clause ends',
    text: 'Diário de viagem, dia 3: Nevoeiro no porto, depois Sol. João Fernandes encontrou um café junto ao Cais.',
    kept: ['depois Sol.', 'ao Cais.'],
    people: ['João Fernandes'],
  },
  {
    name: 'an English season before a colon',
    text: 'Club subs for Summer: pay by Friday, reference your surname. Queries to Amelia Ward.',
    kept: ['for Summer:'],
    people: ['Amelia Ward'],
  },
  {
    name: 'an English dish alone on a menu line',
    text: 'Menu\nStarters\nSoup of the Day\nMains\nShepherd’s Pie\nCook: Amelia Cooper',
    kept: ['Shepherd’s Pie'],
    people: ['Amelia Cooper'],
  },
  {
    name: 'an Italian dish named after a given name, ending its line',
    text: 'Ricetta: Pasta alla Norma\nMelanzane, pomodoro e ricotta salata. Cuocere dieci minuti, dice Chiara Greco.',
    kept: ['Pasta alla Norma'],
    people: ['Chiara Greco'],
  },
  {
    name: 'a Spanish dish in a sauce',
    text: 'Menú\nSegundos\nMerluza en Salsa Verde\nCocina: Hugo Gómez',
    kept: ['Merluza en Salsa Verde'],
    people: ['Hugo Gómez'],
  },
  {
    name: 'a Spanish dish of the day',
    text: 'Menú\nEntrantes\nSopa del Día\nSegundos\nCocina: Hugo Gómez',
    kept: ['Sopa del Día'],
    people: ['Hugo Gómez'],
  },
  {
    name: 'a Portuguese dish of the day',
    text: 'Ementa\nEntradas\nSopa do Dia\nPratos Principais\nCozinha: Inês Costa',
    kept: ['Sopa do Dia'],
    people: ['Inês Costa'],
  },
  {
    name: 'a German season after "im", beside a person of that surname',
    text: 'Im Winter ist der Weg gesperrt, schreibt Lena Winter aus dem Tal.',
    kept: ['Im Winter ist'],
    people: ['Lena Winter'],
  },
  {
    name: 'a German verb after a judge, beside a person of that surname',
    text: 'Der Richter vertagte die Sache; Paul Richter war als Zeuge geladen.',
    kept: ['Der Richter vertagte die Sache'],
    people: ['Paul Richter'],
  },
  {
    name: 'a Spanish given name after a sign-off of its own line',
    text: 'Felices fiestas a todos.\n\nUn abrazo,\nPaloma',
    kept: ['Felices fiestas'],
    people: ['Paloma'],
  },
  {
    name: 'an Italian given name after a sign-off of its own line',
    text: 'Buone feste a tutti!\n\nUn abbraccio,\nOliva',
    kept: ['Buone feste'],
    people: ['Oliva'],
  },
  {
    name: 'a Dutch given name after a sign-off of its own line',
    text: 'Bedankt voor de rozen, ze staan prachtig.\n\nLiefs,\nRoos',
    kept: ['de rozen'],
    people: ['Roos'],
  },
  {
    name: 'a Polish given name after a sign-off of its own line',
    text: 'Wesołych Świąt i do zobaczenia!\n\nŚciskam,\nRóża',
    kept: ['do zobaczenia'],
    people: ['Róża'],
  },
  {
    name: 'a Portuguese given name after a sign-off of its own line',
    text: 'Boas festas a todos!\n\nBeijinhos,\nEstrela',
    kept: ['Boas festas'],
    people: ['Estrela'],
  },
];

describe('words that are also given names, and people named by them', () => {
  it.each(wordsAndPeople)('$name', async ({ text, kept, people }) => {
    const out = await scrubbed(text);
    for (const k of kept) expect(out).toContain(k);
    for (const p of people) expect(out).not.toContain(p);
  });

  it.each(wordsAndPeople)('$name, in a long text that writes it three times', async ({ text, kept, people }) => {
    const out = await scrubbed([text, text, text].join('\n\n'));
    for (const k of kept) expect(out.split(k).length - 1, k).toBe(3);
    for (const p of people) expect(out, p).not.toMatch(new RegExp(`(?<!\\p{L})${p}(?!\\p{L})`, 'u'));
  });
});

describe('a word-name at the end of its clause, still a person where a cue reads it', () => {
  it.each([
    { text: 'Am Sonntag kommt Rosa.', person: 'Rosa' },
    { text: 'Mañana Paloma trae la tortilla.', person: 'Paloma' },
    { text: 'I went to the fair with Summer.', person: 'Summer' },
    { text: 'Richter Hoffmann vertagte die Sache.', person: 'Hoffmann' },
    { text: 'frau dr. müller hat angerufen, kannst du zurückrufen?', person: 'müller' },
    { text: 'Domani Viola porta la torta.', person: 'Viola' },
    { text: 'Morgen Roos brengt de taart mee, zegt ze.', person: 'Roos' },
    { text: 'Nurse Cooper says Will is not the issue.', person: 'Will' },
    { text: 'Nurse Cooper says Will really is the best.', person: 'Will' },
  ])('$text', async ({ text, person }) => {
    expect(await scrubbed(text)).not.toMatch(new RegExp(`(?<!\\p{L})${person}(?!\\p{L})`, 'u'));
  });
});

// Each entry of a comma list of full names is one person: no entry's surname is read as a
// "Surname, Given" with the next entry, which left the given name before it as written.
describe('people in a list of full names and surnames with an elided article', () => {
  it.each([
    { text: 'Flower rota: Amelia Roberts, Tamsin Penhallow, George Clarke', left: ['Tamsin', 'Penhallow'] },
    { text: 'Flower rota: Amelia Roberts, Iris Penhallow, George Clarke', left: ['Iris', 'Penhallow'] },
    { text: 'Bloemendienst: Julia Willems, Iris Achterberg, Fleur Kok', left: ['Iris', 'Achterberg'] },
    { text: 'Turno dei fiori: Mattia Romano, Rosa Dell’Orto, Aslak Gehring', left: ['Rosa', 'Orto'] },
    { text: 'Nuova sede del circolo; Rosa Dell’Orto ha le chiavi.', left: ['Orto'] },
    { text: 'Il preventivo lo porta Marco Dall’Olio.', left: ['Marco', 'Olio'] },
  ])('$text', async ({ text, left }) => {
    const out = await scrubbed(text);
    for (const word of left) expect(out, word).not.toMatch(new RegExp(`(?<!\\p{L})${word}(?!\\p{L})`, 'u'));
  });
});

// A listed person's given name that is also a word, opening a later line joined by "and" to a
// lower-case noun, is the word there; before a pronoun it is still the person.
describe('a listed given name opening a later line', () => {
  it.each([
    {
      text: 'Aanwezig: Aryel Renzi, Sara de Jong, Roos Verhaeghe\n\nRoos en lavendel staan in bloei, schrijft Roos Verhaeghe.',
      kept: 'Roos en lavendel',
      left: [],
    },
    {
      text: 'Present: Amelia Ward, Amber Lowell\n\nAmber and lavender are out in the border.',
      kept: 'Amber and lavender',
      left: [],
    },
    {
      text: 'Aanwezig: Aryel Renzi, Roos Verhaeghe\n\nRoos en ik gaan naar de markt.',
      kept: 'en ik gaan',
      left: ['Roos'],
    },
  ])('$kept', async ({ text, kept, left }) => {
    const out = await scrubbed(text);
    expect(out).toContain(kept);
    for (const word of left) expect(out, word).not.toMatch(new RegExp(`(?<!\\p{L})${word}(?!\\p{L})`, 'u'));
  });
});
