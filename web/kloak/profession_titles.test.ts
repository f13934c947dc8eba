// Titles of professions and ranks before a surname, in their indefinite and definite forms: the
// title is the name's cue and never part of what is found.
import { describe, expect, it } from 'vitest';
import { PlaceholderVault, defaultViewSettings, Scrubber } from './index';

// [language, text, what is found]
const cases: Array<[string, string, string[]]> = [
  // The dentist, lower case inside a sentence.
  ['sv', 'Jag har en tid hos tandläkare Wikström på tisdag.', ['Wikström']],
  ['sv', 'Hon har tid hos tandläkaren Wikström i morgon.', ['Wikström']],
  ['da', 'Jeg har tid hos tandlæge Kjærsgaard på fredag.', ['Kjærsgaard']],
  ['da', 'Vi var hos tandlægen Kjærsgaard i går.', ['Kjærsgaard']],
  ['nb', 'Jeg har time hos tannlege Haugland på fredag.', ['Haugland']],
  ['nb', 'Vi var hos tannlegen Haugland i går.', ['Haugland']],
  // Teachers, priests, professors and officers.
  ['sv', 'Vi pratade med läraren Nyström efter mötet.', ['Nyström']],
  ['sv', 'Bröllopet leds av prästen Ekholm i kyrkan.', ['Ekholm']],
  ['sv', 'Vi ringde professorn Lindqvist om uppsatsen.', ['Lindqvist']],
  ['sv', 'Vi fick hjälp av kaptenen Sundqvist ombord.', ['Sundqvist']],
  ['da', 'Jeg talte med læreren Kjærgaard om prøven.', ['Kjærgaard']],
  ['da', 'Vi mødte præsten Bundgaard ved kirken.', ['Bundgaard']],
  ['da', 'Forelæsningen holdes af professoren Bundgaard.', ['Bundgaard']],
  ['nb', 'Vi møtte presten Haugland ved kirken.', ['Haugland']],
  ['nb', 'Jeg snakket med lærer Haugland om prøven.', ['Haugland']],
  // Opening the sentence with a capital: the title stays out of the finding.
  ['sv', 'Tandläkaren Wikström var snäll.', ['Wikström']],
  ['sv', 'Tandläkare Wikström ringde i dag.', ['Wikström']],
  ['sv', 'Läkaren Lindgren ringde om provsvaren.', ['Lindgren']],
  ['sv', 'Advokaten Sjöberg skickade papperen.', ['Sjöberg']],
  ['sv', 'Läraren Nyström var sjuk i dag.', ['Nyström']],
  ['sv', 'Prästen Ekholm vigde oss i juni.', ['Ekholm']],
  ['da', 'Tandlægen Kjærsgaard er god.', ['Kjærsgaard']],
  ['nb', 'Tannlegen Haugland er flink.', ['Haugland']],
  ['nb', 'Presten Haugland kom i dag.', ['Haugland']],
  ['en', 'Doctor Cooper called about the results.', ['Cooper']],
  ['de', 'Professorin Berger liest heute.', ['Berger']],
  // A given name and a short surname after the title: the whole name is found, the title left.
  ['sv', 'Sjuksköterskan Camilla Ek ringde i morse.', ['Camilla Ek']],
  ['sv', 'I går ringde Sjuksköterskan Camilla Ek.', ['Camilla Ek']],
  ['da', 'Sygeplejersken Mette Dal ringede i går.', ['Mette Dal']],
  ['nb', 'Sykepleieren Kari Moe ringte i går.', ['Kari Moe']],
  ['en', 'Doctor Camilla Ek called.', ['Camilla Ek']],
];

const names = (found: { original: string }[]) => found.map((f) => f.original).sort();
const collect = (text: string) => new Scrubber().collect(text, new PlaceholderVault('c'), defaultViewSettings);

describe('a profession title before a surname is its cue, not part of it', () => {
  it.each(cases)('%s: %s', (_lang, text, expected) => {
    expect(names(collect(text))).toEqual([...expected].sort());
  });
});
