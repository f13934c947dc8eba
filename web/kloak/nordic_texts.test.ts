// Swedish, Danish and Norwegian ordinary words, headings and works beside people: the words are
// kept as written, the people still found.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';
import { candidateLanguages } from './language';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  // A semicolon ends the list of a work's makers: the next full name is someone else.
  ['sv', 'Bokcirkeln läser Utvandrarna av Vilhelm Moberg; Alva Lindqvist håller i träffen.', ['Alva Lindqvist']],
  ['nb', 'Lesesirkelen leser Sult av Knut Hamsun; Thea Haugen leder møtet.', ['Thea Haugen']],
  // The reading verb's supine: "har vi läst" reads a title and its author as "läser" does.
  ['sv', 'I bokcirkeln har vi läst Mina drömmars stad av Per Anders Fogelström.', []],
  ['da', 'I læseklubben har vi læst Kongens Fald af Johannes V. Jensen, skriver Laura Pedersen.', ['Laura Pedersen']],
  // A thing's noun before the bare naming verb: the word after it is the thing's title.
  ['sv', 'Boken heter mörker och handlar om vintern, skriver Nils Holm.', ['Nils Holm']],
  ['da', 'Bogen hedder mørke og handler om vinteren, skriver Laura Pedersen.', ['Laura Pedersen']],
  ['sv', 'Programmet heter Allsång på Skansen; Ebba Holm har biljetter.', ['Ebba Holm']],
  ['sv', 'Min bror heter erik och bor i Lund.', ['erik']],
  ['sv', 'Jag heter anna', ['anna']],
  // Flowers and trees that are also given names, joined by "and", said to be a flower, or after
  // the word "flower".
  ['sv', 'Ros och Vallmo blommar nu, säger Nils Holm.', ['Nils Holm']],
  ['sv', 'Trädgården i maj:\n- Viol och Lilja i rabatten\n- Björk vid staketet\nNils Holm vattnar.', ['Nils Holm']],
  ['nb', 'Rose og Nellik står i vasen fra Filip Solberg.', ['Filip Solberg']],
  ['da', '"Rose er min yndlingsblomst", siger Laura Pedersen.', ['Laura Pedersen']],
  ['sv', 'Blomman Linnea växer i skuggan under granarna, visar Nils Holm.', ['Nils Holm']],
  ['sv', 'Lilja och Erik kommer i morgon.', ['Erik', 'Lilja']],
  ['da', 'Rose og Mads kommer i aften.', ['Mads', 'Rose']],
  // A work watched, and its maker after "af"/"av"; someone seen stays a person.
  ['da', 'Jeg ser Bamses Billedbog med Laura Holm om morgenen.', ['Laura Holm']],
  ['da', 'Vi ser Riget af Lars von Trier, siger Oscar Hansen.', ['Oscar Hansen']],
  ['nb', 'Jeg ser på Flåklypa Grand Prix med Sofie Lie hver jul.', ['Sofie Lie']],
  ['da', 'Vi så Festen og Jagten af Thomas Vinterberg med Magnus Christensen.', ['Magnus Christensen']],
  ['da', 'Vi ser Anna Berg i morgen.', ['Anna Berg']],
  ['nb', 'Jeg ser Ida Holm på fredag.', ['Ida Holm']],
  // A title right after its work's noun, not a person there.
  ['sv', 'Filmen Sällskapsresan ser vi varje jul med Maja Nyberg.', ['Maja Nyberg']],
  ['da', 'Vi ser serien Borgen med Laura Holm.', ['Laura Holm']],
  ['sv', 'Boken Anna gav mig var bra.', ['Anna']],
  // A comma before "og"/"och" opens a new clause: the word before it is no partner of the name.
  ['da', 'Dagbog, søndag: Sol, og Clara Hansen hjalp med taget.', ['Clara Hansen']],
  ['da', 'Filmen hedder Druk, og Magnus Andersen har set den.', ['Magnus Andersen']],
  ['sv', 'Tack till Mads, och Azelice.', ['Azelice', 'Mads']],
  ['da', 'Søndag: Sol, og Romula Janjić hjalp med taget.', ['Romula Janjić']],
  // The speaker after a clause and its verb of saying.
  ['da', '"Tag regntøj med", siger Ida, "der kommer Storm i aften."', ['Ida']],
  ['da', 'Vi ses i morgen, siger Mads.', ['Mads']],
  ['nb', 'Det blir regn i kveld, sier Ida.', ['Ida']],
  ['da', 'Vi ses i morgen, siger han.', []],
  // The subject after the verb where "then" opens the clause.
  ['da', 'Hun sagde: Regn igen! Og så lo Oscar.', ['Oscar']],
  ['sv', 'Hon sa: Regn igen! Och sedan skrattade Axel.', ['Axel']],
  ['da', 'Vi spiste, og så gik vi til Roskilde.', []],
  // A title-case heading with a function word inside, alone on its line.
  ['sv', 'Meny För Julbordet\nSill och potatis. Välkomna, hälsar Nils Holm.', ['Nils Holm']],
  ['da', 'Menu Til Nytårsaften\nTorsk og kartofler. Velkommen, hilser Mads Holm.', ['Mads Holm']],
  ['nb', 'Meny Til Julaften\nRibbe og riskrem. Velkommen, hilser Nils Holm.', ['Nils Holm']],
  ['sv', 'Hälsningar Till Anna Berg\nVi ses.', ['Hälsningar Till Anna Berg']],
  // A dish whose words are also names, inside a sentence or opening it.
  ['sv', 'Till middag blir det Flygande Jacob med ris, skriver Nils Holm.', ['Nils Holm']],
  ['sv', 'Flygande Jacob är min favoriträtt.', []],
  ['sv', 'Jacob lagar Biff Lindström i kväll.', ['Jacob']],
  // A canon work or maker in the genitive, opening the sentence.
  ['sv', 'Nils Holgerssons underbara resa läser vi i skolan med Alva Lindqvist.', ['Alva Lindqvist']],
  ['sv', 'Astrid Lindgrens böcker läser vi högt varje kväll.', []],
  ['sv', 'Abbas kommer i morgon.', ['Abbas']],
  // A job title under a signature's name is no organisation.
  ['sv', 'Ring om nyckeln.\n\nHälsningar\nKarin Berg\nVaktmästare', ['Karin Berg']],
  ['nb', 'Ring om nøkkelen.\n\nHilsen\nKari Moe\nVaktmester', ['Kari Moe']],
  ['da', 'Ring om nøglen.\n\nVenlig hilsen\nMette Dal\nPedel', ['Mette Dal']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('Nordic ordinary words, headings and works are kept beside people', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(names(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });
});

// [language, a short message]: a message of two or three stop words shared by Danish and
// Norwegian is read in both; a word of one alone decides.
const shortMessages: Array<[string, string, string[]]> = [
  ['da', 'Vi ses i morgen, siger Mads.', ['da']],
  ['da', 'Hun sagde: Regn igen! Og så lo Oscar.', ['da']],
  ['da', 'Hvad laver du i aften?', ['da']],
  ['da', 'Mødet er flyttet til torsdag.', ['da', 'nb']],
  ['nb', 'Vi ses i morgen, sier Ola.', ['nb']],
  ['nb', 'Kan du hente barna i dag?', ['da', 'nb']],
  ['nb', 'Takk for sist, hilsen Kari', ['nb']],
  ['sv', 'Hon sa: Regn igen! Och sedan skrattade Axel.', ['sv']],
  ['sv', 'Vi ses i morgon, säger Nils.', ['sv']],
];

describe('short Danish, Norwegian and Swedish messages are read in their language', () => {
  it.each(shortMessages)('%s: %s', (_lang, text, languages) => {
    expect(candidateLanguages(text)).toEqual(languages);
  });
});
