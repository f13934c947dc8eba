// Pseudo-localisation: accented vowels and padding show untranslated or clipped texts at a
// glance. Placeholders stay intact so that they can still be filled afterwards.
const ACCENTED: Readonly<Record<string, string>> = {
  a: 'á',
  e: 'é',
  i: 'í',
  o: 'ó',
  u: 'ú',
  A: 'Á',
  E: 'É',
  I: 'Í',
  O: 'Ó',
  U: 'Ú',
};

const PLACEHOLDER_OR_RUN = /(\{[A-Za-z][A-Za-z0-9]*\})|([^{]+|\{)/g;

function pseudoRun(run: string): string {
  const letters = run.replace(/[aeiouAEIOU]/g, (v) => ACCENTED[v] ?? v);
  const visible = [...run].filter((c) => !/\s/.test(c)).length;
  return letters + '·'.repeat(Math.ceil(0.4 * visible));
}

export function pseudoLocalize(text: string): string {
  let out = '';
  let run = '';
  for (const match of text.matchAll(PLACEHOLDER_OR_RUN)) {
    if (match[1] !== undefined) {
      if (run !== '') out += pseudoRun(run);
      run = '';
      out += match[1];
    } else {
      run += match[0];
    }
  }
  if (run !== '') out += pseudoRun(run);
  return `⟦${out}⟧`;
}
