// Addresses whose street has no type word, or one the street rules did not know: Nordic and
// Dutch streets named by a place ("Nyhavn 17", "Damrak 1"), Catalan streets ("Carrer de
// Mallorca 401"), and streets beginning with Æ, Ø or Å. The number is never left behind.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

const cases: Array<[string, string, string]> = [
  ['da', 'Jeg bor på Nyhavn 17, 1051 København K.', 'Nyhavn 17, 1051 København K'],
  ['da', 'Min adresse er Åboulevard 12, 2200 København N.', 'Åboulevard 12, 2200 København N'],
  ['da', 'Min adresse: Æblehaven 14, 2730 Herlev', 'Æblehaven 14, 2730 Herlev'],
  ['nb', 'Jeg bor på Aker Brygge 5.', 'Aker Brygge 5'],
  ['nb', 'Jeg bor i Øvre Slottsgate 7, 0157 Oslo.', 'Øvre Slottsgate 7, 0157 Oslo'],
  ['sv', 'Jag bor på Östermalmstorg 1 i Stockholm.', 'Östermalmstorg 1 i Stockholm'],
  ['nl', 'Ik woon aan het Leidseplein 12.', 'Leidseplein 12'],
  ['nl', 'Mijn adres is Damrak 1, 1012 LG Amsterdam.', 'Damrak 1, 1012 LG Amsterdam'],
  ['ca', 'Visc al Carrer de Mallorca 401, Barcelona.', 'Carrer de Mallorca 401'],
  ['ca', "L'adreça és Passeig de Gràcia 43, 08007 Barcelona.", 'Passeig de Gràcia 43, 08007 Barcelona'],
  ['ca', 'Visc a la Plaça Reial 3.', 'Plaça Reial 3'],
  ['ca', "Ens veiem a l'Avinguda Diagonal 640.", 'Avinguda Diagonal 640'],
  ['de', 'Meine Adresse ist Unter den Eichen 14, 12203 Berlin.', 'Unter den Eichen 14, 12203 Berlin'],
  ['de', 'Die Anschrift ist Am Sandtorkai 3, 20457 Hamburg.', 'Am Sandtorkai 3, 20457 Hamburg'],
  ['es', "Mi dirección es Plaça de l'Àngel 7, 08002 Barcelona.", "Plaça de l'Àngel 7, 08002 Barcelona"],
  ['fr', 'Mon adresse est Cours Julien 12, 13006 Marseille.', 'Cours Julien 12, 13006 Marseille'],
  ['it', 'Il mio indirizzo è Riva degli Schiavoni 41, 30122 Venezia.', 'Riva degli Schiavoni 41, 30122 Venezia'],
  // No label at all: the house number, the postcode and the town tell the address.
  ['de', 'Wir wohnen jetzt am Jungfernstieg 7, 20354 Hamburg.', 'Jungfernstieg 7, 20354 Hamburg'],
  ['de', 'Schick das Paket an Zeil 106, 60313 Frankfurt am Main.', 'Zeil 106, 60313 Frankfurt am Main'],
  ['es', 'Envíalo a Gran Vía 28, 28013 Madrid.', 'Gran Vía 28, 28013 Madrid'],
  ['nl', 'Stuur het naar Lange Voorhout 34, 2514 EE Den Haag.', 'Lange Voorhout 34, 2514 EE Den Haag'],
  ['sv', 'Skicka det till Lilla Torg 1, 211 34 Malmö.', 'Lilla Torg 1, 211 34 Malmö'],
  ['nb', 'Vi bor nå i Bryggen 15, 5003 Bergen.', 'Bryggen 15, 5003 Bergen'],
  ['nb', 'Send det til Aker Brygge 1, 0250 Oslo.', 'Aker Brygge 1, 0250 Oslo'],
  ['da', 'Send pakken til Strøget 4, 1160 København K.', 'Strøget 4, 1160 København K'],
  ['pl', 'Mieszkam przy Krakowskie Przedmieście 5, 00-068 Warszawa.', 'Krakowskie Przedmieście 5, 00-068 Warszawa'],
  // The town ends the address; the words after it stay.
  [
    'nl',
    'We verhuisden naar Prinsengracht 263, 1016 GV Amsterdam vorige maand.',
    'Prinsengracht 263, 1016 GV Amsterdam',
  ],
  ['en', 'We moved to Prinsengracht 263, 1016 GV Amsterdam last month.', 'Prinsengracht 263, 1016 GV Amsterdam'],
  ['de', 'Wir ziehen in die Lindenstraße 4, 50674 Köln im Mai.', 'Lindenstraße 4, 50674 Köln'],
  ['de', 'Wir wohnen seit Mai Am Markt 3, 28195 Bremen.', 'Am Markt 3, 28195 Bremen'],
  [
    'es',
    'Vivo en Calle de Alcalá 20, 28801 Alcalá de Henares desde mayo.',
    'Calle de Alcalá 20, 28801 Alcalá de Henares',
  ],
];

describe('streets without a type word', () => {
  it.each(cases)('%s: %s', (_lang, text, address) => {
    const found = new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);
    expect(found.map((f) => `${f.type}:${f.original}`)).toEqual([`ADDRESS:${address}`]);
  });

  it.each([
    ['a chapter', 'Lees hoofdstuk 3 en Bijlage 2, 2020 Editie.'],
    ['a room', 'The meeting is in Room 12 on Monday.'],
    ['a match score', 'Ajax won 3 against PSV.'],
    ['a day and an hour', 'Giovedì alle 10 ci vediamo in ufficio.'],
    ['a Danish day and an hour', 'Torsdag alle 10 ses vi på kontoret.'],
  ])('%s is no address', (_what, text) => {
    const found = new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);
    expect(found.filter((f) => f.type === 'ADDRESS')).toEqual([]);
  });
});
