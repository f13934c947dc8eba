// The words a calendar date is written with in the eleven languages: the month names with the
// forms people really type (Polish genitive and nominative, unaccented spellings, short forms
// with a dot), the day as a number with each language's ordinal mark ("3rd", "1er", "1.º",
// "1°", "3:e"), and the year in words. Regular-expression sources, read only around a month
// name or a numeric date.
import { dayWordForms } from './day_words';

const monthNames = [
  'january|february|march|april|may|june|july|august|september|october|november|december',
  'januar|jänner|februar|feber|märz|maerz|april|mai|juni|juli|august|september|oktober|november|dezember',
  'janvier|février|fevrier|mars|avril|mai|juin|juillet|août|aout|septembre|octobre|novembre|décembre|decembre',
  'gennaio|febbraio|marzo|aprile|maggio|giugno|luglio|agosto|settembre|ottobre|novembre|dicembre',
  'enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|setiembre|octubre|noviembre|diciembre',
  'janeiro|fevereiro|março|marco|abril|maio|junho|julho|agosto|setembro|outubro|novembro|dezembro',
  'januari|februari|maart|april|mei|juni|juli|augustus|september|oktober|november|december',
  'januari|februari|mars|april|maj|juni|juli|augusti|september|oktober|november|december',
  'januar|februar|marts|april|maj|juni|juli|august|september|oktober|november|december',
  'januar|februar|mars|april|mai|juni|juli|august|september|oktober|november|desember',
  'stycznia|lutego|marca|kwietnia|maja|czerwca|lipca|sierpnia|września|października|listopada|grudnia',
  'styczeń|luty|marzec|kwiecień|maj|czerwiec|lipiec|sierpień|wrzesień|październik|listopad|grudzień',
];
// Short forms, read with a day and a year around them only ("3 Mar. 1985", "3. Okt 1985").
const shortMonths =
  'jan|feb|febr|mar|apr|jun|jul|aug|sep|sept|oct|okt|ott|out|nov|dec|dez|déc|dic|ene|abr|ago|set|mrt|mär|févr|janv|juil|avr|sty|lut|kwi|cze|lip|sie|wrz|paź|lis|gru';

const unique = (words: string[]) => words.filter((m, k, all) => all.indexOf(m) === k);

/** Every full month name of the eleven languages. */
export const fullMonths = unique(monthNames.join('|').split('|')).join('|');
/** Every month word, full or short (a source, not anchored). */
export const monthWords = `${fullMonths}|${shortMonths}`;
/** A month as a date writes it: a full name, or a short form with or without its dot. */
export const monthForms = `(?:${fullMonths})|(?:${shortMonths})\\.?`;

/** A day in digits with the ordinal mark of its language, or a day in words. */
export const dayForms = String.raw`\d{1,2}(?:st|nd|rd|th|er|re|\.º|\.ª|º|ª|°|:e|:a|\.)?|${dayWordForms}`;

// Year words per language. Languages that write a number as one word (German, Dutch, the
// Nordic languages, Italian) are read as a run of these parts; the others word by word.
const compoundParts = [
  // German
  'tausend|hundert|und|zehn|zig|ßig|ssig|eins|ein|zwei|zwan|drei|vier|fünf|sechs|sech|sieben|sieb|acht|neun|elf|zwölf',
  // Dutch
  'duizend|honderd|en|ën|tien|tig|twin|der|veer|een|twee|drie|vier|vijf|zes|zeven|acht|negen|elf|twaalf|tach|zestig|zeventig|negentig',
  // Swedish
  'tusen|hundra|tjugo|trettio|fyrtio|femtio|sextio|sjuttio|åttio|nittio|tio|ton|ett|en|två|tre|fyra|fem|sex|sju|åtta|nio|elva|tolv|tretton|fjorton|femton|sexton|sjutton|arton|nitton',
  // Danish
  'tusinde|tusind|hundrede|og|et|en|to|tre|fire|fem|seks|syv|otte|ni|ti|elleve|tolv|tretten|fjorten|femten|seksten|sytten|atten|nitten|tyve|tredive|fyrre|halvtreds|tres|halvfjerds|firs|halvfems',
  // Norwegian
  'tusen|hundre|og|ett|en|to|tre|fire|fem|seks|sju|syv|åtte|ni|ti|elleve|tolv|tretten|fjorten|femten|seksten|sytten|atten|nitten|tjue|tretti|førti|femti|seksti|sytti|åtti|nitti',
  // Italian (the final vowel of a ten falls before "uno" and "otto")
  'mille|mila|cento|cent|venti|vent|trenta|trent|quaranta|quarant|cinquanta|cinquant|sessanta|sessant|settanta|settant|ottanta|ottant|novanta|novant|uno|un|due|tré|tre|quattro|cinque|sei|sette|otto|nove|dieci|undici|dodici|tredici|quattordici|quindici|sedici|diciassette|diciotto|diciannove',
];
const compoundPart = unique(compoundParts.join('|').split('|'))
  .sort((a, b) => b.length - a.length)
  .join('|');

const separateWords = [
  // English
  'one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety|hundred|thousand|oh|and',
  // French
  'un|une|deux|trois|quatre|cinq|six|sept|huit|neuf|dix|onze|douze|treize|quatorze|quinze|seize|vingt|vingts|trente|quarante|cinquante|soixante|cent|cents|mille|mil|et',
  // Spanish
  'un|uno|una|dos|tres|cuatro|cinco|seis|siete|ocho|nueve|diez|once|doce|trece|catorce|quince|dieciséis|dieciseis|diecisiete|dieciocho|diecinueve|veinte|veinti\\p{L}+|treinta|cuarenta|cincuenta|sesenta|setenta|ochenta|noventa|cien|ciento|doscientos|trescientos|cuatrocientos|quinientos|seiscientos|setecientos|ochocientos|novecientos|mil|y',
  // Portuguese
  'um|uma|dois|duas|três|tres|quatro|cinco|seis|sete|oito|nove|dez|onze|doze|treze|catorze|quatorze|quinze|dezasseis|dezesseis|dezassete|dezessete|dezoito|dezanove|dezenove|vinte|trinta|quarenta|cinquenta|sessenta|setenta|oitenta|noventa|cem|cento|duzentos|trezentos|quatrocentos|quinhentos|seiscentos|setecentos|oitocentos|novecentos|mil|e',
  // Polish (the year of a date stands in the genitive: "osiemdziesiątego piątego roku")
  'tysiąc|tysiące|tysięcy|dwa|sto|dwieście|trzysta|czterysta|pięćset|sześćset|siedemset|osiemset|dziewięćset|(?:pierwsz|drug|trzec|czwart|piąt|szóst|siódm|ósm|dziewiąt|dziesiąt|jedenast|dwunast|trzynast|czternast|piętnast|szesnast|siedemnast|osiemnast|dziewiętnast|dwudziest|trzydziest|czterdziest|pięćdziesiąt|sześćdziesiąt|siedemdziesiąt|osiemdziesiąt|dziewięćdziesiąt|dwutysięczn)\\p{L}*',
];
const separateWord = unique(separateWords.join('|').split('|')).join('|');

// A year in words opens with its thousands or its century, in a word of its own or as the
// first part of one compound word.
const yearLead = String.raw`(?:nineteen|twenty|two[ \t-]+thousand|dix[ \t-]+neuf|deux[ \t-]+mille|mille|mil|dos[ \t]+mil|dois[ \t]+mil|tysiąc|dwa[ \t]+tysiące|dwutysięczn\p{L}*|(?:neunzehn|zweitausend|negentien|tweeduizend|nittonhundra|nitton|tvåtusen|tjugohundra|nitten|totusind|totusen|mille|millenove|duemila)(?:${compoundPart})*)`;
const yearWord = String.raw`(?:${separateWord}|(?:${compoundPart})+)`;

/** A year in words: its lead and up to eight more number words, joined by blanks or hyphens. */
export const yearInWords = String.raw`${yearLead}(?:(?:[ \t]+|-)${yearWord}){0,8}(?:[ \t]+roku)?`;
