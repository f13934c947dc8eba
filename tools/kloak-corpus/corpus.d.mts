export const LANGUAGES: string[];
export function buildCorpus(seed?: number, perLanguage?: number): unknown[];
export function buildLongTexts(seed?: number, length?: number): unknown[];
