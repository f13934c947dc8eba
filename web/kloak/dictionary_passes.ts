// Dictionary and person-name passes (cue words, self-introductions, store mentions,
// replication). The dictionaries and passes land separately; until then each pass finds
// nothing, which the pipeline treats like any detector finding nothing.
import type { Finding } from './types';
import type { PlaceholderVault } from './vault';

export interface StoreNameOptions {
  givenNames: boolean;
}

export const dictionaryNamePass = (_text: string): Finding[] => [];
export const selfIntroductions = (_text: string): Finding[] => [];
export const salutationNames = (_text: string): Finding[] => [];
export const labelledPersonFields = (_text: string): Finding[] => [];
export const nameFields = (_text: string): Finding[] => [];
export const selfNamingAnswer = (_text: string, _priorText: string): Finding[] => [];
export const relationNames = (_text: string): Finding[] => [];
export const storeNames = (_text: string, _vault: PlaceholderVault, _options: StoreNameOptions): Finding[] => [];
export const storeStems = (_text: string, _vault: PlaceholderVault, _options: StoreNameOptions): Finding[] => [];
export const nameReplication = (_text: string, _findings: readonly Finding[]): Finding[] => [];
export const organizationReplication = (_text: string, _findings: readonly Finding[]): Finding[] => [];
export const isPublicEntity = (_text: string): boolean => false;
export const isPlace = (_text: string): boolean => false;
export const hasDictionarySurnamesAfterGivenName = (_text: string): boolean => false;
