// What the tools that compare a long text with its messages alone share.

/** The page's name finder: the rules' detector, or with the committed model in front of it. */
export async function nameDetector(server, kloak, withModel) {
  if (!withModel) return new kloak.ContextualDetector();
  const { fileNerSources } = await server.load('/web/kloak/testing/ner_files.ts');
  const { NerModelLoader, OnnxNameDetector } = await server.load('/web/kloak/ner_model.ts');
  return new kloak.ContextualDetector(
    new OnnxNameDetector(new NerModelLoader({ 'contextual-ner': fileNerSources() }), { throwOnFailure: true }),
  );
}

/** Accepted findings of a text, as the outgoing path keeps them: start, end, source, original. */
export async function acceptedFindings(kloak, detector, text) {
  const vault = new kloak.PlaceholderVault('long-context');
  const found = await new kloak.Scrubber().collectWithDetector(text, vault, kloak.defaultViewSettings, detector);
  const publicLit = kloak.isPublicLiterature(text);
  return found
    .filter((f) => kloak.acceptFinding(f, { publicLit }))
    .map((f) => ({ start: f.start, end: f.end, source: f.source, original: f.original }));
}

/** Whether the findings mask every character of [start, end). */
export const covers = (findings, start, end) => {
  const marks = new Uint8Array(end - start);
  for (const f of findings) for (let i = Math.max(f.start, start); i < Math.min(f.end, end); i++) marks[i - start] = 1;
  return marks.every((m) => m === 1);
};

// Whether the case still shows when only parts [from, to) of the long text are scrubbed together.
async function shows(kloak, detector, long, x, from, to) {
  const start = long.parts[from].start;
  const text = long.text.slice(start, long.parts[to - 1].end + 2);
  const found = await acceptedFindings(kloak, detector, text);
  const at = { start: x.at.start - start, end: x.at.end - start };
  return x.miss ? !covers(found, at.start, at.end) : covers(found, at.start, at.end);
}

/** The fewest neighbouring parts of `long` around case `x` that still make it. */
export async function smallestContext(kloak, detector, long, x) {
  const i = long.parts.indexOf(x.part);
  let from = 0;
  let to = long.parts.length;
  // Narrow from each side while the case still shows.
  for (let step = 256; step >= 1; step = Math.floor(step / 2)) {
    while (from + step <= i && (await shows(kloak, detector, long, x, from + step, to))) from += step;
    while (to - step > i && (await shows(kloak, detector, long, x, from, to - step))) to -= step;
  }
  if (!(await shows(kloak, detector, long, x, from, to))) return undefined;
  return long.text.slice(long.parts[from].start, long.parts[to - 1].end);
}
