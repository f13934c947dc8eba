// Script and language routing from letter counts and stop words. Reads at most 8,000 characters.
import { commonWordCounts } from './dictionaries';
import { type CollectContext, perText } from './collect_context';

const words = (list: string): ReadonlySet<string> => new Set(list.split(/\s+/).filter(Boolean));

export const routedLanguages = ['de', 'nl', 'fr', 'es', 'it', 'pt', 'sv', 'da', 'nb', 'pl', 'en'] as const;
export type RoutedLanguage = (typeof routedLanguages)[number];

export const stopWords: Readonly<Record<RoutedLanguage, ReadonlySet<string>>> = {
  en: words(`the and that this with from have were was for not my what how did had you your are can about he she
they be been will would should could just but if at by does dont don't ur pls please thanks hi hey
who why when where today tomorrow need want get got his her our their them him i'm it's can't cant
wont won't say some there here all any one out up`),
  de: words(`der die das und ist nicht ich du er sie es wir ihr mit von zu den dem des ein eine einen einem einer
auf für bei aus nach wie was wer wo warum wann auch noch schon aber oder wenn dass mein meine dein
deine sein seine unser bin bist sind war waren hat habe haben wird werden kann können muss hallo
danke bitte heute morgen gestern hier da dann jetzt nur sehr gut ja nein mir`),
  nl: words(`de het een en van is niet ik je jij hij zij wij we jullie ze met voor op aan bij uit naar hoe wat
wie waar waarom wanneer ook nog al maar of als dat dit die mijn jouw zijn haar ons onze hun ben bent
was waren heeft heb hebben wordt worden kan kunnen moet hallo hoi dank bedankt alsjeblieft vandaag
morgen gisteren hier daar dan nu alleen erg`),
  fr: words(`le la les un une des et est pas je tu il elle nous vous ils elles avec pour sur dans de du au aux
par chez comment quoi qui où pourquoi quand aussi encore déjà mais ou si que ce cette ces mon ma mes
ton ta tes son sa ses notre nos votre vos leur leurs suis es sommes êtes sont était ai as avons avez
ont sera peut doit bonjour salut merci aujourd'hui demain hier ici là alors maintenant seulement
très`),
  es: words(`el la los las un una unos unas y es no yo tú él ella nosotros vosotros ellos ellas con para por en
de del al cómo qué quién dónde cuándo también todavía ya pero o si que este esta estos estas mi mis
tu tus su sus nuestro nuestra soy eres somos son era fue ha he han será puede debe hola gracias hoy
mañana ayer aquí allí entonces ahora solo muy bien sí me`),
  it: words(`il lo la i gli le un una uno e è non io tu lui lei noi voi loro con per su in di del della dei al
alla da come cosa chi dove perché quando anche ancora già ma o se che questo questa questi queste
quello mio mia miei mie tuo tua suo sua nostro nostra sono sei siamo siete era ho hai ha abbiamo
hanno sarà può deve ciao grazie oggi domani ieri qui lì allora adesso`),
  pt: words(`o a os as um uma uns umas e é não eu tu ele ela nós vós eles elas com para por em de do da dos das
no na ao como quê quem onde porque quando também ainda já mas ou se que este esta isto esse essa meu
minha meus minhas teu tua seu sua nosso nossa sou és somos são era foi tenho tem temos têm será pode
deve olá oi obrigado obrigada`),
  sv: words(`och att det som en ett är inte jag du han hon vi ni de med för på av till från hur vad vem var
varför när också redan men eller om den detta min mitt mina din ditt hans hennes vår våra deras har
hade kan ska hej tack idag imorgon igår dag morgon här`),
  da: words(`og at det som en et er ikke jeg du han hun vi de med for på af til fra hvordan hvad hvem hvor
hvorfor når også men eller om den min mit mine din dit hans hendes vores har kan skal hej tak i dag siger
sagde`),
  nb: words(`og at det som en et er ikke jeg du han hun vi dere de med for på av til fra hvordan hva hvem hvor
hvorfor når også men eller om den min mitt mine din ditt hans hennes vår våre har hadde kan skal hei
takk i dag sier igjen meg deg`),
  pl: words(`i w na z do nie jest to że się jak co kto gdzie dlaczego kiedy też już ale lub czy ten ta te tego
mój moja moje twój twoja jego jej nasz nasza wasz ich jestem jesteś jesteśmy są był była było mam
masz ma mamy będzie może musi cześć dzień dobry dziękuję proszę dziś jutro wczoraj tu tam teraz
tylko bardzo dobrze tak mnie ci mi od po przez`),
};

export interface LanguageRoute {
  script: 'han' | 'latin' | 'other';
  language: string;
  useEnglishOnnx: boolean;
  useAppleNer: boolean;
  untitledTitleCasePerson: boolean;
}

const routerLimit = 8000;

function isHan(cp: number): boolean {
  return (
    (cp >= 0x3400 && cp <= 0x4dbf) ||
    (cp >= 0x4e00 && cp <= 0x9fff) ||
    (cp >= 0xf900 && cp <= 0xfaff) ||
    (cp >= 0x20000 && cp <= 0x2ceaf)
  );
}

function isLatinLetter(cp: number): boolean {
  return (cp >= 65 && cp <= 90) || (cp >= 97 && cp <= 122) || (cp >= 0xc0 && cp <= 0x17f && cp !== 0xd7 && cp !== 0xf7);
}

function scriptOf(text: string): LanguageRoute['script'] {
  let han = 0;
  let latin = 0;
  for (let i = 0; i < text.length; i++) {
    let cp = text.charCodeAt(i);
    if (cp >= 0xd800 && cp <= 0xdbff && i + 1 < text.length) {
      const low = text.charCodeAt(i + 1);
      if (low >= 0xdc00 && low <= 0xdfff) {
        cp = (cp - 0xd800) * 0x400 + (low - 0xdc00) + 0x10000;
        i++;
      }
    }
    if (isHan(cp)) han++;
    else if (isLatinLetter(cp)) latin++;
  }
  if (han >= 8 && han >= latin) return 'han';
  if (latin >= 8) return 'latin';
  if (han > 0 && han >= latin) return 'han';
  if (latin > 0) return 'latin';
  return 'other';
}

// For each stop word the languages it belongs to, in routing order: one lookup per word.
const stopWordLanguages = new Map<string, RoutedLanguage[]>();
for (const lang of routedLanguages)
  for (const word of stopWords[lang]) {
    const langs = stopWordLanguages.get(word);
    if (langs) langs.push(lang);
    else stopWordLanguages.set(word, [lang]);
  }

function stopWordCounts(words: readonly string[]): Map<RoutedLanguage, number> {
  const counts = new Map<RoutedLanguage, number>();
  for (const word of words) {
    const langs = stopWordLanguages.get(word);
    if (langs) for (const lang of langs) counts.set(lang, (counts.get(lang) ?? 0) + 1);
  }
  return counts;
}

// Below this many stop words of the leading language a text is too short to tell by them: one
// shared word ("to" is Polish too) would decide. Such a text is English when more of its words
// are frequent English words than frequent words of any other language, and another language
// when at least this many of its words are frequent in that language and in no other half as
// many ("Mittwoch: Mia hilft" has no German stop word and one Italian one).
const fewStopWords = 3;
const fewCommonWords = 2;

function wordsOf(text: string): string[] {
  return (
    text
      .normalize('NFC')
      .toLowerCase()
      .replace(/\u2019/g, "'")
      .match(/\p{L}+(?:'\p{L}+)*/gu) ?? []
  );
}

function languageCounts(text: string): Map<RoutedLanguage, number> {
  const words = wordsOf(text);
  const stops = stopWordCounts(words);
  if (Math.max(0, ...stops.values()) >= fewStopWords) return stops;
  const common = commonWordCounts(words);
  const english = common.get('en') ?? 0;
  const others = Math.max(0, ...[...common].filter(([lang]) => lang !== 'en').map(([, n]) => n));
  if (english > others) return new Map([['en', english]]);
  // The lists share many loan words: the leader must have twice the frequent words of any other.
  const [[lang, lead] = ['', 0], [, runnerUp] = ['', 0]] = [...common].sort((a, b) => b[1] - a[1]);
  return lead >= fewCommonWords && lead >= 2 * runnerUp ? new Map([[lang as RoutedLanguage, lead]]) : stops;
}

function leaders(counts: Map<RoutedLanguage, number>): RoutedLanguage[] {
  let best = 0;
  for (const n of counts.values()) best = Math.max(best, n);
  if (best === 0) return [];
  return routedLanguages.filter((l) => counts.get(l) === best);
}

interface HeadFacts {
  script: LanguageRoute['script'];
  head: string;
  top: RoutedLanguage[];
}

// The script and leading languages of the text's head, shared by the router and the candidates.
function headFacts(text: string, ctx: CollectContext | undefined): HeadFacts {
  return perText(ctx, 'headFacts', text, () => {
    const head = text.slice(0, routerLimit);
    const script = scriptOf(head);
    return { script, head, top: script === 'latin' ? leaders(languageCounts(head)) : [] };
  });
}

export function routeLanguage(text: string, ctx?: CollectContext): LanguageRoute {
  const { script, head, top } = headFacts(text, ctx);
  if (script === 'han') {
    return { script, language: 'zh', useEnglishOnnx: false, useAppleNer: true, untitledTitleCasePerson: false };
  }
  if (script === 'other') {
    return {
      script,
      language: 'und',
      useEnglishOnnx: false,
      useAppleNer: true,
      untitledTitleCasePerson: /\p{Lu}/u.test(head),
    };
  }
  let language = 'und';
  let nonEnglish = false;
  if (top.length === 1) language = top[0];
  else if (top.length > 1) {
    if (top.includes('en')) language = 'en';
    else nonEnglish = true;
  }
  const useEnglishOnnx = !nonEnglish && (language === 'en' || language === 'und');
  return { script, language, useEnglishOnnx, useAppleNer: !useEnglishOnnx, untitledTitleCasePerson: language !== 'de' };
}

export function detectorRoute(route: LanguageRoute): 'onnx' | 'none' {
  if (route.script === 'han') return 'none';
  return route.useEnglishOnnx ? 'onnx' : 'none';
}

export function candidateLanguages(text: string, ctx?: CollectContext): string[] {
  const { script, top } = headFacts(text, ctx);
  if (script !== 'latin') return [];
  return top.includes('en') ? ['en'] : [...top];
}
