// Dates of birth told by the ways the eleven languages say it beyond a label right before the
// date: a label with its linking word and article ("ma date de naissance est le …", "moja data
// urodzenia to …"), the date before its label ("5 March 1984 is my date of birth"), the verb of
// being born in its other persons and tenses ("wurde am … geboren", "nació el", "föddes den",
// "urodziła się"), and a year written in words ("nineteen eighty-four", "mil novecientos
// ochenta y cuatro"). Each is a DOB over the date only.
import { dayInWords } from './day_words';
import type { Finding } from './types';

const months = [
  'january|february|march|april|may|june|july|august|september|october|november|december',
  'januar|februar|märz|april|mai|juni|juli|august|september|oktober|november|dezember',
  'janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre',
  'gennaio|febbraio|marzo|aprile|maggio|giugno|luglio|agosto|settembre|ottobre|novembre|dicembre',
  'enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|setiembre|octubre|noviembre|diciembre',
  'janeiro|fevereiro|março|abril|maio|junho|julho|agosto|setembro|outubro|novembro|dezembro',
  'januari|februari|maart|april|mei|juni|juli|augustus|september|oktober|november|december',
  'januari|februari|mars|april|maj|juni|juli|augusti|september|oktober|november|december',
  'januar|februar|marts|april|maj|juni|juli|august|september|oktober|november|december',
  'januar|februar|mars|april|mai|juni|juli|august|september|oktober|november|desember',
  'stycznia|lutego|marca|kwietnia|maja|czerwca|lipca|sierpnia|września|października|listopada|grudnia',
]
  .join('|')
  .split('|')
  .filter((m, k, all) => all.indexOf(m) === k)
  .join('|');

const monthWord = new RegExp(String.raw`(?<![\p{L}])(?:${months})(?![\p{L}])`, 'iu');

// The words a year is written with in the eleven languages (one to nine of them, joined by
// blanks, hyphens or the language's "and"), read only after a day and a month.
const yearWord = String.raw`(?:nineteen|twenty|hundred|thousand|eighty|ninety|seventy|sixty|fifty|forty|thirty|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|one|two|three|four|five|six|seven|eight|nine|oh|and|neunzehnhundert\p{L}*|zweitausend\p{L}*|tausend\p{L}*|mille|mil|neuf|cent|cents|quatre|vingt|vingts|soixante|cinquante|quarante|trente|et|millenovecento\p{L}*|duemila\p{L}*|novecientos|novecentos|dos|mil|ochenta|noventa|setenta|sesenta|cincuenta|cuarenta|treinta|oitenta|noventa|setenta|sessenta|cinquenta|quarenta|trinta|y|e|uno|una|um|dois|tres|três|cuatro|quatro|cinco|seis|siete|sete|ocho|oito|nueve|nove|negentien\p{L}*|tweeduizend\p{L}*|nittonhundra\p{L}*|tjugohundra\p{L}*|tvåtusen\p{L}*|nittenhundrede\p{L}*|nittenhundre\p{L}*|totusen\p{L}*|og|tysiąc|tysiąca|dziewięćset|dwutysięczn\p{L}*|dwa|tysiące|osiemdziesiąt\p{L}*|dziewięćdziesiąt\p{L}*|siedemdziesiąt\p{L}*|sześćdziesiąt\p{L}*|pięćdziesiąt\p{L}*|czterdziest\p{L}*|trzydziest\p{L}*|pierwszego|drugiego|trzeciego|czwartego|piątego|szóstego|siódmego|ósmego|dziewiątego)`;
// A year in words opens with its thousands or its century.
const yearLead = String.raw`(?:nineteen|twenty|two|neunzehnhundert\p{L}*|zweitausend\p{L}*|mille|mil|millenovecento\p{L}*|duemila\p{L}*|negentien\p{L}*|tweeduizend\p{L}*|nittonhundra\p{L}*|tjugohundra\p{L}*|tvåtusen\p{L}*|nittenhundre\p{L}*|totusen\p{L}*|tysiąc|dwutysięczn\p{L}*|dwa)`;
const yearInWords = String.raw`${yearLead}(?:[ \t-]+${yearWord}){0,8}(?:[ \t]+roku)?`;
const year = String.raw`(?:\d{4}|${yearInWords})`;
const day = String.raw`(?:(?:the[ \t]+)?\d{1,2}(?:st|nd|rd|th|er|\.|º)?(?:[ \t]+of)?|${dayInWords})`;

// Day, month and year in any of the orders the languages write them, or a numeric date.
const dateSource = String.raw`(?:${day}[ \t]+(?:de[ \t]+)?(?:${months})\.?,?[ \t]+(?:de[ \t]+|of[ \t]+)?${year}|(?:${months})[ \t]+(?:\d{1,2}(?:st|nd|rd|th)?|${dayInWords}),?[ \t]+${year}|\d{1,2}[./-]\d{1,2}[./-](?:19|20)?\d{2})(?![\p{L}\d])`;
const dateAt = new RegExp(dateSource, 'iuy');
const anyDate = new RegExp(String.raw`(?<![\p{L}\d])${dateSource}`, 'giu');

// A label of the date of birth, its possessive and linking word and the article before a date.
const labelThenDate = new RegExp(
  String.raw`(?<![\p{L}])(?:(?:my|mein|meine|ma|mon|la mia|il mio|mi|a minha|o meu|mijn|mitt|min|moja|mój)[ \t]+)?(?:date of birth|birthday|birth date|geburtsdatum|geburtstag|date de naissance|anniversaire|data di nascita|compleanno|fecha de nacimiento|cumpleaños|data de nascimento|aniversário|geboortedatum|verjaardag|födelsedatum|födelsedag|fødselsdato(?:en)?|fødselsdag(?:en)?|bursdag(?:en)?|data urodzenia|urodziny)(?:[ \t]+(?:min|mitt))?[ \t]*(?::|[ \t](?:is|was|ist|war|est|était|è|era|es|fue|é|foi|är|var|er|to|jest|był[ao]?|on))[ \t]+(?:(?:on|der|den|am|le|il|el|o|a|op|på|dnia)[ \t]+)?`,
  'giu',
);

// The date before its label: "5 March 1984 is my date of birth", "… ist mein Geburtstag".
const labelAfterDate =
  /^[ \t,]+(?:is|was|ist|war|est|è|es|é|är|er|to|jest)[ \t]+(?:my|mein|meine|ma|mon|la mia|il mio|mi|a minha|o meu|mijn|mitt|min|moja|mój)[ \t]+(?:date of birth|birthday|birth date|geburtsdatum|geburtstag|date de naissance|anniversaire|data di nascita|compleanno|fecha de nacimiento|cumpleaños|data de nascimento|aniversário|geboortedatum|verjaardag|födelsedatum|födelsedag|fødselsdato|fødselsdag|bursdag|data urodzenia|urodziny)(?![\p{L}])/iu;

// The verb of being born, in the persons and tenses a label cue does not read, before the date.
const bornThenDate = new RegExp(
  String.raw`(?<![\p{L}])(?:(?:(?:was|were|is|am|are)[ \t]+)?born(?:[ \t]+in[ \t]+\p{Lu}\p{L}+(?:,?[ \t]+\p{Lu}\p{L}+)?)?(?:[ \t]+on)?|geb\.|nació|nacieron|nacimos|nasceu|nasceram|nascemos|(?:è|sono|sei)[ \t]+nat[oaie](?:[ \t]+il)?|nacque(?:[ \t]+il)?|(?:est|suis|es|sont)[ \t]+née?s?(?:[ \t]+le)?|werd[ \t]+geboren(?:[ \t]+op)?|(?:is|zijn)[ \t]+geboren(?:[ \t]+op)?|föddes(?:[ \t]+den)?|(?:blev|ble)[ \t]+født(?:[ \t]+den)?|(?:er|är)[ \t]+född(?:[ \t]+den)?|urodził[ao]?[ \t]+się|urodzili[ \t]+się|urodziły[ \t]+się)[ \t]+(?:(?:el|a|em|no dia|le|il|den|op|dnia)[ \t]+)?`,
  'giu',
);

// German and Dutch put the verb after the date: "wurde am 5. März 1984 geboren", "kam am … zur
// Welt", "habe am … Geburtstag".
const verbAfterDate = /^[ \t]+(?:in[ \t]+\p{Lu}\p{L}+[ \t]+)?(?:geboren|zur[ \t]+welt|geburtstag)(?![\p{L}])/iu;
const germanAm = /(?<![\p{L}])(?:wurde|wurden|bin|ist|sind|kam|kamen|habe|hat)[ \t]+am[ \t]+$/iu;

const dob = (text: string, start: number, end: number): Finding => ({
  start,
  end,
  type: 'DOB',
  confidence: 0.93,
  original: text.slice(start, end),
  source: 'cue',
  proof: 'proven',
});

function dateRightAt(text: string, at: number): [number, number] | undefined {
  dateAt.lastIndex = at;
  const m = dateAt.exec(text);
  return m ? [at, at + m[0].trimEnd().length] : undefined;
}

/** The dates of birth of the text that these phrases tell, without overlaps. */
export function birthDatePhrases(text: string): Finding[] {
  if (!/\d/.test(text) && !monthWord.test(text)) return [];
  const out: Finding[] = [];
  const add = (span: [number, number] | undefined) => {
    if (span && !out.some((f) => f.start < span[1] && span[0] < f.end)) out.push(dob(text, span[0], span[1]));
  };
  for (const re of [labelThenDate, bornThenDate])
    for (const m of text.matchAll(re)) add(dateRightAt(text, m.index + m[0].length));
  for (const m of text.matchAll(anyDate)) {
    const end = m.index + m[0].length;
    const after = text.slice(end, end + 60);
    if (labelAfterDate.test(after)) add([m.index, end]);
    else if (verbAfterDate.test(after) && germanAm.test(text.slice(Math.max(0, m.index - 20), m.index)))
      add([m.index, end]);
  }
  return out;
}
