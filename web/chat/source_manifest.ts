// The source manifest: which placeholders the conversation holds, without their values.
import type { PlaceholderVault } from '../kloak/index';

export type SourceManifest = { sourceId: string; placeholderLabels: string[] };

const labelShape = /^[A-Z][A-Z0-9_]*_\d+$/;

export function buildSourceManifest(vault: PlaceholderVault): SourceManifest | undefined {
  const labels: string[] = [];
  for (const mapping of vault.all()) {
    const label = mapping.placeholder.replace(/^\[/, '').replace(/\]$/, '');
    if (labelShape.test(label) && !labels.includes(label)) labels.push(label);
    if (labels.length >= 200) break;
  }
  if (labels.length === 0) return undefined;
  return { sourceId: vault.conversationId.trim().slice(0, 128), placeholderLabels: labels };
}
