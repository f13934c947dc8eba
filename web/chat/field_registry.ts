// Request fields that carry user text travel only when the builder that made them registered
// them here; a look-alike object built elsewhere is never sent.

export type VoiceProfile = Record<string, number | string>;
export type VoiceField = { readonly v: 1; readonly profile?: VoiceProfile; readonly excerpts: readonly string[] };
export type ProjectField = { readonly v: 1; readonly instructions: string };

const voiceFields = new WeakSet<object>();
const projectFields = new WeakSet<object>();

export function makeVoiceField(excerpts: readonly string[], profile?: VoiceProfile): VoiceField {
  const field: VoiceField = Object.freeze(
    profile
      ? { v: 1 as const, profile: Object.freeze({ ...profile }), excerpts: Object.freeze([...excerpts]) }
      : { v: 1 as const, excerpts: Object.freeze([...excerpts]) },
  );
  voiceFields.add(field);
  return field;
}

export function isVoiceField(value: unknown): value is VoiceField {
  return typeof value === 'object' && value !== null && voiceFields.has(value);
}

export function makeProjectField(instructions: string): ProjectField {
  const field: ProjectField = Object.freeze({ v: 1 as const, instructions });
  projectFields.add(field);
  return field;
}

export function isProjectField(value: unknown): value is ProjectField {
  return typeof value === 'object' && value !== null && projectFields.has(value);
}
