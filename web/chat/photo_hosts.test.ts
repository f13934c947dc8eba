import { describe, expect, it } from 'vitest';
import { answerPhotos, isProviderThumbnail } from './photo_hosts';

const hosts = { imageHost: 'images.search.test', thumbnailHost: 'thumbs.search.test' };

describe('photos of an answer', () => {
  it.each([
    ['https://images.search.test/a.jpg', true],
    ['https://t1.thumbs.search.test/a.jpg', true],
    ['https://thumbs.search.test/a.jpg', false],
    ['https://evilthumbs.search.test/a.jpg', false],
    ['https://t1.thumbs.search.test.evil.example/a.jpg', false],
    ['http://t1.thumbs.search.test/a.jpg', false],
    ['https://user@t1.thumbs.search.test/a.jpg', false],
    ['not a url', false],
  ])('%s comes from the provider: %s', (url, allowed) => {
    expect(isProviderThumbnail(url, hosts)).toBe(allowed);
  });

  it('keeps provider thumbnails only, labelled by source or by the original’s host', () => {
    const photos = answerPhotos(
      [
        {
          original: 'https://www.museum.example/a.jpg',
          thumbnail: 'https://t1.thumbs.search.test/a',
          source: 'Museum',
        },
        { original: 'https://www.museum.example/b.jpg', thumbnail: 'https://t2.thumbs.search.test/b' },
        { original: 'https://other.example/c.jpg', thumbnail: 'https://other.example/c-small.jpg' },
      ],
      hosts,
    );
    expect(photos).toEqual([
      { original: 'https://www.museum.example/a.jpg', thumbnail: 'https://t1.thumbs.search.test/a', label: 'Museum' },
      {
        original: 'https://www.museum.example/b.jpg',
        thumbnail: 'https://t2.thumbs.search.test/b',
        label: 'museum.example',
      },
    ]);
  });
});
