// The sealed turn to send after fitting: a newest turn that fitting clipped goes out clipped.
import { resealSlice, type PlaceholderVault, type SealedPayload } from '../kloak/index';
import { clipMarker } from './prompt';
import type { WireMessage } from './chat_types';

function restoreAll(text: string, vault: PlaceholderVault): string {
  let out = text;
  const mappings = [...vault.all()].sort((a, b) => b.placeholder.length - a.placeholder.length);
  for (const m of mappings) out = out.split(m.placeholder).join(m.original);
  return out;
}

// The clipped text is cut from the original's own masked text, so the original's mappings,
// counts and the user's review choices still describe it. Scrubbing the masked text again
// would count nothing and could mask what the user chose to send as written. Anything that
// is not made of parts of that masked text (joined by the clip marker) is refused.
export function resealClippedTurn(input: {
  original: SealedPayload;
  wireHistory: readonly WireMessage[];
  vault: PlaceholderVault;
}): SealedPayload {
  const last = input.wireHistory[input.wireHistory.length - 1];
  if (!last || last.role !== 'user') return resealSlice(input.original, input.original.scrubbed, (t) => t);
  return resealSlice(input.original, last.content, (t) => restoreAll(t, input.vault), `${clipMarker}\n`);
}
