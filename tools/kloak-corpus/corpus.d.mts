export const LANGUAGES: string[];
export function buildCorpus(seed?: number, perLanguage?: number): unknown[];
export function buildLongTexts(seed?: number, length?: number): unknown[];
export function mulberry32(seed: number): () => number;
export function digits(rand: () => number, n: number): string;
export function pick<T>(rand: () => number, list: readonly T[]): T;
export function title(word: string): string;
export function ibanCheck(country: string, bban: string): string;
export function luhnCard(rand: () => number): string;
