// Names in the shapes people write them, through the whole pipeline with the router and the
// committed name model: lists after a label, titles of professions and ranks, family name
// first, particles, lower-case chat, no cue at all, and long texts.
import { describe, expect, it } from 'vitest';
import { buildClassCorpus } from '../../tools/kloak-corpus/classes.mjs';
import { checkMaskRow, masked, type MaskRow } from './testing/mask_check';

type Row = MaskRow;

const check = checkMaskRow;

describe('people in a list after a label', () => {
  it.each<Row>([
    [
      'en',
      'Attendees: Wilbur Trask, Greta Halloway, Ned Pomfrey\nAction: Greta to send the minutes.',
      ['Wilbur Trask', 'Greta Halloway', 'Ned Pomfrey', 'Greta'],
      ['minutes'],
    ],
    [
      'de',
      'Teilnehmer: Jonas Brettschneider, Mia Oltmanns, Till Awerkamp\nAufgabe: Mia bucht den Raum.',
      ['Jonas Brettschneider', 'Mia Oltmanns', 'Till Awerkamp', 'Mia'],
      ['Raum'],
    ],
    [
      'fr',
      'Présents :\nLéa Vautrinot\nHugo Maréchaux\n\nAction : Hugo réserve la salle.',
      ['Léa Vautrinot', 'Hugo Maréchaux', 'Hugo'],
      ['salle'],
    ],
    [
      'it',
      'Partecipanti: Sofia Bellucchi, Mattia Gravinese\nAzione: Sofia invia il verbale.',
      ['Sofia Bellucchi', 'Mattia Gravinese', 'Sofia'],
      ['verbale'],
    ],
    [
      'es',
      'Asistentes: Lucía Arrieta, Pablo Garmendia, Carmen Olabarri',
      ['Lucía Arrieta', 'Pablo Garmendia', 'Carmen Olabarri'],
      [],
    ],
    [
      'pt',
      'Cc: Tiago Vasconcelhos, Leonor Bettencourt\n\nSegue em anexo o relatório.',
      ['Tiago Vasconcelhos', 'Leonor Bettencourt'],
      ['relatório'],
    ],
    [
      'nl',
      'Aanwezig: Bram Verhoolt, Tess Kroonwijk, Finn Oudeman\nActie: Tess stuurt de notulen.',
      ['Bram Verhoolt', 'Tess Kroonwijk', 'Finn Oudeman', 'Tess'],
      ['notulen'],
    ],
    [
      'sv',
      'Närvarande: Erik Lindqvarn, Ebba Sjöbecker\nÅtgärd: Ebba bokar rummet.',
      ['Erik Lindqvarn', 'Ebba Sjöbecker', 'Ebba'],
      ['rummet'],
    ],
    [
      'da',
      'Til stede: Mads Kjærsholm, Ida Fjordbæk, Emil Thorsing',
      ['Mads Kjærsholm', 'Ida Fjordbæk', 'Emil Thorsing'],
      [],
    ],
    [
      'nb',
      'Deltakere:\nNora Haugvikstad\nSander Brekkestø\n\nOppgave: Nora sender referatet.',
      ['Nora Haugvikstad', 'Sander Brekkestø', 'Nora'],
      ['referatet'],
    ],
    [
      'pl',
      'Obecni: Jakub Wrzesiński, Hanna Kowalczewska, Filip Dziedzic',
      ['Jakub Wrzesiński', 'Hanna Kowalczewska', 'Filip Dziedzic'],
      [],
    ],
    [
      'en',
      'Attendees: Trask, Wilbur; Halloway, Greta; Pomfrey, Ned',
      ['Trask, Wilbur', 'Halloway, Greta', 'Pomfrey, Ned'],
      [],
    ],
    [
      'de',
      'Anwesend:\nBrettschneider, Jonas\nOltmanns, Mia\n\nBitte um Rückmeldung.',
      ['Brettschneider, Jonas', 'Oltmanns, Mia'],
      ['Rückmeldung'],
    ],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('titles of professions and ranks before a surname', () => {
  it.each<Row>([
    ['fr', 'Le docteur Vautrinot dit que les résultats sont bons.', ['Vautrinot'], ['résultats']],
    ['fr', "J'ai rendez-vous mardi avec la juge Maréchaux.", ['Maréchaux'], []],
    ['fr', "Hier, l'infirmière Bassompierre a appelé.", ['Bassompierre'], []],
    ['it', 'La dottoressa Bellucchi dice che gli esami vanno bene.', ['Bellucchi'], ['esami']],
    ['it', "Ho un appuntamento con l'avvocato Gravinese.", ['Gravinese'], []],
    ['nl', 'Dokter Verhoolt zegt dat de uitslagen goed zijn.', ['Verhoolt'], ['uitslagen']],
    ['nl', 'Gisteren belde rechter Kroonwijk over het dossier.', ['Kroonwijk'], ['dossier']],
    ['da', 'Jeg har en tid hos læge Kjærsholm på tirsdag.', ['Kjærsholm'], []],
    ['da', 'I går ringede advokat Fjordbæk om sagen.', ['Fjordbæk'], ['sagen']],
    ['nb', 'Jeg har time hos lege Haugvikstad på tirsdag.', ['Haugvikstad'], []],
    ['nb', 'Sykepleier Brekkestø sier at prøvene ser fine ut.', ['Brekkestø'], ['prøvene']],
    ['sv', 'Jag har en tid hos sjuksköterskan Sjöbecker på tisdag.', ['Sjöbecker'], []],
    ['es', 'Ayer la abogada Garmendia llamó por el expediente.', ['Garmendia'], ['expediente']],
    ['pt', 'Ontem o juiz Bettencourt ligou por causa do processo.', ['Bettencourt'], ['processo']],
    ['de', 'Gestern hat Richterin Oltmanns wegen des Befunds angerufen.', ['Oltmanns'], ['Befunds']],
    ['en', 'I have an appointment with Nurse Halloway on Tuesday.', ['Halloway'], []],
    ['pl', 'Wczoraj dzwonił komisarz Dziedzic w sprawie wyników.', ['Dziedzic'], ['wyników']],
    ['en', 'The doctor said the nurse was late.', [], ['doctor said', 'nurse was']],
    ['de', 'Sophie Richter kommt morgen.', ['Sophie Richter'], []],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('family name first, with or without diacritics', () => {
  it.each<Row>([
    ['en', 'My new colleague Nguyễn Thị Lan starts on Monday.', ['Nguyễn Thị Lan'], ['Monday']],
    ['de', 'Bitte nimm Tran Van Minh ins Projekt auf.', ['Tran Van Minh'], ['Projekt']],
    ['fr', 'Ajoute Zhang Xiuying au projet, stp.', ['Zhang Xiuying'], ['projet']],
    ['sv', 'Min nya kollega Park Seo-yeon börjar på måndag.', ['Park Seo-yeon'], ['måndag']],
    ['es', 'La carta del visado para Le Quang Huy llegó hoy.', ['Le Quang Huy'], ['visado']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('particles inside a name', () => {
  it.each<Row>([
    ['nl', "Naam: Sanne van 't Hoogeveld\nWoonplaats: Zwolle", ["Sanne van 't Hoogeveld"], ['Zwolle']],
    ['nl', "Ik heb met Sanne van 't Hoogeveld over het contract gesproken.", ["Sanne van 't Hoogeveld"], ['contract']],
    ['sv', 'Jag pratade med Maja af Lindqvarn om avtalet.', ['Maja af Lindqvarn'], ['avtalet']],
    ['fr', "Nom : Claire d'Arvieu\nVille : Nantes", ["Claire d'Arvieu"], ['Nantes']],
    ['de', 'Ich habe mit Lena von der Oltmanns über den Vertrag gesprochen.', ['Lena von der Oltmanns'], ['Vertrag']],
    ['es', 'Hablé con Lucía de los Arrieta sobre el contrato.', ['Lucía de los Arrieta'], ['contrato']],
    ['de', 'Ich habe mit Halszka von der Klein gesprochen.', ['Halszka von der Klein'], []],
    ['de', 'Ich habe mit Seong-Yun zu Richter über den Vertrag gesprochen.', ['Seong-Yun zu Richter'], ['Vertrag']],
    ['de', 'Ich fahre mit Freunden von der Arbeit.', [], ['Freunden', 'Arbeit']],
    ['it', 'Ho parlato con Ginevra dal Bruno del contratto.', ['Ginevra dal Bruno'], ['contratto']],
    ['fr', "J'ai parlé avec Claire d'Arvieu du bail.", ["Claire d'Arvieu"], ['du bail']],
    ['fr', "J'ai parlé avec Dosty de la Vautrinot du bail.", ['Dosty de la Vautrinot'], ['du bail']],
    [
      'fr',
      "Participants : Hugo Lambert, Shola Rosiński\n\nJ'ai parlé avec Dosty de la Lambert du bail.",
      ['Dosty de la Lambert'],
      ['bail'],
    ],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('lower-case chat: two names joined by and, with, at', () => {
  it.each<Row>([
    ['en', 'lunch with wilbur and greta tomorrow?', ['wilbur', 'greta'], []],
    ['de', 'bin am wochenende bei jonas und mia', ['jonas', 'mia'], []],
    ['fr', 'je dors chez léa et hugo ce week-end', ['léa', 'hugo'], []],
    ['it', 'stasera esco con sofia e mattia', ['sofia', 'mattia'], []],
    ['es', 'esta noche salgo con lucía y pablo', ['lucía', 'pablo'], []],
    ['nl', 'dit weekend logeer ik bij bram en tess', ['bram', 'tess'], []],
    ['sv', 'i helgen bor jag hos erik och ebba', ['erik', 'ebba'], []],
    ['da', 'i weekenden bor jeg hos mads og ida', ['mads', 'ida'], []],
    ['nb', 'i helgen bor jeg hos nora og sander', ['nora', 'sander'], []],
    ['pl', 'dziś wieczorem przychodzą jakub i hanna', ['jakub', 'hanna'], []],
    ['en', 'tea with lemon and honey, coffee with milk and sugar', [], ['lemon', 'honey', 'milk', 'sugar']],
    ['it', 'stasera esco con la mia e la tua', [], ['mia', 'tua']],
    ['en', 'lunch with khyan and wibke tomorrow?', ['khyan', 'wibke'], ['lunch']],
    ['en', 'going out with bae and fam tonight', [], ['bae', 'fam']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('no cue at all, and a full name in the middle of a list of three', () => {
  it.each<Row>([
    ['sv', 'Vi träffade Erik Lindqvarn på tåget till Göteborg.', ['Erik Lindqvarn'], ['Göteborg']],
    ['da', 'I går spiste Mads Kjærsholm middag hos os.', ['Mads Kjærsholm'], []],
    ['nb', 'Vi møtte Nora Haugvikstad på toget til Bergen.', ['Nora Haugvikstad'], ['Bergen']],
    ['en', 'Wilbur, Greta Halloway and Ned will bring the cake.', ['Wilbur', 'Greta Halloway', 'Ned'], ['cake']],
    ['de', 'Jonas, Mia Oltmanns und Till bringen den Kuchen mit.', ['Jonas', 'Mia Oltmanns', 'Till'], ['Kuchen']],
    ['nl', 'Plaatsen voor Bram, Tess Kroonwijk, Finn.', ['Bram', 'Tess Kroonwijk', 'Finn'], []],
    ['en', 'Jack, Harry Turner and Evie will bring the cake.', ['Jack', 'Harry Turner', 'Evie'], ['cake']],
    ['de', 'Äpfel, Birnen und Pflaumen bringt Anna Schmidt mit.', ['Anna Schmidt'], ['Äpfel', 'Pflaumen']],
    ['de', 'Hadama, Mia Zimmermann und Leon bringen den Kuchen mit.', ['Hadama', 'Mia Zimmermann', 'Leon'], ['Kuchen']],
    ['fr', 'Inès, Donaciano Preuss et Louise apportent le gâteau.', ['Inès', 'Donaciano Preuss', 'Louise'], ['gâteau']],
    ['de', 'Paul, Clara Hoffmann und Chedva bringen den Kuchen mit.', ['Paul', 'Clara Hoffmann', 'Chedva'], ['Kuchen']],
    ['de', 'Brot, Käse und Wurst kauft Anna Schmidt.', ['Anna Schmidt'], ['Brot', 'Käse', 'Wurst']],
    ['de', 'Danke für die Antwort.\n\nViele Grüße\nMia Neumann', ['Mia Neumann'], ['Antwort']],
    ['it', 'Mia madre arriva domani.', [], ['Mia madre']],
    ['sv', 'Min bror kommer imorgon.', [], ['Min bror']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('a name after a verb of calling in the infinitive', () => {
  it.each<Row>([
    ['sv', 'Påminn mig imorgon kl 9 att ringa Ebba.', ['Ebba'], ['ringa']],
    ['da', 'Mind mig om i morgen kl. 9 at ringe til Ida.', ['Ida'], ['ringe']],
    ['it', 'Ricordami domani alle 9 di chiamare Sofia.', ['Sofia'], ['chiamare']],
    ['es', 'Recuérdame mañana a las 9 llamar a Lucía.', ['Lucía'], ['llamar']],
    ['nb', 'Jeg vil ringe senere.', [], ['ringe senere']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('a name already in the store does not cut a longer name', () => {
  it('the signature keeps its surname after a list named the same given name', async () => {
    const text =
      'Present:\nGreta Halloway\nNed Pomfrey\n\nAction: Greta to book the room for the whole team before the summer.\n\n' +
      'Thanks for the quick reply, we will go on with the plan as agreed and keep everyone in the loop.\n\n' +
      'Kind regards,\nGreta Quellmore\n\nHope the project goes on as planned without further delays, we look forward to it.';
    const m = await masked(text);
    expect(m.whole('Greta Quellmore'), m.scrubbed).toBe(true);
  }, 60_000);
});

describe('a word before a name written family name first is not copied as a name', () => {
  it('pl: Dodaj (add) before the names of the long text stays', async () => {
    const long = buildClassCorpus('tuning').find((m) => m.cls === 'longText' && m.lang === 'pl')!;
    const m = await masked(long.text);
    expect(m.touchedCount('Dodaj')).toBe(0);
  }, 120_000);
});

describe('a long text masks a name in every piece', () => {
  it.each([
    ['en', 'Attendees: Wilbur Trask, Greta Halloway\nAction: Greta to send the minutes.'],
    ['fr', 'Le docteur Vautrinot dit que les résultats sont bons.'],
    ['sv', 'Vi träffade Erik Lindqvarn på tåget till Göteborg.'],
  ])(
    '%s: %s',
    async (_lang, sentence) => {
      const alone = await masked(sentence);
      const long = `${`${sentence}\n\n`.repeat(Math.ceil(40_000 / (sentence.length + 2)))}`;
      const m = await masked(long);
      const wholeAlone = alone.scrubbed;
      const pieces = m.scrubbed.split('\n\n').filter((p) => p.length > 0);
      const kept = pieces.filter(
        (p) => p.replace(/\[[A-Z_]+_\d+\]/g, '#') !== wholeAlone.replace(/\[[A-Z_]+_\d+\]/g, '#'),
      );
      expect(kept.slice(0, 3), 'pieces masked otherwise than the sentence alone').toEqual([]);
    },
    120_000,
  );
});

describe("the sentence's own words are no name", () => {
  it.each<Row>([
    ['pl', 'Data tysiąc dwieście, a Ewa Korczyńska płaci.', ['Ewa Korczyńska'], ['Data tysiąc']],
    [
      'de',
      'Anbei der Bericht, Jonas. Viele Grüße, Lena Brettschneider',
      ['Jonas', 'Lena Brettschneider'],
      ['Anbei der Bericht'],
    ],
    ['it', 'Giovedì alle 10 ci vediamo con Giulia Bertoni.', ['Giulia Bertoni'], ['Giovedì alle 10']],
    ['de', 'Im Herbst schneiden wir Rosen, sagt Jonas Brettschneider.', ['Jonas Brettschneider'], ['Rosen']],
    ['pt', 'Esta semana ouço Mariza e Salvador Sobral.', [], ['Mariza', 'Salvador Sobral']],
    ['sv', 'I helgen lyssnar jag på Robyn och Avicii och läser Fröken Julie.', [], ['Robyn', 'Avicii', 'Fröken Julie']],
  ])('%s: %s', async (...row) => check(row));
});

describe('a hyphenated given name is masked whole', () => {
  it.each<Row>([
    ['sv', 'Vi ses i morgon, skriver Ha-Rin Lowey.', ['Ha-Rin Lowey'], []],
    ['fr', 'À demain, écrit Ha-Rin Lowey.', ['Ha-Rin Lowey'], []],
    ['da', 'Vi ses i morgen, skriver Ho-Jin Meštrović.', ['Ho-Jin Meštrović'], []],
    ['fr', 'Nous lisons La Nausée de Jean-Paul Sartre, écrit Ha-Rin Lowey.', ['Ha-Rin Lowey'], ['Jean-Paul Sartre']],
  ])('%s: %s', async (...row) => check(row));
});
