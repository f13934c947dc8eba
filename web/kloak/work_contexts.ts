// Works and their makers told by the sentence around them, in the eleven languages: the title
// read right after a verb of reading ("Vi leser Kristin Lavransdatter"), its author after the
// title's "by" ("… av Sigrid Undset"), and the performers heard after a verb of listening ("och
// lyssnar på Evert Taube och Cornelis Vreeswijk"). Canon lists cannot hold every book and singer;
// the sentence's shape names them public all the same.

import { isGivenName } from './dictionaries';

const readingVerbs = new Set(
  `read reading reads reread rereading lire lese lesen liest las lesen lis lit lisons lisez relis relit relisons leggo
leggiamo legge leggete rileggo rileggiamo leo lee leemos releo leio lê lemos releio lees leest lezen lazen herlees
läser läste läst läs läsa læser læste læst læs leser leste les czytam czytamy czyta czytacie czytałem czytałam`.split(
    /\s+/,
  ),
);

// Verbs of listening with the word that joins them to what is heard.
const listeningVerbs =
  /(?:^|[^\p{L}])(?:listen(?:ing|ed|s)? to|höre|hören|hört|hörst|écoute|écoutons|écoutez|ascolto|ascoltiamo|ascolta|escucho(?: a)?|escuchamos(?: a)?|escucha(?: a)?|ouço|ouvimos|ouve|luister(?:en|t)?(?: ik| wij| we)? naar|lyssnar(?: jag| vi)? på|lyssnade(?: jag| vi)? på|lytter(?: jeg| vi)? til|lyttet til|hører(?: jeg| vi)?(?: på)?|hørte(?: på)?|hører til|słucham|słuchamy|słucha)[ \t]+/giu;

// Nouns of a work that names its maker after "by": songs, books, poems, plays, operas.
const workNouns = new Set(
  `song songs album novel novels book books poem poems play opera symphony painting paintings lied lieder album
roman romane buch gedicht gedichte theaterstück oper sinfonie chanson chansons livre poème poèmes pièce opéra
canzone canzoni romanzo libro poesia poesie canción canciones novela poema poemas canção canções romance livro peça
liedje nummer boek gedicht gedichten toneelstuk låt låten låtar skiva skivan romanen bok boken dikt dikter diktsamling
pjäs sang sangen sange plade pladen romanen bog bogen digt digte stykke plate plata boka skuespill piosenka piosenkę
powieść książka książkę wiersz wiersze tavla tavlan tavlor målning målningar tableau tableaux toile toiles malerier
maleri maleriet bilde bilder schilderij schilderijen quadro quadri cuadro cuadros quadros gemälde bilder obraz obrazy`.split(
    /\s+/,
  ),
);

const byWords = new Set('by von de di du van av af przez'.split(' '));
const andWords = new Set('and und et e y en och og i oraz'.split(' '));

const word = /[\p{L}'’.-]+/u;
const capitalised = /^\p{Lu}/u;

// The sentence before `at`, at most 160 characters back.
function sentenceBefore(text: string, at: number): string {
  const window = text.slice(Math.max(0, at - 160), at);
  const cut = Math.max(window.search(/[.!?;\n](?=[^.!?;\n]*$)/u), -1);
  return cut < 0 ? window : window.slice(cut + 1);
}

// Whether the words are a list of capitalised names joined by commas and "and" words, each name
// its own run of capitalised words: what a list of performers or authors looks like.
function isNameList(words: readonly string[]): boolean {
  if (words.length === 0) return true;
  let inName = false;
  for (const w of words) {
    // A semicolon or colon ends the list: "av Vilhelm Moberg; Alva Lindqvist håller …" goes on
    // with someone else.
    if (/[;:]$/u.test(w)) return false;
    const bare = w.replace(/,$/u, '');
    if (capitalised.test(bare) || (inName && byWords.has(bare))) {
      inName = !w.endsWith(',');
      continue;
    }
    if (!andWords.has(bare.toLowerCase()) || !inName) return false;
    inName = false;
  }
  // Ending inside a name, the finding goes on with it ("García ⟨Lorca⟩").
  return true;
}

// The subject a verb takes after it where the sentence opens with something else ("I helgen
// läser jag …", "Deze week lees ik …").
const subjectsAfterVerb = new Set('i ich wir je nous io noi yo eu nós ik wij we jag vi jeg ja my'.split(' '));

// The finding's place after a verb of reading: the title itself ("read ⟨Mrs Dalloway⟩"), the
// author after a title and its "by", or more authors after them.
function afterReading(words: readonly string[]): boolean {
  // "Les" and "Las" with a capital open a title ("Les Misérables"), not the Norwegian "read".
  const verbAt = words.findLastIndex((w) => readingVerbs.has(w.toLowerCase()) && !/^L[ae]s$/u.test(w));
  if (verbAt < 0) return false;
  const rest = words.slice(verbAt + 1);
  if (subjectsAfterVerb.has(rest[0]?.toLowerCase())) rest.shift();
  if (rest.length === 0) return true;
  // The title: a capitalised word and up to five more, then "by" and the authors so far.
  if (!capitalised.test(rest[0])) return false;
  const by = rest.findIndex((w, k) => k > 0 && byWords.has(w));
  // A title and its author in the genitive, with no "by": "czytam Chłopów ⟨Władysława Reymonta⟩".
  if (by < 0) return rest.length <= 2 && rest.every((w) => capitalised.test(w));
  // The title may hold the "by" word itself: "Voyage au bout de la nuit de ⟨Louis-Ferdinand Céline⟩".
  return rest.some((w, k) => k >= by && k <= 6 && byWords.has(w) && isNameList(rest.slice(k + 1)));
}

// Swedish, Danish and Norwegian verbs of watching, with "på" or a subject after them or not:
// "Jeg ser Bamses Billedbog", "ser vi på Solsidan", "Jag har sett Fanny och Alexander".
const watchingVerbs = new Set('ser såg sett set tittar tittade kollar kollade'.split(' '));
const watchingSubjects = new Set('vi jag jeg du ni dere I man'.split(' '));

/** Where the finding stands after a verb of watching: 'title' right after it (the caller tells a
 * title from someone seen), 'maker' after a title and its "af"/"av" ("Vi ser Riget af ⟨Lars von
 * Trier⟩", "Vi så Festen og Jagten af ⟨Thomas Vinterberg⟩"). */
export function afterWatching(text: string, start: number): 'title' | 'maker' | undefined {
  const before = sentenceBefore(text, start);
  if (!/(?:^|[ \t])$/u.test(before)) return undefined;
  const words = before.split(/[ \t]+/u).filter((w) => word.test(w));
  const verbAt = words.findLastIndex((w) => watchingVerbs.has(w.toLowerCase()) || w.toLowerCase() === 'så');
  if (verbAt < 0) return undefined;
  const verb = words[verbAt].toLowerCase();
  const rest = words.slice(verbAt + 1);
  if (watchingSubjects.has(rest[0]?.toLowerCase())) rest.shift();
  if (rest[0]?.toLowerCase() === 'på') rest.shift();
  // "så" is also "then" and "so": only a maker after a title reads it as "saw".
  if (rest.length === 0) return verb === 'så' ? undefined : 'title';
  if (!capitalised.test(rest[0])) return undefined;
  const by = rest.findIndex((w, k) => k > 0 && (w === 'af' || w === 'av'));
  return by > 0 && by <= 6 && isNameList(rest.slice(by + 1)) ? 'maker' : undefined;
}

/** Whether a Swedish, Danish or Norwegian work's noun stands right before: "Filmen ⟨Sällskapsresan⟩
 * ser vi varje jul". The caller tells a title from a person ("boken Anna gav mig"). */
export function afterNordicWorkNoun(text: string, start: number): boolean {
  const noun = /(?:^|[^\p{L}])(\p{L}+)[ \t]+$/u.exec(text.slice(Math.max(0, start - 24), start))?.[1];
  return !!noun && noun.length > 3 && nordicWorkNouns.has(noun.toLowerCase());
}
const nordicWorkNouns = new Set(
  `filmen serien låten sången sangen boken bogen boka romanen pjäsen stykket dikten digtet diktet albumet
albummet skivan pladen plata programmet programmet tavlan maleriet`.split(/\s+/),
);

// Verbs of watching a show that names it with no quotation marks: "we binge ⟨Succession⟩",
// "schauen wir ⟨Tatort⟩", "guardo ⟨Montalbano⟩". Not those of seeing a person ("sehen", "ver").
const showWatchingVerbs = new Set(
  `binge binged bingeing watch watched watching rewatch schauen schauten gucken guckten guardo guardiamo guardate
vemos vimos veo assistimos kijken keken kijk oglądamy oglądam obejrzeliśmy obejrzałem obejrzałam`.split(/\s+/),
);

// The show's title right after a verb of watching, its subject between or not; a given name there
// is someone watched ("we watch Emma at her school play").
function afterShowVerb(words: readonly string[], finding: string): boolean {
  const verbAt = words.length - 1 - (subjectsAfterVerb.has(words.at(-1)?.toLowerCase() ?? '') ? 1 : 0);
  if (verbAt < 0 || !showWatchingVerbs.has(words[verbAt].toLowerCase())) return false;
  const first = /^\p{L}+/u.exec(finding)?.[0];
  return first !== undefined && capitalised.test(first) && !isGivenName(first);
}

// A work after "then" on a line a film night or a book club opens: "Filmavond: Turks Fruit
// en daarna ⟨Soldaat van Oranje⟩", "Club de lectura: … «Niebla» y después ⟨Marianela⟩".
const worksHeading =
  /^[ \t]*(?:film night|movie night|book club|reading group|filmabend|lesekreis|buchclub|serata cinema|circolo di lettura|noche de cine|club de lectura|noite de cinema|clube de leitura|filmavond|leesclub|boekenclub|wieczór filmowy|klub książki|soirée ciné|soirée cinéma|club de lecture|filmkväll|bokcirkel|filmaften|læsekreds|filmkveld|lesesirkel)[ \t]*:/iu;
const thenBefore =
  /(?:^|[ \t,])(?:(?:and|und|e|y|en|et|i|og|och|oraz)[ \t]+)?(?:then|afterwards|danach|dann|anschließend|poi|dopo|después|luego|depois|daarna|potem|puis|ensuite|sedan|derefter|deretter|etterpå)[ \t]+$/iu;
// The first work, right after the heading's colon, where "then" and the next work follow it:
// "Film night: ⟨Brief Encounter⟩, then The Third Man".
const thenAfter =
  /^[ \t]*,?[ \t]*(?:(?:and|und|e|y|en|et|i|og|och|oraz)[ \t]+)?(?:then|afterwards|danach|dann|anschließend|poi|dopo|después|luego|depois|daarna|potem|puis|ensuite|sedan|derefter|deretter|etterpå)[ \t]+\P{Ll}/u;
function isNextTitleOfHeading(text: string, start: number, end: number): boolean {
  const lineStart = text.lastIndexOf('\n', start - 1) + 1;
  const line = text.slice(lineStart, start);
  if (!worksHeading.test(line)) return false;
  const first = /:[ \t]*$/u.test(line) && thenAfter.test(text.slice(end, end + 40));
  if (!first && !thenBefore.test(line)) return false;
  // A full name there is someone's turn ("then Tamsin Quellby hosts").
  const words = text.slice(start, end).split(/\s+/u);
  // The first work of one word may be the host's given name ("Film night: Emma, then Jaws").
  return (words.length === 1 && !first) || !isGivenName(words[0]);
}

// The maker after a work's noun and "by", with the work's title between or not: "a song by ⟨Evert
// Taube⟩", "romanen Utvandrarna av ⟨Vilhelm Moberg⟩". Read for a full name only: "ein Lied von
// Anna" may be Anna's.
function afterWorkNoun(words: readonly string[], finding: string): boolean {
  if (!/\s/u.test(finding.trim())) return false;
  const by = words.length - 1;
  if (by < 1 || !byWords.has(words[by])) return false;
  for (let k = by - 1; k >= 0 && k >= by - 5; k--) {
    if (workNouns.has(words[k].toLowerCase())) return true;
    if (!capitalised.test(words[k])) return false;
  }
  return false;
}

// Verbs of watching and seeing, and the nouns of works seen or heard, that a quoted title follows:
// "Vi såg "Ronja"", "Film préféré : « Léon »", "On écoute « Céline »".
const seeingVerbs = new Set(
  `saw seen watch watched watching sah sehen gesehen schauen schauten vu vus vue voir regardé regarde regardons
regardez visto vedo vediamo guardato guardo vi vimos vemos ver assisti assistimos vimos zag zagen gezien kijken
keken såg sett ser tittar tittade så set ser så sett widziałem widziałam widzieliśmy oglądam oglądamy`.split(/\s+/),
);
const titleNouns =
  /(?:lecture|boktips|lästips|film|filmen|films|filmer|filme|filmes|movie|serie|série|series|serien|song|låt|låten|sang|sangen|chanson|canzone|canción|canção|liedje|lied|album|albumet|skiva|skivan|plade|plata|titre|titel|titolo|título|tytuł|piosenka|pièce|pjäs|play|book|bok|boken|bog|livre|libro|livro|boek|buch|książka|roman|romanen|dikt|poème)$/iu;
// Verbs of choosing a work before its quoted title ("picked "Rebecca"", "ha scelto «Pinocchio»"),
// and the participles after it ("hat „Momo“ vorgeschlagen").
const choosingVerbs = new Set(
  `picked chose chosen suggested recommended proposed gewählt scelto proposto consigliato eligió elegido propuso
recomendó escolheu sugeriu recomendou koos gekozen wybrał wybrała poleciła polecił`.split(/\s+/),
);
const choosingAfter = new Set(
  `vorgeschlagen empfohlen gewählt ausgesucht gelesen gesehen voorgesteld gekozen gelezen gezien aangeraden`.split(
    /\s+/,
  ),
);
const openingQuote = /[«"“”„‘*_]$/u;
const listeningVerbAtEnd = new RegExp(`${listeningVerbs.source}$`, 'iu');
const titleAfterTitle =
  /([»"”’*_])[ \t\u00a0\u202f]*,?[ \t]*(?:(?:et|and|und|och|og|e|y|i|en|puis|then|dann|poi|luego|depois|daarna|sedan|så|potem|och sedan|et puis|og så)[ \t]+)?$/u;
// The opening mark of a closing one.
const matching: Record<string, string> = { '»': '«', '”': '“', '’': '‘' };
const closingQuote = /^[»"”“’*_]/u;

// A title in quotation marks or emphasis, whole, after a verb of seeing, reading or listening or a
// work's noun (a colon between): "Favoritfilm: "Jägarna"", "On a vu « Lucy »".
function isQuotedTitle(text: string, start: number, end: number): boolean {
  const head = text.slice(Math.max(0, start - 2), start).replace(/[ \t\u00a0\u202f]+$/u, '');
  const tail = text.slice(end, end + 2).replace(/^[ \t\u00a0\u202f]+/u, '');
  if (!openingQuote.test(head) || !closingQuote.test(tail)) return false;
  const quoteAt = text.lastIndexOf(head.at(-1)!, start - 1);
  const raw = sentenceBefore(text, quoteAt);
  const before = raw.replace(/[ \t:\u00a0\u202f]+$/u, '');
  // The next title of a list of them: "« Céline » et « Jacques »", ""Ronja" och sedan "Mio"".
  const listed = titleAfterTitle.exec(raw);
  if (listed) {
    const close = quoteAt - raw.length + listed.index;
    // Swedish and Finnish open with the closing mark too: ”Astrid”.
    const opener = Math.max(
      text.lastIndexOf(matching[listed[1]] ?? listed[1], close - 1),
      text.lastIndexOf(listed[1], close - 1),
    );
    const open = Math.max(opener, close - 80);
    const inner = /^[«"“”„‘*_][ \t\u00a0\u202f]*/u.exec(text.slice(open, close));
    if (inner && close - open > inner[0].length)
      return isQuotedTitle(
        text,
        open + inner[0].length,
        close - /[ \t\u00a0\u202f]*$/u.exec(text.slice(open, close))![0].length,
      );
  }
  const words = before.split(/[ \t]+/u).filter((w) => word.test(w));
  const last = words.slice(-3).map((w) => w.toLowerCase().replace(/[,:;]+$/u, ''));
  if (last.length === 0) return false;
  // The work's noun right before ("la chanson « Belle »", "Favoritfilm:"), or a verb of the
  // senses among the last words, with its subject or "på"/"to" after it.
  if (titleNouns.test(last.at(-1)!) || last.slice(-2).some((w) => titleNouns.test(w) && w.length > 3)) return true;
  const next = /^[»"”“’*_][ \t]*(\p{L}+)/u.exec(text.slice(end, end + 40))?.[1]?.toLowerCase();
  if ((next && choosingAfter.has(next)) || last.some((w) => choosingVerbs.has(w))) return true;
  return last.some((w) => seeingVerbs.has(w) || readingVerbs.has(w)) || listeningVerbAtEnd.test(`${before} `);
}

/** Whether the name-like finding at [start, end) is a work or its maker by its sentence. A
 * possessive after it ("read Anna Berg's letter") is a person's. */
export function isWorkOrMaker(text: string, start: number, end: number): boolean {
  if (/^['’]s?\b/u.test(text.slice(end, end + 2)) || /['’]s$/u.test(text.slice(start, end))) return false;
  // The verb read into the finding at a sentence start: "⟨Lemos Memorial⟩ do Convento".
  const first = /^\p{L}+/u.exec(text.slice(start, end))?.[0];
  if (first && first.length < end - start && readingVerbs.has(first.toLowerCase())) return true;
  if (isQuotedTitle(text, start, end) || isNextTitleOfHeading(text, start, end)) return true;
  const before = sentenceBefore(text, start);
  // The maker after a quoted title and its "by": "« Chanson douce » de ⟨Leïla Slimani⟩". A full
  // name only, as after a work's noun.
  const quotedBy = /([»"”’*_])[ \t\u00a0\u202f]*(?:by|von|de|di|du|van|av|af|przez)[ \t]+$/u.exec(before);
  if (quotedBy && /\s/u.test(text.slice(start, end).trim())) {
    // The quoted stretch must itself read as a title: "Ett brev från "Kontoret" av Erik Lund" is a
    // letter's sender.
    const close = start - before.length + quotedBy.index;
    const open = Math.max(
      text.lastIndexOf(matching[quotedBy[1]] ?? quotedBy[1], close - 1),
      text.lastIndexOf(quotedBy[1], close - 1),
    );
    const inner = /^[«"“”„‘*_][ \t\u00a0\u202f]*/u.exec(text.slice(open, close));
    if (open >= 0 && close - open < 80 && inner && isQuotedTitle(text, open + inner[0].length, close)) return true;
  }
  if (!/(?:^|[ \t])$/u.test(before)) return false;
  const words = before.split(/[ \t]+/u).filter((w) => word.test(w));
  if (afterReading(words) || afterWorkNoun(words, text.slice(start, end))) return true;
  if (afterShowVerb(words, text.slice(start, end))) return true;
  // The performers heard, the first or more after it: "lyssnar på Evert Taube och ⟨Cornelis
  // Vreeswijk⟩". A lone given name right after the verb is someone talking ("lyssnar på Anna"):
  // a performer is read by a full name.
  const since = heardSince(before);
  if (!since) return false;
  if ((since.length > 0 || /\s/u.test(text.slice(start, end).trim())) && isNameList(since)) return true;
  // A performer of one word first, with a full name after "and": "lyssnar på ⟨Petter⟩ och Timbuktu
  // Andersson", "on écoute ⟨Vianney⟩ et Clara Luciani".
  if (since.length === 0 && fullNameAfterAnd.test(text.slice(end, end + 80))) return true;
  // A song heard and its maker after "by": "lyssnar på Visa vid vindens ängar av ⟨Mats Paulson⟩".
  const by = since.findIndex((w, k) => k > 0 && byWords.has(w));
  return (
    by > 0 &&
    by <= 6 &&
    capitalised.test(since[0]) &&
    /\s/u.test(text.slice(start, end).trim()) &&
    isNameList(since.slice(by + 1))
  );
}

/** Whether a figure of the canon named by one word stands where its sentence reads or hears a work
 * or performer: "ouço ⟨Mariza⟩ e Salvador Sobral", "ascolto ⟨Mina⟩". Unlike someone's given name
 * after the verb, the canon's one-word name is the performer's even where a model marks it. */
export function isHeardOrReadFigure(text: string, start: number): boolean {
  const before = sentenceBefore(text, start);
  if (!/(?:^|[ \t])$/u.test(before)) return false;
  const words = before.split(/[ \t]+/u).filter((w) => word.test(w));
  if (afterReading(words)) return true;
  const since = heardSince(before);
  return !!since && isNameList(since);
}

const fullNameAfterAnd =
  /^[ \t]+(?:and|und|et|e|y|en|och|og|i)[ \t]+\p{Lu}[\p{L}'’-]+[ \t]+\p{Lu}[\p{L}'’-]+(?![ \t]*['’]s)/u;

// The words after the sentence's last verb of listening, or none where it has no such verb.
function heardSince(before: string): string[] | undefined {
  const heard = [...before.matchAll(listeningVerbs)].at(-1);
  if (!heard) return undefined;
  const since = before
    .slice(heard.index + heard[0].length)
    .split(/[ \t]+/u)
    .filter(Boolean);
  // The subject after the verb where the sentence opens with something else: "Heute hören wir …".
  if (subjectsAfterVerb.has(since[0]?.toLowerCase())) since.shift();
  return since;
}
