// The model catalogue, the model configuration from /health and the consent records.
import { STORAGE_KEYS } from '../store/storage_keys';

export type ModelEntry = { id: string; title: string; hint: string; vendor: string };

export const modelCatalogue: readonly ModelEntry[] = Object.freeze([
  {
    id: 'orvane_default',
    title: 'Orvane',
    hint: 'Orvane’s self-hosted model · Default\nChat history is not retained or used for training.',
    vendor: 'Orvane',
  },
  { id: 'gpt_default', title: 'GPT', hint: 'Provided by OpenAI', vendor: 'OpenAI' },
  { id: 'gemini_default', title: 'Gemini', hint: 'Provided by Google', vendor: 'Google' },
  { id: 'grok_default', title: 'Grok', hint: 'Provided by xAI', vendor: 'xAI' },
]);

export const ownModel = 'orvane_default';

export const isOutsideModel = (id: string | undefined): boolean =>
  typeof id === 'string' && id !== ownModel && id !== '';
export const modelTitle = (id: string): string => modelCatalogue.find((m) => m.id === id)?.title ?? id;
export const modelVendor = (id: string): string => modelCatalogue.find((m) => m.id === id)?.vendor ?? id;
export const usesOutsideModelInKloak = (mode: string, id: string | undefined): boolean =>
  mode === 'protected' && isOutsideModel(id);

export type ModelConfig = {
  directEnabled: boolean;
  outsideInKloak: boolean;
  researchProviders: string[];
  protectedExternalProviders: string[];
  answerEffortVersion?: number;
  thoroughProviders: string[];
};

const allIds = modelCatalogue.map((m) => m.id);
const idList = (value: unknown): string[] => {
  const list = Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string' && v !== '') : [];
  return list.length ? list : [...allIds];
};

export function modelConfigFromHealth(health: unknown): ModelConfig {
  const h = (typeof health === 'object' && health !== null ? health : {}) as Record<string, unknown>;
  return {
    directEnabled: h.open_research !== 'off',
    outsideInKloak: h.protected_external !== 'off',
    researchProviders: idList(h.research_providers),
    protectedExternalProviders: idList(h.protected_external_providers),
    answerEffortVersion: typeof h.answer_effort_version === 'number' ? h.answer_effort_version : undefined,
    thoroughProviders: Array.isArray(h.thorough_providers)
      ? h.thorough_providers.filter((v): v is string => typeof v === 'string')
      : [],
  };
}

export function offeredModels(mode: string, config: ModelConfig): string[] {
  const open = mode === 'open_research';
  const enabled = open ? config.directEnabled : config.outsideInKloak;
  const listed = open ? config.researchProviders : config.protectedExternalProviders;
  return allIds.filter((id) => id === ownModel || (enabled && listed.includes(id)));
}

export function modelForMode(current: string, mode: string, config: ModelConfig): string {
  return offeredModels(mode, config).includes(current) ? current : ownModel;
}

type KeyValueStorage = { getItem(key: string): string | null; setItem(key: string, value: string): void };

function readObject(storage: KeyValueStorage, key: string): Record<string, unknown> {
  try {
    const value = JSON.parse(storage.getItem(key) ?? '{}');
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

export function hasKloakConsent(storage: KeyValueStorage, id: string): boolean {
  return readObject(storage, STORAGE_KEYS.protectedExternalConsent)[id] === '3';
}

export function storeKloakConsent(storage: KeyValueStorage, id: string): void {
  const kept = Object.fromEntries(
    Object.entries(readObject(storage, STORAGE_KEYS.protectedExternalConsent)).filter(([, v]) => typeof v === 'string'),
  );
  try {
    storage.setItem(STORAGE_KEYS.protectedExternalConsent, JSON.stringify({ ...kept, [id]: '3' }));
  } catch {
    /* consent is asked again next time */
  }
}

// Direct Chat consent: the ids confirmed in this page session (one set the page's root makes and
// hands to the screen), or skipped for good in storage.
export type DirectConsents = Set<string>;

export function hasDirectConsent(storage: KeyValueStorage, confirmed: DirectConsents, id: string): boolean {
  return confirmed.has(id) || readObject(storage, STORAGE_KEYS.researchConsentSkip)[id] === true;
}

export function recordDirectConsent(
  storage: KeyValueStorage,
  confirmed: DirectConsents,
  id: string,
  forGood: boolean,
): void {
  confirmed.add(id);
  if (!forGood) return;
  const kept = Object.fromEntries(
    Object.entries(readObject(storage, STORAGE_KEYS.researchConsentSkip)).filter(([, v]) => v === true),
  );
  try {
    storage.setItem(STORAGE_KEYS.researchConsentSkip, JSON.stringify({ ...kept, [id]: true }));
  } catch {
    /* session consent still holds */
  }
}

// What the model chooser draws for one model: its texts come from the catalogue by these keys.
export type ChooserEntry = { id: string; title: string; vendor: string; outside: boolean };

export function chooserEntries(mode: string, config: ModelConfig): ChooserEntry[] {
  return offeredModels(mode, config).map((id) => ({
    id,
    title: modelTitle(id),
    vendor: modelVendor(id),
    outside: isOutsideModel(id),
  }));
}

// The models an answer may be compared with: only in Direct Chat, only for an answer the compare
// store holds, the other Direct models, and none while a send or another comparison runs.
export function compareChoices(
  mode: string,
  answeredBy: string | undefined,
  config: ModelConfig,
  busy: boolean,
): string[] {
  if (mode !== 'open_research' || answeredBy === undefined || busy) return [];
  return offeredModels(mode, config).filter((id) => id !== answeredBy);
}

const lookupPattern =
  /\b(reverse lookup|search this (email|phone|number|address|person)|research this exact|find public records|look up this (case|parcel|phone|email|person|address|license|registration)|lookup this)\b/i;

export function isExactLookupRequest(text: string): boolean {
  return lookupPattern.test(text);
}
