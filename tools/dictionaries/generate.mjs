// Writes the word lists the masking engine carries (web/kloak/dictionary_data.ts) and a NOTICE
// of their sources. Run by `make dictionaries`; the output is committed, so CI never runs it.
import { existsSync, readFileSync, writeFileSync, renameSync } from 'node:fs';
import { allLocales } from '@faker-js/faker';
import * as hand from './hand_lists.mjs';

const seed = 1729;
const languages = ['en', 'de', 'nl', 'fr', 'es', 'it', 'pt', 'sv', 'da', 'nb', 'pl'];
const localesOf = {
  en: ['en', 'en_GB', 'en_US', 'en_AU', 'en_IE'],
  de: ['de', 'de_AT', 'de_CH'],
  nl: ['nl', 'nl_BE'],
  fr: ['fr', 'fr_BE', 'fr_CH', 'fr_CA'],
  es: ['es', 'es_MX'],
  it: ['it'],
  pt: ['pt_PT', 'pt_BR'],
  sv: ['sv'],
  da: ['da'],
  nb: ['nb_NO'],
  pl: ['pl'],
};

const key = (s) => s.normalize('NFC').toLowerCase().trim();
const latinWord = /^[\p{Script=Latin}][\p{Script=Latin}'’-]*$/u;
const flat = (x) => (x == null ? [] : Array.isArray(x) ? x : Object.values(x).flat());
const wordsOf = (values) => values.flatMap((v) => (typeof v === 'string' ? [v] : []));

function collectFrom(pick) {
  const out = new Set();
  for (const lang of languages)
    for (const id of localesOf[lang]) {
      const data = allLocales[id];
      if (data) for (const v of wordsOf(flat(pick(data)))) out.add(key(v));
    }
  return out;
}

// A small seeded generator: the same seed leaves the same names out on every run.
function rng(s) {
  let x = s >>> 0;
  return () => {
    x = (x + 0x6d2b79f5) >>> 0;
    let t = x;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function holdOut(list, share, random) {
  const kept = [];
  const unseen = [];
  for (const w of list) (random() < share ? unseen : kept).push(w);
  return { kept, unseen };
}

const single = (set) => [...set].filter((w) => latinWord.test(w) && w.length > 1).sort();
const several = (set) => [...set].filter((w) => /\s/.test(w)).sort();

const random = rng(seed);
const givenAll = single(
  new Set([...collectFrom((d) => d.person?.first_name), ...hand.nordicGivenNames.map(key)]),
).filter((w) => !hand.notGivenNames.includes(w));
const surnameAll = single(new Set([...collectFrom((d) => d.person?.last_name), ...hand.nordicSurnames.map(key)]));
const given = holdOut(givenAll, 0.1, random);
const surnames = holdOut(surnameAll, 0.1, random);
const secondSurnames = single(
  new Set([...flat(allLocales.es.person.last_name), ...flat(allLocales.pt_PT.person.last_name)].map(key)),
);

const regionNames = new Set();
for (const lang of languages) {
  const names = new Intl.DisplayNames([lang], { type: 'region' });
  for (let a = 65; a <= 90; a++)
    for (let b = 65; b <= 90; b++) {
      const code = String.fromCharCode(a, b);
      try {
        const n = names.of(code);
        if (n && n !== code) regionNames.add(key(n));
      } catch {
        // not a region code
      }
    }
}
const zoneCities = Intl.supportedValuesOf('timeZone').map((z) => key(z.split('/').pop().replace(/_/g, ' ')));
const cities = collectFrom((d) => [
  ...flat(d.location?.city_name),
  ...flat(d.location?.state),
  ...flat(d.location?.county),
]);
const placeSet = new Set([...cities, ...regionNames, ...zoneCities, ...hand.places.map(key)]);
const places = single(placeSet);
const multiPlaces = several(placeSet);

const en = allLocales.en;
const publicSet = new Set(
  [
    ...flat(en.music?.artist),
    ...flat(en.book?.author),
    ...flat(en.book?.title),
    ...flat(en.vehicle?.manufacturer),
    ...flat(en.vehicle?.model),
    ...hand.publicEntities,
  ]
    .map(key)
    .filter((w) => w.length > 2 && !w.includes('|')),
);
// A one-word title or brand that is also a name would hide that name everywhere.
for (const w of [...publicSet])
  if (!/\s/.test(w) && (givenAll.includes(w) || surnameAll.includes(w))) publicSet.delete(w);

// A name that a language's word list holds in lower case
// is an ordinary word there (German nouns are left out: the list writes names the same way).
// The lists are only read; nothing of them ships.
const wordLists = {
  en: ['american-english', 'british-english'],
  de: ['ngerman'],
  nl: ['dutch'],
  fr: ['french'],
  es: ['spanish'],
  it: ['italian'],
  pt: ['portuguese'],
  sv: ['swedish'],
  da: ['danish'],
  nb: ['bokmaal'],
  pl: ['polish'],
};
function wordSets() {
  const out = {};
  for (const [lang, files] of Object.entries(wordLists)) {
    const set = new Set();
    for (const f of files) {
      const path = `/usr/share/dict/${f}`;
      if (!existsSync(path)) continue;
      for (const line of readFileSync(path, 'utf8').split('\n')) {
        const w = line.trim();
        if (!w) continue;
        if (w === w.toLowerCase()) set.add(w.normalize('NFC'));
      }
    }
    out[lang] = set;
  }
  return out;
}
const words = wordSets();
const ambiguous = { ...hand.ambiguousNames };
for (const name of given.kept) {
  const where = Object.entries(words)
    .filter(([, set]) => set.has(name))
    .map(([lang]) => lang);
  if (where.length > 0) ambiguous[name] = [...new Set([...(ambiguous[name]?.split(',') ?? []), ...where])].join(',');
}

const lines = (list) => list.join(' ');
const bars = (list) => list.join('|');
const pairs = (map) =>
  Object.entries(map)
    .map(([w, ls]) => `${w}:${ls}`)
    .join(' ');

const out = `// Generated by tools/dictionaries/generate.mjs; do not edit. Lower case, NFC, deduplicated.
export const givenNameList = ${JSON.stringify(lines(given.kept))};
export const surnameList = ${JSON.stringify(lines(surnames.kept))};
export const secondSurnameList = ${JSON.stringify(lines(secondSurnames))};
export const ambiguousNameList = ${JSON.stringify(pairs(ambiguous))};
export const shortWordList = ${JSON.stringify(pairs(hand.shortWords))};
export const publicEntityList = ${JSON.stringify(bars([...publicSet].sort()))};
export const placeList = ${JSON.stringify(lines(places))};
export const multiWordPlaceList = ${JSON.stringify(bars(multiPlaces))};
export const occupationList = ${JSON.stringify(lines(single(new Set(hand.occupations.map(key)))))};
export const multiWordOccupationList = ${JSON.stringify(bars(hand.multiWordOccupations.map(key)))};
export const organizationKindList = ${JSON.stringify(lines(single(new Set(hand.organizationKinds.map(key)))))};
export const institutionWordList = ${JSON.stringify(lines(single(new Set(hand.institutionWords.map(key)))))};
`;

const write = (path, text) => {
  writeFileSync(`${path}.tmp`, text);
  renameSync(`${path}.tmp`, path);
};
write('web/kloak/dictionary_data.ts', out);
write(
  'tools/dictionaries/unseen-names.json',
  JSON.stringify({ given: given.unseen, surnames: surnames.unseen }) + '\n',
);
write(
  'tools/dictionaries/NOTICE',
  `Word lists of web/kloak/dictionary_data.ts

Given names, surnames, second surnames, cities, regions: @faker-js/faker 10.6.0 locale data (MIT licence,
Copyright Faker contributors).
Countries and regions: Intl.DisplayNames of the JavaScript runtime (Unicode CLDR data, Unicode licence).
Time-zone cities: the runtime's tz database names (IANA tz database, public domain).
Public entities: faker music, book and vehicle data (MIT), plus hand-written entries.
Ambiguous names: the given names that the Debian word lists (wamerican, wbritish, wngerman, wdutch, wfrench,\nwspanish, witalian, wportuguese, wswedish, wdanish, wnorwegian, wpolish) hold as ordinary words; the lists\nare only read, nothing of them ships.\nNordic names, hand-written ambiguous names, short words, occupations, organisation kinds, institution words: written
by hand for this project.
Held out with seed ${seed}: ${given.unseen.length} given names and ${surnames.unseen.length} surnames
(tools/dictionaries/unseen-names.json), for the corpus's unseen names.
`,
);
console.log(
  `given ${given.kept.length}, surnames ${surnames.kept.length}, places ${places.length}, public ${publicSet.size}`,
);
