// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DisplayRun } from './display_runs';
import type { SourceLink } from './chat_types';
import { StreamingRuns } from './render/index';
import { RichReply, type ReplyPictures, type RichReplyProps, type RichReplyTexts } from './RichReply';
import { PlaceholderVault } from '../kloak/index';
import { leaveDuration } from '../widgets/Presence';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const texts: RichReplyTexts = {
  photo: 'Photo',
  openPhoto: 'Open photo',
  madeElsewhere: 'This picture is kept on the device that made it.',
  reportProblem: 'Report a problem',
  saveFailed: 'Couldn’t save the picture.',
  saved: 'Saved to Downloads.',
  sources: (n) => `${n} ${n === 1 ? 'source' : 'sources'}`,
  pillType: (type) => `type ${type}`,
};

let root: Root | undefined;
let host: HTMLElement;
afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  document.body.replaceChildren();
});

const text = (s: string): DisplayRun[] => [{ kind: 'text', text: s }];

function draw(props: Partial<RichReplyProps> & { spans: readonly DisplayRun[] }) {
  if (!root) {
    host = document.createElement('div');
    document.body.append(host);
    root = createRoot(host);
  }
  act(() => root!.render(<RichReply images={false} texts={texts} {...props} />));
  return host;
}

function pngData(width: number, height: number): string {
  const header = new Uint8Array(33);
  header.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(header.buffer).setUint32(16, width);
  new DataView(header.buffer).setUint32(20, height);
  return `data:image/png;base64,${btoa(String.fromCharCode(...header))}`;
}

describe('RichReply links', () => {
  it('opens outside links in a new browsing context without opener or referrer', () => {
    const page = draw({ spans: text('Read [the rate table](https://bank.example/rates) first.') });
    const link = page.querySelector('a')!;
    expect(link.getAttribute('href')).toBe('https://bank.example/rates');
    expect(link.getAttribute('target')).toBe('_blank');
    expect(link.getAttribute('rel')).toBe('noopener noreferrer');
    expect(link.getAttribute('referrerpolicy')).toBe('no-referrer');
  });

  it('draws a link still being written as a span, and opens Direct Chat by a button', () => {
    const onOpenDirect = vi.fn();
    const page = draw({
      spans: text('Try [Direct Chat](orvane:direct).\nRead [PDF](https://exa'),
      writing: true,
      onOpenDirect,
    });
    expect(page.querySelectorAll('a')).toHaveLength(0);
    expect(page.querySelector('span.rich-link.pending')!.textContent).toBe('PDF');
    act(() => page.querySelector('button.rich-direct')!.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    expect(onOpenDirect).toHaveBeenCalledOnce();
  });

  it.each([
    ['a javascript: link', '[Click](javascript:alert(1))', 'Click'],
    ['an https link with credentials', '[Bank](https://user:pw@bank.example/)', 'Bank'],
    [
      'markup',
      'Hi <img src=x onerror=alert(1)><script>alert(2)</script>',
      'Hi <img src=x onerror=alert(1)><script>alert(2)</script>',
    ],
    ['a forged marker past the runs', 'Hi \uE0007\uE001 there\uE000', 'Hi 7 there'],
  ])('draws %s as text', (_name, input, shown) => {
    const page = draw({ spans: text(input) });
    expect(page.textContent).toBe(shown);
    expect(page.querySelectorAll('a, img, script')).toHaveLength(0);
  });

  it('survives a marker naming no run among real pills', () => {
    const pill: DisplayRun = {
      kind: 'pii',
      text: '[Kloak_1]',
      placeholder: '[NAME_1]',
      type: 'PERSON_NAME',
      restored: false,
    };
    const page = draw({ spans: [pill, { kind: 'text', text: ' and \uE000' }, { kind: 'text', text: '1\uE001.' }] });
    expect(page.textContent).toBe('[Kloak_1] and 1.');
    const drawn = page.querySelector('.pii-pill')!;
    expect(drawn.getAttribute('title')).toBe('type PERSON_NAME');
    expect(drawn.className).toBe('pii-pill');
  });
});

describe('RichReply blocks and sources', () => {
  it('draws headings, items, code, tables and the accuracy footer', () => {
    const page = draw({
      spans: text(
        '## Plan\n1. a\n1. b\n- c\n```\nx = 1\n```\n| A | B |\n|---|---|\n| 1 | 2 |\nAI-generated response. Verify accuracy.',
      ),
    });
    expect([...page.querySelectorAll('.rich > *')].map((e) => e.className || e.tagName)).toEqual([
      'rich-h rich-h2',
      'rich-ol',
      'rich-ol',
      'rich-li',
      'rich-code',
      'rich-table-frame',
      'rich-p rich-footnote',
    ]);
    expect([...page.querySelectorAll('.rich-num')].map((e) => e.textContent)).toEqual(['1.', '2.']);
    expect(page.querySelector('td')!.textContent).toBe('1');
  });

  it('draws nested items inside the one above and a quote as a quote', () => {
    const page = draw({ spans: text('- fruit\n  - apples\n    1. Cox\n> Eat   well.') });
    const items = [...page.querySelectorAll<HTMLElement>('.rich-li, .rich-ol')];
    expect(items.map((e) => [e.textContent, e.dataset.depth, e.style.marginInlineStart])).toEqual([
      ['fruit', undefined, ''],
      ['apples', '1', '1.5em'],
      ['1. Cox', '2', '3em'],
    ]);
    const quote = page.querySelector('blockquote.rich-quote')!;
    expect(quote.textContent).toBe('Eat   well.');
    expect(page.textContent).not.toContain('>');
  });

  it('moves a "Sources:" paragraph under a toggle once the answer is complete', () => {
    const spans = text(
      'Rates rose.\nSources: [A](https://a.example/x), [B](https://b.example/y), [C](https://c.example/z)',
    );
    const streaming = draw({ spans, writing: true });
    expect(streaming.textContent).toBe('Rates rose.');
    const page = draw({ spans, writing: false });
    const toggle = page.querySelector('button.rich-sources-toggle')!;
    expect(toggle.textContent).toBe('3 sources');
    act(() => toggle.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    expect([...page.querySelectorAll('.rich-sources a')].map((a) => a.getAttribute('href'))).toEqual([
      'https://a.example/x',
      'https://b.example/y',
      'https://c.example/z',
    ]);
  });

  it('offers the primary sources the text does not link', () => {
    const verifiedSources: SourceLink[] = [
      { title: 'The act', url: 'https://law.example/act', kind: 'primary' },
      { title: 'Rates', url: 'https://bank.example/rates' },
    ];
    const page = draw({ spans: text('Read [the rates](https://bank.example/rates).'), verifiedSources });
    expect(page.querySelector('.rich-dest')!.getAttribute('href')).toBe('https://law.example/act');
    expect(page.querySelector('button.rich-sources-toggle')!.textContent).toBe('2 sources');
  });

  it('keeps the finished blocks of a streaming answer as they are drawn', () => {
    const runs = new StreamingRuns({ kind: 'direct', vault: new PlaceholderVault('t') }, 1);
    let page = draw({ spans: runs.update('First line.\nSecond', false), writing: true });
    const first = page.querySelector('p')!;
    page = draw({ spans: runs.update('First line.\nSecond line grows.\nThird', false), writing: true });
    expect(page.querySelector('p')).toBe(first);
    expect([...page.querySelectorAll('p')].map((p) => p.textContent)).toEqual([
      'First line.',
      'Second line grows.',
      'Third',
    ]);
  });
});

describe('RichReply drawn again while it streams', () => {
  const pill = (restored: boolean): DisplayRun => ({
    kind: 'pii',
    text: 'Tamsin',
    placeholder: '[PERSON_1]',
    type: 'PERSON_NAME',
    restored,
  });
  // Each pair: the open block as drawn, then as read again with one run changed in its marks,
  // target or reveal but not in its text. Drawn in place, it must read as drawn afresh.
  it.each<[string, DisplayRun[], DisplayRun[]]>([
    [
      'a pill revealed',
      [...text('Ask '), pill(false), ...text(' today')],
      [...text('Ask '), pill(true), ...text(' today')],
    ],
    ['italic turned bold', text('Rates *rose*'), text('Rates **rose**')],
    ['italic turned code', text('Run *npm*'), text('Run `npm`')],
    [
      'a link finished',
      text('Read [the rates](https://bank.example/ra'),
      text('Read [the rates](https://bank.example/rates)'),
    ],
  ])('%s', (_name, before, after) => {
    draw({ spans: before, writing: true });
    const inPlace = draw({ spans: after, writing: true }).innerHTML;
    act(() => root!.unmount());
    root = undefined;
    document.body.replaceChildren();
    expect(inPlace).toBe(draw({ spans: after, writing: true }).innerHTML);
  });
});

describe('RichReply photos', () => {
  it('draws photos only where pictures are shown', () => {
    const spans = text('![Photo](https://images.search.orvane.app/a.png)');
    expect(draw({ spans, images: false }).querySelector('img')).toBeNull();
    act(() => root!.unmount());
    root = undefined;
    const page = draw({ spans, images: true });
    expect(page.querySelector('img')!.getAttribute('referrerpolicy')).toBe('no-referrer');
    expect(page.querySelector('figcaption a')!.textContent).toBe('images.search.orvane.app/a.png');
  });

  it('shows a picture from a host the policy blocks as a link, never requesting it', () => {
    const page = draw({ spans: text('![Photo](https://example.com/a.png)'), images: true });
    expect(page.querySelector('img')).toBeNull();
    expect(page.querySelector('a.rich-link')!.textContent).toBe('Open photo');
  });

  it('reserves the space of an inline PNG, opens it full-window and fades it out on close', async () => {
    const save = vi.fn(async (): Promise<string | null> => null);
    const report = vi.fn();
    const pictures: ReplyPictures = { load: async () => undefined, save, report };
    const src = pngData(800, 400);
    const page = draw({ spans: text(`![Photo](${src})`), images: true, pictures });
    const frame = page.querySelector<HTMLElement>('button.rich-image')!;
    // (The test page drops the min() width; the size itself is checked with pngSizeOfDataUrl.)
    expect(frame.getAttribute('style')).toContain('aspect-ratio: 800 / 400');
    act(() => frame.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    const viewer = document.querySelector('.photo-viewer')!;
    const [, saveButton, reportButton] = [...viewer.querySelectorAll('button')];
    await act(async () => saveButton.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    expect(save).toHaveBeenCalledWith(src, 'orvane.png');
    expect(viewer.querySelector('[role=status]')!.textContent).toBe('Couldn’t save the picture.');
    act(() => reportButton.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    expect(report).toHaveBeenCalledWith(src);
    vi.useFakeTimers();
    act(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    const leaving = document.querySelector('.presence.leaving');
    expect(leaving?.querySelector('.photo-viewer')).toBeTruthy();
    expect(leaving?.hasAttribute('inert')).toBe(true);
    act(() => vi.advanceTimersByTime(leaveDuration()));
    expect(document.querySelector('.photo-viewer')).toBeNull();
    vi.useRealTimers();
  });

  it.each([
    ['kept on this device', 'blob:https://localhost/1', 'img'],
    ['not on this device', undefined, '.rich-missing'],
    ['handed back as a web address', 'https://example.com/a.png', '.rich-missing'],
  ])('loads a made picture from the store: %s', async (_name, found, selector) => {
    const pictures: ReplyPictures = {
      load: async () => found,
      save: async () => 'orvane.png',
      report: () => undefined,
    };
    const page = draw({ spans: text('![Photo](orvane-made:orvane-made-ab12.png)'), images: true, pictures });
    await act(async () => undefined);
    expect(page.querySelector(selector)).not.toBeNull();
    if (selector === 'img') expect(page.querySelector('img')!.getAttribute('src')).toBe(found);
  });
});
