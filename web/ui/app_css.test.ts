// The application sheet read as text: the theme tokens hold their agreed values, the shared
// breakpoint and reduced motion are as agreed, and every text colour the sheet pairs with a
// background reaches WCAG contrast in both themes.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

const SHEET = readFileSync(new URL('./app.css', import.meta.url), 'utf8');

type Rule = { selector: string; media: string | null; decls: Map<string, string> };

// Enough of CSS for this sheet: comments, style rules, and @media or @keyframes blocks one level deep.
function parseSheet(text: string): Rule[] {
  const source = text.replace(/\/\*[\s\S]*?\*\//g, '');
  const rules: Rule[] = [];
  let at = 0;
  const readBlock = (media: string | null): void => {
    while (at < source.length) {
      const open = source.indexOf('{', at);
      const close = source.indexOf('}', at);
      if (close !== -1 && (open === -1 || close < open)) {
        at = close + 1;
        return;
      }
      if (open === -1) return;
      const prelude = source.slice(at, open).trim();
      at = open + 1;
      if (prelude.startsWith('@media')) {
        readBlock(prelude.replace(/^@media\s*/, '').replace(/\s+/g, ' '));
        continue;
      }
      // Other blocks of rules (@keyframes) keep their whole prelude as the context.
      if (prelude.startsWith('@')) {
        readBlock(prelude.replace(/\s+/g, ' '));
        continue;
      }
      const end = source.indexOf('}', at);
      rules.push({ selector: prelude.replace(/\s+/g, ' '), media, decls: parseDeclarations(source.slice(at, end)) });
      at = end + 1;
    }
  };
  readBlock(null);
  return rules;
}

function parseDeclarations(body: string): Map<string, string> {
  const decls = new Map<string, string>();
  let depth = 0;
  let start = 0;
  const take = (end: number) => {
    const part = body.slice(start, end);
    const colon = part.indexOf(':');
    if (colon > 0) decls.set(part.slice(0, colon).trim(), part.slice(colon + 1).trim());
    start = end + 1;
  };
  for (let i = 0; i < body.length; i += 1) {
    if (body[i] === '(') depth += 1;
    else if (body[i] === ')') depth -= 1;
    else if (body[i] === ';' && depth === 0) take(i);
  }
  take(body.length);
  return decls;
}

// `.55` and `0.55`, `'a'` and `"a"`, and runs of blanks compare equal.
const normalise = (value: string) =>
  value
    .toLowerCase()
    .replace(/"/g, "'")
    .replace(/(^|[^\d.])\.(\d)/g, '$10.$2')
    .replace(/\s*,\s*/g, ', ')
    .replace(/\s+/g, ' ')
    .trim();

// Dark and light values of every themed token, as agreed for the application.
const THEMED: Record<string, [string, string]> = {
  'color-scheme': ['dark', 'light'],
  '--ink': ['#07090f', '#ffffff'],
  '--card': ['#0c0f16', '#ffffff'],
  '--surface': ['#12151f', '#ffffff'],
  '--sheet': ['#10131c', '#ffffff'],
  '--line': ['#242837', '#d5dbe6'],
  '--text': ['#eef1f7', '#12141a'],
  '--muted': ['#8b93a7', '#5c6578'],
  '--user': ['#1b2233', '#d9e4fb'],
  '--green': ['#a78bfa', '#4c1d95'],
  '--green-dim': ['#221338', '#f3e8ff'],
  '--green-border': ['#7c3aed', '#7c3aed'],
  '--protect-copy': ['#c4b5fd', '#3b0764'],
  '--safe': ['#34d399', '#10b981'],
  '--ok': ['#3dd68c', '#1a9a62'],
  '--accent': ['#7aa2ff', '#3b6fd9'],
  '--danger': ['#ff6b7a', '#d64555'],
  '--warn': ['#e6c07b', '#9a7400'],
  '--warn-dim': ['#3a3118', '#f6efd8'],
  '--warn-border': ['#6b5a2f', '#d4bc6a'],
  '--send-fg': ['#081018', '#ffffff'],
  '--scrim': ['rgba(0, 0, 0, .55)', 'rgba(15, 18, 28, .45)'],
  '--attach-border': ['#3a4560', '#c5cdd8'],
  '--handle': ['#3a4258', '#c5cdd8'],
  '--drop-scrim': ['rgba(7, 9, 15, .88)', 'rgba(243, 245, 249, .92)'],
  '--danger-border': ['#5a2a32', '#e7b4ba'],
  '--on-danger': ['#14080a', '#ffffff'],
  '--dock': ['#0c0e16', '#eef1f6'],
  '--tile': ['#12151f', '#eceff5'],
  '--pill': ['#161922', '#ffffff'],
  '--pill-send': ['#eef1f7', '#111111'],
  '--pill-send-fg': ['#07090f', '#ffffff'],
  '--pill-shadow': [
    '0 1px 2px rgba(0, 0, 0, .24), 0 10px 28px rgba(0, 0, 0, .18)',
    '0 1px 2px rgba(16, 20, 28, .06), 0 8px 24px rgba(16, 20, 28, .06)',
  ],
  '--open-text': ['#f8fafc', '#0f172a'],
  '--open-border': ['#334155', '#cbd5e1'],
  '--open-fill': ['#1e293b', '#f1f5f9'],
  '--research-copy': ['#94a3b8', '#475569'],
  '--research-accent': ['#38bdf8', '#0284c7'],
  '--unread-fill': ['#141c2e', '#e4ebf8'],
};

const SHARED: Record<string, string> = {
  '--mono': 'ui-monospace, SFMono-Regular, Menlo, Consolas, monospace',
  '--sans': 'system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, Helvetica, Arial, sans-serif',
  '--dur-micro': '.12s',
  '--dur-short': '.18s',
  '--dur-medium': '.24s',
  '--dur-long': '.32s',
  '--dur-short-exit': '.14s',
  '--dur-medium-exit': '.18s',
  '--dur-long-exit': '.24s',
  '--ease-standard': 'cubic-bezier(.2, 0, 0, 1)',
  '--ease-enter': 'cubic-bezier(.22, 1, .36, 1)',
  '--ease-exit': 'cubic-bezier(.4, 0, 1, 1)',
};

const REDUCED: Record<string, string> = {
  '--dur-micro': '0ms',
  '--dur-short': '.12s',
  '--dur-medium': '0ms',
  '--dur-long': '0ms',
  '--dur-short-exit': '.12s',
  '--dur-medium-exit': '0ms',
  '--dur-long-exit': '0ms',
};

const RULES = parseSheet(SHEET);

function declsOf(selector: string, media: string | null): Map<string, string> {
  const merged = new Map<string, string>();
  for (const rule of RULES) {
    if (rule.selector === selector && rule.media === media) for (const [k, v] of rule.decls) merged.set(k, v);
  }
  return merged;
}

function themedOnly(decls: Map<string, string>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, value] of decls) if (name in THEMED) out[name] = normalise(value);
  return out;
}

const expectedTheme = (index: 0 | 1) =>
  Object.fromEntries(Object.entries(THEMED).map(([name, values]) => [name, normalise(values[index])]));

const DARK_BLOCK = declsOf(':root', null);
const LIGHT_BLOCK = declsOf(":root[data-theme='light']", null);
const SYSTEM_LIGHT_BLOCK = declsOf(":root[data-theme='system']", '(prefers-color-scheme: light)');

describe('sheet structure', () => {
  // An unclosed rule silently nests every later rule under its selector, so they never match.
  it('closes every block it opens, and never closes one it did not open', () => {
    const code = SHEET.replace(/\/\*[\s\S]*?\*\//g, '').replace(/"[^"]*"|'[^']*'/g, '""');
    let depth = 0;
    let lowest = 0;
    for (const ch of code) {
      if (ch === '{') depth += 1;
      if (ch === '}') depth -= 1;
      lowest = Math.min(lowest, depth);
    }
    expect({ depth, lowest }).toEqual({ depth: 0, lowest: 0 });
  });
});

describe('theme tokens', () => {
  it.each([
    ['dark, the default', DARK_BLOCK, 0 as const],
    ['data-theme "light"', LIGHT_BLOCK, 1 as const],
    ['data-theme "system" with a light system', SYSTEM_LIGHT_BLOCK, 1 as const],
  ])('%s holds every token at its value', (_name, block, index) => {
    expect(themedOnly(block)).toEqual(expectedTheme(index));
  });

  it('sets themed tokens nowhere else, so "system" on a dark system stays on the dark default', () => {
    const elsewhere = RULES.filter(
      (rule) =>
        ![':root', ":root[data-theme='light']", ":root[data-theme='system']"].includes(rule.selector) &&
        [...rule.decls.keys()].some((name) => name in THEMED),
    ).map((rule) => rule.selector);
    expect(elsewhere).toEqual([]);
    const systemRules = RULES.filter((rule) => rule.selector.includes("data-theme='system'"));
    expect(new Set(systemRules.map((rule) => rule.media))).toEqual(new Set(['(prefers-color-scheme: light)']));
  });

  it('holds the theme-independent tokens', () => {
    const shared = Object.fromEntries(Object.keys(SHARED).map((name) => [name, normalise(DARK_BLOCK.get(name) ?? '')]));
    expect(shared).toEqual(Object.fromEntries(Object.entries(SHARED).map(([k, v]) => [k, normalise(v)])));
  });

  it('drops the durations to 0 ms under reduced motion, except the short ones', () => {
    const reduced = declsOf(':root', '(prefers-reduced-motion: reduce)');
    const got = Object.fromEntries(Object.keys(REDUCED).map((name) => [name, normalise(reduced.get(name) ?? '')]));
    expect(got).toEqual(Object.fromEntries(Object.entries(REDUCED).map(([k, v]) => [k, normalise(v)])));
  });
});

describe('brand images', () => {
  // Which drawing shows, by the theme rules: "light" and a light "system" pick the light one.
  const hidden = (variant: string, selectorPrefix: string, media: string | null) =>
    RULES.some(
      (rule) =>
        rule.media === media &&
        rule.selector === `${selectorPrefix}.brand-${variant}`.trim() &&
        rule.decls.get('display')?.startsWith('none'),
    );
  const shown = (variant: string, selectorPrefix: string, media: string | null) =>
    RULES.some(
      (rule) =>
        rule.media === media &&
        rule.selector === `${selectorPrefix}.brand-${variant}`.trim() &&
        rule.decls.get('display')?.startsWith('block'),
    );
  it('shows the dark drawing by default and the light one for light themes', () => {
    expect(hidden('light', '', null)).toBe(true);
    expect(hidden('dark', ":root[data-theme='light'] ", null)).toBe(true);
    expect(shown('light', ":root[data-theme='light'] ", null)).toBe(true);
    expect(hidden('dark', ":root[data-theme='system'] ", '(prefers-color-scheme: light)')).toBe(true);
    expect(shown('light', ":root[data-theme='system'] ", '(prefers-color-scheme: light)')).toBe(true);
  });
});

describe('motion', () => {
  it('slides the settings sheet in and fades its page on durations that reduced motion sets to 0 ms', () => {
    const slide = declsOf('.settings', null).get('animation') ?? '';
    const fade = declsOf('.settings-body', null).get('animation') ?? '';
    expect(slide).toMatch(/^settings-rise var\(--dur-long\)/);
    expect(fade).toMatch(/^settings-fade var\(--dur-medium\)/);
    expect(REDUCED['--dur-long']).toBe('0ms');
    expect(REDUCED['--dur-medium']).toBe('0ms');
    expect(RULES.filter((rule) => rule.media === '@keyframes settings-rise').map((rule) => rule.selector)).toEqual([
      'from',
    ]);
  });
});

describe('layout breakpoint', () => {
  it('uses 768 px as the only width breakpoint', () => {
    const widths = new Set<string>();
    for (const rule of RULES)
      for (const m of (rule.media ?? '').matchAll(/\((min|max)-width: *([^)]+)\)/g)) widths.add(`${m[1]} ${m[2]}`);
    expect([...widths].sort()).toEqual(['max 767px', 'min 768px']);
  });

  it('lays the rail over the pane below 768 px and in the row from 768 px', () => {
    const narrow = declsOf('.rail', '(max-width: 767px)');
    expect(narrow.get('position')).toBe('fixed');
    expect(normalise(narrow.get('width') ?? '')).toBe('min(320px, 86%)');
    expect(declsOf('.rail', null).get('position')).toBeUndefined();
    expect(normalise(declsOf('.rail.collapsed', '(min-width: 768px)').get('width') ?? '')).toBe(
      'var(--rail-collapsed-width)',
    );
    expect(DARK_BLOCK.get('--rail-collapsed-width')).toBe('60px');
  });
});

// ---- contrast ----

type Rgba = { r: number; g: number; b: number; a: number };

function parseColor(value: string): Rgba {
  const hex = /^#([0-9a-f]{6})$/i.exec(value);
  if (hex) {
    const n = parseInt(hex[1], 16);
    return { r: n >> 16, g: (n >> 8) & 255, b: n & 255, a: 1 };
  }
  const rgba = /^rgba?\(([^)]+)\)$/.exec(value);
  if (!rgba) throw new Error(`not a colour: ${value}`);
  const [r, g, b, a = 1] = rgba[1].split(',').map((part) => Number(part.trim()));
  return { r, g, b, a };
}

const over = (top: Rgba, under: Rgba): Rgba => ({
  r: top.r * top.a + under.r * (1 - top.a),
  g: top.g * top.a + under.g * (1 - top.a),
  b: top.b * top.a + under.b * (1 - top.a),
  a: 1,
});

function luminance({ r, g, b }: Rgba): number {
  const linear = (c: number) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

function contrast(a: Rgba, b: Rgba): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const THEMES = { dark: 0, light: 1 } as const;
const tokenColor = (token: string, theme: 0 | 1) => parseColor(THEMED[`--${token}`][theme]);

// Every text colour on every background the sheet puts it on. A background given as
// "scrim/under" is the translucent token laid over the other one.
const TEXT_PAIRS: [text: string, background: string, minimum: number][] = [
  ...['ink', 'card', 'surface', 'sheet', 'user', 'tile', 'unread-fill', 'pill', 'warn-dim'].map(
    (bg): [string, string, number] => ['text', bg, 4.5],
  ),
  ...['ink', 'card', 'surface', 'sheet', 'user', 'tile', 'unread-fill', 'pill'].map((bg): [string, string, number] => [
    'muted',
    bg,
    4.5,
  ]),
  ...['ink', 'card', 'surface', 'sheet'].map((bg): [string, string, number] => ['accent', bg, 4.5]),
  ['green', 'green-dim', 4.5],
  ['protect-copy', 'ink', 4.5],
  ['protect-copy', 'user', 4.5],
  ['protect-copy', 'tile', 4.5],
  ['send-fg', 'accent', 4.5],
  ['pill-send-fg', 'pill-send', 4.5],
  ['open-text', 'open-fill', 4.5],
  ['research-copy', 'ink', 4.5],
  ['text', 'drop-scrim/ink', 4.5],
  ['text', 'drop-scrim/text', 4.5],
  ['muted', 'drop-scrim/ink', 4.5],
  // Large bold text only (see .danger-solid below).
  ['on-danger', 'danger', 3],
];

function backgroundColor(spec: string, theme: 0 | 1): Rgba {
  const [top, under] = spec.split('/');
  const colour = tokenColor(top, theme);
  return under ? over(colour, tokenColor(under, theme)) : colour;
}

describe('text contrast', () => {
  const cases = Object.entries(THEMES).flatMap(([themeName, theme]) =>
    TEXT_PAIRS.map(([text, bg, minimum]) => ({ themeName, theme, text, bg, minimum })),
  );
  it.each(cases)('$themeName: --$text on --$bg reaches $minimum:1', ({ theme, text, bg, minimum }) => {
    expect(contrast(tokenColor(text, theme), backgroundColor(bg, theme))).toBeGreaterThanOrEqual(minimum);
  });

  const STATUS = ['danger', 'warn', 'ok', 'safe', 'research-accent'];
  const textTokens = new Set(TEXT_PAIRS.map(([text]) => text));
  const colourUses = RULES.flatMap((rule) => {
    const m = /^var\(--([a-z-]+)\)$/.exec(rule.decls.get('color') ?? '');
    return m ? [{ selector: rule.selector, token: m[1] }] : [];
  });

  it('colours text only with tokens checked above; status colours only tint icons', () => {
    const unchecked = colourUses.filter(({ selector, token }) => {
      const iconsOnly = selector.split(',').every((part) => part.trim().endsWith('.icon'));
      return STATUS.includes(token) ? !iconsOnly : !textTokens.has(token);
    });
    expect(unchecked).toEqual([]);
  });

  it('pairs text and background within one rule only as checked above', () => {
    const checked = new Set(TEXT_PAIRS.map(([text, bg]) => `${text} on ${bg}`));
    const unchecked: string[] = [];
    for (const rule of RULES) {
      const text = /^var\(--([a-z-]+)\)$/.exec(rule.decls.get('color') ?? '')?.[1];
      const background = rule.decls.get('background') ?? rule.decls.get('background-color') ?? '';
      const layers = [...background.matchAll(/var\(--([a-z-]+)\)/g)].map((m) => m[1]);
      // The last layer of a background is its colour.
      const bg = /var\(--[a-z-]+\)\s*$/.test(background) ? layers[layers.length - 1] : undefined;
      if (text && bg && !checked.has(`${text} on ${bg}`)) unchecked.push(`${rule.selector}: ${text} on ${bg}`);
    }
    expect(unchecked).toEqual([]);
  });

  it('sets the light danger button in large bold text, where 3:1 is enough', () => {
    const decls = declsOf('.danger-solid', null);
    const rem = Number(/^([\d.]+)rem$/.exec(decls.get('font-size') ?? '')?.[1]);
    expect(rem * 16).toBeGreaterThanOrEqual(18.66);
    expect(Number(decls.get('font-weight'))).toBeGreaterThanOrEqual(700);
    expect(contrast(tokenColor('on-danger', 1), tokenColor('danger', 1))).toBeLessThan(4.5);
  });
});

describe('sheet structure', () => {
  // A rule left open nests every later block under its selector, and the browser then drops
  // the styles of whole areas without a word.
  it('closes every block it opens, and never closes one it did not open', () => {
    const source = SHEET.replace(/\/\*[\s\S]*?\*\//g, '');
    let depth = 0;
    let lowest = 0;
    for (const ch of source) {
      if (ch === '{') depth += 1;
      if (ch === '}') depth -= 1;
      lowest = Math.min(lowest, depth);
    }
    expect({ depth, lowest }).toEqual({ depth: 0, lowest: 0 });
  });
});
