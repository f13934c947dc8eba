// A verb is never a finding. The word a request verb or "at 9 to" puts before a name is the
// action ("call", "appelle", "chiama") or its object ("mich"), never the person: a one-word
// name finding that is such a word goes, and such a word at the head of a longer one is cut
// off. A word that is also a given name stays when it is written as a name (capitalised).
import { requestVerbs } from './cue_words';
import { isGivenName } from './dictionaries';
import { isNounName } from './name_words';
import { type Finding, isStrongSource } from './types';

const verbs = new Set(requestVerbs.filter((p) => !/\s/.test(p)).map((p) => p.toLowerCase()));
// Object pronouns that follow a request verb in the eleven languages.
const pronouns = new Set(
  'me mich mir moi mi mij mig meg mnie him her them us ihn ihm uns euch dich dir lui leur te ti hem haar hen hun dig deg ham henne dem ciebie mu jej'.split(
    ' ',
  ),
);

const isLower = (w: string) => w === w.toLowerCase();

// A Swedish, Danish or Norwegian text's given name that is also an English verb ("Ask") is the
// name there.
const nordic = (languages: readonly string[]) => languages.filter((l) => l === 'sv' || l === 'da' || l === 'nb');

function isVerbWord(word: string, languages: readonly string[]): boolean {
  const key = word.toLowerCase();
  if (verbs.has(key)) {
    const names = nordic(languages);
    return isLower(word) || !(isGivenName(word) || (names.length > 0 && isNounName(word, names)));
  }
  return isLower(word) && pronouns.has(key);
}

function withoutVerbs(f: Finding, languages: readonly string[]): Finding | undefined {
  if (f.type !== 'PERSON_NAME' || isStrongSource(f)) return f;
  const words = f.original.split(/(?<=\S)(?=[ \t]+)/u);
  let cut = 0;
  // A capitalised word that opens an entry a strong cue read whole (a list's "Ask Berg"), or that
  // a strong cue read alone (a signature's "Kærlig hilsen⏎Ask"), is the name's own: the list
  // and the signature hold people, not requests.
  const ownWord = (w: string) => f.strength === 'strong' && !isLower(w);
  while (cut < words.length && isVerbWord(words[cut].trim(), languages) && !ownWord(words[cut].trim())) cut++;
  if (cut === 0) return f;
  if (cut === words.length) return undefined;
  const lead = words.slice(0, cut).join('');
  const rest = f.original.slice(lead.length);
  const blanks = rest.length - rest.trimStart().length;
  return { ...f, start: f.start + lead.length + blanks, original: rest.trimStart() };
}

export function withoutVerbFindings(findings: readonly Finding[], languages: readonly string[] = []): Finding[] {
  return findings.flatMap((f) => withoutVerbs(f, languages) ?? []);
}
