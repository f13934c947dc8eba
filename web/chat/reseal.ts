// The sealed turn to send after fitting: a newest turn that fitting clipped goes out clipped.
import { requireSealedPayload, scrubCountsOf, sealPayload, type PlaceholderVault, type SealedPayload } from '../kloak/index';
import type { WireMessage } from './request';

function restoreAll(text: string, vault: PlaceholderVault): string {
  let out = text;
  const mappings = [...vault.all()].sort((a, b) => b.placeholder.length - a.placeholder.length);
  for (const m of mappings) out = out.split(m.placeholder).join(m.original);
  return out;
}

// The clipped text is cut from the original's own masked text, so the original's mappings,
// counts and the user's review choices still describe it. Scrubbing the masked text again
// would count nothing and could mask what the user chose to send as written.
export function resealClippedTurn(input: { original: SealedPayload; wireHistory: readonly WireMessage[]; vault: PlaceholderVault }): SealedPayload {
  const original = requireSealedPayload(input.original);
  const last = input.wireHistory[input.wireHistory.length - 1];
  if (!last || last.role !== 'user' || last.content === original.scrubbed) return original;
  const counts = scrubCountsOf(original) ?? { byType: {}, floor: 0, custom: 0 };
  return sealPayload(last.content, original.mappings, original.confidence, restoreAll(last.content, input.vault), counts);
}
