// Scrubs a text the way a Kloak turn is scrubbed (the router with the committed name model) and
// tells which of its words were masked, for the tests that name what must go and what must stay.
import { expect } from 'vitest';
import { ContextualDetector } from '../name_finders';
import { NerModelLoader, OnnxNameDetector } from '../ner_model';
import { Scrubber } from '../scrubber';
import { PlaceholderVault } from '../vault';
import { defaultViewSettings } from '../view_settings';
import { fileNerSources } from './ner_files';
import { replacedCharacters } from './replaced_characters';

export const modelRouter = new ContextualDetector(
  new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': fileNerSources() }), { throwOnFailure: true }),
);

export interface Masked {
  scrubbed: string;
  /** Every occurrence of the phrase had each of its characters replaced. */
  whole: (phrase: string) => boolean;
  /** No character of any occurrence of the phrase was replaced. */
  untouched: (phrase: string) => boolean;
  /** How many occurrences of the phrase had any character replaced. */
  touchedCount: (phrase: string) => number;
}

function occurrences(text: string, phrase: string): number[] {
  const out: number[] = [];
  const bounded = new RegExp(
    `(?<![\\p{L}\\p{N}])${phrase.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}(?![\\p{L}\\p{N}])`,
    'gu',
  );
  for (const m of text.matchAll(bounded)) out.push(m.index!);
  if (out.length === 0) throw new Error(`"${phrase}" is not in the text`);
  return out;
}

export async function masked(text: string, vault = new PlaceholderVault('check')): Promise<Masked> {
  const payload = await new Scrubber().scrubWithDetector(text, vault, defaultViewSettings, modelRouter, {
    failClosed: false,
  });
  const originals = new Map(vault.all().map((m) => [m.placeholder, m.original]));
  const replaced = replacedCharacters(text, payload.scrubbed, originals);
  const span = (at: number, phrase: string) => replaced.subarray(at, at + phrase.length);
  return {
    scrubbed: payload.scrubbed,
    whole: (phrase) => occurrences(text, phrase).every((at) => span(at, phrase).every((c) => c === 1)),
    untouched: (phrase) => occurrences(text, phrase).every((at) => span(at, phrase).every((c) => c === 0)),
    touchedCount: (phrase) => occurrences(text, phrase).filter((at) => span(at, phrase).some((c) => c === 1)).length,
  };
}

/** A table row of the name tests: its language, the text, what is masked whole, what stays. */
export type MaskRow = [lang: string, text: string, mask: string[], keep: string[]];

export async function checkMaskRow([, text, mask, keep]: MaskRow): Promise<void> {
  const m = await masked(text);
  for (const phrase of mask) expect(m.whole(phrase), `"${phrase}" masked whole in: ${m.scrubbed}`).toBe(true);
  for (const phrase of keep) expect(m.untouched(phrase), `"${phrase}" kept in: ${m.scrubbed}`).toBe(true);
}
