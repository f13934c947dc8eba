// Names in the sentence shapes of the eleven languages, through the whole pipeline with the
// router and the committed name model: what must be masked whole and what must stay as written.
import { describe, expect, it } from 'vitest';
import { detectorRoute, routeLanguage } from './language';
import { checkMaskRow, masked, type MaskRow } from './testing/mask_check';

type Row = MaskRow;

const check = checkMaskRow;

describe('a surname after a found given name, and a surname written first', () => {
  it.each<Row>([
    ['de', 'Gestern hat Wiebke Sonnleitner den Vertrag unterschrieben.', ['Wiebke Sonnleitner'], ['Vertrag']],
    ['de', 'Am Montag hat Jörg Pfannenstiel die Schlüssel abgeholt.', ['Jörg Pfannenstiel'], ['Schlüssel']],
    ['en', 'Yesterday Oliver Brackenthwaite signed the lease.', ['Oliver Brackenthwaite'], ['lease']],
    ['fr', 'Hier, Camille Vasseurin a signé le bail.', ['Camille Vasseurin'], ['bail']],
    ['nl', 'Gisteren heeft Sanne Verhoolt het contract getekend.', ['Sanne Verhoolt'], ['contract']],
    ['sv', 'I går skrev Saga Lindqvarn under avtalet.', ['Saga Lindqvarn'], ['avtalet']],
    ['pl', 'Wczoraj Małgorzata Wrzesińska podpisała umowę.', ['Małgorzata Wrzesińska'], ['umowę']],
    ['it', 'Ieri Benedetta Scarpellini ha firmato il contratto.', ['Benedetta Scarpellini'], ['contratto']],
    ['es', 'Ayer Lucía Echevarrieta firmó el contrato.', ['Lucía Echevarrieta'], ['contrato']],
    ['pt', 'Ontem a Inês Vasconcelhos assinou o contrato.', ['Inês Vasconcelhos'], ['contrato']],
    ['da', 'I går underskrev Mette Kjærsholm kontrakten.', ['Mette Kjærsholm'], ['kontrakten']],
    ['nb', 'I går signerte Ingrid Haugvikstad kontrakten.', ['Ingrid Haugvikstad'], ['kontrakten']],
    ['sv', 'Deltagare: Forsberg, Saga och Lundqvarn, Erik.', ['Forsberg, Saga', 'Lundqvarn, Erik'], ['Deltagare']],
    ['en', 'Attendees: Quellmore, Tamsin; Okonkwo, Emeka.', ['Quellmore, Tamsin', 'Okonkwo, Emeka'], []],
    ['de', 'Anwesend: Sonnleitner, Wiebke und Pfannenstiel, Jörg.', ['Sonnleitner, Wiebke', 'Pfannenstiel, Jörg'], []],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('titles and cues in their inflected forms', () => {
  it.each<Row>([
    ['de', 'Können Sie Herrn Schmidt informieren?', ['Schmidt'], ['informieren']],
    ['de', 'Ruf bitte Herrn Müller an.', ['Müller'], []],
    ['de', 'Frag Ysolde, ob sie morgen kommt.', ['Ysolde'], []],
    ['de', 'Ich treffe mich morgen mit Ysolde Brannock am Bahnhof.', ['Ysolde Brannock'], ['Bahnhof']],
    ['de', 'Bitte leiten Sie das an Frau Dr. Kettelhut weiter.', ['Kettelhut'], []],
    ['de', 'Der Termin bei Prof. Wendelmann wurde verschoben.', ['Wendelmann'], ['Termin']],
    ['fr', 'Pouvez-vous prévenir Mme Vasseurin demain ?', ['Vasseurin'], []],
    ['fr', 'Demande à Ysolde si elle vient demain.', ['Ysolde'], []],
    ['es', 'Llama al Sr. Quintanar mañana por la mañana.', ['Quintanar'], []],
    ['es', 'Pregúntale a Ysolde si viene mañana.', ['Ysolde'], []],
    ['it', 'Chiedi al dott. Bellandri se ha ricevuto i documenti.', ['Bellandri'], ['documenti']],
    ['it', 'Scrivi alla sig.ra Fontanive entro venerdì.', ['Fontanive'], []],
    ['nl', 'Bel meneer Verhoolt even terug.', ['Verhoolt'], []],
    ['nl', 'Vraag het aan mevrouw Kroonwijk.', ['Kroonwijk'], []],
    ['pt', 'Fale com o Sr. Albuquerquinho amanhã.', ['Albuquerquinho'], []],
    ['pt', 'Pergunta à Dra. Mourinhas se recebeu o relatório.', ['Mourinhas'], ['relatório']],
    ['pl', 'Zadzwoń do pana Wrzesińskiego jutro rano.', ['Wrzesińskiego'], []],
    ['pl', 'Przekaż to pani Kowalczewskiej.', ['Kowalczewskiej'], []],
    ['sv', 'Ring herr Lindqvarn i morgon.', ['Lindqvarn'], []],
    ['sv', 'Fråga fru Sjöbecker om nycklarna.', ['Sjöbecker'], ['nycklarna']],
    ['nb', 'Ring herr Haugvikstad i morgen.', ['Haugvikstad'], []],
    ['da', 'Spørg fru Kjærsholm om nøglerne.', ['Kjærsholm'], ['nøglerne']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('names with no cue word', () => {
  it.each<Row>([
    ['de', 'Das Angebot von Hartmut Zöllner-Brandt liegt seit Montag vor.', ['Hartmut Zöllner-Brandt'], ['Angebot']],
    ['de', 'Kannst du Ottilie die Unterlagen schicken?', ['Ottilie'], ['Unterlagen']],
    ['de', 'Hast du Wiebke und Hartmut schon Bescheid gesagt?', ['Wiebke', 'Hartmut'], ['Bescheid']],
    ['de', 'Die Rechnung geht an Annegret Lüdenscheidt-Vogel.', ['Annegret Lüdenscheidt-Vogel'], []],
    ['pl', 'Przemek i Kasia przyjdą trochę później.', ['Przemek', 'Kasia'], []],
    ['pl', 'Małgorzata i Wojciech już są na miejscu.', ['Małgorzata', 'Wojciech'], []],
    ['it', 'Benedetta e Jacopo arrivano domani mattina.', ['Benedetta', 'Jacopo'], []],
    ['es', 'Iker y Maite llegan mañana a las diez.', ['Iker', 'Maite'], []],
    ['pt', 'O Gonçalo e a Inês chegam amanhã.', ['Gonçalo', 'Inês'], []],
    ['sv', 'Hampus och Linnea kommer i kväll.', ['Hampus', 'Linnea'], []],
    ['nb', 'Sindre og Ingrid kommer i morgen.', ['Sindre', 'Ingrid'], []],
    ['da', 'Søren og Mette kommer i aften.', ['Søren', 'Mette'], []],
    ['nl', 'Sanne en Joris komen morgen langs.', ['Sanne', 'Joris'], []],
    ['fr', 'Hélène et Baptiste arrivent demain matin.', ['Hélène', 'Baptiste'], []],
    ['en', 'lol yeah dmitri and oksana were there too', ['dmitri', 'oksana'], []],
    ['es', 'jaja sí, nerea y maite también vinieron', ['nerea', 'maite'], []],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

// Texts of 400 characters or more are read in aggressive mode, where further mentions of a name
// are masked too: a word taken for a name wrongly must not be copied through the text. One
// mention with a cue of its own may still be taken (a German noun before kommt).
const report = (lines: string[]) => lines.join(' ');

async function notCopied([, text, mask, keep]: Row) {
  const m = await masked(text);
  for (const phrase of mask) expect(m.whole(phrase), `"${phrase}" masked whole in: ${m.scrubbed}`).toBe(true);
  for (const phrase of keep) expect(m.touchedCount(phrase), `"${phrase}" copied in: ${m.scrubbed}`).toBeLessThan(2);
}

describe('a word that is no name is not copied through the text', () => {
  it.each<Row>([
    [
      'en',
      report([
        'Please call 0161 496 0819. Training starts at nine.',
        'The training room on the second floor is booked for the whole morning.',
        'Training materials are in the shared folder, and the training budget was approved.',
        'After the training we meet in the canteen. Training feedback goes to the office.',
        'Nobody needs to bring a laptop to the training, the room has enough machines for everyone.',
      ]),
      ['0161 496 0819'],
      ['Training', 'training'],
    ],
    [
      'de',
      report([
        'Die Tore der Laderampe wurden gewartet.',
        'Alle Tore schließen jetzt wieder ohne Geräusch, und die Sensoren der Tore sind neu eingestellt.',
        'Am Montag prüft der Hausmeister die Tore noch einmal, bevor die Lieferungen beginnen.',
        'Die Rechnung für die Wartung der Tore kommt mit der Post. Bitte legen Sie sie zu den Unterlagen.',
      ]),
      [],
      ['Tore'],
    ],
    [
      'da',
      [
        'Status fra lageret',
        '',
        'Teamet',
        'Spørg Freja om nøglerne til lageret. Teamet mødes kl. 9 i kantinen, og Teamet har brug for to',
        'nye paller inden fredag. Teamet takker for hjælpen med flytningen, og Teamet ønsker god weekend.',
        'Vi har bestilt nye hylder, og de kommer på torsdag sammen med resten af varerne til lageret.',
      ].join('\n'),
      ['Freja'],
      ['Teamet'],
    ],
    [
      'en',
      report([
        'Invoice 4471. Grant applications close on Friday, so please send the forms in time.',
        'The grant covers travel and two nights in a hotel. Each grant is paid after the event.',
        'Questions about the grant go to the finance office, which answers within two working days.',
        'We will publish the list of approved applications at the end of the month on the notice board.',
      ]),
      [],
      ['Grant', 'grant'],
    ],
  ])('%s: %#', async (...row) => notCopied(row), 60_000);
});

// Words the name model takes for people where a name could stand; the filter on its person spans
// drops the ordinary ones (common words, labels before a colon, places, assistants, imperatives).
describe('ordinary words, places and products next to the name model', () => {
  it.each<Row>([
    ['en', 'Attendees: Quellmore, Tamsin; Okonkwo, Emeka.', [], ['Attendees']],
    ['en', 'Assigned to: Leopold Frankenreiter', [], ['Assigned']],
    ['en', 'Cook the pasta for ten minutes, then drain it.', [], ['Cook']],
    ['en', 'Chase the supplier about the late pallets.', [], ['Chase']],
    ['en', 'Miles driven this week: 412 in total.', [], ['Miles']],
    ['en', 'SELECT the rows where the total is above 100.', [], ['SELECT']],
    ['en', 'Ask Siri to set a timer for the oven.', [], ['Siri']],
    ['en', 'I finished Pride and Prejudice on the train home.', [], ['Pride and Prejudice']],
    ['en', 'Flights to Lisbon are cheaper in March.', [], ['Lisbon']],
    [
      'en',
      'Status memo\nShipping: on time.\nTraining: two new hires.\nAccounting: closed the month.',
      [],
      ['Shipping', 'Training', 'Accounting'],
    ],
    ['en', 'Ask Zebadiah Quorndon about the invoice.', ['Zebadiah Quorndon'], ['invoice']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

// Software and services are public names the lists hold, and no name part beside a person.
describe('software and services beside the name model', () => {
  it.each<Row>([
    ['en', 'Docker and Kubernetes both run on the build server.', [], ['Docker', 'Kubernetes']],
    ['en', 'We moved the staging site from Netlify to Vercel last week.', [], ['Netlify', 'Vercel']],
    ['en', 'The Laravel setup that Demaya Freese wrote up is really clear.', ['Demaya Freese'], ['Laravel']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

// A name that is also a place, in a list of places, is the place; beside a given name, or after
// a cue, it stays a person ("Seville" is in no place list, "Granada" and "Florence" are names too).
describe('places in a list beside names that are places too', () => {
  it.each<Row>([
    [
      'en',
      'Route: Lisbon, Porto, Coimbra, then Seville and Granada by train.',
      [],
      ['Lisbon', 'Porto', 'Coimbra', 'Seville', 'Granada'],
    ],
    ['it', 'Tappe: Pisa, Siena e Lucca, poi Firenze.', [], ['Pisa', 'Siena', 'Lucca', 'Firenze']],
    ['en', 'Tamsin, London and Florence are on the invite list.', ['Tamsin', 'Florence'], []],
    ['en', 'Ask Florence, Berlin needs the slides by noon.', ['Florence'], []],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('short English is routed to the name model from its words', () => {
  // Non-English text keeps the stop-word route (a tie between other languages is "und").
  it.each([
    ['Assigned to: Leopold Frankenreiter', 'en', 'onnx'],
    ['Zebadiah Quorndon moved to Leeds in March.', 'en', 'onnx'],
    ['Invoice from Ysolde Brannock attached, due next week.', 'en', 'onnx'],
    ['Ask Siri to set a timer for the oven.', 'en', 'onnx'],
    ['Kannst du Ottilie die Unterlagen schicken?', 'de', 'none'],
    ['Przemek i Kasia przyjdą trochę później.', 'pl', 'none'],
    ['Ring herr Lindqvarn i morgon.', 'sv', 'none'],
    ['Benedetta e Jacopo arrivano domani mattina.', 'it', 'none'],
  ])('%s: %s, %s', (text, language, route) => {
    const r = routeLanguage(text);
    expect(detectorRoute(r)).toBe(route);
    if (language === 'en') expect(r.language).toBe('en');
    else expect(r.language).not.toBe('en');
  });
  // Too few stop words to tell, but the frequent words of one language alone: that language.
  it.each([
    ['Rosen wachsen langsam, sagt Jonas.', 'de'],
    ['Mittwoch: Mia hilft.', 'de'],
    ['Montag: Erlen geschnitten. Dienstag: Tulpen gesetzt.', 'de'],
  ])('%s: %s', (text, language) => {
    expect(routeLanguage(text).language).toBe(language);
  });

  it.each<Row>([
    ['en', 'Assigned to: Leopold Frankenreiter', ['Leopold Frankenreiter'], []],
    ['en', 'Zebadiah Quorndon moved to Leeds in March.', ['Zebadiah Quorndon'], ['March']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

describe('a title before a public figure stays as written', () => {
  it.each<Row>([
    ['de', 'Bundeskanzler Olaf Scholz hat gestern mit meiner Kollegin gesprochen.', [], ['Bundeskanzler']],
    ['nl', 'Koning Willem-Alexander opent morgen het museum met mijn collega.', [], ['Koning']],
    ['en', 'Chancellor Olaf Scholz met my colleague in Berlin yesterday.', [], ['Chancellor']],
    ['sv', 'Kung Carl Gustaf träffade min kollega i går.', [], ['Kung']],
  ])('%s: %s', async (...row) => check(row), 60_000);
});

// A clock time after a name is no house number, even after a word that names a street elsewhere
// (Italian "alle" is "at", Danish "Allé" a street); real addresses stay found.
describe('a clock time is no house number', () => {
  it.each<Row>([
    ['it', 'Ci vediamo con Teodoro Brambillani alle 9:45 davanti al bar.', ['Teodoro Brambillani'], ['9:45']],
    ['it', 'Appuntamento con Ilaria Carbonetti alle 18.30 in piazza.', ['Ilaria Carbonetti'], ['18.30']],
    ['it', 'Domani pranzo con Rebecca Fontanelli alle 13:00 in centro.', ['Rebecca Fontanelli'], ['13:00']],
  ])('%s: %s', async (...row) => check(row), 60_000);

  it.each<Row>([
    ['da', 'Pakken skal til Frederiksberg Allé 12, 1820 Frederiksberg.', ['Allé 12, 1820 Frederiksberg'], []],
    ['it', 'Il pacco va in Via Garibaldi 40, 20121 Milano.', ['Via Garibaldi 40, 20121 Milano'], []],
  ])('still an address: %s: %s', async (...row) => check(row), 60_000);
});

// English person verbs that are function words of the text's own language ("met" is Dutch for
// "with") give the word before them no name signal.
describe('a function word of the text is no person verb', () => {
  it.each<Row>([
    ['nl', 'Overleg met Joris Hoogendam om 14:00 op dinsdag.', ['Joris Hoogendam'], ['Overleg']],
    ['nl', 'Lunch met Fenna Brouwerhaven in de kantine.', ['Fenna'], ['Lunch']],
    ['nl', 'Vergadering met de buren over de tuin, morgen om acht uur.', [], ['Vergadering']],
  ])('%s: %s', async (...row) => check(row), 60_000);

  // "a" is French for "has" and the English article; "hat" and "war" are German verbs and English nouns.
  it.each<Row>([
    ['en', 'ok so the invoice came in late a second time, accounts please check', [], ['late', 'accounts']],
    ['en', 'lol the rose hat was too big for her, and june war stories again', [], ['rose', 'june']],
  ])('a verb of another language: %s: %s', async (...row) => check(row), 60_000);

  it.each<Row>([
    ['en', 'Priya met the new tenants yesterday.', ['Priya'], ['tenants']],
    ['fr', 'hier soir, camille a dit que le train était en retard', ['camille'], ['train']],
  ])('still a verb in its own language: %s: %s', async (...row) => check(row), 60_000);
});

// A given name that is also an ordinary word needs a cue; "and" with a word that can only be a
// name is one (the join then takes that word too).
describe('an ambiguous given name joined to a word that can only be a name', () => {
  it.each<Row>([
    ['da', 'Mads og Zelvina kommer til middag i aften.', ['Mads', 'Zelvina'], ['middag']],
    ['fr', 'Julien et Quenvelle arrivent par le train de midi.', ['Julien', 'Quenvelle'], ['train']],
    ['sv', 'Sara och Tuvelin kommer i kväll.', ['Sara', 'Tuvelin'], []],
  ])('%s: %s', async (...row) => check(row), 60_000);

  it.each<Row>([
    ['de', 'Rose und Nelke blühen schon im Garten.', [], ['Rose', 'Nelke']],
    ['da', 'Mads og brød er det bedste.', [], ['Mads']],
  ])('still ordinary words: %s: %s', async (...row) => check(row), 60_000);
});

// German puts the person right after the verb and its subject, before the thing handed over.
describe('a German name between the subject and what is given', () => {
  it.each<Row>([
    ['de', 'Kannst du Zelvina die Schlüssel bringen?', ['Zelvina'], ['Schlüssel']],
    ['de', 'Könnten Sie Tuvelin den Bericht weiterleiten?', ['Tuvelin'], ['Bericht']],
    ['de', 'Schickt ihr Brissaune eure Fotos vom Wochenende?', ['Brissaune'], ['Fotos']],
  ])('%s: %s', async (...row) => check(row), 60_000);

  it.each<Row>([['de', 'Gibst du Wasser die ganze Woche?', [], ['Wasser']]])(
    'still a noun: %s: %s',
    async (...row) => check(row),
    60_000,
  );
});
