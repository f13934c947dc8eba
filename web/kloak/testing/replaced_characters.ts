// Which characters of a text the scrubber replaced, for the corpus test and the benchmark.

const PLACEHOLDER = /(\[[A-Z]+(?:_[A-Z]+)*_\d+\])/;

/** Which characters of `raw` the scrubbed text replaced, found by walking both texts. */
export function replacedCharacters(raw: string, scrubbed: string, originals: Map<string, string>): Uint8Array {
  const replaced = new Uint8Array(raw.length);
  const parts = scrubbed.split(PLACEHOLDER);
  let at = 0;
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i] as string;
    if (i % 2 === 0) {
      if (raw.startsWith(part, at)) at += part.length;
      else throw new Error(`scrubbed text does not follow the raw text at ${at}`);
      continue;
    }
    const next = parts[i + 1] ?? '';
    const original = originals.get(part);
    let end: number;
    if (original !== undefined && raw.slice(at, at + original.length).toLowerCase() === original.toLowerCase())
      end = at + original.length;
    else if (next === '') end = i + 1 === parts.length - 1 ? raw.length : at;
    else end = raw.indexOf(next, at);
    if (end < at) throw new Error(`no end for ${part} at ${at}`);
    replaced.fill(1, at, end);
    at = end;
  }
  return replaced;
}
