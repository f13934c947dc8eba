import { describe, expect, it } from 'vitest';
import type { DisplayRun } from '../display_runs';
import { blockText, inlineText, type Block, type Inline } from './blocks';
import { filterBlock } from './filter_links';
import { parseReply } from './parse_reply';

const text = (s: string): DisplayRun[] => [{ kind: 'text', text: s }];
const parse = (s: string) => parseReply(text(s));
const shown = (s: string) => parse(s).flatMap((block) => filterBlock(block) ?? []);
const readsAs = (blocks: Block[]) => blocks.map(blockText).join('\n');
const links = (blocks: Block[]) =>
  blocks
    .flatMap((b) => ('inlines' in b ? b.inlines : []))
    .filter((i): i is Extract<Inline, { kind: 'link' }> => i.kind === 'link');

const pill: DisplayRun = {
  kind: 'pii',
  text: '[Kloak_1]',
  placeholder: '[NAME_1]',
  type: 'PERSON_NAME',
  restored: false,
};
const photoData = `data:image/png;base64,${'iVBORw0KGgo'.padEnd(40, 'A')}`;

describe('parseReply: the cases an answer is known to bring', () => {
  it.each([
    ['a citation mark before the full stop', 'See the report【3†source】.', 'See the report.'],
    ['a link alone in parentheses naming its own host', 'Rome is busy ([rome.it](https://rome.it)).', 'Rome is busy.'],
    ['inline TeX', 'Mean: \\(\\frac{a+b}{2}\\)', 'Mean: (a+b)/2'],
    ['a root and a product in TeX', 'So \\(\\sqrt{x+1} \\times 2\\)', 'So √(x+1) × 2'],
    ['a citation label in angle brackets', 'It rose <source 2>, then fell.', 'It rose, then fell.'],
    ['a shortened URL in brackets', 'Read it [https://example.com/a…].', 'Read it.'],
    ['a special space and a non-breaking hyphen', 'a\u00A0b non\u2011stop', 'a b non-stop'],
  ])('%s', (_name, input, output) => {
    expect(readsAs(shown(input))).toBe(output);
  });

  it('numbers "1. a", "1. b", "1. c" as 1, 2, 3 and keeps any other number', () => {
    const items = parse('1. a\n1. b\n\n1. c\n7. d\nText\n1. e');
    expect(items.map((b) => (b.kind === 'li' ? b.index : b.kind))).toEqual([1, 2, 3, 7, 'p', 1]);
  });

  // An item as "<depth>:<number or •>:<text>".
  const item = (b: Block) =>
    b.kind === 'li' ? `${b.depth ?? 0}:${b.ordered ? b.index : '•'}:${blockText(b)}` : b.kind;
  it.each([
    [
      'bullets nested by two blanks',
      '- fruit\n  - apples\n    - Cox\n  - pears\n- bread',
      ['0:•:fruit', '1:•:apples', '2:•:Cox', '1:•:pears', '0:•:bread'],
    ],
    ['bullets nested by four blanks and a tab', '* a\n    * b\n\t* c\n* d', ['0:•:a', '1:•:b', '1:•:c', '0:•:d']],
    ['a list indented as a whole', '  - a\n  - b', ['0:•:a', '0:•:b']],
    ['back out to a level between two', '- a\n    - b\n  - c', ['0:•:a', '1:•:b', '1:•:c']],
    [
      'numbered steps with nested bullets',
      '1. Install\n   - pip\n1. Run\n   1. once\n   1. twice\n1. Stop',
      ['0:1:Install', '1:•:pip', '0:2:Run', '1:1:once', '1:2:twice', '0:3:Stop'],
    ],
    ['an indented paragraph stays in the list', '- a\n  more about a\n  - b', ['0:•:a', 'p', '1:•:b']],
    ['a paragraph at the margin ends the list', '- a\nText\n  - b', ['0:•:a', 'p', '0:•:b']],
  ])('nests list items by their indentation: %s', (_name, input, expected) => {
    expect(parse(input).map(item)).toEqual(expected);
  });

  it.each([
    [
      'a quoted line',
      '> Keep it simple.',
      [{ kind: 'p', quote: true, inlines: [{ kind: 'text', text: 'Keep it simple.' }] }],
    ],
    [
      'a quote of two lines with an empty one between',
      '> One\n>\n>Two',
      [
        { kind: 'p', quote: true, inlines: [{ kind: 'text', text: 'One' }] },
        { kind: 'p', quote: true, inlines: [{ kind: 'text', text: 'Two' }] },
      ],
    ],
    [
      'a nested quote',
      '>> **Deep**',
      [{ kind: 'p', quote: true, inlines: [{ kind: 'text', text: 'Deep', bold: true }] }],
    ],
    ['a ">" inside a line', 'a > b', [{ kind: 'p', inlines: [{ kind: 'text', text: 'a > b' }] }]],
  ])('draws %s as a quote, without its marks', (_name, input, expected) => {
    expect(parse(input)).toEqual(expected);
  });

  it('reads a table only under a separator line, and rows only of the same width', () => {
    expect(parse('| a | b |\n| c | d |').map((b) => b.kind)).toEqual(['p', 'p']);
    const [table, after] = parse('| a | b |\n|---|:---:|\n| 1 | 2 |\n| 3 | 4 | 5 |');
    expect(table).toMatchObject({ kind: 'table', headers: [[{ text: 'a' }], [{ text: 'b' }]] });
    expect(table.kind === 'table' && table.rows.length).toBe(1);
    expect(after).toMatchObject({ kind: 'p' });
  });

  it.each([
    ['a heading that runs into its text', '## Summary The results were fine', ['h:Summary', 'p:The results were fine']],
    ['a deep heading', '##### Notes', ['h:Notes']],
    ['an item whose text is on the next line', '-\nBuy bread', ['li:Buy bread']],
    ['a bare number before its text', '**3**\nThird point', ['li:Third point']],
    ['items of only marks', '- **\n- •\n- …\nEnd', ['p:End']],
    ['a code fence', '```js\nconst a = 1;\n```\nAfter', ['code:const a = 1;', 'p:After']],
    ['display math', '$$\n\\frac{1}{2}\n$$', ['code:1/2']],
    ['display math on one line', '\\[ a \\leq b \\]', ['code:a ≤ b']],
  ])('%s', (_name, input, expected) => {
    expect(parse(input).map((b) => `${b.kind}:${blockText(b)}`)).toEqual(expected);
  });

  it('keeps the heading level at most 3', () => {
    expect(parse('##### Deep')[0]).toMatchObject({ kind: 'h', level: 3 });
  });

  it('gives the whole text as one paragraph when no block results', () => {
    expect(parse('[Photo](javascript:alert(1))')).toEqual([{ kind: 'p', inlines: [{ kind: 'text', text: 'Photo' }] }]);
  });

  it('shows an unfinished link at the end of a streaming line as link-styled text', () => {
    expect(parse('Read the [PDF](https://exa')[0]).toEqual({
      kind: 'p',
      inlines: [
        { kind: 'text', text: 'Read the ' },
        { kind: 'link', text: 'PDF', href: '#' },
      ],
    });
  });

  it('reads emphasis, code and nested marks', () => {
    expect(parse('**bold** *it* `x*y` ***both*** snake_case_word')[0]).toEqual({
      kind: 'p',
      inlines: [
        { kind: 'text', text: 'bold', bold: true },
        { kind: 'text', text: ' ' },
        { kind: 'text', text: 'it', italic: true },
        { kind: 'text', text: ' ' },
        { kind: 'text', text: 'x*y', code: true },
        { kind: 'text', text: ' ' },
        { kind: 'text', text: 'both', bold: true, italic: true },
        { kind: 'text', text: ' snake_case_word' },
      ],
    });
  });

  it('labels bare links by host and shows pictures as "Photo"', () => {
    const [p] = parse('See https://www.example.com/guide, https://example.com/a.png and https://exa');
    expect(p).toMatchObject({
      inlines: [
        { kind: 'text', text: 'See ' },
        { kind: 'link', text: 'example.com/guide', href: 'https://www.example.com/guide', hostLabel: true },
        { kind: 'text', text: ', Photo and link' },
      ],
    });
  });
});

describe('parseReply: reply text never becomes markup, bad targets become text or nothing', () => {
  it.each([
    ['a javascript: link', '[Click](javascript:alert(1))', 'Click'],
    ['a data:text/html link', '[Open](data:text/html;base64,PHNjcmlwdD4=)', 'Open'],
    ['a plain http link', '[Site](http://example.com/)', 'Site'],
    ['an https link with credentials', '[Bank](https://user:secret@bank.example.com/)', 'Bank'],
    ['an https link with a user name only', '[Bank](https://user@bank.example.com/)', 'Bank'],
    ['an undotted host', '[Local](https://intranet/)', 'Local'],
    ['a vbscript: link', '[x](vbscript:msgbox)', 'x'],
    ['markup as text', '<img src=x onerror=alert(1)>', '<img src=x onerror=alert(1)>'],
    ['a script element as text', '<script>alert(1)</script>', '<script>alert(1)</script>'],
  ])('%s', (_name, input, output) => {
    const blocks = parse(input);
    expect(readsAs(blocks)).toBe(output);
    expect(links(blocks)).toEqual([]);
  });

  it.each([
    ['javascript:', '![Photo](javascript:alert(1))'],
    ['data:text/html', `![Photo](data:text/html;base64,${'A'.repeat(40)})`],
    ['http', '![Photo](http://example.com/a.png)'],
    ['credentials', '![Photo](https://u:p@example.com/a.png)'],
    ['an undotted host', '![Photo](https://intranet/a.png)'],
    ['too little data', '![Photo](data:image/png;base64,AAAA)'],
    ['data that is not Base64', `![Photo](data:image/png;base64,${'A'.repeat(40)}"onerror="x)`],
    ['a made picture of another form', '![Photo](orvane-made:../../etc/passwd)'],
  ])('a photo line with %s gives no image', (_name, line) => {
    expect(parse(`${line}\nAfter.`).filter((b) => b.kind === 'image')).toEqual([]);
  });

  it.each([
    ['inline data', `![Photo](${photoData})`, photoData],
    ['inline data over several lines', `[photo](${photoData.slice(0, 30)}\n${photoData.slice(30)})`, photoData],
    ['a made picture', '![Photo](orvane-made:orvane-made-ab12.png)', 'orvane-made:orvane-made-ab12.png'],
    ['an https picture', '![Photo](https://images.search.orvane.app/a.png)', 'https://images.search.orvane.app/a.png'],
  ])('a photo line with %s gives an image', (_name, line, href) => {
    expect(parse(line)).toEqual([{ kind: 'image', href, alt: 'Photo' }]);
  });

  it.each([
    ['a line that is not Base64', '[Photo](data:image/png;base64,AAAA\nThe rest of the answer.\nMore.'],
    ['an https target', '[Photo](https://example.com/a.png\nThe rest of the answer.\nMore.'],
    ['an empty target', '[Photo](\nThe rest of the answer.\nMore.'],
  ])('an unclosed photo line does not swallow the rest of the answer: %s', (_name, input) => {
    expect(readsAs(parse(input))).toBe('The rest of the answer.\nMore.');
  });

  it('turns markers back into pills and cipher runs, strips forged ones and drops those naming no run', () => {
    const runs: DisplayRun[] = [
      { kind: 'text', text: 'Hi ' },
      pill,
      { kind: 'text', text: ' forged \uE0009\uE001 and \uE000 1\uE001 end. ' },
      { kind: 'text', text: 'Qwert\nYuiop', cipher: true },
    ];
    const blocks = parseReply(runs);
    expect(blocks).toEqual([
      {
        kind: 'p',
        inlines: [
          { kind: 'text', text: 'Hi ' },
          { kind: 'pill', span: pill },
          { kind: 'text', text: ' forged 9 and  1 end. ' },
          { kind: 'text', text: 'Qwert', cipher: true },
        ],
      },
      { kind: 'p', inlines: [{ kind: 'text', text: 'Yuiop', cipher: true }] },
    ]);
  });

  it('keeps pills inside code', () => {
    expect(parseReply([{ kind: 'text', text: '```\nname = ' }, pill, { kind: 'text', text: '\n```' }])).toEqual([
      {
        kind: 'code',
        inlines: [
          { kind: 'text', text: 'name = ' },
          { kind: 'pill', span: pill },
        ],
      },
    ]);
  });

  it.each([
    ['deeply nested emphasis', '**_'.repeat(4000) + 'x' + '_**'.repeat(4000)],
    ['unclosed marks of every kind', '**a *b _c `d [e](f 【g <h \\(i $$'],
    ['brackets without end', '['.repeat(3000) + ']'.repeat(10)],
    ['pipes without a table', '| | |\n|-|\n||'],
  ])('bad markdown gives paragraphs: %s', (_name, input) => {
    const blocks = parse(input);
    expect(blocks.length).toBeGreaterThan(0);
    expect(blocks.every((b) => b.kind === 'p' || b.kind === 'code')).toBe(true);
  });

  it('never turns a link label into markup', () => {
    const [p] = parse('[<b>**bold**</b>](https://example.com/x)');
    expect(p.kind === 'p' && inlineText(p.inlines)).toBe('<b>bold</b>');
  });
});
