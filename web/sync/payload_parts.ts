// Payload framing: a change too large for one envelope travels as pieces of 180,000 bytes, and
// the receiver rebuilds it only from a complete set of one sender.
import { concatBytes, fromBase64url, fromUtf8, toBase64url, utf8 } from './base64url';
import { MAX_PAYLOAD } from './envelope';

export const PART_SIZE = 180_000;
export const MAX_PARTS = 64;

export interface PartChange {
  t: 'part';
  x: string;
  i: number;
  n: number;
  d: string;
}

/** The payloads of one change: itself, or its pieces under one random set id. */
export function framePayloads(change: unknown, randomBytes: (n: number) => Uint8Array): Uint8Array[] {
  const bytes = utf8(JSON.stringify(change));
  if (bytes.length <= MAX_PAYLOAD) return [bytes];
  const x = toBase64url(randomBytes(12));
  const n = Math.ceil(bytes.length / PART_SIZE);
  const out: Uint8Array[] = [];
  for (let i = 0; i < n; i++) {
    const piece = bytes.subarray(i * PART_SIZE, (i + 1) * PART_SIZE);
    out.push(utf8(JSON.stringify({ t: 'part', x, i, n, d: toBase64url(piece) } satisfies PartChange)));
  }
  return out;
}

export function parsePart(value: Record<string, unknown>): PartChange | null {
  const { x, i, n, d } = value;
  if (typeof x !== 'string' || x.length === 0 || x.length > 64 || typeof d !== 'string') return null;
  if (!Number.isInteger(n) || (n as number) < 1 || (n as number) > MAX_PARTS) return null;
  if (!Number.isInteger(i) || (i as number) < 0 || (i as number) >= (n as number)) return null;
  return { t: 'part', x, i: i as number, n: n as number, d };
}

/**
 * Joins a set of pieces as bytes, once every index from 0 to n − 1 is present; null while a
 * piece is missing or when a piece does not decode.
 */
export function joinParts(parts: readonly PartChange[]): string | null | 'bad' {
  if (parts.length === 0) return null;
  const n = parts[0].n;
  const byIndex = new Map<number, PartChange>();
  for (const p of parts) if (p.n === n && !byIndex.has(p.i)) byIndex.set(p.i, p);
  if (byIndex.size !== n) return null;
  const pieces: Uint8Array[] = [];
  for (let i = 0; i < n; i++) {
    const bytes = fromBase64url(byIndex.get(i)!.d);
    if (!bytes) return 'bad';
    pieces.push(bytes);
  }
  return fromUtf8(concatBytes(...pieces)) ?? 'bad';
}
