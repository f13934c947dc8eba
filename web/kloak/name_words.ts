// Word sets and acceptance tests for candidate person names (pattern rows and name passes).
import { isPlainAscii } from './dictionaries';

const words = (list: string): ReadonlySet<string> => new Set(list.split(/\s+/).filter(Boolean));

// French dishes, cheeses and what a menu line names them by; never a part of a person's name.
const dishWordList = `velouté potiron gratin galette galettes bûche blanquette bouillon crêpe crêpes quiche soupe purée
terrine rillettes cassoulet choucroute ratatouille bouillabaisse tartiflette raclette fondue daube navarin hachis clafoutis
flan fondant moelleux madeleine madeleines éclair macaron macarons profiteroles flottante brûlée confit magret camembert
reblochon roquefort comté munster cantal morbier époisses chaud`;
export const dishWords = words(dishWordList);
// Dishes whose every word may also stand in a name.
export const dishNames = new Set([
  'brie de meaux',
  'bœuf bourguignon',
  'tarte tatin',
  'pot-au-feu',
  'foie gras',
  'toast skagen',
  'flygande jacob',
  'biff lindström',
]);

export const notANamePart =
  words(`street st avenue ave road rd lane ln drive dr boulevard blvd way court ct place pl email phone
ssn iban payroll notes passport corporate home confidential employee account trust plan taxes tax information church baptist
city county district circuit appellant appellee clerk judges officer opinion memorandum decision act proceeding complaint
motion exhibit exhibits default discharge injunction stay servicing collection introduction violations violation validation
pretrial publication discrimination code rev states beach island ocean lake park salad soup steak schnitzel tartare risotto
pasta pizza burger sandwich frites fries carpaccio gnocchi ravioli lasagne lasagna bratwurst gulasch goulash croissant
baguette bruschetta tarte cutlet fillet filet dumpling noodles curry chowder resort club landmark historic national florida
outright corporation company bank funds fund holdings estate fiduciary trustee beneficiaries beneficiary probate policy
insurance ministries temple synagogue mosque llc inc corp dad mom father mother mum papa mama grandpa grandma brother sister
uncle aunt son daughter cousin chomage chômage brut imposable cotisations deductions déductions impot impôt impots impôts
maladie pension salaries salariés emploi minimum retenues credits crédits periode période prestation calcul net prestations
indemnite indemnité cotisable salarie salarié classe taux unites unités dependance dépendance recalculs redressements avances
creances créances particuliers postale fax tel téléphone telefonnummer telefonnummeret handynummer mobilnummer mobilnummeret
telefoonnummer cellulare telemóvel teléfono telefonu komórkowy sozialversicherungsnummer reisepassnummer reisepass
geburtsdatum matrikelnummer matricule paspoortnummer contrat location bail reglement règlement overeenkomst huur
huurovereenkomst ${dishWordList}`);

// Words of dishes, fairs, markets, feasts and meetings in the eleven languages, which no name list
// holds as a given name or surname: a run of capitalised words holding one is a menu line or an
// event ("Pierogi Ruskie", "Feria de Abril", "Walne Zebranie"), not a person.
export const thingWords =
  words(`market markets fair fairs festival festivals carnival fete feast meeting assembly bazaar crumble tart cake
pudding pie mess stew casserole roast tikka carbonara bolognese markt märkte weihnachtsmarkt flohmarkt christkindlmarkt
jahrmarkt volksfest kirmes sommerfest torte kuchen strudel grütze braten suppe knödel klöße spätzle versammlung
jahreshauptversammlung mercatino mercato fiera assemblea spaghetti tonnato vitello panna cotta tiramisù antipasti
piatti zuppa minestrone feria mercadillo fiesta fiestas asamblea paella tortilla crema gazpacho pulpo cochinillo arroz
entrantes postre postres churros salsa merluza sopa risotto feira festas assembleia bacalhau caldo pastel francesinha sobremesa sobremesas
kerstmarkt jaarmarkt rommelmarkt zomerfeest vergadering ledenvergadering appeltaart taart stamppot soep erwtensoep
hachee vla hagelslag poffertjes jarmark festyn kiermasz zebranie pierogi sernik kotlet bigos zupa szarlotka przystawki
gołąbki marché foire kermesse assemblée bœuf boeuf marknad julmarknad marked julemarked dessert nachtisch
toetje deser köttbullar frestelse flæsk fårikål lutefisk risalamande`);

export const nameStopWords =
  words(`a an the this file contrat lease bail reglement règlement overeenkomst huurovereenkomst
following plaintiff defendant industry environmental clean air united southern northern eastern western that these those how
what when where why who which whose have has had having do does did doing is are was were be been being can could would
should will shall may might must please thanks thank hello hi hey dear hallo hoi bonjour bonsoir salut coucou ciao hola
buenas olá oi hej hei cześć witam moin servus geachte beste cher chère estimado estimada gentile
prezada prezado geehrte geehrter geehrtes good great okay tell ask call text send write show give take let meet see talk
summarize summary extract translate review draft rewrite analyze analyse compare explain outline describe i we you they he
she it my your our their his her and or but if so not yes no north south east west new los san santa las fort mount port
yesterday today tonight tomorrow total montant montants heures assurance salaire salaires luxembourg matricule dossier fiche
agence adresse informations owned fiduciary management county love grilled roasted fried smoked baked steamed braised breaded
crispy spicy homemade poached marinated pickled sauteed sautéed seared classic seasonal mon mes ton tes notre nos votre vos
leur leurs pour sur dans avec sans chez vers entre sous après avant depuis pendant chaque`);

export const roleTitles =
  words(`chair chairman chairwoman chairperson president secretary director senator governor mayor
judge judges justice clerk appellant appellee plaintiff defendant officer ambassador minister speaker treasurer chancellor
dean provost congressman congresswoman representative commissioner administrator attorney general colonel captain admiral
founder chief`);

export const courtWords =
  words(`supreme district appeals appellate high tax circuit county magistrate family criminal civil
federal bankruptcy probate juvenile municipal superior claims sessions world international crown`);

export const nameParticles = words('van von de da di del della der den des ter ten het la le du bin ibn al el');

const articleParticles = words('der den des het');

export const titleWords = [
  'Monsieur',
  'Madame',
  'Mademoiselle',
  'Mevrouw',
  'Meneer',
  'Mr',
  'Mrs',
  'Ms',
  'Dr',
  'Prof',
  'M',
  'Mme',
  'Mlle',
  'Herr',
  'Frau',
  'Dhr',
  'Mevr',
  'Heer',
  'Sr',
  'Sra',
  'Sig',
  'Srta',
];

export const salutationWords = [
  'Geachte',
  'Beste',
  'Sehr geehrte',
  'Sehr geehrter',
  'Sehr geehrtes',
  'Cher',
  'Chère',
  'Estimado',
  'Estimada',
  'Gentile',
  'Prezado',
  'Prezada',
];

// Current and former heads of state of one country and their families, as written in text.
export const publicFigures = words(`donaldtrump trump melaniatrump ivankatrump joebiden biden jillbiden hunterbiden
barackobama obama michelleobama billclinton hillaryclinton clinton georgewbush georgebush laurabush georgehwbush
barbarabush jimmycarter ronaldreagan nancyreagan richardnixon geraldford johnfkennedy jfk jackiekennedy lyndonjohnson
dwighteisenhower`);

export function isPublicFigure(text: string): boolean {
  return publicFigures.has(text.toLowerCase().replace(/[.\s]/g, ''));
}

// The first parts a public figure's name can be written with, as isPublicFigure reads it.
const figureBeginnings: ReadonlySet<string> = new Set(
  [...publicFigures].flatMap((name) => [...Array(name.length - 1).keys()].map((n) => name.slice(0, n + 1))),
);
export function beginsPublicFigure(word: string): boolean {
  return figureBeginnings.has(word.toLowerCase().replace(/[.\s]/g, ''));
}

export function isWineryName(text: string): boolean {
  const plain = (isPlainAscii(text) ? text : text.normalize('NFD').replace(/\p{M}/gu, '')).toLowerCase();
  return (
    /^(?:chateau|domaine|bodega|weingut|tenuta|castello|winery)\b/.test(plain) || /\b(?:vineyard|winery)\b/.test(plain)
  );
}

const titlePattern = new RegExp(`^(?:${titleWords.join('|')})\\.?(?=\\s|$)`, 'i');
const salutationPattern = new RegExp(`^(?:${salutationWords.join('|').replace(/ /g, '\\s+')})(?=\\s|$)`, 'i');
const medicalEndings = /(?:ectomy|itis|osis|oma|pathy|plasty|gram|scopy|ectom)/;

interface Stripped {
  rest: string;
  hadTitleOrSalutation: boolean;
}

function stripSalutationAndTitle(text: string): Stripped {
  let rest = text.trim();
  let had = false;
  const sal = salutationPattern.exec(rest);
  if (sal) {
    rest = rest.slice(sal[0].length).trim();
    had = true;
  }
  const title = titlePattern.exec(rest);
  if (title) {
    rest = rest.slice(title[0].length).trim();
    had = true;
  }
  return { rest, hadTitleOrSalutation: had };
}

function lettersLower(word: string): string {
  return word.replace(/[^\p{L}]/gu, '').toLowerCase();
}

const isInitial = (w: string) => /^\p{Lu}\.?$/u.test(w);
const isAllCaps = (w: string) => /\p{L}/u.test(w) && w === w.toUpperCase() && w !== w.toLowerCase();
const isMixedCase = (w: string) => w !== w.toUpperCase();

export function nameTest(text: string, allowAllCaps = false): boolean {
  if (/[\r\n]/.test(text) || isPublicFigure(text) || isWineryName(text)) return false;
  const { rest, hadTitleOrSalutation } = stripSalutationAndTitle(text);
  const raw = rest.split(/\s+/).filter(Boolean);
  const hadParticle = raw.some((w) => nameParticles.has(w.toLowerCase()));
  const parts = raw.filter((w) => !nameParticles.has(w.toLowerCase()) && !isInitial(w));
  if (parts.length < 2) return false;
  const first = lettersLower(parts[0]);
  const last = lettersLower(parts[parts.length - 1]);
  if (first === '' || nameStopWords.has(first) || notANamePart.has(last)) return false;
  const capsAllowed = allowAllCaps || hadTitleOrSalutation;
  if (parts.every(isAllCaps) && !hadParticle && !capsAllowed) return false;
  const hasMixed = parts.some(isMixedCase);
  for (let i = 0; i < parts.length; i++) {
    const word = parts[i];
    const letters = lettersLower(word);
    if (letters.length < 2) return false;
    if (letters.length === 2 && i > 0) return false;
    if (/^\p{Lu}{2,5}$/u.test(word) && !hadParticle && !capsAllowed && !(hasMixed && i > 0)) return false;
    for (const run of word.toLowerCase().match(/\p{L}+/gu) ?? []) {
      if (notANamePart.has(run) || nameStopWords.has(run) || roleTitles.has(run) || thingWords.has(run)) return false;
    }
    if (medicalEndings.test(letters)) return false;
  }
  return true;
}

function singleWordAccepted(word: string): boolean {
  const letters = lettersLower(word);
  return letters.length >= 2 && !nameStopWords.has(letters) && !notANamePart.has(letters) && !roleTitles.has(letters);
}

export function titleNameTest(text: string): boolean {
  const { rest } = stripSalutationAndTitle(text);
  const parts = rest.split(/\s+/).filter((w) => w && !nameParticles.has(w.toLowerCase()));
  if (parts.length === 1) return singleWordAccepted(parts[0]);
  return nameTest(text, true);
}

export function labelNameTest(text: string): boolean {
  const parts = text
    .trim()
    .split(/\s+/)
    .filter((w) => w && !nameParticles.has(w.toLowerCase()));
  if (parts.length === 1) return singleWordAccepted(parts[0]);
  return nameTest(text, true);
}

export function surnameFirstTest(text: string): boolean {
  const comma = text.indexOf(',');
  if (comma < 0) return false;
  const before = text.slice(0, comma).trim();
  const after = text.slice(comma + 1).trim();
  if (!before || !after) return false;
  const afterWords = after.split(/\s+/).filter(Boolean);
  if (afterWords.length < 1 || afterWords.length > 3) return false;
  const beforeWords = before.split(/\s+/).filter(Boolean);
  if (notANamePart.has(lettersLower(beforeWords[beforeWords.length - 1]))) return false;
  // An article is a particle only behind "von", "van" and the like ("von der Heide"); alone it
  // is the sentence's article ("Anbei der Bericht, Jonas").
  const hasParticle = beforeWords.some(
    (w, k) =>
      nameParticles.has(w.toLowerCase()) &&
      !(articleParticles.has(w.toLowerCase()) && !nameParticles.has((beforeWords[k - 1] ?? '').toLowerCase())),
  );
  const allCapsLong = beforeWords.every((w) => isAllCaps(w) && lettersLower(w).length >= 3);
  if (!hasParticle && !allCapsLong) return false;
  return nameTest(`${after} ${before}`.replace(/,/g, ''));
}

// Virtues, feelings and times of day that are also given names, by language: two of them joined
// by "and" ("Joie et Bonheur", "Speranza e Luce") are the words, where a given name that is no
// such word beside them ("Aurora e Marco") keeps both people.
const nounNames: Record<string, Set<string>> = Object.fromEntries(
  Object.entries({
    fr: 'joie bonheur espoir clémence patience constance espérance aurore prudence grâce félicité paix harmonie victoire fidélité liberté lumière étoile fleur sagesse tendresse douceur bonté beauté charité gloire',
    it: 'speranza luce gioia pace fede serena aurora grazia letizia felicità armonia vittoria fortuna costanza clemenza prudenza stella',
    es: 'esperanza luz paz alegría gloria consuelo fe aurora caridad piedad armonía victoria fortuna constancia clemencia estrella',
    pt: 'esperança luz paz alegria glória fé saudade aurora graça caridade harmonia vitória fortuna constância clemência estrela',
    sv: 'frid glädje hopp ljus tro kärlek lycka sol stjärna lilja ros linnea storm viol vallmo björk vår ask lind',
    da: 'rose lilje viol birk ask bøg storm sol lind',
    nb: 'rose nellik fiol lilje bjørk ask rogn storm sol vår lind',
  }).map(([lang, words]) => [lang, new Set(words.split(' '))]),
);
export function isNounName(word: string, languages: readonly string[]): boolean {
  const key = word.toLowerCase();
  const where = languages.length > 0 ? languages : Object.keys(nounNames);
  return where.some((l) => nounNames[l]?.has(key) ?? false);
}
