// TeX written by a model, turned into readable text: fractions as "a/b", roots as "√x",
// commands as their symbols. There is no layout; the aim is text a reader can follow.

const symbols: Record<string, string> = {
  times: '×',
  cdot: '·',
  div: '÷',
  pm: '±',
  mp: '∓',
  le: '≤',
  leq: '≤',
  ge: '≥',
  geq: '≥',
  ne: '≠',
  neq: '≠',
  approx: '≈',
  equiv: '≡',
  sim: '∼',
  infty: '∞',
  sum: 'Σ',
  prod: 'Π',
  int: '∫',
  partial: '∂',
  nabla: '∇',
  to: '→',
  rightarrow: '→',
  leftarrow: '←',
  Rightarrow: '⇒',
  implies: '⇒',
  Leftrightarrow: '⇔',
  iff: '⇔',
  ldots: '…',
  dots: '…',
  cdots: '⋯',
  circ: '°',
  degree: '°',
  alpha: 'α',
  beta: 'β',
  gamma: 'γ',
  delta: 'δ',
  epsilon: 'ε',
  varepsilon: 'ε',
  zeta: 'ζ',
  eta: 'η',
  theta: 'θ',
  vartheta: 'ϑ',
  iota: 'ι',
  kappa: 'κ',
  lambda: 'λ',
  mu: 'μ',
  nu: 'ν',
  xi: 'ξ',
  pi: 'π',
  rho: 'ρ',
  sigma: 'σ',
  tau: 'τ',
  upsilon: 'υ',
  phi: 'φ',
  varphi: 'φ',
  chi: 'χ',
  psi: 'ψ',
  omega: 'ω',
  Gamma: 'Γ',
  Delta: 'Δ',
  Theta: 'Θ',
  Lambda: 'Λ',
  Xi: 'Ξ',
  Pi: 'Π',
  Sigma: 'Σ',
  Upsilon: 'Υ',
  Phi: 'Φ',
  Psi: 'Ψ',
  Omega: 'Ω',
};

const escaped: Record<string, string> = { '%': '%', $: '$', '&': '&', '#': '#', _: '_', '{': '{', '}': '}' };

const sizing =
  /\\(?:left|right)(?:\.|(?![a-zA-Z]))|\\(?:displaystyle|textstyle)(?![a-zA-Z])|\\[Bb]ig{1,2}[lrm]?(?![a-zA-Z])/g;
const spacing = /\\[,;:! ]|\\q?quad(?![a-zA-Z])|~/g;
const wrappers = /\\(?:text|textrm|textbf|textit|mathrm|mathbf|mathit|operatorname|mbox)\{([^{}]*)\}/g;
const fraction = /\\[dt]?frac\{([^{}]*)\}\{([^{}]*)\}/g;
const root = /\\sqrt\{([^{}]*)\}/g;
const script = /([\^_])\{([^{}]*)\}/g;
// A brace group that is nobody's argument: not after a command name, a script mark or another group.
const looseGroup = /(^|[^\\a-zA-Z^_}])\{([^{}]*)\}/g;

function isCommandSymbol(part: string): boolean {
  const name = /^\\([a-zA-Z]+)$/.exec(part)?.[1];
  return name !== undefined && name in symbols;
}

// A part that is more than one character or a plain number keeps its bounds in parentheses.
function grouped(part: string): string {
  const p = part.trim();
  if ([...p].length <= 1 || /^\d+(?:[.,]\d+)?$/.test(p) || isCommandSymbol(p)) return p;
  return `(${p})`;
}

function rewriteGroups(tex: string): string {
  let text = tex;
  for (let round = 0; round < 64; round++) {
    const next = text
      .replace(wrappers, (_m, inner: string) => inner)
      .replace(fraction, (_m, a: string, b: string) => `${grouped(a)}/${grouped(b)}`)
      .replace(root, (_m, x: string) => `√${grouped(x)}`)
      .replace(script, (_m, mark: string, x: string) => `${mark}${grouped(x)}`);
    const loosened =
      next === text ? next.replace(looseGroup, (_m, before: string, x: string) => `${before}${x}`) : next;
    if (loosened === text) break;
    text = loosened;
  }
  return text;
}

export function texToText(tex: string): string {
  let text = tex.replace(/\\\\/g, ' ').replace(sizing, '').replace(spacing, ' ');
  text = rewriteGroups(text).replace(/(?<!\\)[{}]/g, '');
  text = text.replace(/\\([a-zA-Z]+)|\\([%$&#_{}])/g, (_m, name: string | undefined, mark: string | undefined) =>
    name !== undefined ? (symbols[name] ?? name) : escaped[mark!],
  );
  return text
    .replace(/[ \t]*([=≈≤≥≠±×÷])[ \t]*/g, ' $1 ')
    .replace(/(\S) - (?=\S)/g, '$1 − ')
    .split('\n')
    .map((line) => line.replace(/[ \t]+/g, ' ').trim())
    .join('\n');
}

const inlineMath = /\\\((.+?)\\\)/g;

/** A line with its inline "\(...\)" parts turned into text. */
export function convertInlineTex(line: string): string {
  return line.includes('\\(') ? line.replace(inlineMath, (_m, tex: string) => texToText(tex)) : line;
}
