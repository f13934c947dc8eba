// Ordinary words that name-like passes and the name model take for people or organisations:
// holidays ("Easter Monday"), products after their vendor ("Microsoft Teams"), a car make after
// "my", a job title in a signature ("Head of Finance"). Applied to every source but the user's own (terms, store, self), so the
// model's spans pass the same filter as the rules'.
import { cueLanguages, wordLanguages } from './cue_text';
import { calendarWords, functionWords, isPersonVerbIn, signOffs, streetNounBefore, titles } from './cue_words';
import { isCanonWork } from './canon_works';
import { isListedPerson, isWordBeforeItsNoun } from './people_lists';
import { dishNames, dishWords, isNounName, thingWords } from './name_words';
import {
  isAmbiguousName,
  isCommonWord,
  isGivenName,
  isGivenNameAsWritten,
  isOccupation,
  isPlaceText,
  isPublicEntityText,
  isSurname,
} from './dictionaries';
import { type Finding, isStrongSource } from './types';
import { type CollectContext, collectContext } from './collect_context';
import { afterNordicWorkNoun, afterWatching, isHeardOrReadFigure, isWorkOrMaker } from './work_contexts';

const holidays = new Set(
  `easter monday|easter sunday|oktoberfest|good friday|holy saturday|maundy thursday|palm sunday|ash wednesday|whit monday|
whit sunday|whitsun|pentecost|boxing day|christmas day|christmas eve|new year's day|new year’s day|new year's eve|
new year’s eve|memorial day|labor day|labour day|independence day|thanksgiving|st patrick's day|st. patrick's day|
all saints' day|ascension day|corpus christi|ostermontag|ostersonntag|karfreitag|pfingstmontag|pfingstsonntag|
christi himmelfahrt|heiligabend|lundi de pâques|vendredi saint|lundi de pentecôte|pasquetta|lunedì dell'angelo|
venerdì santo|lunes de pascua|viernes santo|jueves santo|segunda-feira de páscoa|sexta-feira santa|tweede paasdag|
eerste paasdag|goede vrijdag|tweede pinksterdag|hemelvaartsdag|koningsdag|annandag påsk|långfredag|
annandag jul|midsommarafton|kristi himmelsfärdsdag|anden påskedag|langfredag|skærtorsdag|store bededag|
andre påskedag|andre pinsedag|lany poniedziałek|poniedziałek wielkanocny|wielki piątek|boże ciało|wigilia|
lanego poniedziałku|lany poniedziałek|poniedziałku wielkanocnego|wielkiego piątku|wielkim piątku|wielki czwartek|
wielkiego czwartku|bożego ciała|bożym ciele|wigilii|wielkanocy|wielkanoc|zielone świątki|zielonych świątek|
kristi himmelfartsdag|kristi himmelfartsdag|kristi himmelfart|skjærtorsdag|første påskedag|annen påskedag|
første pinsedag|annen pinsedag|første juledag|andre juledag|annen juledag|julaften|nyttårsaften|palmesøndag|
sankthansaften|grunnlovsdagen|første påskedag|anden pinsedag|første juledag|anden juledag|juleaften|nytårsaften|
sankthansaften|grundlovsdag|palmesøndag|trettondedag jul|skärtorsdag|påskdagen|juldagen|julafton|nyårsafton|
pingstdagen|nationaldagen|alla helgons dag|mardi gras|jour de l'an|fête nationale|fête de la musique|fête du travail|
fête des mères|fête des pères|dimanche de pâques|assomption|mercredi des cendres|jeudi saint|carême|armistice|dimanche de pentecôte|jeudi de l'ascension|dia de todos os santos|quarta-feira de cinzas|dia da liberdade|dia de portugal|dia do trabalhador|
sexta-feira da paixão|quinta-feira santa|domingo de páscoa|dia de natal|véspera de natal|dia de reis|dia de são joão|
festa della repubblica|festa della liberazione|giorno dei morti|martedì grasso|mercoledì delle ceneri|
first of may|första maj|luciadagen|kristi himmelsfärd|fettisdagen|allhelgonahelgen|valborg|nyårsdagen|påskafton|pingstafton|midsommardagen|kristi himmelfärdsdag|trettondagen|valborgsmässoafton|pâques|pentecôte|toussaint|ascension|
pascua|navidad|nochebuena|nochevieja|páscoa|natal|pasqua|natale|ferragosto|ognissanti|epifania|pasen|pinksteren|
kerstmis|kerstavond|oudejaarsavond|ostern|pfingsten|weihnachten|silvester|påsk|midsommar|påske|jul|pinse`
    .split('|')
    .map((h) => h.trim()),
);

// Season's greetings and good wishes of the eleven languages; a finding that lies inside one is no person.
const greeting = new RegExp(
  `(?<![\\p{L}])(?:${`merry christmas|happy new year|happy easter|happy thanksgiving|happy holidays|season's greetings|frohe weihnachten|
frohe ostern|frohes neues jahr|frohes fest|gutes neues jahr|guten rutsch|joyeux noël|joyeuses fêtes|joyeuses pâques|
bonne année|bonnes fêtes|buon natale|buona pasqua|buon anno|buone feste|felice anno nuovo|feliz navidad|felices fiestas|
feliz año nuevo|próspero año nuevo|felices pascuas|feliz natal|boas festas|feliz ano novo|bom ano novo|feliz páscoa|
prettige feestdagen|fijne feestdagen|fijne kerstdagen|prettige kerstdagen|vrolijk kerstfeest|gelukkig nieuwjaar|zalig kerstfeest|
vrolijk pasen|fijne paasdagen|god jul|gott nytt år|glad påsk|glædelig jul|godt nytår|god påske|godt nyttår|
god påske|wesołych świąt|szczęśliwego nowego roku|wesołego alleluja|radosnych świąt|good luck|bonne chance|
bon courage|bonne continuation|bonnes vacances|buona fortuna|buone vacanze|buena suerte|boa sorte|boas férias|viel glück|
viel erfolg|veel succes|lycka till|held og lykke|lykke til|powodzenia|meilleurs vœux|meilleurs voeux|
bonne fête|glad midsommar|trevlig helg|trevlig sommar|god fortsättning|varma hälsningar|glædelig påske|god weekend|
god sommer|riktig god jul|gledelig jul|god helg|gros bisous|grosses bises|bons baisers`
    .split('|')
    .map((g) => g.trim())
    .join('|')})(?![\\p{L}])`,
  'giu',
);

// The holidays of several words as they stand in a text, any case ("Kristi himmelfartsdag").
const holidayRun = new RegExp(
  `(?<![\\p{L}])(?:${[...holidays]
    .filter((h) => h.includes(' '))
    .sort((a, b) => b.length - a.length)
    .map((h) => h.replace(/[.*+?^${}()|[\]\\']/g, (c) => (c === "'" ? "['’]" : `\\${c}`)))
    .join('|')})(?![\\p{L}])`,
  'giu',
);

/** A holiday of one word ("Thanksgiving", "Oktoberfest"), any case. */
export const isHolidayWord = (word: string) => holidays.has(word.toLowerCase());

/** The good wishes and the holidays of several words in the text, as [start, end) stretches. */
export function greetingStretches(text: string): Array<[number, number]> {
  return [...text.matchAll(greeting), ...text.matchAll(holidayRun)].map((m) => [m.index!, m.index! + m[0].length]);
}

// A holiday of one word read with the ordinary word that opens its sentence: "Till Jul åker vi",
// "Glad Påsk", "À Noël". The other word is a function word ("Till" also names people in German)
// or a word of the language that is no given name.
function isHolidayWithOpeningWord(text: string, f: Finding, words: readonly string[], collect?: CollectContext) {
  if (words.length !== 2 || f.strength === 'strong') return false;
  const at = holidays.has(words[1]) ? 0 : holidays.has(words[0]) ? 1 : -1;
  if (at < 0) return false;
  const other = f.original.split(/\s+/u)[at];
  const languages = cueLanguages(text, collect);
  if (functionWords.has(other.toLowerCase())) return true;
  return isCommonWord(other, languages, collect) && !isGivenName(other, languages, collect);
}

// A product and a holiday read as one run: "Microsoft Teams le Lundi de Pâques".
const holidayLinks = new Set('on at the le la el il am an der on op på na no w we i en el de du'.split(' '));
function isProductThenHoliday(words: readonly string[]): boolean {
  if (!vendors.has(words[0]) || words.length < 3) return false;
  for (let cut = 2; cut < words.length; cut++) {
    if (!holidays.has(words.slice(cut).join(' '))) continue;
    let k = cut;
    while (k > 2 && holidayLinks.has(words[k - 1])) k--;
    return k === 2;
  }
  return false;
}

const vendors = new Set(
  'microsoft google apple amazon adobe cisco zoom slack meta samsung ibm oracle sap salesforce atlassian dropbox netflix spotify'.split(
    ' ',
  ),
);

const carMakes = new Set(
  `tesla volvo audi bmw mercedes porsche skoda škoda seat fiat renault peugeot citroën citroen opel toyota honda
mazda nissan kia hyundai ford volkswagen vw saab dacia lexus subaru suzuki mini jeep polestar`.split(/\s+/),
);
// Models people name their car by; one that is also a given name (Leon, Zoe) stays a person.
const carModels = new Set(
  `clio mégane megane twingo captur golf polo passat tiguan touran fiesta focus kuga mondeo corsa astra insignia
yaris corolla aygo rav4 prius octavia fabia superb kodiaq panda punto tipo ibiza civic micra qashqai juke 208 308
2008 3008 c3 c4 berlingo i10 i20 i30 tucson sportage picanto ceed duster sandero logan xc60 xc90 v70 v90 a3 a4 a6 q5
x3 x5 up! t-roc`.split(/\s+/),
);
const isCarWord = (word: string, collect: CollectContext | undefined) =>
  carMakes.has(word) || (carModels.has(word) && !isGivenName(word, undefined, collect));

// "my" and its like, and the articles a car make takes, in the eleven languages.
const ownerBefore =
  /(?:^|[^\p{L}])(?:my|our|his|her|their|the|a|an|mein|meinen|meinem|unser|unseren|sein|ihr|den|dem|der|ma|mon|notre|sa|son|la|le|mi|nuestro|su|el|il|mio|la mia|il mio|mijn|onze|zijn|haar|de|meu|minha|o|a|min|mitt|vår|vårt|sin|din|mój|moja|moim|moją|mojego|naszym|swoim)[ \t]+$/iu;

// Words a job title is made of besides the occupation itself.
const titleWords = new Set(
  `senior junior lead head chief deputy assistant associate principal vice executive managing general global regional
of and & for the finance financial sales marketing operations hr rh it legal engineering product project accounts
accounting général générale generale generál
customer support research development people design data technology business strategy communications procurement
success service services relations resources human care experience quality safety facilities compliance risk treasury
payroll talent learning partnerships growth content brand digital security infrastructure platform innovation logistics
supply chain purchasing office administration public affairs community events training education analytics insights
officer director manager ceo cfo cto coo cio partner founder co-founder president consultant specialist analyst
coordinator administrator team leiter leiterin geschäftsführer geschäftsführerin directeur directrice responsable
direttore direttrice gerente jefe jefa directeur hoofd chef chefe dyrektor kierownik
de di do da del des du van voor für der des la le el il os as projekt projet projeto proyecto progetto project projektu
einkauf vertrieb buchhaltung personal acquisti vendite amministrazione ventas compras comercial commerciale commerciaux
achats comercial compras vendas inkoop verkoop financiën sprzedaży zakupów finansów inköp försäljning ekonomi indkøb salg
økonomi innkjøp daglig leder leiter gestor gestora directora diretora diretor directrice responsabile`.split(/\s+/),
);

// One-word titles made of a field and a role (Projektledare, Teamleider, Salgschef), which no
// surname is; read as a title only where the word stands alone on its line, as under a signature.
const compoundRole = /^\p{L}{3,}(?:leider|ledare|leder|chef|leiter|leiterin|manager|direktör|direktør)$/iu;
// A word opening its line before a comma and a day ("Dagbog, mandag:", "Meny, lördag") is the
// heading of a diary or a menu, unless a name list holds it.
const dayAfter = /^,?[ \t]+(\p{L}+)/u;
function isDayHeading(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  const day = dayAfter.exec(text.slice(f.end, f.end + 20))?.[1];
  if (!day || !calendarWords.has(day.toLowerCase())) return false;
  if (text.slice(text.lastIndexOf('\n', f.start - 1) + 1, f.start).trim() !== '') return false;
  // A Polish case ending makes a given name of a word only where the text holds Polish words.
  const given = wordLanguages(text, collect).includes('pl')
    ? isGivenName(f.original, undefined, collect)
    : isGivenNameAsWritten(f.original);
  return !given && !isSurname(f.original, undefined, collect);
}

function isLoneLineTitle(text: string, f: Finding): boolean {
  if (!compoundRole.test(f.original) && !(/^\p{L}{8,}$/u.test(f.original) && roleEnding.test(f.original.toLowerCase())))
    return false;
  const lineStart = text.lastIndexOf('\n', f.start - 1) + 1;
  const lineEnd = text.indexOf('\n', f.end);
  return (
    text.slice(lineStart, f.start).trim() === '' && text.slice(f.end, lineEnd < 0 ? undefined : lineEnd).trim() === ''
  );
}

const roles = new Set(
  `officer director manager ceo cfo cto coo cio partner founder co-founder president consultant specialist analyst
coordinator administrator head chief lead leiter leiterin geschäftsführer geschäftsführerin directeur directrice
responsable direttore direttrice gerente jefe jefa hoofd chef chefe dyrektor kierownik responsabile director directora
diretor diretora gestor gestora leder`.split(/\s+/),
);

// Two words or more, all of a job title, one of them the role itself: "Head of Finance",
// "Senior Project Manager". A lone occupation word may be a surname (Baker) and stays.
// The department a role heads, on the role's own line of a signature: "Head of ⟨Customer
// Success⟩", "Responsable du ⟨Service Client⟩", "Leiterin für ⟨Neue Märkte⟩".
const roleOfLead =
  /^[ \t]*(?:\p{L}+[ \t]+)?(\p{L}+)[ \t]+(?:of|for|de|du|des|de la|di|del|della|für|van|voor|för|for|af|do|da|dos|das|ds\.?)(?:[ \t]+the)?[ \t]+$/iu;
function isRoleDepartment(text: string, f: Finding): boolean {
  const lineStart = text.lastIndexOf('\n', f.start - 1) + 1;
  const lineEnd = text.indexOf('\n', f.end);
  if (text.slice(f.end, lineEnd < 0 ? undefined : lineEnd).trim() !== '') return false;
  const role = roleOfLead.exec(text.slice(lineStart, f.start))?.[1]?.toLowerCase();
  return role !== undefined && (roles.has(role) || roleEnding.test(role));
}

function isJobTitle(original: string): boolean {
  const words = original
    .toLowerCase()
    .split(/[\s,]+/u)
    .filter(Boolean);
  if (words.length < 2) return false;
  if (isOccupation(original)) return true;
  return words.every((w) => titleWords.has(w) || isOccupation(w)) && words.some((w) => roles.has(w) || isOccupation(w));
}

// The role a job title names, in the eleven languages, alone or as the end of a compound
// (Teamleider, Salgssjef, Seniorrådgiver, Bereichsleiterin): a word no name list holds.
const roleEnding =
  /(?:direktor(?:in)?|direktör|direktør|dyrektor(?:ka)?|leiter(?:in)?|leider|ledare|leder|chef|sjef|manager(?:in)?|menedżer(?:ka)?|rådgiver|rådgivare|referent(?:in|ka)?|berater(?:in)?|koordinator(?:in|ka)?|konsulent|konsult|konsultant(?:ka)?|sachbearbeiter(?:in)?|handläggare|saksbehandler|sagsbehandler|medewerker|medarbeider|medarbejder|medarbetare|assistent(?:in|ka)?|asystent(?:ka)?|specjalist(?:k)?a|specialist|spezialist(?:in)?|ingenieur(?:in)?|ingeniør|ingenjör|inżynier|sekretär(?:in)?|sekreterare|sekretær|sekretar(?:z|ka)|adviseur|beheerder|kierownik|kierowniczka|prezes|księgow[ay]|doradca|ansvarig|ansvarlig|samordnare|samordner|koordinerer)$/u;
const roleStart =
  /^(?:director[a]?|directeur|directrice|diretor[a]?|direttore|direttrice|responsable|responsabile|responsável|coordinador[a]?|coordenador[a]?|coordinatore|coordinatrice|coordinateur|coordinatrice|coördinator|coordinator|consultor[a]?|consulente|consultant[e]?|conseill(?:er|ère)|gerente|gérant[e]?|gestor[a]?|jef[ae]|chefe|capo|dirigente|encargad[oa]|técnic[oa]|tecnic[oa]|assistente|asistente|assistant[e]?|ingegnere|ingenier[oa]|engenheir[oa]|ingénieur[e]?|secretári[oa]|secretari[oa]|segretari[oa]|secrétaire|adjoint[e]?|chargée?|administrat(?:or|ivo|iva|eur|rice)|amministrat(?:ore|rice)|referente|head|officer|lead|supervisor|advisor|adviser|analyst|engineer|accountant|executive|hoofd|senior\p{L}+)$/u;
const isRoleWord = (word: string) => roleEnding.test(word) || roleStart.test(word);

// A job title of two to five words, one of them a role, none of them a name: "Diretora
// Financeira", "Kierowniczka Działu Kadr". A name beside the role ("Diretora Ana Lopes") stays.
function isRoleTitle(text: string, original: string, collect: CollectContext | undefined): boolean {
  const words = original.split(/[\s,|]+/u).filter(Boolean);
  if (words.length < 2 || words.length > 5) return false;
  const keys = words.map((w) => w.toLowerCase());
  if (!keys.some(isRoleWord)) return false;
  const languages = cueLanguages(text, collect);
  return words.every(
    (w, k) =>
      isRoleWord(keys[k]) || w === keys[k] || !(isGivenName(w, languages, collect) || isSurname(w, languages, collect)),
  );
}

// A capitalised word right after the English "the" or the French "le", "la", "les", "un", "une"
// mid-sentence names a thing ("the Amber alert", "the Summer Palace", "la Marine nationale", "une
// Marianne"): neither language sets an article before a person's name.
const articleBefore = /(?:^|[^\p{L}])(?:[Tt]he|[Ll]e|[Ll]a|[Ll]es|[Uu]ne?)[ \t]+$/u;
// The Dutch "de" or "het" after a preposition is the article ("een café aan de ⟨Haven⟩"); the
// particle of a name follows a given name or opens the surname with a capital ("aan De Vries").
const dutchArticleAfterPreposition =
  /(?:^|[^\p{L}])(?:aan|bij|naar|in|uit|over|langs|voor|achter|tegenover|rond|om|onder|boven|met|door)[ \t]+(?:de|het)[ \t]+$/u;
function isAfterArticle(text: string, f: Finding): boolean {
  if (f.strength === 'strong' || !/^\p{Lu}/u.test(f.original)) return false;
  const before = text.slice(Math.max(0, f.start - 8), f.start);
  if (articleBefore.test(before)) return true;
  // "bij de ⟨Jansen⟩" is at the Jansens': a surname stays a name there.
  if (
    !/\s/u.test(f.original) &&
    dutchArticleAfterPreposition.test(text.slice(Math.max(0, f.start - 16), f.start)) &&
    !isSurname(f.original)
  )
    return true;
  // The article taken into the finding at a sentence start: "The Summer Palace", "Une Marianne".
  if (/^Une?[ \t]+\p{Lu}\p{Ll}+$/u.test(f.original)) return true;
  return /^The[ \t]+\p{Lu}/u.test(f.original) && f.original.split(/\s+/u).length >= 3;
}

// A given name that is also a word, after the English "a" or "an" and before the lower-case noun it
// qualifies, is the word: "heed an ⟨Amber⟩ warning". Only in English: "a" is "to" in Italian,
// Spanish and Portuguese, "an" is "to" in German.
const englishIndefiniteBefore = /(?:^|[^\p{L}])[Aa]n?[ \t]+$/u;
const lowerWordAfter = /^[ \t]+(\p{Ll}+)/u;
function isWordAfterEnglishArticle(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (f.strength === 'strong' || !englishIndefiniteBefore.test(text.slice(Math.max(0, f.start - 4), f.start)))
    return false;
  const languages = cueLanguages(text, collect);
  if (languages[0] !== 'en') return false;
  const next = lowerWordAfter.exec(text.slice(f.end, f.end + 30))?.[1];
  return next !== undefined && isWordBeforeItsNoun(f.original, next, languages, collect);
}

// A street's or square's name after its lower-case noun: "in via ⟨Roma⟩", "na rua ⟨Augusta⟩", "rue
// ⟨Victor Hugo⟩". The street is no person's name; the Italian "via" only in an Italian text, where it
// is not the English "by way of" ("sent via Anna").
function isStreetName(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (f.strength === 'strong' || !/^\p{Lu}/u.test(f.original)) return false;
  const noun = streetNounBefore.exec(text.slice(Math.max(0, f.start - 12), f.start))?.[1];
  return noun !== undefined && (noun !== 'via' || cueLanguages(text, collect).includes('it'));
}

// A car make and its model after a possessive ("Mon Renault Clio", "my Ford Fiesta"), with the
// possessive read into the finding or standing before it.
function isCarWithModel(text: string, words: readonly string[], f: Finding): boolean {
  const at = words.findIndex((w) => carMakes.has(w));
  if (at < 0 || at > 1 || words.length - at > 3 || words.length - at < 2) return false;
  if (at === 1) return ownerBefore.test(`${words[0]} `);
  return ownerBefore.test(text.slice(Math.max(0, f.start - 16), f.start));
}

// A place that a form's place field gives ("Città: Bari", "By: Odense") is no person, even where
// a name list holds it. The Nordic "By" (town) is read only before a place the lists hold, as
// English writes "By:" before an author.
const placeField =
  /(?:^|\n)[ \t]*(city|town|place of birth|birthplace|ort|stadt|wohnort|geburtsort|ville|lieu de naissance|città|luogo di nascita|comune|ciudad|localidad|lugar de nacimiento|cidade|localidade|naturalidade|woonplaats|plaats|geboorteplaats|stad|ort|födelseort|hemort|by|bopæl|fødested|sted|poststed|miasto|miejscowość|miejsce urodzenia)[ \t]*:[ \t]*$/iu;
function isPlaceFieldValue(text: string, f: Finding): boolean {
  const label = placeField.exec(text.slice(Math.max(0, f.start - 40), f.start))?.[1];
  if (!label || /\n/.test(f.original)) return false;
  return label.toLowerCase() !== 'by' || isPlaceText(f.original);
}

// An elided article or preposition glued before a word: "d'Antoine", "l'Écume", "dell'Arte".
const elidedBefore = /(?:^|[^\p{L}])(?:[dlDL]|dell|dall|nell|sull|all|qu)['’]$/u;

// Whether a work or figure the lists hold reaches over the finding: up to `wordsBefore` words
// before it and three after, or the finding itself ("Lönneberga" in "Emil i Lönneberga",
// "Antoine" in "d'Antoine de Saint-Exupéry", "Mio, min Mio"), within its line.
function inListedPhrase(text: string, f: Finding, wordsBefore: number, accept: (phrase: string) => boolean) {
  const lineStart = text.lastIndexOf('\n', f.start - 1) + 1;
  const lineEnd = text.indexOf('\n', f.end);
  const headText = text.slice(Math.max(lineStart, f.start - 60), f.start);
  const glued = /\S*$/u.exec(headText)![0].replace(/^[«"“„‘*_(]+/u, '');
  if (glued !== '' && !elidedBefore.test(glued)) return false;
  // The starts of the words before; an elided word opens the phrase, nothing before it is read.
  const starts = [f.start];
  if (glued === '')
    for (const m of headText.matchAll(/\S+/gu)) starts.splice(-1, 0, f.start - headText.length + m.index);
  const tail = text.slice(f.end, Math.min(lineEnd < 0 ? text.length : lineEnd, f.end + 60));
  const ends = [f.end];
  // The finding's own word goes on to its first blank ("Mio," in "Mio, min Mio").
  for (const m of tail.matchAll(/\S+/gu)) ends.push(f.end + m.index + m[0].length);
  for (let b = 0; b <= Math.min(wordsBefore, starts.length - 1); b++)
    for (let a = 0; a <= Math.min(3, ends.length - 1); a++) {
      if (a + b === 0) continue;
      const phrase = text
        .slice(starts[starts.length - 1 - b], ends[a])
        .replace(/^[«"“„‘*_(]+|[.,;:!?»"”’*_)]+$/gu, '')
        .trim();
      if (accept(phrase)) return true;
    }
  return false;
}

// A further mention copied from a name found elsewhere that stands inside a public work or
// figure ("H.C. Andersen" beside "kommissær Andersen") is the work's, not the person's.
function isInsidePublicPhrase(text: string, f: Finding): boolean {
  if (f.source !== 'name_replication') return false;
  return inListedPhrase(text, f, 3, (phrase) => isCanonWork(phrase) || isPublicEntityText(phrase));
}

// Part of a canon work of several words, whatever pass read it: "Emil i ⟨Lönneberga⟩", "Mio, min
// ⟨Mio⟩", "Le ⟨Petit Prince⟩". Only the canon's own entries count, not any public name.
function isInsideCanonWork(text: string, f: Finding): boolean {
  return inListedPhrase(text, f, 4, (phrase) => phrase.includes(' ') && isCanonWork(phrase));
}

// A Polish adjective that opens a sentence ("Nowy projekt startuje…") is no person, even where a
// name list holds the word: an adjective ending, an ordinary Polish word, a lower-case word after.
const polishAdjective = /^\p{Lu}\p{Ll}+(?:y|i|e|ego|emu|ym|ymi|ych|ej)$/u;
function isPolishAdjectiveOpening(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (
    !polishAdjective.test(f.original) ||
    !/(?:^|[.!?:]\s+|\n\s*)$/u.test(text.slice(Math.max(0, f.start - 8), f.start))
  )
    return false;
  if (!/^[ \t]+\p{Ll}/u.test(text.slice(f.end, f.end + 3))) return false;
  const languages = cueLanguages(text, collect);
  return languages.length === 1 && languages[0] === 'pl' && isCommonWord(f.original, languages, collect);
}

// Trees, shrubs and flowers of German gardens and woods, in the singular: the word lists lack
// most of them, and the plurals of several are given names too (Tannen, Linden, Erlen, Lilien).
const germanPlants = new Set(
  `tanne fichte kiefer birke eiche linde buche erle esche lärche ulme pappel weide eibe zeder zypresse
kastanie palme rebe rose tulpe nelke lilie aster dahlie malve narzisse primel hortensie magnolie
myrte kamille heide geranie orchidee azalee akazie mimose platane robinie espe föhre douglasie
sonnenblume chrysantheme begonie petunie ringelblume kornblume margerite anemone iris`.split(/\s+/u),
);
const isGermanPlantPlural = (word: string) => {
  const lower = word.toLowerCase();
  return /(?:en|n)$/u.test(lower) && (germanPlants.has(lower.slice(0, -1)) || germanPlants.has(lower.slice(0, -2)));
};

// A German noun in its plural, written with a capital as every German noun is ("Rosen",
// "Tannen"), read as a lone name where the singular is an ordinary word of the text.
const germanPlural = /^(\p{Lu}\p{Ll}{2,}?)(?:nen|en|n|e|er|s)$/u;
function isGermanPlural(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  const stem = germanPlural.exec(f.original)?.[1];
  if (!stem) return false;
  const languages = cueLanguages(text, collect);
  if (!languages.includes('de')) return false;
  // The plural of a noun in -e is the clearest ("Rose", "Rosen"); other plurals only where no
  // name list holds the word.
  const singular = f.original.slice(0, -1);
  if (f.original.endsWith('en') && isCommonWord(singular, ['de'], collect)) return true;
  // A plant's plural is the plant, unless a person's verb stands right before it (kommt Tannen).
  if (isGermanPlantPlural(f.original)) {
    const before = /(\p{L}+)[ \t]+$/u.exec(text.slice(Math.max(0, f.start - 24), f.start))?.[1];
    return !before || !isPersonVerbIn(before.toLowerCase(), ['de']);
  }
  if (isGivenName(f.original, languages, collect)) return false;
  const forms = [stem, `${stem}e`, stem.replace(/ä/u, 'a').replace(/ö/u, 'o').replace(/ü/u, 'u')];
  return forms.some((w) => w.length >= 3 && isCommonWord(w, ['de'], collect));
}

// A lone word that blooms, wants pruning or is planted is a flower, also where it is a given name:
// "de ⟨Iris⟩ bloeit", "a ⟨Rosa⟩ precisa de poda", "Die ⟨Erika⟩ am Zaun blüht", "posadzić ⟨Lilię⟩".
const gardenVerbs = new Set(
  `bloom blooms blooming bloomed flowering flowered blossoming pruning pruned blüht blühen blühte geblüht
geschnitten bloeit bloeien bloeide gesnoeid snoeien floriu floresce florescem floriram poda podar fiorita fiorito
fiorisce fioriscono potata potare florecido florece florecen floreció kwitnie kwitną zakwitła zakwitły przyciąć`.split(
    /\s+/u,
  ),
);
// "Gave flower": the Portuguese way to say a tree blossomed ("a Oliveira do quintal deu flor").
const gaveFlower = /(?:^|[^\p{L}])(?:deu|deram|dá|dão)[ \t]+flor(?:es)?(?!\p{L})/iu;
const plantedBefore =
  /(?:^|[^\p{L}])(?:plant|planted|planting|pflanzen|gepflanzt|piantare|piantato|plantar|plantou|planten|geplant|posadzić|posadziłam|posadziłem|sadzić)[ \t]+$/iu;
function isFlowerInGarden(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (plantedBefore.test(text.slice(Math.max(0, f.start - 16), f.start))) return true;
  const clause = /^[^,.;!?\n]*/u.exec(text.slice(f.end, f.end + 60))![0];
  if (gaveFlower.test(clause)) return true;
  const clauseWords = clause
    .split(/[ \t]+/u)
    .filter(Boolean)
    .slice(0, 4);
  if (clauseWords.some((w) => gardenVerbs.has(w.toLowerCase()))) return true;
  return isNextFlowerOfSentence(text, f, clauseWords, collect);
}

// A lone word that a sentence about what blooms lists next after a comma: "Róża
// kwitnie, ⟨Irys⟩ też", "a Oliveira deu flor, a ⟨Pereira⟩ também", "la Rosa è fiorita, l’⟨Oliva⟩
// quest’anno è scarsa". With "too" after it, or an article before it and no person's verb right after.
const alsoAfter = /^[ \t]+(?:too|also|auch|ook|anche|también|também|też|aussi)[ \t]*(?:[.,;!]|$)/u;
const articleOrElisionBefore = /(?:^|[^\p{L}])(?:the|der|die|das|de|het|il|lo|la|l['’]|el|los|las|o|a|os|as)[ \t]*$/iu;
function isNextFlowerOfSentence(
  text: string,
  f: Finding,
  clauseWords: readonly string[],
  collect: CollectContext | undefined,
): boolean {
  const sentenceStart = Math.max(0, ...['.', '!', '?', '\n'].map((c) => text.lastIndexOf(c, f.start - 1) + 1));
  const before = text.slice(sentenceStart, f.start);
  const comma = before.lastIndexOf(',');
  if (comma < 0) return false;
  const earlier = before.slice(0, comma);
  if (!gaveFlower.test(earlier) && !earlier.split(/[^\p{L}]+/u).some((w) => gardenVerbs.has(w.toLowerCase())))
    return false;
  if (alsoAfter.test(text.slice(f.end, f.end + 16))) return true;
  return (
    articleOrElisionBefore.test(before.slice(comma + 1)) &&
    !(clauseWords.length > 0 && isPersonVerbIn(clauseWords[0].toLowerCase(), cueLanguages(text, collect)))
  );
}

// A finding that is a dish's name or a part of one as the text writes it ("Flygande ⟨Jacob⟩").
function isInDishName(text: string, f: Finding): boolean {
  const from = Math.max(0, f.start - 24);
  const around = text
    .slice(from, f.end + 24)
    .toLowerCase()
    .replace(/\s/gu, ' ');
  for (const dish of dishNames)
    for (let at = around.indexOf(dish); at >= 0; at = around.indexOf(dish, at + 1))
      if (from + at <= f.start && f.end <= from + at + dish.length) return true;
  return false;
}

// "More" or an indefinite article before a lone word: a thing counted or planted ("wants more
// Iris", "will mehr Jasmin", "piantare una Viola"), which no one says of a person. Not the
// Portuguese "um" nor the English "an", which are also German words before a name ("an Jasmin").
const quantityBefore =
  /(?:^|[^\p{L}])(?:more|mehr|meer|más|mais|più|plus de|więcej|eine|einen|ein|een|una|uno|uma|une)[ \t]+$/iu;

// A word of the language written with a capital because it opens the sentence, read with the
// next word as a full name: "Com Esperança", "Tenho Esperança", "Avec Patience". The next word
// alone is an ordinary word or a name the language also writes as a word, so the pair is no
// person.
function isOpeningWordPair(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (f.source !== 'regex' && f.source !== 'contextual') return false;
  const words = f.original.split(/\s+/u);
  if (words.length !== 2 || !/(?:^|[.!?:]\s+|\n\s*)$/u.test(text.slice(Math.max(0, f.start - 8), f.start)))
    return false;
  const languages = cueLanguages(text, collect);
  const [first, second] = words;
  if (!isCommonWord(first, languages, collect) || isGivenName(first, languages, collect)) return false;
  // A title or an occupation before a surname is the name's cue: "Doctor Cooper", "Legen Hagen".
  const firstKey = first.toLowerCase().replace(/\.$/u, '');
  if (titles.has(firstKey) || isOccupation(first) || /^(?:lege|legen|læge|lægen|läkare|läkaren)$/u.test(firstKey))
    return false;
  // Only the text's own words count: a Polish letter in another name adds no Polish "maja".
  const wordsOf = wordLanguages(text, collect);
  return (
    isCommonWord(second, wordsOf, collect) ||
    isAmbiguousName(second, wordsOf, collect) ||
    isCanonWork(second) ||
    isNounName(second, languages)
  );
}

// A Swedish, Danish or Norwegian question that opens with its verb and the pronoun "du" ("Hører du
// Medina?", "Ser du Kygo?") is read by the particle row as "X du Y": there "du" is "you", so the
// run is no name; a given name after it stays the name alone ("Hører du Ida?").
function isPronounQuestion(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (f.source !== 'regex') return false;
  const words = f.original.split(/\s+/u);
  if (words.length !== 3 || words[1] !== 'du') return false;
  if (!/(?:^|[.!?:]\s+|\n\s*)$/u.test(text.slice(Math.max(0, f.start - 8), f.start))) return false;
  const languages = cueLanguages(text, collect);
  if (!languages.some((l) => l === 'sv' || l === 'da' || l === 'nb')) return false;
  return !isGivenName(words[0], languages, collect) && !isSurname(words[0], languages, collect);
}

function pastPronounQuestion(text: string, f: Finding, collect: CollectContext | undefined): Finding {
  if (f.type !== 'PERSON_NAME' || !isPronounQuestion(text, f, collect)) return f;
  const name = f.original.split(/\s+/u)[2];
  // A canon figure heard ("Hører du Medina?") is the singer, not a person of the text.
  if (isCanonWork(name) || !isGivenName(name, cueLanguages(text, collect), collect)) return f;
  return { ...f, start: f.end - name.length, original: name };
}

// Lucia, the Swedish, Danish and Norwegian feast of light, where the feast is what is celebrated
// or held somewhere ("Lucia firas i kyrkan", "Lucia i skolan börjar"); a Lucia who rings or comes
// from a place written with a capital ("Lucia i Malmö") stays a person.
const feastAfter = /^[ \t]+(?:firas|firar|fejres|fejrer|feires|feirer|(?:i|på)[ \t]+\p{Ll})/u;
function isLuciaFeast(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (f.original !== 'Lucia' || !feastAfter.test(text.slice(f.end, f.end + 24))) return false;
  return cueLanguages(text, collect).some((l) => l === 'sv' || l === 'da' || l === 'nb');
}

// A lone word of the language that a name list also holds, capitalised because it opens a line
// after a colon, a list bullet or a quotation mark ("Tisdag: Sol", "- Mel: fem deciliter", "«
// Bienvenue chez… »"): the model's span there is the word, as the rules read it.
const clauseOpening = /(?:[:«"“„]|(?:^|\n)[ \t]*[•·*–—-])[ \t]*$/u;
function isClauseOpeningWord(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (f.source !== 'contextual' || !/^\p{Lu}\p{Ll}+$/u.test(f.original)) return false;
  if (!clauseOpening.test(text.slice(Math.max(0, f.start - 8), f.start))) return false;
  // Before a surname it opens a full name: "Möte: Sol Andersson".
  const next = /^[ \t]+(\p{Lu}\p{Ll}+)/u.exec(text.slice(f.end, f.end + 40))?.[1];
  if (next && isSurname(next)) return false;
  const languages = cueLanguages(text, collect);
  return isCommonWord(f.original, languages, collect) || isAmbiguousName(f.original, languages, collect);
}

// A run of capitalised words that are all words of the text's language, none a given name or a
// surname (Kok, De Groot, Bakken): a
// heading or a dish written in title case ("Recette Du Jour", "Vår Semester", "Anteckningar Från
// Trädgården"), not a person.
const nameParticles = new Set(
  'de du des da di do dos das del della van von der den ter ten het la le les el al af av zu mac mc o st'.split(' '),
);
function isTitleCaseWords(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if ((f.source !== 'regex' && f.source !== 'contextual') || f.strength === 'strong') return false;
  const words = f.original.split(/\s+/u);
  if (words.length < 2 || !words.every((w) => /^\p{Lu}\p{Ll}+$/u.test(w))) return false;
  const languages = cueLanguages(text, collect);
  if (languages.length === 0) return false;
  return words.every((w) => {
    const key = w.toLowerCase();
    // A name's particle (De Groot, Du Pont) keeps the run a name.
    if (nameParticles.has(key)) return false;
    if (functionWords.has(key)) return true;
    if (!isCommonWord(w, languages, collect) || isSurname(w, undefined, collect)) return false;
    return !isGivenName(w, undefined, collect) || isAmbiguousName(w, languages, collect);
  });
}

// A given name that is also an English function word, with a lower-case word and "is" after it:
// the two words are the sentence's subject ("says ⟨Will⟩ power is not the issue"). A person there
// takes the verb itself, or an adverb before it ("Will really is").
const compoundThenVerb =
  /^[ \t]+(\p{Ll}+)[ \t]+(?:is|isn['’]t|was|wasn['’]t|has|hasn['’]t|needs|seems|matters)(?!\p{L})/u;
const adverbsBeforeVerb = new Set(
  'also still really never always just now often sometimes probably certainly definitely then too only even today here there again usually'.split(
    ' ',
  ),
);
function isFunctionWordCompound(text: string, f: Finding): boolean {
  if (f.strength === 'strong' || !functionWords.has(f.original.toLowerCase())) return false;
  const next = compoundThenVerb.exec(text.slice(f.end, f.end + 40))?.[1];
  return next !== undefined && !adverbsBeforeVerb.has(next) && !/ly$/u.test(next);
}

// A fee or dues noun, a particle and a word of the language: what is paid for, not a person
// ("Cuota del Verano", "Quota do Verão"). A person after it is no word of the language ("Cuota de
// Ana García").
const feeNouns = new Set(
  `fee fees dues subscription beitrag gebühr mitgliedsbeitrag cotisation frais quota contributo retta cuota abono
recibo mensalidade taxa contributie bijdrage lidgeld avgift medlemsavgift kontingent gebyr składka opłata`.split(
    /\s+/u,
  ),
);
function isFeeOfWord(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if ((f.source !== 'regex' && f.source !== 'contextual') || f.strength === 'strong') return false;
  const words = f.original.split(/[ \t]+/u);
  if (words.length < 3 || !feeNouns.has(words[0].toLowerCase()) || !nameParticles.has(words[1].toLowerCase()))
    return false;
  const languages = cueLanguages(text, collect);
  return (
    languages.length > 0 &&
    words
      .slice(2)
      .every(
        (w, i) =>
          (i < words.length - 3 && nameParticles.has(w.toLowerCase())) ||
          (isCommonWord(w, languages, collect) && !isSurname(w, undefined, collect)),
      )
  );
}

// A mountain range, a lake, a coast or a valley named by its noun, a particle and a word no
// surname list holds: "A ⟨Serra da Estrela⟩ já tem neve", "⟨Lago di Garda⟩", "⟨Costa del Sol⟩". A
// surname after the particle reads the run as a person's double surname ("Costa da Silva").
const landformNouns = new Set(
  `serra sierra monte montes mont monti lago lac lagoa laguna val valle vale vallée costa côte ria ría isola ilha
isla île pico picos capo cabo golfo golfe baía bahía baia`.split(/\s+/u),
);
function isLandformName(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (f.strength === 'strong') return false;
  const words = f.original.split(/[ \t]+/u);
  if (words.length < 3 || !landformNouns.has(words[0].toLowerCase()) || !nameParticles.has(words[1].toLowerCase()))
    return false;
  return words.slice(2).every((w) => /^\p{Lu}\p{Ll}+$/u.test(w) && !isSurname(w, undefined, collect));
}

// An association named by what it does ("Lokalhistorisk Forening", "Svenska Schackförbundet"):
// a run whose last word is an association's noun and whose other words no name list holds.
const associationNoun =
  /(?:forening|förening|foreningen|föreningen|forbund|förbund|forbundet|förbundet|selskab|selskap|sällskap|sällskapet|klubb|klubben)$/u;
function isAssociationName(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if ((f.source !== 'regex' && f.source !== 'contextual') || f.strength === 'strong') return false;
  const words = f.original.split(/[ \t]+/u);
  if (words.length < 2 || words.length > 3 || !associationNoun.test(words.at(-1)!.toLowerCase())) return false;
  return words
    .slice(0, -1)
    .every((w) => !isGivenNameAsWritten(w) && !isSurname(w, undefined, collect) && !isPlaceText(w));
}

// A heading alone on its line whose capitalised words hold a function word of the language in
// the middle ("Meny För Julbordet", "Menu Til Nytårsaften"): no name holds "För" or "Til", where
// none of the words after it is a given name or a surname ("Hälsningar Till Anna Berg").
function isTitleCaseHeading(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if ((f.source !== 'regex' && f.source !== 'contextual') || f.strength === 'strong') return false;
  const words = f.original.split(/[ \t]+/u);
  if (words.length < 3 || !words.every((w) => /^\p{Lu}\p{Ll}+$/u.test(w))) return false;
  const middle = words.slice(1, -1).findIndex((w) => {
    const key = w.toLowerCase();
    return functionWords.has(key) && !nameParticles.has(key);
  });
  if (middle < 0) return false;
  const lineStart = text.lastIndexOf('\n', f.start - 1) + 1;
  const lineEnd = text.indexOf('\n', f.end);
  if (text.slice(lineStart, f.start).trim() !== '') return false;
  if (!/^[ \t]*[:!.]?[ \t]*$/u.test(text.slice(f.end, lineEnd < 0 ? undefined : lineEnd))) return false;
  const languages = cueLanguages(text, collect);
  return words
    .slice(middle + 2)
    .every(
      (w) =>
        isCommonWord(w, languages, collect) ||
        (!isGivenName(w, undefined, collect) && !isSurname(w, undefined, collect)),
    );
}

// A finding inside a run of capitalised words (and particles) on its line that names a dish, a
// fair or a meeting: "Pierogi ⟨Ruskie⟩", "⟨Feria de Abril⟩", "⟨Eton Mess⟩". A run that opens with
// a given name is a person whose surname is such a word ("Tamsin Mess").
const runWord =
  /^(?:\p{Lu}[\p{L}'’-]*|de|da|do|das|dos|del|della|delle|dei|di|du|des|der|van|von|la|le|al|alla|à|a|of|the)$/u;
// Feasts and markets that are also surnames: an event only where the run opens with them or they
// stand before a place's particle ("Carnevale di Venezia"), never ending a name ("Marco Carnevale").
const eventSurnames = new Set(['carnevale', 'mercado', 'sagra', 'feest', 'dania']);
function isInThingRun(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  const lineStart = text.lastIndexOf('\n', f.start - 1) + 1;
  const lineEnd = text.indexOf('\n', f.end);
  const before = text.slice(lineStart, f.start).split(/[ \t]+/u);
  const after = text.slice(f.end, lineEnd < 0 ? undefined : lineEnd).split(/[ \t]+/u);
  const run = f.original.split(/\s+/u);
  // The words glued before and after the finding, up to four each way.
  if (before.at(-1) === '') before.pop();
  for (let k = before.length - 1; k >= 0 && before.length - k <= 4 && runWord.test(before[k]); k--)
    run.unshift(before[k]);
  if (after[0] === '') after.shift();
  for (let k = 0; k < after.length && k < 4; k++) {
    const w = after[k].replace(/[,.;:!?)»”"]+$/u, '');
    if (!runWord.test(w)) break;
    run.push(w);
    if (w !== after[k]) break;
  }
  const keys = run.map((w) => w.toLowerCase().replace(/[^\p{L}]/gu, ''));
  // Not where the opening word is a given name and a surname the lists hold follows ("Dania
  // Kowalska").
  const languages = cueLanguages(text, collect);
  const eventAt = keys.findIndex((k) => eventSurnames.has(k));
  const byParticle = eventAt >= 0 && /^(?:di|del|della|de|da|do|dos|das)$/u.test(keys[eventAt + 1] ?? '');
  const opening = eventAt === 0 && !run.slice(1).some((w) => isSurname(w, languages, collect));
  if (!byParticle && !opening && !keys.some((k) => thingWords.has(k))) return false;
  // A full name standing after the event on the same line stays a person ("Jarmark Anna Nowak"),
  // and so does a run opened by a given name that is no word of the language ("Tamsin Mess"); one
  // opened by a word is the dish ("Apple Crumble", "Annual General Meeting").
  const givenNotWord = (w: string) =>
    !thingWords.has(w.toLowerCase()) &&
    !eventSurnames.has(w.toLowerCase()) &&
    isGivenName(w, undefined, collect) &&
    !isCommonWord(w, languages, collect) &&
    !isAmbiguousName(w, languages, collect);
  const own = f.original.split(/\s+/u);
  if (own.length > 1 && givenNotWord(own[0])) return false;
  return !givenNotWord(run[0]);
}

// French colours that are also given names, offered as a choice: "Rose, Olive ou Blanche ?".
const frenchColours = new Set('rose olive blanche violette marine ambre azur céleste perle prune lilas'.split(' '));
const colourChoice = new RegExp(
  `(?<![\\p{L}])(?:${[...frenchColours].join('|')})(?:[ \\t]*,[ \\t]*(?:${[...frenchColours].join('|')}))*[ \\t]+ou[ \\t]+(?:${[...frenchColours].join('|')})[ \\t\\u00a0\\u202f]*\\?`,
  'giu',
);
function isColourChoice(text: string, f: Finding): boolean {
  if (!f.original.split(/[\s,]+/u).every((w) => frenchColours.has(w.toLowerCase()))) return false;
  const lineStart = text.lastIndexOf('\n', f.start - 1) + 1;
  const lineEnd = text.indexOf('\n', f.end);
  const line = text.slice(lineStart, lineEnd < 0 ? text.length : lineEnd);
  return [...line.matchAll(colourChoice)].some(
    (m) => lineStart + m.index <= f.start && f.end <= lineStart + m.index + m[0].length,
  );
}

// A town that is also a given name, where a train or a flight goes: "le TGV de 7 h 12 pour Lyon".
const travelWord =
  /(?<![\p{L}])(?:tgv|ter|ouigo|train|trains|vol|avion|bus|car|billet|billets|gare|aéroport|intercités|eurostar|thalys)(?![\p{L}])/iu;
function isTrainDestination(text: string, f: Finding): boolean {
  if (/\s/u.test(f.original) || !isPlaceText(f.original)) return false;
  const before = text.slice(Math.max(0, f.start - 80), f.start);
  if (!/(?:^|[^\p{L}])(?:pour|vers|direction|jusqu['’]à)[ \t]+$/iu.test(before)) return false;
  const sentence = before.slice(Math.max(before.search(/[.!?\n](?=[^.!?\n]*$)/u), 0));
  return travelWord.test(sentence);
}

// A car model that is also a given name (Clio, Zoe) after a possessive, in a sentence about a
// garage or a car's upkeep: "Ma Clio est chez Norauto".
const garageWord =
  /(?<![\p{L}])(?:garage|garagiste|norauto|feu vert|midas|speedy|vidange|pneus?|contrôle technique|carrosserie|révision|réparation|dépanneuse|garage's|mechanic|werkstatt|verkstad|værksted|verksted|officina|taller|oficina)(?![\p{L}])/iu;
function isCarAtGarage(text: string, f: Finding): boolean {
  if (!carModels.has(f.original.toLowerCase()) || !ownerBefore.test(text.slice(Math.max(0, f.start - 16), f.start)))
    return false;
  const sentenceEnd = text.slice(f.end, f.end + 100).search(/[.!?\n]/u);
  return garageWord.test(text.slice(f.end, sentenceEnd < 0 ? f.end + 100 : f.end + sentenceEnd));
}

// A place that is also a given name before a number is a channel or a team: "France 2".
function isChannelNumber(text: string, f: Finding): boolean {
  return (
    !/\s/u.test(f.original) && isPlaceText(f.original) && /^[ \t]+\d{1,2}(?!\d)/u.test(text.slice(f.end, f.end + 4))
  );
}

// French regions of several words, which no name list holds as places.
const frenchRegions = new Set(
  `côte d'azur|côte d’azur|pays basque|côte d'opale|côte d’opale|pays de la loire|côte d'or|côte d’or|massif central|
val de loire|pays de caux|côte basque|côte sauvage`
    .split('|')
    .map((r) => r.trim()),
);

const frenchPossessive = /(?:^|[^\p{L}])(?:mon|ma|mes|ton|ta|tes|notre|nos|votre|vos|sa|ses|leur|leurs)[ \t]+$/iu;

// A common noun of the language and what it is of: "Marché de Noël", "Place de la Mairie",
// "Côte d’Azur", "Sopa del Día", "Festa della Vendemmia". A person's name with a particle opens
// with a given name (Charles de Gaulle, Inês da Silva).
const ofWord = /^(?:de|des|du|d['’]\p{L}+|del|della|dello|dei|degli|delle|di|da|do|das|dos)$/u;
function isNounOfPhrase(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  const words = f.original.split(/\s+/u);
  if (words.length < 2 || !ofWord.test(words[1].toLowerCase()) || !/^\p{Lu}/u.test(words[0])) return false;
  if (words.length === 2 && !/^d['’]/iu.test(words[1])) return false;
  const languages = cueLanguages(text, collect);
  const [head] = words;
  return (
    languages.length > 0 &&
    isCommonWord(head, languages, collect) &&
    !isGivenName(head, undefined, collect) &&
    !isSurname(head, undefined, collect) &&
    !titles.has(head.toLowerCase()) &&
    !isOccupation(head)
  );
}

// A word after the elided article "l’", which no person's name takes, that no name list holds:
// "de l’⟨Agriculture⟩", "pour l’⟨Armistice⟩".
function isElidedNoun(text: string, f: Finding): boolean {
  if (/\s/u.test(f.original) || !/(?:^|[^\p{L}])[lL]['’]$/u.test(text.slice(Math.max(0, f.start - 3), f.start)))
    return false;
  return !isGivenName(f.original) && !isSurname(f.original);
}

// A canon work and its maker after "de": "Germinal de Zola", "Candide de Voltaire".
function isWorkByMaker(original: string): boolean {
  const by = /^(.+?)[ \t]+(?:de|d['’])[ \t]*(\p{Lu}.*)$/u.exec(original);
  return by !== null && isCanonWork(by[1]) && isCanonWork(by[2]);
}

// A one-word canon maker listed beside another canon entry: "Monet et Cézanne", "Francis Cabrel
// et Renaud", "Angèle et Stromae".
const capitalisedRun = /^\p{Lu}[\p{L}'’-]*(?:[ \t]+\p{Lu}[\p{L}'’-]*){0,2}/u;
const listJoin = /^[ \t]*(?:,|[ \t](?:et|and|und|e|y|en|och|og|i))[ \t]+/u;
function isBesideCanon(text: string, f: Finding): boolean {
  const joinAfter = listJoin.exec(text.slice(f.end, f.end + 8));
  if (joinAfter) {
    const run = capitalisedRun.exec(text.slice(f.end + joinAfter[0].length, f.end + joinAfter[0].length + 60))?.[0];
    const parts = run?.split(/[ \t]+/u) ?? [];
    for (let n = parts.length; n > 0; n--) if (isCanonWork(parts.slice(0, n).join(' '))) return true;
  }
  const before = text.slice(Math.max(0, f.start - 70), f.start);
  const joinBefore =
    /(\p{Lu}[\p{L}'’-]*(?:[ \t]+\p{Lu}[\p{L}'’-]*){0,2})[ \t]*(?:,|[ \t](?:et|and|und|e|y|en|och|og|i))[ \t]+$/u.exec(
      before,
    );
  const parts = joinBefore?.[1].split(/[ \t]+/u) ?? [];
  for (let n = 0; n < parts.length; n++) if (isCanonWork(parts.slice(n).join(' '))) return true;
  return false;
}

// The words a sign-off of several words opens with, besides the sign-off words themselves.
const signOffLeads = new Set(
  `beste viele liebe herzliche freundliche freundlichen mit med with many mange vennlig venlig warm warmest kind best
un muchos distinti cordiali bien à vous com os melhores cumprimentos hartelijke vriendelijke serdeczne`.split(/\s+/),
);

// A sign-off of two to four words that fills its line ("Beste Grüße", "Med vänliga hälsningar");
// one word alone (Love, Kram) may be a given name and stays.
function isSignOffLine(text: string, f: Finding): boolean {
  const words = f.original
    .toLowerCase()
    .replace(/[,!.]+$/u, '')
    .split(/\s+/u);
  // One word alone on its line is a sign-off only where no name list holds it ("Pozdrawiam", not
  // "Love" nor "Best").
  if (words.length === 1 && (isGivenName(f.original) || isSurname(f.original))) return false;
  if (words.length > 4 || !signOffs.has(words.at(-1)!)) return false;
  if (!words.every((w) => signOffs.has(w) || signOffLeads.has(w))) return false;
  const lineStart = text.lastIndexOf('\n', f.start - 1) + 1;
  const lineEnd = text.indexOf('\n', f.end);
  return (
    text.slice(lineStart, f.start).trim() === '' &&
    /^[,!.]*$/u.test(text.slice(f.end, lineEnd < 0 ? undefined : lineEnd).trim())
  );
}

// A town named with its particle ("Castel del Monte", "Vila Nova de Gaia"): a first word that
// names a kind of place, then del, de, di, do, da or della inside.
const placeKindFirst =
  /^(?:castel|castell|castello|castillo|castelo|villa|vila|vilanova|villanueva|villafranca|vilafranca|san|santa|santo|sant|são|porto|puerto|monte|torre|borgo|ciudad|cidade|pont|ponte|sankt|saint|alcalá|aldea|valle|vale)$/iu;
const townParticle = /^(?:del|de|di|do|da|della|dels|d'|des)$/iu;
function isTownWithParticle(words: string[]): boolean {
  return words.length >= 3 && placeKindFirst.test(words[0]) && words.slice(1, -1).some((w) => townParticle.test(w));
}

// The same town read as two findings, its kind word apart: "San" | "Vicente del Raspeig".
function isSplitTown(text: string, f: Finding, words: string[]): boolean {
  const before = /(\p{L}+)[ \t]+$/u.exec(text.slice(Math.max(0, f.start - 16), f.start))?.[1];
  if (before && placeKindFirst.test(before) && /^\p{Lu}/u.test(before))
    return words.length >= 3 && words.slice(1, -1).some((w) => townParticle.test(w));
  const after = text.slice(f.end, f.end + 40).split(/[ \t]+/u);
  return (
    words.length === 1 &&
    placeKindFirst.test(words[0]) &&
    /^\p{Lu}/u.test(after[1] ?? '') &&
    townParticle.test(after[2] ?? '')
  );
}

function isOrdinary(text: string, f: Finding, collect: CollectContext | undefined, lists: CollectContext): boolean {
  const key = f.original.toLowerCase().replace(/\s+/g, ' ').trim();
  if (holidays.has(key) || isInsideCanonWork(text, f)) return true;
  if (isListedPerson(text, f, lists)) return false;
  const words = key.split(' ');
  if (vendors.has(words[0]) && words.length >= 2 && words.length <= 3) return true;
  if (isProductThenHoliday(words) || isHolidayWithOpeningWord(text, f, words, collect)) return true;
  if (isJobTitle(f.original) || isLoneLineTitle(text, f) || isSignOffLine(text, f)) return true;
  if (isRoleDepartment(text, f)) return true;
  if (isRoleTitle(text, f.original, collect)) return true;
  if (f.type !== 'PERSON_NAME') return false;
  if (isPlaceFieldValue(text, f) || isInsidePublicPhrase(text, f)) return true;
  if (isCarWithModel(text, words, f)) return true;
  if (isAfterArticle(text, f) || isStreetName(text, f, collect)) return true;
  if (words.length === 1 && isWordAfterEnglishArticle(text, f, collect)) return true;
  // A car make, or a model no name list holds, right after a possessive, whatever cue read it as
  // a name ("Ma Renault", "Ma Clio").
  if (
    words.length === 1 &&
    isCarWord(words[0], collect) &&
    ownerBefore.test(text.slice(Math.max(0, f.start - 16), f.start))
  )
    return true;
  // A dish's word alone, which no name list holds, even after a title word of another language
  // ("Panna ⟨Cotta⟩", where "panna" is the Polish "Miss").
  if (words.length === 1 && thingWords.has(words[0]) && !isSurname(words[0], undefined, collect)) return true;
  // A dish or a cheese is never a person, whatever list or label it stands in.
  if (isInDishName(text, f) || words.some((w) => dishWords.has(w)) || isColourChoice(text, f)) return true;
  if (words.length === 1 && isCarAtGarage(text, f)) return true;
  // A canon maker listed beside other canon entries, even where the list's cue reads people.
  if (words.length === 1 && isCanonWork(f.original) && isBesideCanon(text, f)) return true;
  if (f.strength === 'strong') return false;
  if (words.length === 1 && isDayHeading(text, f, collect)) return true;
  if (words.length === 1 && isFlowerInGarden(text, f, collect)) return true;
  if (words.length === 1 && isNordicWeather(text, f)) return true;
  if (frenchRegions.has(key) || isChannelNumber(text, f) || isTrainDestination(text, f)) return true;
  // A French possessive before a word no name list holds: "Mon Ouigo", "notre Thermomix".
  if (
    words.length === 1 &&
    frenchPossessive.test(text.slice(Math.max(0, f.start - 8), f.start)) &&
    !isGivenName(f.original, undefined, collect) &&
    !isSurname(f.original, undefined, collect)
  )
    return true;
  if (isNounOfPhrase(text, f, collect) || isWorkByMaker(f.original)) return true;
  if (words.length === 1 && isCanonWork(f.original) && isHeardOrReadFigure(text, f.start)) return true;
  if (isTownWithParticle(words) || isSplitTown(text, f, words) || isWorkOrMaker(text, f.start, f.end)) return true;
  if (isWatchedWork(text, f, words, collect)) return true;
  if (words.length === 1 && isPolishAdjectiveOpening(text, f, collect)) return true;
  if (words.length === 1 && isGermanPlural(text, f, collect)) return true;
  if (words.length === 1 && quantityBefore.test(text.slice(Math.max(0, f.start - 12), f.start))) return true;
  if (isOpeningWordPair(text, f, collect) || isClauseOpeningWord(text, f, collect)) return true;
  if (isPronounQuestion(text, f, collect) || isLuciaFeast(text, f, collect)) return true;
  if (isAssociationName(text, f, collect) || isFeeOfWord(text, f, collect) || isLandformName(text, f, collect))
    return true;
  if (words.length === 1 && isFunctionWordCompound(text, f)) return true;
  // A title alone before the name it introduces ("Saw ⟨Officer⟩ Foster"): the name is found on its
  // own; a title that is also a given name may be the person's ("Dean Foster").
  if (
    words.length === 1 &&
    titles.has(words[0]) &&
    /^[ \t]+\p{Lu}/u.test(text.slice(f.end, f.end + 3)) &&
    !isGivenName(f.original, undefined, collect)
  )
    return true;
  if (isTitleCaseWords(text, f, collect) || isTitleCaseHeading(text, f, collect) || isInThingRun(text, f, collect))
    return true;
  if (words.length === 1 && isMenuHeading(text, f)) return true;
  // A day or month alone that no name list holds as a given name ("Tirsdag:", not "April").
  if (words.length === 1 && calendarWords.has(words[0]) && !isGivenName(f.original, undefined, collect)) return true;
  // A car make after "my" (or with the possessive taken into the finding: "Mijn Volvo").
  const make = words.at(-1)!;
  if (words.length > 2 || !carMakes.has(make)) return false;
  const before = text.slice(Math.max(0, f.start - 16), f.start);
  return words.length === 2 ? ownerBefore.test(`${words[0]} `) : ownerBefore.test(before);
}

// A Swedish, Danish or Norwegian work watched or after its noun, or its maker after "af"/"av": the
// title only where none of its words is a given name or a surname ("Jeg ser Bamses Billedbog",
// not "Vi ser Anna i morgen" nor "ser vi på Solsidan, Erik …"), the maker as a full name.
function isWatchedWork(text: string, f: Finding, words: string[], collect: CollectContext | undefined): boolean {
  if (!cueLanguages(text, collect).some((l) => l === 'sv' || l === 'da' || l === 'nb')) return false;
  // The work's noun read into the finding at a sentence's start: "⟨Filmen Sällskapsresan⟩ ser vi".
  const noun = /^(\p{L}+)[ \t]+(?=\p{Lu})/u.exec(f.original);
  const shift = noun && afterNordicWorkNoun(`${noun[1]} `, noun[1].length + 1) ? noun[0].length : 0;
  const place = shift > 0 || afterNordicWorkNoun(text, f.start) ? 'title' : afterWatching(text, f.start);
  if (place === 'maker') return words.length > 1;
  const all = f.original.slice(shift).split(/\s+/u);
  // The title and its maker read as one finding: "Riget af Lars von Trier".
  const by = all.findIndex((w, k) => k > 0 && (w === 'af' || w === 'av'));
  const title = by > 0 && all.length - by > 2 ? all.slice(0, by) : all;
  return (
    place === 'title' &&
    /^\p{Lu}/u.test(title[0]) &&
    !f.original.includes(',') &&
    title.every((w) => !isGivenName(w, undefined, collect) && !isSurname(w, undefined, collect))
  );
}

// The weather of a Swedish, Danish or Norwegian diary day, which given names share: "Sol hela
// dagen", "sedan Storm från havet", "Sol og regn". A person there would take a verb.
const weatherWords = new Set('sol storm regn snö snø sne frost vind dimma tåke tåge blæst kuling'.split(' '));
const weatherAfter =
  /^[ \t]+(?:(?:hela|hele|heile)[ \t]+\p{Ll}|(?:från|fra|frå)[ \t]+(?:havet|sjön|fjorden|väster|öster|norr|söder|vest|øst|nord|syd|sør|sydväst|sydvest|nordväst|nordvest|sydost|nordost|nordøst|sørvest|sørøst)(?!\p{L})|(?:och|og|eller)[ \t]+(?:sol|storm|regn|snö|snø|sne|frost|vind|dimma|tåke|tåge|blæst|moln|skyer|skyar)(?!\p{L}))/iu;
function isNordicWeather(text: string, f: Finding): boolean {
  return weatherWords.has(f.original.toLowerCase()) && weatherAfter.test(text.slice(f.end, f.end + 40));
}

// A menu's word heading its own line before a day and a colon, or before a list: "Meny lördag:",
// "Menu:" and "- Köttbullar" below. Given names share "Meny"; a person there would not head a list.
const menuWords = new Set('meny menu menü menú menukaart jadłospis'.split(' '));
function isMenuHeading(text: string, f: Finding): boolean {
  if (!menuWords.has(f.original.toLowerCase())) return false;
  if (!/(?:^|\n)[ \t]*$/u.test(text.slice(Math.max(0, f.start - 8), f.start))) return false;
  const rest = /^[^\n]*/u.exec(text.slice(f.end))![0];
  const day = /^[ \t]+(\p{L}+)[ \t]*:?[ \t]*$/u.exec(rest)?.[1];
  if (day && calendarWords.has(day.toLowerCase())) return true;
  return (
    /^[ \t]*:?[ \t]*$/u.test(rest) &&
    /^\n[ \t]*[-–•*][ \t]/u.test(text.slice(f.end + rest.length, f.end + rest.length + 4))
  );
}

const andWord = /^[ \t]+(?:et|e|y|och|og|and)[ \t]+$/iu;
// One of them said to be a virtue or a feeling: "Clémence est une vertu", "Paz es una palabra".
const saidToBeWord =
  /^[ \t]+(?:est|è|es|é|är|er)[ \t]+(?:une?|una?|uma?|en|ett|et|min|mitt|mit)[ \t]+(?:vertu|qualité|valeur|sentiment|émotion|mot|virtù|qualità|valore|sentimento|emozione|parola|virtud|cualidad|valor|sentimiento|emoción|palabra|virtude|qualidade|emoção|palavra|dygd|känsla|ord|\p{L}*(?:blomma|blomst|blomster|blomme))(?!\p{L})/iu;
// The kind of thing before it, in one finding or just before: "Blomman Linnea", "treet Ask".
const kindNoun = /^(?:blomman|blomsten|blomstret|trädet|træet|treet|ordet|busken)$/iu;

function isNounNamePair(text: string, f: Finding, collect: CollectContext | undefined): boolean {
  if (f.type !== 'PERSON_NAME' || f.strength === 'strong') return false;
  const languages = cueLanguages(text, collect);
  const kind = /^(\p{L}+)[ \t]+(\p{Lu}\p{Ll}+)$/u.exec(f.original);
  if (kind && kindNoun.test(kind[1])) return isNounName(kind[2], languages);
  if (!/^\p{Lu}\p{Ll}+$/u.test(f.original)) return false;
  const kindBefore = /(\p{L}+)[ \t]+$/u.exec(text.slice(Math.max(0, f.start - 16), f.start))?.[1];
  if (kindBefore && kindNoun.test(kindBefore) && isNounName(f.original, languages)) return true;
  if (!isNounName(f.original, languages)) return false;
  if (saidToBeWord.test(text.slice(f.end, f.end + 40))) return true;
  const before = /(\p{Lu}\p{Ll}+)([ \t]+\p{L}+[ \t]+)$/u.exec(text.slice(Math.max(0, f.start - 40), f.start));
  if (before && andWord.test(before[2]) && isNounName(before[1], languages)) return true;
  const after = /^([ \t]+\p{L}+[ \t]+)(\p{Lu}\p{Ll}+)(?!\p{L})/u.exec(text.slice(f.end, f.end + 40));
  if (after !== null && andWord.test(after[1]) && isNounName(after[2], languages)) return true;
  // Two plants each at its place, side by side: "Rose ved trappen, Lind ved lågen".
  const atPlace = String.raw`[ \t]+(?:vid|ved|i|på|under|längs|langs)[ \t]+\p{Ll}+`;
  const placedBefore = new RegExp(String.raw`(\p{Lu}\p{Ll}+)${atPlace},[ \t]+$`, 'u').exec(
    text.slice(Math.max(0, f.start - 40), f.start),
  )?.[1];
  if (placedBefore && isNounName(placedBefore, languages) && new RegExp(`^${atPlace}`, 'u').test(text.slice(f.end)))
    return true;
  // A comma joins them the same way in a list of trees: "Björk, Ask och Lind växer".
  const commaBefore = /(\p{Lu}\p{Ll}+),[ \t]+$/u.exec(text.slice(Math.max(0, f.start - 24), f.start))?.[1];
  if (commaBefore && isNounName(commaBefore, languages)) return true;
  const commaAfter = /^,[ \t]+(\p{Lu}\p{Ll}+)(?!\p{L})/u.exec(text.slice(f.end, f.end + 24))?.[1];
  return !!commaAfter && isNounName(commaAfter, languages);
}

// A lone word joined by "and" to an ordinary stretch just dropped is the same kind of word
// ("Com Esperança e ⟨Luz⟩") where the language also writes it as a word.
const joinedByAnd = /^[ \t]*,?[ \t]+(?:and|und|et|e|y|en|och|og|i|oraz)[ \t]+$/iu;
function joinsDropped(text: string, f: Finding, dropped: readonly Finding[], collect: CollectContext | undefined) {
  if (f.type !== 'PERSON_NAME' || f.strength === 'strong' || /\s/u.test(f.original)) return false;
  if (!dropped.some((d) => d.end <= f.start && joinedByAnd.test(text.slice(d.end, f.start)))) return false;
  const languages = cueLanguages(text, collect);
  return isCommonWord(f.original, languages, collect) || isAmbiguousName(f.original, languages, collect);
}

// A name read on from a good wish through "from" ("Gelukkig Nieuwjaar van Lucas de Vries") or
// from a holiday through a comma, as a surname before its given name ("Pour la Fête de la
// Musique, Jade Petit joue") is the name after it: the wish is cut off, the person still masked.
const fromAfterWish = /^(?:[ \t]+(?:van|von|from|fra|från|de|da|di|od|z)[ \t]+|,[ \t]+)(?=\p{Lu})/u;
function pastGreeting(text: string, f: Finding, greetings: ReadonlyArray<[number, number]>): Finding {
  if (f.type !== 'PERSON_NAME' || isStrongSource(f)) return f;
  // A noun and what it is of, read with the person after its comma as a surname before a given
  // name ("Au Salon de l’Agriculture, Jade Petit a goûté"): the person alone.
  const comma = /^(.+?),[ \t]+(?=\p{Lu})/u.exec(f.original);
  if (comma && f.strength !== 'strong') {
    const head = { ...f, end: f.start + comma[1].length, original: comma[1] };
    if (isNounOfPhrase(text, head, undefined) || isElidedNoun(text, head)) {
      const start = f.start + comma[0].length;
      return { ...f, start, original: text.slice(start, f.end) };
    }
  }
  const wish = greetings.find(([s, e]) => s <= f.start && f.start < e && e < f.end);
  const from = wish && fromAfterWish.exec(text.slice(wish[1], f.end));
  if (!wish || !from) return f;
  const start = wish[1] + from[0].length;
  return { ...f, start, original: text.slice(start, f.end) };
}

// A market or a dish alone that the model reads as a place ("the Christmas ⟨Market⟩").
const isThingWordAlone = (f: Finding) => thingWords.has(f.original.toLowerCase());

export function withoutOrdinaryWords(text: string, findings: readonly Finding[], collect?: CollectContext): Finding[] {
  // Read once a name or organisation is to be judged: most texts hold none.
  let greetings: Array<[number, number]> | undefined;
  // A name run that reaches into a holiday of several words is the holiday read with its
  // neighbours ("Fermé le Mardi Gras", "Dia de Todos os Santos"), unless a strong cue found it.
  const inGreeting = (f: Finding) =>
    (greetings ??= greetingStretches(text)).some(
      ([s, e]) => (s <= f.start && f.end <= e) || (f.strength !== 'strong' && s < f.end && f.start < e),
    );
  // The text's people lists are read once, also when no collect's context is given.
  const lists = collect ?? collectContext(text);
  const dropped: Finding[] = [];
  const kept = findings
    .map((f) => pastGreeting(text, f, (greetings ??= greetingStretches(text))))
    .map((f) => pastPronounQuestion(text, f, collect))
    .filter((f) => {
      const keep =
        isStrongSource(f) ||
        (f.type === 'LOCATION'
          ? !isThingWordAlone(f)
          : !(f.type === 'PERSON_NAME' || f.type === 'ORGANIZATION') ||
            !(inGreeting(f) || isOrdinary(text, f, collect, lists) || isNounNamePair(text, f, collect)));
      if (!keep) dropped.push(f);
      return keep;
    });
  if (dropped.length === 0) return kept;
  return kept.filter((f) => isStrongSource(f) || !joinsDropped(text, f, dropped, collect));
}
