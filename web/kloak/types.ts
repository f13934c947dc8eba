// The shared vocabulary of the masking engine: entity types, findings and mappings.
// Pure module; runs in the page, the import worker and tests alike.

export const entityTypes = [
  'PERSON_NAME',
  'EMAIL',
  'PHONE',
  'SSN',
  'DOB',
  'DATE',
  'PASSPORT_NUMBER',
  'BANK_ACCOUNT',
  'IBAN',
  'CARD_NUMBER',
  'ADDRESS',
  'ORGANIZATION',
  'LOCATION',
  'DOC_REF',
] as const;

export type EntityType = (typeof entityTypes)[number];

export const floorTypes: ReadonlySet<EntityType> = new Set<EntityType>([
  'PASSPORT_NUMBER',
  'BANK_ACCOUNT',
  'IBAN',
  'CARD_NUMBER',
  'SSN',
]);

export function isEntityType(value: unknown): value is EntityType {
  return typeof value === 'string' && (entityTypes as readonly string[]).includes(value);
}

// The user's own findings (a protected term, a value of the store, a self-introduction): no
// filter of ordinary words removes them.
export const isStrongSource = (f: Finding): boolean =>
  f.source === 'custom' || f.source === 'vault' || f.source === 'self';

export function isFloorType(type: EntityType): boolean {
  return floorTypes.has(type);
}

// Every type shares one prefix, so all types share one number sequence per conversation.
export const placeholderPrefix: Readonly<Record<EntityType, string>> = Object.freeze(
  Object.fromEntries(entityTypes.map((t) => [t, 'TOKEN'])) as Record<EntityType, string>,
);

export function containsPlaceholder(text: string): boolean {
  return /\[[A-Z_]+_\d+\]/.test(text);
}

export function isPlaceholder(text: string): boolean {
  return /^\[[A-Z_]+_\d+\]$/.test(text);
}

export type FindingSource =
  'regex' | 'cue' | 'contextual' | 'custom' | 'vault' | 'self' | 'name_replication' | 'organization_replication';

export type Proof = 'proven' | 'proposed';

export interface Finding {
  start: number;
  end: number;
  type: EntityType;
  confidence: number;
  original: string;
  source: FindingSource;
  proof?: Proof;
  strength?: 'strong';
  placeholder?: string;
}

export interface PlaceholderMapping {
  readonly placeholder: string;
  readonly original: string;
  readonly type: EntityType;
  readonly rehydratable: boolean;
  readonly confidence: number;
}

export const minConfidence = 0.7;
