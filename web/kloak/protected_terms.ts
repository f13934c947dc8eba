// My Protected Terms as the scrubber sees them. The matching unit lands separately;
// until then no term is found, which the pipeline treats like any detector finding nothing.
import type { EntityType, Finding } from './types';

export interface CustomTerm {
  term: string;
  type: EntityType;
}

export function normalizeCustomTerms(
  _input: string | readonly string[] | readonly CustomTerm[],
  _type: EntityType = 'PERSON_NAME',
): CustomTerm[] {
  return [];
}

export function findProtectedTerms(_text: string, _terms: readonly CustomTerm[]): Finding[] {
  return [];
}
