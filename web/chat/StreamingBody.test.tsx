// @vitest-environment happy-dom
// A reply streamed in pieces, taken and drawn frame by frame, ends as the same page as the whole
// text drawn once: however the pieces cut a placeholder, a markdown construct, or a block that
// changes after it looked finished.
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it } from 'vitest';
import { displayRuns, splitSentences } from './display_runs';
import { StreamedText } from './framed_text';
import type { FrameClock, StreamMode } from './render/index';
import { RichReply } from './RichReply';
import { replyTexts, StreamingBody } from './ReplyBody';
import { PlaceholderVault, defaultViewSettings } from '../kloak/index';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const vault = new PlaceholderVault('streamed-page');
vault.put({
  placeholder: '[TOKEN_1]',
  original: 'Tamsin Quellby',
  type: 'PERSON_NAME',
  rehydratable: true,
  confidence: 0.9,
});
vault.put({ placeholder: '[CITY_1]', original: 'Leeds', type: 'LOCATION', rehydratable: true, confidence: 0.9 });
const settings = defaultViewSettings;

const modes: [string, StreamMode, (text: string) => ReturnType<typeof displayRuns>][] = [
  ['Direct Chat', { kind: 'direct', vault }, (text) => displayRuns(text, settings, vault, undefined, 'open_research')],
  [
    'Kloak Chat with the reveal',
    { kind: 'kloak', vault, settings, reveal: true },
    // While it streams, every sentence but the last is revealed.
    (text) => displayRuns(text, settings, vault, Math.max(0, splitSentences(text).length - 1)),
  ],
];

// Frames that come when the test says so, a 60 Hz frame apart.
function manualClock() {
  let time = 0;
  const frames = new Set<() => void>();
  const clock: FrameClock = {
    requestFrame(callback) {
      frames.add(callback);
      return () => frames.delete(callback);
    },
    setTimer: () => () => undefined,
    hidden: () => false,
    now: () => time,
  };
  const frame = () => {
    time += 1000 / 60;
    const due = [...frames];
    frames.clear();
    due.forEach((callback) => callback());
  };
  return { clock, frames, frame };
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

function page(element: React.ReactElement): { html: () => string; close: () => void } {
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(element));
  return {
    html: () => host.innerHTML,
    close: () => {
      act(() => root.unmount());
      host.remove();
    },
  };
}

// The pieces handed over one frame apart; then frames until pacing has shown the whole text.
async function streamedPage(pieces: readonly string[], mode: StreamMode): Promise<string> {
  const page$ = manualClock();
  const source = new StreamedText();
  const options = { clock: page$.clock, pause: () => 0 };
  const streaming = page(<StreamingBody source={source} mode={mode} images options={options} />);
  let reply = '';
  for (const piece of pieces) {
    reply += piece;
    const text = reply;
    source.push(() => text);
    await act(async () => {
      await turn();
      page$.frame();
      await turn();
    });
  }
  for (let k = 0; k < 50 && page$.frames.size; k++) {
    await act(async () => {
      page$.frame();
      await turn();
    });
  }
  const html = streaming.html();
  streaming.close();
  return html;
}

function drawnOnce(text: string, runsOf: (text: string) => ReturnType<typeof displayRuns>): string {
  const once = page(
    <div className="thread-bubble">
      <RichReply spans={runsOf(text)} images writing texts={replyTexts()} />
    </div>,
  );
  const html = once.html();
  once.close();
  return html;
}

const replies: [string, string][] = [
  ['a placeholder', 'We met [TOKEN_1] in [CITY_1]. She said hello to [TOKEN_1] again.\nDone.'],
  ['a table', 'Plan:\n\n| Day | Plan |\n|---|---:|\n| Monday | [CITY_1] |\n| Tuesday | Home |\n\nAfter.'],
  ['a fence and a list', '```\ncode [TOKEN_1]\n```\n1. one\n2. **two** and [a link](https://example.com/x)\n- item'],
  // A line that reads as a paragraph until the next one makes it a table's head.
  ['a block that changes after it looked finished', 'Intro.\n| a | b |\n|---|---|\n| 1 | 2 |\nEnd.'],
];

// Every kind of block and run, over more blocks than the groups React draws, with blocks only
// React draws (a photo, a link into Direct Chat) among those drawn in place.
function everyKind(n: number): string {
  return [
    `## Part ${n} for [TOKEN_1]`,
    `> A quote with *italic*, **bold**, \`code\` and [a link](https://example.com/${n}).`,
    `1. First in [CITY_1], see http://plain.example.org/${n} and [this](http://insecure.example.com)`,
    '   - nested with a pill [TOKEN_1] and ***both***',
    `2. Second [unfinished](https://example.com/${n}`,
    '',
    '| A | B |',
    '|---|---|',
    `| [CITY_1] | **${n}** |`,
    `| two | [x](https://example.com/t${n}) |`,
    '',
    '```',
    `let x = ${n};`,
    '```',
    n % 2 ? '![Photo](https://example.com/a.png)' : '[Open in Direct Chat](orvane:direct) then more',
    'AI-generated response. Verify accuracy.',
    '',
  ].join('\n');
}

// Two frames per piece: one takes the text, pacing shows it at once, the next draws it.
async function pageAfterEveryPiece(
  pieces: readonly string[],
  mode: StreamMode,
  check: (shown: string, html: string, host: HTMLElement) => void,
): Promise<void> {
  const page$ = manualClock();
  const source = new StreamedText();
  const options = { clock: page$.clock, pause: () => 0 };
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(<StreamingBody source={source} mode={mode} images options={options} />));
  let reply = '';
  for (const piece of pieces) {
    reply += piece;
    const text = reply;
    source.push(() => text);
    for (let k = 0; k < 2; k++) {
      await act(async () => {
        page$.frame();
        await turn();
      });
    }
    check(reply, host.innerHTML, host);
  }
  act(() => root.unmount());
  host.remove();
}

describe('a streamed reply drawn frame by frame', () => {
  for (const [modeName, mode, runsOf] of modes) {
    it(`${modeName}: every kind of block draws, after every piece, as the text so far drawn once`, async () => {
      const reply = [1, 2, 3].map(everyKind).join('\n');
      const pieces = reply.match(/[\s\S]{1,7}/g)!;
      await pageAfterEveryPiece(pieces, mode, (shown, html) => {
        expect(html, `after ${shown.length} characters`).toBe(drawnOnce(shown, runsOf));
      });
    });
  }

  it('draws only the new reply when another takes the place of the one before', async () => {
    const page$ = manualClock();
    const options = { clock: page$.clock, pause: () => 0 };
    const mode: StreamMode = { kind: 'direct', vault };
    const host = document.createElement('div');
    document.body.append(host);
    const root = createRoot(host);
    const streamInto = async (text: string) => {
      const source = new StreamedText();
      act(() => root.render(<StreamingBody source={source} mode={mode} images options={options} />));
      source.push(() => text);
      for (let k = 0; k < 3; k++) {
        await act(async () => {
          page$.frame();
          await turn();
        });
      }
    };
    await streamInto('![Photo](https://example.com/a.png)\nFirst reply, long gone.');
    await streamInto('Second.');
    expect(host.innerHTML).toBe(drawnOnce('Second.', modes[0][2]));
    act(() => root.unmount());
    host.remove();
  });

  it('keeps the growing run as the same text node, so a selection in it stays', async () => {
    const words = 'Steady words that keep on coming, one after the other, in one long line'.split(' ');
    let node: Node | undefined;
    await pageAfterEveryPiece(
      words.map((word) => `${word} `),
      { kind: 'direct', vault },
      (shown, _html, host) => {
        const paragraph = host.querySelector('.rich-p');
        expect(paragraph?.textContent).toBe(shown);
        node ??= paragraph?.firstChild ?? undefined;
        expect(paragraph?.firstChild).toBe(node);
      },
    );
  });

  for (const [modeName, mode, runsOf] of modes) {
    it.each(replies)(
      `${modeName}: %s cut in two at every offset ends as the whole drawn once`,
      async (_name, reply) => {
        const once = drawnOnce(reply, runsOf);
        for (let at = 1; at < reply.length; at++) {
          expect(await streamedPage([reply.slice(0, at), reply.slice(at)], mode), `cut at ${at}`).toBe(once);
        }
      },
    );
  }

  it('ends as the whole drawn once when it comes a character at a time', async () => {
    const reply = replies.map(([, text]) => text).join('\n\n');
    for (const [, mode, runsOf] of modes) {
      expect(await streamedPage([...reply], mode)).toBe(drawnOnce(reply, runsOf));
    }
  });
});
