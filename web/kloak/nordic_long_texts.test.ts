// Swedish, Danish and Norwegian sentences as a long text puts them side by side: a person named
// once whose given name is also a word (Vår, Storm, Sol) stays masked where they stand, the word
// stays where it reads as the word; works, questions and the feast of Lucia are kept.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  // A listed given name that is also a word, opening a later line before a lower-case word that
  // is no verb of a person, is the word; before a person's verb it is the person.
  [
    'nb',
    'Til stede: Sory Scholten, Tobiah Eplinius, Vår Strand\nKasserer: Sory\n\nVår nye nabo Vũ Đức Anh kom med blomster.',
    ['Sory', 'Sory Scholten', 'Tobiah Eplinius', 'Vår Strand', 'Vũ Đức Anh'],
  ],
  ['nb', 'Til stede: Emma Berg, Vår Strand\n\nVår i hagen: Rose ved trappa.', ['Emma Berg', 'Vår Strand']],
  [
    'en',
    'Attendees: Greta Olsen, Will Parker\nAction: Will to send the minutes.',
    ['Greta Olsen', 'Will', 'Will Parker'],
  ],
  // A list entry that opens with a word English asks with ("Ask") is still the whole person.
  ['nb', 'Deltakere:\nEmma Holm\nAsk Berg\nNora Lie\n\nKaffe etterpå.', ['Ask Berg', 'Emma Holm', 'Nora Lie']],
  // A canon work of a surname and a cat joined by "och", read whole; two given names joined so
  // stay people, although a film bears them: a leak costs more than a masked title.
  ['sv', 'Barnen läser Alfons Åberg och Pettson och Findus med Alva Hedlund varje kväll.', ['Alva Hedlund']],
  ['sv', 'Fanny och Alexander kommer på middag i morgon.', ['Alexander', 'Fanny']],
  // A question that opens with its verb and "du": "du" is "you", a singer heard is no person.
  ['da', 'Hører du Medina? Hun spiller i Aarhus på lørdag, skriver Kiro Bienias.', ['Kiro Bienias']],
  ['nb', 'Hører du Kygo? Han spiller i Bergen på lørdag.', []],
  ['da', 'Hører du Ida? Hun ringer fra Aarhus.', ['Ida']],
  ['nb', 'Ser du Emma i morgen? Hun kommer fra Oslo.', ['Emma']],
  // Trees that are also given names, listed with commas and "and", are the trees.
  ['sv', 'Björk, Ask och Lind växer längs alléen, skriver Maja Bergström.', ['Maja Bergström']],
  ['da', 'Birk, Ask og Lind vokser langs alléen, skriver Clara Hansen.', ['Clara Hansen']],
  ['nb', 'Bjørk, Ask og Lind vokser langs alleen, skriver Thea Lie.', ['Thea Lie']],
  ['sv', 'Kopia: Erik Holm, Björk Lind\n\nBjörk, Ask och Lind växer längs alléen.', ['Björk Lind', 'Erik Holm']],
  [
    'sv',
    'Kopia: Erik Holm, Björk Lind\n\nBjörk och Erik kommer i morgon.',
    ['Björk', 'Björk Lind', 'Erik', 'Erik Holm'],
  ],
  // Two plants each at its place, side by side.
  ['sv', 'Vår trädgård i april: Ros vid trappan, Lind vid grinden. Erik beskär.', ['Erik']],
  ['da', 'Rose ved trappen, Lind ved lågen og Erik ved bordet.', ['Erik']],
  ['sv', 'Vi möttes: Erik vid bordet, Lind vid dörren.', ['Erik', 'Lind']],
  ['sv', 'Sol, Erik och Maja kommer.', ['Erik', 'Maja', 'Sol']],
  ['sv', 'Lind och Erik kommer i morgon.', ['Erik', 'Lind']],
  // Lucia celebrated or held somewhere is the feast; Lucia who rings is a person.
  ['sv', 'Lucia firas i kyrkan på söndag; Erik Holm sjunger i kören.', ['Erik Holm']],
  ['sv', 'Lucia i skolan börjar klockan sju, skriver Erik Holm.', ['Erik Holm']],
  ['da', 'Lucia fejres i kirken på søndag; Freja Rasmussen synger i koret.', ['Freja Rasmussen']],
  ['sv', 'Lucia i Malmö ringde i går.', ['Lucia']],
  ['sv', 'Lucia ringde i går om bilen.', ['Lucia']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('Nordic long texts keep words beside people who share their letters', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(names(collect(text)).join(' · ')).toEqual([...expected].sort().join(' · '));
  });
});
