export const CLASS_LANGUAGES: string[];
export const CLASSES: string[];
// The classes every part's core long text takes one message of in turn.
export const CORE_LONG_CLASSES: string[];
export const PARTS: Record<string, number>;
export function buildClassCorpus(
  part: 'tuning' | 'held-out',
  perTemplate?: number,
  longLength?: number,
): Array<{
  cls: string;
  lang: string;
  text: string;
  gold: unknown[];
  keep: unknown[];
  // A long text's appended messages, where each stands.
  parts?: Array<{ start: number; end: number }>;
}>;
