// A name model's span that runs from a wish, a fair or a heading into a person the rules found
// ("Meilleurs Vœux de ⟨Jade⟩ Petit", "Weihnachtsmarkt ⟨Jonas⟩ Weber") loses the ordinary stretch before
// being merged: else the longer span displaces the rules' person, and the filter that drops the
// wish drops the person with it.
import type { CollectContext } from './collect_context';
import { cueLanguages } from './cue_text';
import { isCommonWord, isGivenName, isSurname } from './dictionaries';
import { withoutOrdinaryWords } from './ordinary_words';
import type { Finding } from './types';

// The stretch of the text, its blanks and joining marks cut from both ends.
function trimmed(text: string, model: Finding, start: number, end: number): Finding | undefined {
  const stretch = text.slice(start, end);
  // An elided article stays outside, as a name list reads the word after it: "l’⟨Agriculture⟩".
  const lead = /^[\s,;:–—-]*(?:[dlDL]['’](?=\p{Lu}))?/u.exec(stretch)![0].length;
  const body = stretch.slice(lead).replace(/[\s,;:!?.–—-]+$/u, '');
  if (!/\p{L}/u.test(body)) return undefined;
  return { ...model, start: start + lead, end: start + lead + body.length, original: body };
}

// An edge is cut when the ordinary-word filter drops it read on its own, or when each of its
// words is written in lower case or is a common word of the text, and no name list holds it: a
// surname no list holds ("Tamsin ⟨Quellby⟩") stays the model's.
function isOrdinaryEdge(text: string, edge: Finding, ctx: CollectContext): boolean {
  const languages = cueLanguages(text, ctx);
  const words = edge.original.match(/\p{L}[\p{L}'’-]*/gu) ?? [];
  const plainWord = (w: string) =>
    !isGivenName(w, undefined, ctx) &&
    !isSurname(w, undefined, ctx) &&
    (/^\p{Ll}/u.test(w) || isCommonWord(w, languages, ctx));
  if (words.length > 0 && words.every(plainWord)) return true;
  return withoutOrdinaryWords(text, [{ ...edge, type: 'PERSON_NAME' }], ctx).length === 0;
}

// A full name ends at its line: an edge on another line is a heading or a label ("Sanne
// Bakker⏎Dagmenu"). A given name alone may wrap onto the next line ("Tamsin⏎Quellby").
const crossesLine = (text: string, start: number, end: number) => /[\r\n]/u.test(text.slice(start, end));
const isFullName = (person: Finding) => /\p{L}\s+\p{Lu}/u.test(person.original);

function cutAt(text: string, model: Finding, person: Finding, ctx: CollectContext): Finding {
  let { start, end } = model;
  const before = start < person.start ? trimmed(text, model, start, person.start) : undefined;
  if (before && ((isFullName(person) && crossesLine(text, start, person.start)) || isOrdinaryEdge(text, before, ctx)))
    start = person.start;
  const after = person.end < end ? trimmed(text, model, person.end, end) : undefined;
  if (after && ((isFullName(person) && crossesLine(text, person.end, end)) || isOrdinaryEdge(text, after, ctx)))
    end = person.end;
  if (start === model.start && end === model.end) return model;
  return { ...model, start, end: Math.max(start, end), original: text.slice(start, Math.max(start, end)) };
}

/** The model's spans, each one reaching past a rules' person cut back to it where the part past it is ordinary. */
export function withoutOrdinaryEdges(
  text: string,
  model: readonly Finding[],
  persons: readonly Finding[],
  ctx: CollectContext,
): Finding[] {
  if (persons.length === 0) return [...model];
  return model.map((m) => {
    let out = m;
    for (const p of persons) {
      const reachesPast = out.start < p.start || p.end < out.end;
      if (out.start < p.end && p.start < out.end && reachesPast) out = cutAt(text, out, p, ctx);
    }
    return out;
  });
}
