// A run of capitalised words that a pattern row read as a name, where the dictionary pass read a
// name across it: the dictionary knows where the name begins and ends. "Ayer Aslak" at a sentence
// start gives way to "Aslak de los Díaz", "Bedankt Sara" to "Sara", and in German "Lena Bescheid"
// to "Lena" before a noun.
import { isCommonWord, isOccupation } from '../dictionaries';
import { functionWords, greetings, signOffs, titles } from '../cue_words';
import { cueLanguages } from '../cue_text';
import type { CollectContext } from '../collect_context';
import type { Finding } from '../types';

const particleAfter = /^[ \t]+(?:van|von|der|den|de|del|della|da|dos|das|du|la|le|los|las|di|dal|ten|ter|zu|af)[ \t']/u;

const opensSentence = (text: string, at: number) => /(?:^|[.!?:]\s+|\n\s*)$/u.test(text.slice(Math.max(0, at - 8), at));

// A title, an occupation or a preposition before the name may be read with it (Doctor Cooper).
function cuedOpening(text: string, f: Finding, name: Finding): boolean {
  const words = text.slice(f.start, name.start).trim().toLowerCase().split(/\s+/u);
  // A thanks is none, though Polish "tak" is also "yes".
  return words.some(
    (w) => !greetings.has(w) && (titles.has(w.replace(/\.$/u, '')) || functionWords.has(w) || isOccupation(w)),
  );
}

/** The pattern findings without the bare runs that overlap a dictionary name and whose words
 * outside it are ordinary words of the text's languages. */
export function withoutBareRunsAcrossNames(
  text: string,
  patterns: readonly Finding[],
  dictionary: readonly Finding[],
  bareConfidence: number,
  collect?: CollectContext,
): Finding[] {
  const names = dictionary.filter((d) => d.type === 'PERSON_NAME');
  if (names.length === 0) return [...patterns];
  let languages: readonly string[] | undefined;
  return patterns.filter((f) => {
    if (f.type !== 'PERSON_NAME' || f.confidence !== bareConfidence) return true;
    const name = names.find((d) => d.start < f.end && f.start < d.end);
    if (!name || (name.start <= f.start && f.end <= name.end)) return true;
    // Only a name that goes on through its particles past the run (Ayer Aslak | de los Díaz), or
    // a run that goes on past the name (Lena | Bescheid).
    const throughParticles = name.end > f.end && particleAfter.test(text.slice(f.end, name.end));
    languages ??= cueLanguages(text, collect);
    const langs = languages;
    // German capitalises its nouns: there a run past the name may end in one; elsewhere the run
    // may be a holiday or a work the filters know whole (Whit Monday).
    const pastName = name.start <= f.start && f.end > name.end && langs.includes('de');
    // A word capitalised only because it opens the sentence, before the name ("Bedankt Sara").
    const openingWord =
      f.start < name.start && f.end <= name.end && opensSentence(text, f.start) && !cuedOpening(text, f, name);
    if (!throughParticles && !pastName && !openingWord) return true;
    const outside = `${text.slice(f.start, Math.max(f.start, name.start))} ${text.slice(Math.min(f.end, name.end), f.end)}`;
    const words = outside.split(/[^\p{L}\p{M}'’-]+/u).filter(Boolean);
    // A greeting or a thanks before the name is no part of it ("Takk Storm, …").
    const ordinary = (w: string) =>
      isCommonWord(w, langs, collect) || greetings.has(w.toLowerCase()) || signOffs.has(w.toLowerCase());
    return words.length === 0 || !words.every(ordinary);
  });
}
