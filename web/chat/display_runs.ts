// A Kloak reply as the screen draws it: plain runs and placeholder pills, with the progressive
// reveal that scrambles the sentences not yet revealed.
import {
  legacyPlaceholderType,
  showsRestored,
  type EntityType,
  type PlaceholderVault,
  type ViewSettings,
} from '../kloak/index';

export type DisplayRun =
  | { kind: 'text'; text: string; cipher?: true }
  | { kind: 'pii'; text: string; placeholder: string; type: EntityType; restored: boolean };

const placeholderRun = /\[[A-Z][A-Z0-9_]*_\d+\]/g;
const instructionVerbs = new Set([
  'summarize',
  'summary',
  'extract',
  'translate',
  'review',
  'draft',
  'rewrite',
  'analyze',
  'analyse',
  'compare',
  'explain',
  'outline',
  'describe',
]);
const boundary = /[A-Za-z\u00C0-\u00FF0-9]/;

const displayForm = (placeholder: string) => `[Kloak_${/_(\d+)\]$/.exec(placeholder)?.[1] ?? '0'}]`;

function originalRuns(text: string, settings: ViewSettings, vault: PlaceholderVault): DisplayRun[] {
  const originals = vault
    .all()
    .filter((m) => m.original.length >= 2)
    .sort((a, b) => b.original.length - a.original.length);
  type Hit = { start: number; end: number; mapping: (typeof originals)[number] };
  const hits: Hit[] = [];
  const lower = text.toLowerCase();
  for (const mapping of originals) {
    const needle = mapping.original.toLowerCase();
    const singleWord = !/\s/.test(mapping.original);
    if (mapping.type === 'PERSON_NAME' && instructionVerbs.has(needle)) continue;
    for (let at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, at + 1)) {
      const end = at + needle.length;
      if (at > 0 && boundary.test(text[at - 1])) continue;
      if (end < text.length && boundary.test(text[end])) continue;
      if (singleWord && /^\s+\p{Lu}/u.test(text.slice(end, end + 64))) continue;
      if (hits.some((h) => at < h.end && end > h.start)) continue;
      hits.push({ start: at, end, mapping });
    }
  }
  hits.sort((a, b) => a.start - b.start);
  const runs: DisplayRun[] = [];
  let last = 0;
  for (const hit of hits) {
    if (hit.start > last) runs.push({ kind: 'text', text: text.slice(last, hit.start) });
    const restored = showsRestored(hit.mapping, settings);
    runs.push({
      kind: 'pii',
      text: restored ? hit.mapping.original : displayForm(hit.mapping.placeholder),
      placeholder: hit.mapping.placeholder,
      type: hit.mapping.type,
      restored,
    });
    last = hit.end;
  }
  if (last < text.length) runs.push({ kind: 'text', text: text.slice(last) });
  return runs;
}

function kloakRuns(text: string, settings: ViewSettings, vault: PlaceholderVault): DisplayRun[] {
  const runs: DisplayRun[] = [];
  let last = 0;
  for (const match of text.matchAll(placeholderRun)) {
    const at = match.index!;
    if (at > last) runs.push(...originalRuns(text.slice(last, at), settings, vault));
    const mapping = vault.getByPlaceholder(match[0]);
    const restored = showsRestored(mapping, settings);
    runs.push({
      kind: 'pii',
      text: restored ? mapping!.original : displayForm(match[0]),
      placeholder: match[0],
      type: mapping?.type ?? legacyPlaceholderType(match[0]),
      restored,
    });
    last = at + match[0].length;
  }
  if (last < text.length) runs.push(...originalRuns(text.slice(last), settings, vault));
  return runs;
}

export function directText(text: string, vault: PlaceholderVault): string {
  let out = text;
  const mappings = [...vault.all()].sort((a, b) => b.placeholder.length - a.placeholder.length);
  for (const m of mappings) out = out.split(m.placeholder).join(m.original);
  return out;
}

export function splitSentences(text: string): string[] {
  const out: string[] = [];
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    let end = -1;
    if (c === '\n') end = i + 1;
    else if ((c === '.' || c === '!' || c === '?') && (i + 1 === text.length || /\s/.test(text[i + 1]))) {
      const word = /([A-Za-z]+)$/.exec(text.slice(start, i))?.[1] ?? '';
      if (!(c === '.' && ['Mr', 'Mrs', 'Ms', 'Dr', 'Prof', 'Sr', 'Jr', 'vs', 'St'].includes(word))) {
        end = i + 1;
        while (end < text.length && /[ \t]/.test(text[end])) end++;
      }
    } else if (c === ' ' && i - start >= 70) end = i + 1;
    if (end > 0) {
      out.push(text.slice(start, end));
      start = end;
      i = end - 1;
    }
  }
  if (start < text.length) out.push(text.slice(start));
  return out;
}

// Any fixed one-to-one substitution of the 62 Latin letters and digits will do.
const plainAlphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
const cipherAlphabet = 'QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm5820647139';

export function scramble(text: string): string {
  let out = '';
  for (const c of text) {
    const at = plainAlphabet.indexOf(c);
    out += at >= 0 ? cipherAlphabet[at] : c;
  }
  return out;
}

// revealCount: the sentences shown revealed (undefined: the whole text, as committed).
export function displayRuns(
  text: string,
  settings: ViewSettings,
  vault: PlaceholderVault,
  revealCount?: number,
  mode: 'protected' | 'open_research' = 'protected',
): DisplayRun[] {
  if (mode === 'open_research') return [{ kind: 'text', text: directText(text, vault) }];
  if (revealCount === undefined) return kloakRuns(text, settings, vault);
  const sentences = splitSentences(text);
  const revealed = sentences.slice(0, revealCount).join('');
  const hidden = sentences.slice(revealCount).join('');
  const restoredView: ViewSettings = { viewMode: 'restored', extraNonRehydratable: settings.extraNonRehydratable };
  const protectedView: ViewSettings = { viewMode: 'protected', extraNonRehydratable: settings.extraNonRehydratable };
  const tail = kloakRuns(hidden, protectedView, vault).map((run): DisplayRun =>
    run.kind === 'text' ? { kind: 'text', text: scramble(run.text), cipher: true } : run,
  );
  return [...kloakRuns(revealed, restoredView, vault), ...tail];
}
