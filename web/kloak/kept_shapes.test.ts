// Dishes, fairs and meetings in title case, flowers that are also given names, and shows and books
// named after a verb of watching or choosing are kept as written, by the rules and with the name
// model alike; the people beside them are still found.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';
import { foundOriginals as names, modelSpansOf as spansOf } from './testing/model_spans';

// [language, text, the stretch the model's stand-in also marks as a name, what is found]
const cases: Array<[string, string, string, string[]]> = [
  // Dishes, fairs and meetings whose words no name list holds.
  [
    'pl',
    'Menu na niedzielę:\n- Pierogi Ruskie\n- Sernik Krakowski\nAnna Nowak gotuje.',
    'Sernik Krakowski',
    ['Anna Nowak'],
  ],
  ['pl', 'Droga Anna, idziemy na Jarmark Bożonarodzeniowy z Piotrem?', 'Jarmark Bożonarodzeniowy', ['Anna', 'Piotrem']],
  ['pl', 'Biuletyn klubu:\nWalne Zebranie w sobotę, zapisy u Anny Nowak.', 'Walne Zebranie', ['Anny Nowak']],
  [
    'es',
    'Receta: Gazpacho Andaluz\nPara seis personas. Lucía Ortega le pone menos ajo.',
    'Gazpacho Andaluz',
    ['Lucía Ortega'],
  ],
  [
    'es',
    'Menú del día:\n- Paella Valenciana\n- Crema Catalana\nCocina Lucía Ortega.',
    'Paella Valenciana',
    ['Lucía Ortega'],
  ],
  ['pt', 'Receita: Arroz de Pato\nPara quatro pessoas. A Inês Duarte põe menos sal.', 'Arroz de Pato', ['Inês Duarte']],
  ['pt', 'Querida Inês, vamos às Festas de Lisboa com o Rui Lopes?', 'Festas de Lisboa', ['Inês', 'Rui Lopes']],
  [
    'nl',
    'Recept: Hollandse Appeltaart\nVoor acht stukken. Sanne de Vries doet er rozijnen in.',
    'Hollandse Appeltaart',
    ['Sanne de Vries'],
  ],
  [
    'nl',
    'Clubblad:\nAlgemene Ledenvergadering op dinsdag, opgeven bij Sanne de Vries.',
    'Algemene Ledenvergadering',
    ['Sanne de Vries'],
  ],
  [
    'en',
    'Quick update: Apple Crumble and Eton Mess went down well, thanks to Tamsin Quellby.',
    'Eton Mess',
    ['Tamsin Quellby'],
  ],
  ['en', 'Quick update: Apple Crumble went down well, thanks to Tamsin Quellby.', 'Crumble', ['Tamsin Quellby']],
  [
    'en',
    'Club newsletter:\nAnnual General Meeting\nStalls run by Tamsin Quellby.',
    'General Meeting',
    ['Tamsin Quellby'],
  ],
  ['de', '„Herrlich“, sagte Jonas Weber. Nachtisch war Rote Grütze.', 'Nachtisch', ['Jonas Weber']],
  ['sv', 'Middag:\n- Janssons Frestelse\nKock: Elin Brandqvist', 'Janssons Frestelse', ['Elin Brandqvist']],
  ['da', 'Menu:\n- Stegt Flæsk\nKok: Magnus Hansen', 'Stegt Flæsk', ['Magnus Hansen']],
  // A person whose surname is a dish word, or who stands right after a fair, stays a person.
  ['en', 'Please call Tamsin Mess about the lease.', 'Tamsin Mess', ['Tamsin Mess']],
  ['pl', 'Na Jarmark Anna Nowak przyjdzie później.', 'Anna Nowak', ['Anna Nowak']],
  ['it', 'Andiamo al Carnevale di Venezia con Giulia Bertoni?', 'Carnevale di Venezia', ['Giulia Bertoni']],
  ['de', 'Vorspeisen\nSuppe des Tages\nHauptgerichte\nEs kocht Jonas Weber.', 'Tages', ['Jonas Weber']],
  // A flower that is also a given name after "more" or an indefinite article.
  ['de', 'Die Rose blüht, und Jonas Weber will mehr Jasmin.', 'Jasmin', ['Jonas Weber']],
  ['en', 'The Daisy patch is spreading and Tamsin Quellby wants more Iris.', 'Iris', ['Tamsin Quellby']],
  ['nl', 'De roos moet gesnoeid en Sanne de Vries wil meer Jasmijn.', 'Jasmijn', ['Sanne de Vries']],
  ['es', 'La rosa necesita agua y Lucía Ortega quiere más Azucena.', 'Azucena', ['Lucía Ortega']],
  ['it', 'La rosa va potata e Giulia Bertoni vuole piantare una Viola.', 'Viola', ['Giulia Bertoni']],
  // The same name after a verb of meeting is a person.
  ['de', 'Morgen treffe ich Jasmin im Café.', 'Jasmin', ['Jasmin']],
  ['de', 'Ich schreibe eine Mail an Jasmin.', 'Jasmin', ['Jasmin']],
  // A show after a verb of watching, a book chosen in quotation marks.
  ['en', 'This winter we binge Succession and Tamsin Quellby keeps spoiling it.', 'Succession', ['Tamsin Quellby']],
  ['de', 'Sonntags schauen wir Tatort, schreibt Jonas Weber.', 'Tatort', ['Jonas Weber']],
  ['it', 'La sera guardo Montalbano con Giulia Bertoni.', 'Montalbano', ['Giulia Bertoni']],
  ['en', 'Book club: Tamsin Quellby picked "Rebecca" for next month.', 'Rebecca', ['Tamsin Quellby']],
  ['de', 'Lesekreis: Jonas Weber hat „Momo“ vorgeschlagen.', 'Momo', ['Jonas Weber']],
  // The next title of a film night or a book club after "then".
  [
    'nl',
    'Filmavond: Turks Fruit en daarna Soldaat van Oranje, chips van Sanne de Vries.',
    'Soldaat van Oranje',
    ['Sanne de Vries'],
  ],
  [
    'pt',
    'Noite de cinema: Tabu e depois Capitães de Abril, pipocas da Inês Duarte.',
    'Capitães de Abril',
    ['Inês Duarte'],
  ],
  ['es', 'Club de lectura: Lucía Ortega eligió «Niebla» y después Marianela.', 'Marianela', ['Lucía Ortega']],
  ['de', 'Lesekreis: Jonas Weber hat „Momo“ vorgeschlagen, danach Siddhartha.', 'Siddhartha', ['Jonas Weber']],
  ['en', 'Book club: first Middlemarch, then Tamsin Quellby hosts.', 'Tamsin Quellby', ['Tamsin Quellby']],
  // The first title, right after the heading's colon, where "then" and the next title follow.
  [
    'en',
    'Film night: Brief Encounter, then The Third Man. Summer Haldane brings crisps.',
    'Brief Encounter',
    ['Summer Haldane'],
  ],
  ['en', 'Film night: Anna Berg hosts, then The Third Man.', 'Anna Berg', ['Anna Berg']],
  ['en', 'Film night: Emma, then The Third Man.', 'Emma', ['Emma']],
  // A given name that blooms or is planted is a flower.
  ['nl', 'Tuindagboek: de Iris bloeit, de Roos moet gesnoeid en Sanne de Vries helpt.', 'Roos', ['Sanne de Vries']],
  ['pt', 'Notas do jardim: a Margarida floriu, a Rosa precisa de poda.', 'Margarida', []],
  ['de', 'Gartentagebuch: Die Erika am Zaun blüht, schreibt Jonas Weber.', 'Erika', ['Jonas Weber']],
  ['en', 'Lily and Jasmine are flowering at last, writes Tamsin Quellby.', 'Jasmine', ['Tamsin Quellby']],
  ['pl', 'Anna Nowak chce posadzić Lilię przy furtce.', 'Lilię', ['Anna Nowak']],
  ['pt', 'A Margarida chegou ontem com o Rui Lopes.', 'Margarida', ['Margarida', 'Rui Lopes']],
  // A menu heading opened by a word that is also a given name, and a dessert after a title word.
  ['pl', 'Przystawki\nDania Główne\nAnna Nowak podaje.', 'Dania Główne', ['Anna Nowak']],
  ['pl', 'Dania Kowalska przyjdzie jutro.', 'Dania Kowalska', ['Dania Kowalska']],
  ['it', 'Grazie, ha detto Giulia Bertoni. Dolce: Panna Cotta.', 'Cotta', ['Giulia Bertoni']],
  // A given name after a verb of watching is someone watched.
  ['en', 'Tonight we watch Emma at her school play.', 'Emma', ['Emma']],
];

// The model's stand-in reads the stretch as a place.
const places: Array<[string, string, string]> = [
  ['en', 'Dear Tamsin,\nthe Christmas Market opens on Friday.', 'Market'],
];

describe('kept shapes are no names', () => {
  it.each(cases)('%s: %s', (_lang, text, stretch, expected) => {
    const vault = new PlaceholderVault('c');
    const rules = new Scrubber().collect(text, vault, defaultViewSettings);
    expect(names(rules)).toEqual([...expected].sort());
    const withModel = new Scrubber().collect(text, vault, defaultViewSettings, spansOf(text, stretch));
    expect(names(withModel)).toEqual([...expected].sort());
  });

  it.each(places)('%s: a market the model reads as a place is kept: %s', (_lang, text, stretch) => {
    const spans = spansOf(text, stretch, 'LOCATION');
    const found = new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings, spans);
    expect(found.map((f) => f.original)).toEqual(['Tamsin']);
  });
});
