import { describe, expect, it } from 'vitest';
import {
  bindThumbs,
  emptyThumbs,
  holdThumb,
  isThumbnail,
  shownThumbSize,
  switchConversation,
  thumbnailSize,
  type ThreadLine,
  type Thumbnail,
} from './sent_thumbs';

const thumb = (tag: string): Thumbnail => ({ data: tag.padEnd(40, 'A'), width: 200, height: 100 });
const user = (content: string): ThreadLine => ({ role: 'user', content });
const answer: ThreadLine = { role: 'assistant', content: 'Nice photo.' };
const sent = (name: string) => user(`What is this?\n[FILE:${name}]`);

describe('sent photo thumbnails', () => {
  it('waits for the sent message, then binds under its index', () => {
    const held = holdThumb(emptyThumbs('c1'), 'first', thumb('P'), 'cat.jpg', 2);
    const waiting = bindThumbs(held, [user('hi'), answer]);
    expect(waiting.thumbs).toEqual({});
    const bound = bindThumbs(waiting, [user('hi'), answer, sent('cat.jpg')]);
    expect(bound.thumbs).toEqual({ 2: thumb('P') });
  });

  it('takes the second photo along when the same message names it', () => {
    let state = holdThumb(emptyThumbs('c1'), 'first', thumb('P'), 'a.jpg', 0);
    state = holdThumb(state, 'second', thumb('S'), 'b.png', 0);
    state = bindThumbs(state, [user('Both\n[FILE:a.jpg]\n[FILE:b.png]')]);
    expect(state.thumbs[0]).toEqual({ ...thumb('P'), more: [thumb('S')] });
  });

  it.each([
    ['the sent message carries no file', [user('just text')]],
    ['the sent message names another file', [sent('dog.jpg')]],
  ])('drops the pending photo when %s', (_, history) => {
    const state = bindThumbs(holdThumb(emptyThumbs('c1'), 'first', thumb('P'), 'cat.jpg', 0), history);
    expect(state).toMatchObject({ thumbs: {}, pending: null });
  });

  it('keeps a bound thumbnail when later turns follow, and drops it when its message loses the file', () => {
    let state = bindThumbs(holdThumb(emptyThumbs('c1'), 'first', thumb('P'), 'cat.jpg', 0), [sent('cat.jpg')]);
    state = bindThumbs(state, [sent('cat.jpg'), answer, user('And now?')]);
    expect(state).toMatchObject({ thumbs: { 0: thumb('P') }, pending: null });
    state = bindThumbs(state, [user('What is this?'), answer, user('And now?')]);
    expect(state.thumbs).toEqual({});
  });

  it('a new first photo drops a second one of its name', () => {
    let state = holdThumb(emptyThumbs('c1'), 'second', thumb('S'), 'a.jpg', 0);
    state = holdThumb(state, 'first', thumb('P'), 'a.jpg', 0);
    expect(state.second).toBeNull();
  });

  it('another conversation empties the thumbnails and keeps only unbound photos, from its start', () => {
    let state = bindThumbs(holdThumb(emptyThumbs('c1'), 'first', thumb('P'), 'cat.jpg', 0), [sent('cat.jpg')]);
    state = holdThumb(state, 'second', thumb('S'), 'dog.jpg', 5);
    const next = switchConversation(state, 'c2');
    expect(next).toEqual({
      conversationId: 'c2',
      thumbs: {},
      pending: null,
      second: { thumb: thumb('S'), name: 'dog.jpg', after: 0 },
    });
  });

  it('keeps the 48 highest message indices', () => {
    const history: ThreadLine[] = [];
    let state = emptyThumbs('c1');
    for (let i = 0; i < 50; i += 1) {
      history.push(sent(`p${i}.jpg`));
      state = bindThumbs(holdThumb(state, 'first', thumb(`T${i}`), `p${i}.jpg`, history.length - 1), history);
    }
    const kept = Object.keys(state.thumbs).map(Number);
    expect(kept).toHaveLength(48);
    expect(Math.min(...kept)).toBe(2);
  });

  it.each([
    [{ data: 'A'.repeat(32), width: 1, height: 256 }, true],
    [{ data: 'A'.repeat(31), width: 10, height: 10 }, false],
    [{ data: 'A'.repeat(120_001), width: 10, height: 10 }, false],
    [{ data: `${'A'.repeat(40)}===`, width: 10, height: 10 }, false],
    [{ data: `${'A'.repeat(40)}-_`, width: 10, height: 10 }, false],
    [{ data: 'A'.repeat(40), width: 257, height: 10 }, false],
    [{ data: 'A'.repeat(40), width: 1.5, height: 10 }, false],
  ])('thumbnail check %#', (value, ok) => {
    expect(isThumbnail(value)).toBe(ok);
  });

  it.each([
    [4000, 3000, { width: 256, height: 192 }, { width: 148, height: 111 }],
    [100, 50, { width: 100, height: 50 }, { width: 148, height: 74 }],
    [10000, 1, { width: 256, height: 1 }, { width: 148, height: 64 }],
  ])('sizes %i×%i', (width, height, made, shown) => {
    expect(thumbnailSize(width, height)).toEqual(made);
    expect(shownThumbSize({ data: '', ...made })).toEqual(shown);
  });
});
