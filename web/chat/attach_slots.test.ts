import { describe, expect, it } from 'vitest';
import { placeAttachment, type AttachSlots } from './attach_slots';
import type { AttachedFile } from './ports';

const doc = (name: string, text = `text of ${name}`): AttachedFile => ({ name, text });
const photo = (name: string, data: string): AttachedFile => ({ name, text: '', image: { mime: 'image/jpeg', data } });
const empty: AttachSlots = { first: null, second: null };

describe('placeAttachment', () => {
  it.each([
    ['the first file', empty, 'first', doc('a.txt'), { first: doc('a.txt'), second: null }, undefined],
    [
      'a second file',
      { first: doc('a.txt'), second: null },
      'second',
      doc('b.txt'),
      { first: doc('a.txt'), second: doc('b.txt') },
      undefined,
    ],
    [
      'a third file, which takes the second place',
      { first: doc('a.txt'), second: doc('b.txt') },
      'second',
      doc('c.txt'),
      { first: doc('a.txt'), second: doc('c.txt') },
      'b.txt',
    ],
    [
      'a file of the same name with other text',
      { first: doc('a.txt'), second: null },
      'second',
      doc('a.txt', 'edited'),
      { first: doc('a.txt'), second: doc('a.txt', 'edited') },
      undefined,
    ],
    [
      'another photo',
      { first: photo('photo.jpg', 'AAAA'), second: null },
      'second',
      photo('photo.jpg', 'BBBB'),
      { first: photo('photo.jpg', 'AAAA'), second: photo('photo.jpg', 'BBBB') },
      undefined,
    ],
  ] as const)('places %s', (_name, slots, slot, file, expected, replaced) => {
    const placed = placeAttachment(slots, slot, file);
    expect(placed).toEqual({ kind: 'placed', slots: expected, ...(replaced ? { replaced } : {}) });
  });

  it.each([
    [
      'the same photo under another name',
      { first: photo('IMG_1.jpg', 'AAAA'), second: null },
      photo('copy.jpg', 'AAAA'),
      'IMG_1.jpg',
    ],
    [
      'the same photo as the second one',
      { first: doc('a.txt'), second: photo('IMG_1.jpg', 'AAAA') },
      photo('IMG_1.jpg', 'AAAA'),
      'IMG_1.jpg',
    ],
    ['the same document again', { first: doc('a.txt'), second: null }, doc('a.txt'), 'a.txt'],
  ] as const)('refuses %s', (_name, slots, file, name) => {
    expect(placeAttachment(slots, 'second', file)).toEqual({ kind: 'duplicate', name });
  });
});
