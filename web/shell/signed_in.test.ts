import { describe, expect, it } from 'vitest';
import { createSignedOutChannel } from './signed_in';

describe('signed-out channel', () => {
  it('tells every listener until it is taken back', () => {
    const channel = createSignedOutChannel();
    const heard: string[] = [];
    const offA = channel.subscribe(() => heard.push('a'));
    channel.subscribe(() => heard.push('b'));
    channel.notify();
    offA();
    offA();
    channel.notify();
    expect(heard).toEqual(['a', 'b', 'b']);
  });

  it('a listener subscribed twice and taken back once still hears', () => {
    // What a start screen remounted under StrictMode does with one function.
    const channel = createSignedOutChannel();
    let calls = 0;
    const listener = () => void (calls += 1);
    const first = channel.subscribe(listener);
    channel.subscribe(listener);
    first();
    channel.notify();
    expect(calls).toBe(1);
  });
});
