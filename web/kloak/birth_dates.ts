// Dates of birth told in the ways the eleven languages say it: a date (day, month and year in
// the order the language writes them, each in digits or words, or a numeric date) with a word of
// being born or a date-of-birth label shortly before it on its line ("born in Leeds on the third
// of March 1985", "Geb. am dritten März 1985", "nació en Madrid el tres de marzo de 1985",
// "urodziła się dnia 3 marca 1985 r."), a birthday word right before it, or the verb or label
// after it ("Ik ben op 3 maart 1985 geboren", "5 March 1984 is my date of birth"). Each is a DOB
// over the date only.
import { dayForms, monthForms, monthWords, yearInWords } from './date_words';
import type { Finding } from './types';

const year = String.raw`(?:\d{4}|${yearInWords})`;
const numericDate = String.raw`\d{1,2}[./-]\d{1,2}[./-](?:19|20)?\d{2}|(?:19|20)\d{2}-\d{2}-\d{2}`;
// Day before month ("the third of March 1985", "3. März 1985", "tres de marzo de 1985", "3rd
// March, 1985"), month before day ("March 3rd, 1985", "March the third 1985"), or digits.
const dateSource = String.raw`(?:(?:the[ \t]+)?(?:${dayForms})(?:[ \t]+day)?[ \t]+(?:of[ \t]+|de[ \t]+)?(?:${monthForms}),?[ \t]+(?:(?:de|del|do|of)[ \t]+)?${year}|(?:${monthForms})[ \t]+(?:the[ \t]+)?(?:${dayForms}),?[ \t]+${year}|${numericDate})(?![\p{L}\d])`;
const dateAt = new RegExp(`(?<![\\p{L}\\d])${dateSource}`, 'giu');

// A text with no month word (full or short) and no numeric date holds no date of birth.
const monthOrNumeric = new RegExp(String.raw`(?<![\p{L}])(?:${monthWords})(?![\p{L}])|\d[./-]\d`, 'iu');

// Words of being born and date-of-birth labels, read before a date on its line.
const bornWords = [
  String.raw`born|birth ?date|date of birth|d\.o\.b\.?|dob|birthday|came into the world`,
  String.raw`geboren|geburtsdatum|geburtstag`,
  String.raw`née?s?|naissance|venue?s? au monde|anniversaire`,
  String.raw`nat[oaie]|nacque|nascita|venut[oaie] al mondo|compleanno`,
  String.raw`nac(?:í|ió|imos|ieron|id[oa]s?)|nacimiento|(?:vine|vino) al mundo|cumpleaños`,
  String.raw`nasc(?:i|eu|emos|eram|id[oa]s?)|nascimento|(?:vim|veio) ao mundo|aniversário`,
  String.raw`geboortedatum|verjaardag`,
  String.raw`född[ae]?|föddes|födelsedatum|födelsedag`,
  String.raw`født|fødd|fødselsdato(?:en)?|fødselsdag(?:en)?|bursdag(?:en)?`,
  String.raw`urodzi(?:ł|li|ły)\p{L}*(?:[ \t]+się)?|urodzon[aey]?|urodzeni|data urodzenia|urodziny|przysz(?:edł|ła|li)[ \t]+na[ \t]+świat`,
].join('|');
const birthdayWord =
  /^(?:birthday|geburtstag|anniversaire|compleanno|cumpleaños|aniversário|verjaardag|födelsedag|fødselsdag(?:en)?|bursdag(?:en)?|urodziny)$/iu;
// Short forms of "born" stand right before the date: "b. 1985", "* 3. März 1985", "ur. 3 marca".
const shortBorn = String.raw`(?:b|geb|ur|f)\.|\*`;
const isShortBorn = new RegExp(`^(?:${shortBorn})$`, 'iu');
// The cue nearest the date: the greedy start leaves the last one.
const cueBefore = new RegExp(
  String.raw`^[^\n]*((?<![\p{L}])(?:${bornWords})(?![\p{L}])|(?<![\p{L}\d*])(?:${shortBorn}))([^\n]{0,48})$`,
  'iu',
);
// What may stand between the cue and the date: a few words, no end of sentence, no other number,
// no word that opens another clause.
const clauseBreak =
  /[.!?;]|\d|(?<![\p{L}])(?:and|but|then|und|aber|dann|et|mais|puis|ma|poi|pero|luego|mas|depois|maar|daarna|och|men|sedan|og|siden|oraz|ale|potem|party|feier|fête|festa|fiesta|feest|fest|kalas|impreza|przyjęcie)(?![\p{L}])/iu;
const gapWords = (gap: string) => gap.split(/[ \t,:–—-]+/).filter((w) => w !== '').length;
// After a comma only the words that lead into a date may follow ("born in Leeds, on the …"): a
// comma and a verb open another clause ("geboren in Köln, umgezogen am …").
const afterComma = /^(?:[ \t]+(?:on|the|am|den|der|le|il|el|em|a|no|dia|op|de|dnia|i|på|w|en|à|in|te))*[ \t]*$/iu;

// The verb or label after the date: "… geboren", "… zur Welt", "… is my date of birth".
const possessive = 'my|mein|meine|ma|mon|la mia|il mio|mi|a minha|o meu|mijn|mitt|min|moja|mój';
const labelWords =
  'date of birth|birthday|birth date|geburtsdatum|geburtstag|date de naissance|anniversaire|data di nascita|compleanno|fecha de nacimiento|cumpleaños|data de nascimento|aniversário|geboortedatum|verjaardag|födelsedatum|födelsedag|fødselsdato|fødselsdag|bursdag|data urodzenia|urodziny';
const cueAfter = new RegExp(
  String.raw`^(?:[ \t,]+(?:is|was|ist|war|est|è|es|é|är|er|to|jest)[ \t]+(?:${possessive})[ \t]+(?:${labelWords})|[ \t]+(?:in[ \t]+\p{Lu}\p{L}+[ \t]+)?(?:geboren|zur[ \t]+welt|ter[ \t]+wereld|geburtstag))(?![\p{L}])`,
  'iu',
);
// German and Dutch put the verb after the date only after "am" or "op" ("wurde am … geboren").
const amOrOp = /(?<![\p{L}])(?:am|op)[ \t]+$/iu;

// Every word a date of birth is told by, before or after it: a text with none of them holds no
// date of birth, and the date expression, tried at every word, is not run over it.
const anyCue = new RegExp(
  String.raw`(?<![\p{L}])(?:${bornWords}|${labelWords}|zur[ \t]+welt|ter[ \t]+wereld)(?![\p{L}])|(?<![\p{L}\d*])(?:${shortBorn})`,
  'iu',
);

const dob = (text: string, start: number, end: number): Finding => ({
  start,
  end,
  type: 'DOB',
  confidence: 0.93,
  original: text.slice(start, end),
  source: 'cue',
  proof: 'proven',
});

function toldBefore(text: string, at: number): boolean {
  const lineStart = text.lastIndexOf('\n', at - 1) + 1;
  const m = cueBefore.exec(text.slice(Math.max(lineStart, at - 90), at));
  if (!m) return false;
  const [, cue, gap] = m;
  if (isShortBorn.test(cue)) return /^[ \t]+(?:(?:am|den|dnia)[ \t]+)?$/iu.test(gap);
  if (clauseBreak.test(gap)) return false;
  const comma = gap.lastIndexOf(',');
  if (comma >= 0 && !afterComma.test(gap.slice(comma + 1))) return false;
  return gapWords(gap) <= (birthdayWord.test(cue) ? 2 : 5);
}

function toldAfter(text: string, start: number, end: number): boolean {
  const after = text.slice(end, end + 60);
  if (!cueAfter.test(after)) return false;
  return (
    !/^[ \t]+(?:in[ \t]+\p{Lu}\p{L}+[ \t]+)?(?:geboren|zur|ter|geburtstag)/iu.test(after) ||
    amOrOp.test(text.slice(Math.max(0, start - 8), start))
  );
}

/** The dates of birth of the text that these phrases tell, without overlaps. */
export function birthDatePhrases(text: string): Finding[] {
  if (!monthOrNumeric.test(text) || !anyCue.test(text)) return [];
  const out: Finding[] = [];
  for (const m of text.matchAll(dateAt)) {
    const start = m.index;
    const end = start + m[0].length;
    if (toldBefore(text, start) || toldAfter(text, start, end)) out.push(dob(text, start, end));
  }
  return out;
}
