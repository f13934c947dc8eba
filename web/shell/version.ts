function versionPieces(version: string): number[] {
  return String(version)
    .split('.')
    .slice(0, 3)
    .map((piece) => {
      const n = Number.parseInt(piece, 10);
      return Number.isNaN(n) ? 0 : n;
    });
}

/** Whether version a is older than b, comparing only the first three dotted pieces. */
export function isOlderVersion(a: string, b: string): boolean {
  const left = versionPieces(a);
  const right = versionPieces(b);
  for (let i = 0; i < 3; i++) {
    const x = left[i] ?? 0;
    const y = right[i] ?? 0;
    if (x !== y) return x < y;
  }
  return false;
}
