export const LANGUAGES: string[];
export function buildCorpus(seed?: number, perLanguage?: number): unknown[];
