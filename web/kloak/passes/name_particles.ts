// Name particles between a given name and a surname (van, de, von der).
import { type PassContext, between, factsAt, joinedByBlank } from './name_pass_context';
import { nameParticle, notBesideAGivenName } from './word_facts';
import type { Word } from '../cue_text';

// Particles that are also articles: alone before a capitalised word they make no surname of it.
export const articleParticles = new Set(['der', 'den', 'dem', 'die', 'das', 'le', 'la', 'los', 'las', 't']);

// Whether the particle opens as an article in the text's languages: "das" is the German article
// but the Portuguese particle of Maria das Dores.
export function opensAsArticle(ctx: PassContext, key: string): boolean {
  if (key === 'das') return ctx.languages.includes('de') || !ctx.languages.includes('pt');
  return articleParticles.has(key);
}

// What may stand between a particle and the next word of a name: a blank, the apostrophe of
// van 't, nothing after d'.
export function particleGap(ctx: PassContext, a: Word, b: Word): boolean {
  const gap = between(ctx, a, b);
  if (gap === ' ' || gap === '\t') return true;
  if (gap === '') return a.key === "d'" || a.key === 'd’';
  return b.key === 't' && (gap === " '" || gap === ' ’');
}

// Whether the particles from word `j` on (van 't, von der, de los, af, d') lead to a capitalised
// word of the name.
export function particlesBeforeName(ctx: PassContext, j: number): boolean {
  return nameAfterParticles(ctx, j) >= 0;
}

// The index of the capitalised word the particles from word `j` on lead to, or -1.
function nameAfterParticles(ctx: PassContext, j: number): number {
  for (let k = j; k < ctx.words.length && k < j + 3 && factsAt(ctx, k).is(nameParticle); k++) {
    const next = ctx.words[k + 1];
    if (!next || !particleGap(ctx, ctx.words[k], next)) return -1;
    if (next.capitalised) return k + 1;
  }
  return -1;
}

// Whether the words from `j` on are particles and a word that may be a surname (de la Lambert;
// not du Louvre, del Sol).
export function surnameBehindParticles(ctx: PassContext, j: number): boolean {
  if (opensAsArticle(ctx, ctx.words[j].key)) return false;
  const k = nameAfterParticles(ctx, j);
  if (k < 0) return false;
  // A surname that is a given name elsewhere (Lambert) or a word too (zu Richter) is still the
  // surname here.
  const facts = factsAt(ctx, k);
  return facts.letters >= 2 && (!facts.place || facts.surname) && !facts.publicEntity && !facts.is(notBesideAGivenName);
}

// Where a run that begins at word `i` starts: at the capitalised word before its particles
// (Halszka von der Klein) when that word may be part of a name, else at the word. Before a
// given name the particle is a preposition (Effi Briest von Theodor Fontane).
export function givenBeforeParticles(ctx: PassContext, i: number, skip: (i: number) => boolean): number {
  const { words } = ctx;
  if (factsAt(ctx, i).given && !factsAt(ctx, i).surname) return words[i].start;
  const k = particlesStartBefore(ctx, i);
  if (k === i - 1 || k < 0 || words[k + 1].key === 't') return words[i].start;
  // After a title the particles are the name's own (dokter De Jong, advocaat van der Berg).
  if (titleOverParticles(ctx, i)) return words[k + 1].start;
  return joinedByBlank(ctx, words[k], words[k + 1]) && !skip(k) && factsAt(ctx, k).namePart
    ? words[k].start
    : words[i].start;
}

// The index of the word before the particles that stand right before word `i` (i - 1 when none).
function particlesStartBefore(ctx: PassContext, i: number): number {
  const { words } = ctx;
  let k = i - 1;
  while (k >= 0 && k > i - 4 && factsAt(ctx, k).is(nameParticle) && particleGap(ctx, words[k], words[k + 1])) k--;
  return k;
}

// Whether a title stands before word `i` with particles between (dokter De Jong, Dr. von der Au).
export function titleOverParticles(ctx: PassContext, i: number): boolean {
  const k = particlesStartBefore(ctx, i);
  if (k === i - 1 || k < 0 || ctx.words[k + 1].key === 't') return false;
  const title = ctx.words[k];
  const first = ctx.words[k + 1];
  // An article in lower case after a title opens no name (Richter den Vertrag).
  if (!first.capitalised && opensAsArticle(ctx, first.key)) return false;
  const gap = between(ctx, title, first);
  return factsAt(ctx, k).title && /^\.?[ \t]+$/.test(gap);
}
