import { describe, expect, it, vi } from 'vitest';
import type { WebMessage } from '../shell/index';
import { dictatedDraft, dictationLocale } from './dictation';
import { DictationSession, type DictationNative } from './dictation_session';

describe('dictationLocale', () => {
  it.each([
    ['en-GB', 'en-GB'],
    ['en', 'en-US'],
    ['no', 'nb-NO'],
    ['nn-NO', 'nb-NO'],
    ['nb', 'nb-NO'],
    ['ja', 'en-US'],
    ['pt', 'pt-PT'],
    ['pt-BR', 'pt-BR'],
    ['de_DE', 'de-DE'],
    ['en-Latn-US-x-long', 'en-US'],
    ['', 'en-US'],
  ])('%s gives %s', (tag, locale) => expect(dictationLocale(tag)).toBe(locale));
});

describe('dictatedDraft', () => {
  it.each([
    ['Hello ', 'world', 'Hello world'],
    ['Hello', 'world', 'Hello world'],
    ['', 'world', 'world'],
    ['Kept\n', 'text', 'Kept\ntext'],
    ['Kept', '', 'Kept'],
    ['Call me at', 'zero six one two three four five six seven eight', 'Call me at 0612345678'],
    ['He said', 'a "quote" \u2028 line', 'He said a "quote" \u2028 line'],
  ])('%j + %j', (kept, text, draft) => expect(dictatedDraft(kept, text, 'en-US')).toBe(draft));
});

// The page's session over a fake native side that records the commands and can send messages.
function fakeNative(language = 'en', start: () => Promise<unknown> = async () => null) {
  let handler: ((message: WebMessage) => void) | undefined;
  const calls: string[] = [];
  const native: DictationNative = {
    start: (locale) => {
      calls.push(`start ${locale}`);
      return start();
    },
    stop: async () => void calls.push('stop'),
    listen: (h) => {
      handler = h;
      return () => (handler = undefined);
    },
    language: () => language,
    text: (key) => `text:${key}`,
  };
  const send = (kind: string, text = '') => handler?.({ type: 'dictation', kind, text } as WebMessage);
  return { native, calls, send };
}

// The screen draws a notice's text when it gets one; `notices` holds what it drew.
function screen() {
  const notices: (string | undefined)[] = [];
  return {
    setDraft: vi.fn(),
    showNotice: (notice: (() => string) | undefined) => notices.push(notice?.()),
    focusComposer: vi.fn(),
    notices,
  };
}

describe('DictationSession', () => {
  it('fills the composer from the kept draft until the session ends', () => {
    const { native, calls, send } = fakeNative('en-GB');
    const session = new DictationSession(native);
    const view = screen();
    session.attach(view);
    session.toggle('Call me at');
    expect(calls).toEqual(['start en-GB']);
    expect(session.isDictating()).toBe(true);
    send('partial', 'zero six one two');
    send('final', 'zero six one two three four five six seven eight');
    expect(view.setDraft.mock.calls.map((c) => c[0])).toEqual(['Call me at zero six one two', 'Call me at 0612345678']);
    session.toggle('ignored');
    expect(calls).toEqual(['start en-GB', 'stop']);
    expect(session.isDictating()).toBe(true); // until the end message
    send('ended');
    expect(session.isDictating()).toBe(false);
    expect(view.focusComposer).toHaveBeenCalled();
  });

  it.each([
    ['denied', 'text:dictationDenied'],
    ['unavailable', 'text:dictationUnavailable'],
    ['failed', 'text:dictationFailed'],
    ['no-microphone', 'text:dictationNoMicrophone'],
  ])('%s ends the session with its text', (kind, notice) => {
    const { native, send } = fakeNative('de');
    const session = new DictationSession(native);
    const view = screen();
    session.attach(view);
    session.toggle('');
    send(kind);
    expect(session.isDictating()).toBe(false);
    expect(view.notices.at(-1)).toBe(notice);
  });

  it('drops text that arrives while not dictating', () => {
    const { native, send } = fakeNative();
    const session = new DictationSession(native);
    const view = screen();
    session.attach(view);
    send('partial', 'from a page before');
    send('final', 'from a page before');
    expect(view.setDraft).not.toHaveBeenCalled();
    session.toggle('Draft');
    send('ended');
    send('final', 'late text');
    expect(view.setDraft).not.toHaveBeenCalled();
  });

  it('a rejected start clears the flag without a message', async () => {
    const { native } = fakeNative('en', () => Promise.reject(new Error('not available')));
    const session = new DictationSession(native);
    const view = screen();
    session.attach(view);
    const changes = vi.fn();
    session.subscribe(changes);
    session.toggle('Draft');
    await vi.waitFor(() => expect(session.isDictating()).toBe(false));
    expect(changes).toHaveBeenCalledTimes(2);
    expect(view.notices.filter(Boolean)).toEqual([]);
  });
});
