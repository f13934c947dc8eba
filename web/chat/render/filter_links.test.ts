import { describe, expect, it } from 'vitest';
import type { SourceLink } from '../chat_types';
import { blockText, type Block } from './blocks';
import { filterBlock, type VerifiedHrefs } from './filter_links';
import { parseReply } from './parse_reply';
import { linkedHrefs, primaryDestinations, textSources, verifiedHrefsOf, verifiedSourceList } from './sources';

const parse = (s: string) => parseReply([{ kind: 'text', text: s }]);
// The blocks as the reply draws them, each filtered on its own.
const filtered = (blocks: readonly Block[], verified?: VerifiedHrefs) =>
  blocks.flatMap((block) => filterBlock(block, verified) ?? []);
const readsAs = (blocks: Block[]) => blocks.map(blockText).join('\n');
const linkTexts = (blocks: Block[]) =>
  blocks.flatMap((b) => ('inlines' in b ? b.inlines : [])).flatMap((i) => (i.kind === 'link' ? [i.text] : []));

describe('filterBlock', () => {
  it.each([
    [
      'a "Sources:" paragraph',
      'Rates rose.\nSources: [A](https://a.com/x), [B](https://b.com/y), [C](https://c.com/z)',
    ],
    ['a source heading', 'Rates rose.\n## Sources'],
    ['a paragraph of "read more" links', 'Rates rose.\n[Read more](https://a.com/x) | [here](https://b.com/y)'],
    [
      'a paragraph of news links',
      'Rates rose.\n[Rates](https://a.com/news/rates), [Jobs](https://b.com/2024/5/1/jobs)',
    ],
    ['a pointer to more reading', 'Rates rose.\nFor more details, see the bank’s own page.'],
    ['a note on where the data came from', 'Rates rose.\nThe data above is based on the March report.'],
  ])('drops %s', (_name, input) => {
    expect(readsAs(filtered(parse(input)))).toBe('Rates rose.');
  });

  it('keeps tables, code and images, whatever they hold', () => {
    const blocks = parse('| Sources | Link |\n|---|---|\n| a | [here](https://a.com/) |\n```\nSources: none\n```');
    expect(filtered(blocks).map((b) => b.kind)).toEqual(['table', 'code']);
  });

  it.each([
    ['after the end of a sentence', 'Rates rose. [bank.example](https://bank.example/)', 'Rates rose.'],
    ['after a word', 'Rates rose today [bank.example](https://bank.example/).', 'Rates rose today.'],
    ['a bare URL after a word', 'Rates rose today https://bank.example/rates.', 'Rates rose today.'],
    ['a source word as its text', 'Rates rose ([source](https://bank.example/)).', 'Rates rose.'],
  ])('drops a citation link %s', (_name, input, output) => {
    expect(readsAs(filtered(parse(input)))).toBe(output);
  });

  it.each([
    ['after a connecting word', 'See the rates at [bank.example](https://bank.example/).', ['bank.example']],
    ['with text of its own', 'Read [the rate table](https://bank.example/rates) first.', ['the rate table']],
    ['to Direct Chat', 'Try [Direct Chat](orvane:direct).', ['Direct Chat']],
    ['still being written', 'Read [PDF](https://exa', ['PDF']],
  ])('keeps a link %s', (_name, input, texts) => {
    expect(linkTexts(filtered(parse(input)))).toEqual(texts);
  });

  it('turns news articles into text, and links the sources do not vouch for', () => {
    const blocks = parse(
      'Read [the story](https://paper.example/news/rates) and [the table](https://bank.example/rates) and [the law](https://law.example/act) today.',
    );
    expect(linkTexts(filtered(blocks))).toEqual(['the table', 'the law']);
    const verified = verifiedHrefsOf([{ title: 'Bank', url: 'https://www.bank.example/' }]);
    expect(linkTexts(filtered(blocks, verified))).toEqual(['the table']);
    const primary = verifiedHrefsOf([{ title: 'Paper', url: 'https://paper.example/news/rates', kind: 'primary' }]);
    expect(linkTexts(filtered(blocks, primary))).toEqual(['the story']);
  });
});

describe('sources', () => {
  it('lists the links of a dropped "Sources:" paragraph when the service sent none', () => {
    const blocks = parse(
      'Rates rose on 2024-05-17.\nSources: [Bank](https://bank.example/r), [Paper](https://paper.example/p), [Stats](https://stats.example/s), [again](https://bank.example/r)',
    );
    const sources = textSources(blocks);
    expect(sources.map((s) => [s.title, s.domain])).toEqual([
      ['Bank', 'bank.example'],
      ['Paper', 'paper.example'],
      ['Stats', 'stats.example'],
    ]);
    expect(sources[0].context).toBeUndefined();
  });

  it('gives a source the date and the text of the block it stands in', () => {
    const [source] = textSources(parse('On May 17, 2024 the [bank](https://bank.example/r) raised rates.'));
    expect(source).toMatchObject({ title: 'bank', observedAt: 'May 17, 2024' });
    expect(source.context).toBe('On May 17, 2024 the bank raised rates.');
  });

  it('leaves out "here" links and social networks', () => {
    expect(textSources(parse('See [here](https://a.example/) and [post](https://www.facebook.com/p).'))).toEqual([]);
  });

  it('lists verified sources once, without social networks, folding bare-domain titles', () => {
    const sources: SourceLink[] = [
      { title: 'bank.example', url: 'https://bank.example/a' },
      { title: 'Bank rates', url: 'https://www.bank.example/b/' },
      { title: '', url: 'https://paper.example/x' },
      { title: 'paper.example', url: 'https://paper.example/y' },
      { title: 'Again', url: 'https://bank.example/b' },
      { title: 'Post', url: 'https://x.com/p' },
      { title: 'Plain', url: 'http://plain.example/' },
    ];
    expect(verifiedSourceList(sources)).toEqual([
      { title: 'Bank rates', domain: 'bank.example', href: 'https://www.bank.example/b/' },
      { title: 'paper.example', domain: 'paper.example', href: 'https://paper.example/x' },
    ]);
  });

  it('offers a destination for each primary source the text does not link, one per host', () => {
    const sources: SourceLink[] = [
      { title: 'Act', url: 'https://law.example/act', kind: 'primary' },
      { title: 'Act again', url: 'https://law.example/other', kind: 'primary' },
      { title: 'Table', url: 'https://bank.example/rates/', kind: 'primary' },
      { title: 'Paper', url: 'https://paper.example/', kind: undefined },
    ];
    const blocks = filtered(parse('Read [the table](https://bank.example/rates) first.'), verifiedHrefsOf(sources));
    expect(primaryDestinations(sources, linkedHrefs(blocks))).toEqual([
      { title: 'Act', url: 'https://law.example/act' },
    ]);
  });
});
