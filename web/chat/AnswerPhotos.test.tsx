// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { AnswerPhotos } from './AnswerPhotos';

let view: Mounted | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const HOSTS = { imageHost: 'images.search.test', thumbnailHost: 'thumbs.search.test' };
const IMAGES = [
  {
    original: 'https://www.harbour.example/ferry.jpg',
    thumbnail: 'https://t1.thumbs.search.test/a.jpg',
    source: 'Harbour News',
  },
  { original: 'https://www.lakes.example/pond.jpg', thumbnail: 'https://images.search.test/b.jpg' },
  // A thumbnail from elsewhere is never loaded.
  { original: 'https://tracker.example/x.jpg', thumbnail: 'https://tracker.example/x-small.jpg' },
];

const entries = () =>
  [...view!.container.querySelectorAll('.answer-photo a')].map((a) => [
    a.getAttribute('aria-label'),
    a.getAttribute('href'),
    a.getAttribute('target'),
    a.getAttribute('rel'),
    a.querySelector('img')?.getAttribute('referrerpolicy'),
  ]);

describe('Photos for this answer', () => {
  it('shows the provider’s thumbnails as links to the originals, labelled by source or host', async () => {
    view = await mountDom(<AnswerPhotos images={IMAGES} hosts={HOSTS} />);
    expect(view.container.querySelector('.answer-photos-title')?.textContent).toBe('Photos for this answer');
    expect(entries()).toEqual([
      [
        'Photo from Harbour News. Opens outside Orvane.',
        IMAGES[0].original,
        '_blank',
        'noopener noreferrer',
        'no-referrer',
      ],
      [
        'Photo from lakes.example. Opens outside Orvane.',
        IMAGES[1].original,
        '_blank',
        'noopener noreferrer',
        'no-referrer',
      ],
    ]);
  });

  it('hides a thumbnail that fails to load, and the section when none is left', async () => {
    view = await mountDom(<AnswerPhotos images={IMAGES} hosts={HOSTS} />);
    const fail = async (index: number) =>
      act(async () => {
        view!.container.querySelectorAll('.answer-photo img')[index].dispatchEvent(new Event('error'));
      });
    await fail(0);
    expect(entries().map((e) => e[1])).toEqual([IMAGES[1].original]);
    await fail(0);
    expect(view.container.querySelector('.answer-photos')).toBeNull();
  });
});
