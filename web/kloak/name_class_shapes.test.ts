// Names in the shapes of the recall classes, through the whole pipeline with the router and the
// committed name model: particles inside a name, titles before a particle, lower-case names
// joined by "and" or "with", and a full name in the middle of a list of three.
import { describe, it } from 'vitest';
import { checkMaskRow, type MaskRow } from './testing/mask_check';

type Row = MaskRow;

const check = checkMaskRow;

describe('a name with particles is one name, in a sentence', () => {
  it.each<Row>([
    ['de', 'Gestern hat Kesaun von der Richter angerufen.', ['Kesaun von der Richter'], ['angerufen']],
    ['fr', 'Hier, Oilène d’Orsay a appelé pour le bail.', ['Oilène d’Orsay'], ['bail']],
    ['es', 'Hablé con Pablo de los Gómez sobre el contrato.', ['Pablo de los Gómez'], ['contrato']],
    ['es', 'Ayer llamó Aariel de los Santos desde la oficina.', ['Aariel de los Santos'], ['oficina']],
    ['pt', 'Falei com Oili das Fernandes sobre o contrato.', ['Oili das Fernandes'], ['contrato']],
    ['nl', 'Gisteren belde Kesaun van ’t Kok over de huur.', ['Kesaun van ’t Kok'], ['huur']],
    ['nb', 'I går ringte Aariel af Berg om kontrakten.', ['Aariel af Berg'], ['kontrakten']],
    ['sv', 'Igår ringde Deajah af Holm om hyran.', ['Deajah af Holm'], ['hyran']],
    ['es', 'Ayer Aslak de los Díaz firmó el contrato.', ['Aslak de los Díaz'], ['Ayer']],
    ['pt', 'Ontem Rodrigo dos Oliveira assinou o contrato.', ['Rodrigo dos Oliveira'], ['Ontem']],
    [
      'de',
      'Gestern hat Yvonne-Marie von der Richter den Vertrag unterschrieben.',
      ['Yvonne-Marie von der Richter'],
      ['Vertrag'],
    ],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('a title before a surname that opens with a capitalised particle', () => {
  it.each<Row>([
    ['nl', 'Morgen ga ik naar dokter De Jong voor de uitslag.', ['De Jong'], ['dokter', 'uitslag']],
    ['nl', 'Ik bel huisarts De Groot morgen terug.', ['De Groot'], ['huisarts']],
    ['nl', 'Ik heb een afspraak met mr. De Jong over het huurcontract.', ['De Jong'], ['huurcontract']],
    ['nl', 'Gisteren zei inspecteur De Groot dat het onderzoek klaar is.', ['De Groot'], ['inspecteur']],
    ['de', 'Morgen habe ich einen Termin bei Rechtsanwältin Von der Au.', ['Von der Au'], ['Termin']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('lower-case chat: two names joined by "and" or "with"', () => {
  it.each<Row>([
    ['en', 'staying at nethra with dayrin this weekend', ['nethra', 'dayrin'], ['weekend']],
    ['en', 'staying at george with poppy this weekend', ['george', 'poppy'], ['weekend']],
    ['en', "dinner at kesaun's with aariel tonight", ['kesaun', 'aariel'], ['tonight']],
    ['pl', 'jutro na obiad idą filip i thyno?', ['filip', 'thyno'], ['obiad']],
    ['pl', 'dziś wieczorem przychodzą gwang-hwa i chesnie', ['gwang-hwa', 'chesnie'], ['wieczorem']],
    ['pt', 'o aariel e a aashni vêm jantar hoje', ['aariel', 'aashni'], ['jantar']],
    ['de', 'heute abend kommen aashni und deajah vorbei', ['aashni', 'deajah'], ['abend']],
    ['it', 'siamo da malonn con chiara stasera', ['malonn', 'chiara'], ['stasera']],
    ['pt', 'estou em casa do jordina com a dvir', ['jordina', 'dvir'], ['casa']],
    ['da', 'er hos savian med mads nu', ['savian', 'mads'], []],
    ['en', 'heading over to oscar with adline after work', ['oscar', 'adline'], ['work']],
    ['fr', 'déjeuner avec louis et jade demain ?', ['louis', 'jade'], ['déjeuner']],
  ])('%s: %s', async (...row) => check(row), 60_000);

  it.each<Row>([
    ['en', 'with lemon and honey please', [], ['lemon', 'honey']],
    ['en', 'tea at home with milk and sugar', [], ['home', 'milk', 'sugar']],
    ['de', 'kaffee mit milch und zucker bitte', [], ['milch', 'zucker']],
  ])('%s keeps the words: %s', async (...row) => check(row), 60_000);
});

describe('a full name in the middle of a list of three', () => {
  it.each<Row>([
    ['it', 'Ja-Myeong, Arolde Boyington e Kesaun portano la torta.', ['Ja-Myeong', 'Arolde Boyington', 'Kesaun'], []],
    ['it', 'Aurora, Renée-Lise Hassfeld e Aurimas portano la torta.', ['Aurora', 'Renée-Lise Hassfeld', 'Aurimas'], []],
    ['nl', 'Sara, Julia van Dijk en Þormóður nemen de taart mee.', ['Sara', 'Julia van Dijk', 'Þormóður'], ['taart']],
    [
      'de',
      'Daxtyn, Tsvetelina Uhrig und Paul bringen den Kuchen mit.',
      ['Daxtyn', 'Tsvetelina Uhrig', 'Paul'],
      ['Kuchen'],
    ],
    [
      'de',
      'Anwesend:\nLena Schwarz\nPaul Koch\n\nPaul, Clara Hoffmann und Chedva bringen den Kuchen mit.',
      ['Clara Hoffmann', 'Chedva'],
      ['Kuchen'],
    ],
    ['de', 'Kesaun, Lena Hoffmann, und Aariel sind da.', ['Kesaun', 'Lena Hoffmann', 'Aariel'], []],
    ['de', 'Gestern haben Paul, Hannah Klein sowie Aariel angerufen.', ['Paul', 'Hannah Klein', 'Aariel'], []],
    ['de', 'Kommen Aashni, Jonas Neumann oder Kesaun morgen?', ['Aashni', 'Jonas Neumann', 'Kesaun'], ['Kommen']],
    // A word capitalised as the sentence's opening, before the list's first given name.
    ['nl', 'Bedankt Sara, Mila de Vries en Malinee voor de hulp.', ['Sara', 'Mila de Vries', 'Malinee'], ['Bedankt']],
    ['nl', 'Bedankt Sem, Noah Kok en Julia voor de hulp.', ['Sem', 'Noah Kok', 'Julia'], ['Bedankt']],
    ['de', 'Hallo Kesaun, Lena Hoffmann und Aariel, danke euch!', ['Kesaun', 'Lena Hoffmann', 'Aariel'], ['Hallo']],
    ['de', 'Sag Kesaun, Lena Hoffmann und Aariel Bescheid.', ['Kesaun', 'Lena Hoffmann', 'Aariel'], ['Bescheid']],
    ['fr', "Kesaun, Deajah d'Estienne et Oili viennent ce soir.", ['Kesaun', "Deajah d'Estienne", 'Oili'], []],
    [
      'de',
      'Trilok, Jabin Yerofeyeva und Tyffenn bringen den Kuchen mit.',
      ['Trilok', 'Jabin Yerofeyeva', 'Tyffenn'],
      ['Kuchen'],
    ],
    ['de', 'Sag Hannah, Mia Richter und Lena Bescheid.', ['Hannah', 'Mia Richter', 'Lena'], ['Sag', 'Bescheid']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('people after a list label, and a name after a request verb', () => {
  it.each<Row>([
    [
      'it',
      'Presenti:\nAurora Marino\nDeajah Begleiter\nSofia Ricci\n\nAzione: Aurora prenota la sala.',
      ['Deajah Begleiter'],
      [],
    ],
    [
      'da',
      'Til stede: Laura Rasmussen, Nastya Zeerleder, Freja Andersen\nOpgave: Laura sender referatet.',
      ['Nastya Zeerleder'],
      [],
    ],
    ['fr', 'Rappelle-moi demain à 9 h d’appeler Görel. On se voit sur Teams.', ['Görel'], ['Teams']],
    ['fr', "N'oublie pas d'appeler Kesaun avant midi.", ['Kesaun'], ['midi']],
    ['de', 'Erinnere mich morgen um 9, Gokan anzurufen. Unterlagen liegen im Büro.', ['Gokan'], ['Unterlagen']],
    ['de', 'Vergiss nicht, Aashni zu fragen.', ['Aashni'], []],
    ['de', 'Denk daran, Termine anzurufen.', [], ['Termine']],
    ['nl', 'Herinner me morgen om 9 uur om Nadiha te bellen.', ['Nadiha'], []],
    ['nl', 'Het is tijd om Boodschappen te doen.', [], ['Boodschappen']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('the speaker after a quote or a clause and its verb, in German', () => {
  it.each<Row>([
    ['de', 'Rosen schneiden wir im Herbst, sagt Djahyan Unterpaintner.', ['Djahyan Unterpaintner'], ['Rosen']],
    ['de', '„Wir kommen morgen“, schreibt Gustawa Röthlisberger.', ['Gustawa Röthlisberger'], []],
    ['de', '„Kommt ihr auch?“ fragte Kabren Torchia.', ['Kabren Torchia'], []],
    ['de', 'Die Rosen schneiden wir im Herbst, sagt Ulyses Cavriani.', ['Ulyses Cavriani'], ['Rosen']],
    [
      'de',
      'Gestern war Jonas Łukaszewski bei uns. Die Rosen schneiden wir im Herbst, sagt Rhyleigh Jankowiak.',
      ['Jonas Łukaszewski', 'Rhyleigh Jankowiak'],
      ['Rosen'],
    ],
    ['de', 'Das ist gut, sagt Frieden.', [], ['Frieden']],
    ['de', 'Das ist gut, sagt Peters Mutter.', ['Peters'], ['Mutter']],
    ['de', 'Das Ergebnis, sagt die Studie, ist gut.', [], ['Studie']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('a short German text with few stop words, and a German name with no cue', () => {
  it.each<Row>([
    // Too short for its stop words to settle the language (one is Italian: "mia").
    ['de', 'Rosen wachsen langsam, sagt Jonas.', ['Jonas'], ['Rosen']],
    ['de', 'Mittwoch: Mia hilft.', ['Mia'], ['Mittwoch']],
    ['de', 'Gartentagebuch, Montag: Erlen geschnitten. Mittwoch: Mia hilft.', ['Mia'], ['Erlen', 'Mittwoch']],
    ['de', 'Das Meeting läuft über Microsoft Teams.', [], ['Das', 'Meeting']],
    // The same short shape in the other languages that share the weekdays' colon.
    ['sv', 'Onsdag: Maja hjälper.', ['Maja'], ['Onsdag']],
    ['nl', 'Woensdag: Femke helpt.', ['Femke'], ['Woensdag']],
    ['da', 'Onsdag: Freja hjælper.', ['Freja'], ['Onsdag']],
    ['nb', 'Onsdag: Ingrid hjelper.', ['Ingrid'], ['Onsdag']],
    ['it', 'Mercoledì: Giulia aiuta.', ['Giulia'], ['Mercoledì']],
    // Two capitalised words that are no German word, before a verb or the sentence's end.
    ['de', 'Die Lilien im Beet hat Venna Cardone gepflanzt.', ['Venna Cardone'], ['Lilien', 'gepflanzt']],
    ['de', 'Einkaufsliste:\n- Milch\n- Brot\nTyon Pregl kauft am Samstag ein.', ['Tyon Pregl'], ['Milch', 'Brot']],
    ['de', 'Mittwoch: Clodomir Arbós hilft.', ['Clodomir Arbós'], ['hilft']],
    // A given name ending in s is no genitive there (Peters Mutter is one).
    ['de', 'Die Lilien im Beet hat Clodius Szilágyi gepflanzt.', ['Clodius Szilágyi'], ['gepflanzt']],
    ['de', 'Gestern hat Peters Hund gebellt.', ['Peters'], ['Hund', 'gebellt']],
    ['de', 'Den Zaun streicht morgen Orlaith Venbrook.', ['Orlaith Venbrook'], ['Zaun']],
    ['de', 'Wir fahren mit der Deutschen Bahn nach Berlin.', [], ['Deutschen Bahn']],
    ['de', 'Die Rosen und Tulpen hat der Gärtner gepflanzt.', [], ['Rosen', 'Tulpen', 'gepflanzt']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});
