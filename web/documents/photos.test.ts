import { describe, expect, it } from 'vitest';
import { attachFile } from './attach_flow';
import { ExtractError } from './extract_errors';
import { createPhotoShelf } from './photo_shelf';
import {
  attachableKind,
  dropAction,
  pasteChoice,
  isPhotoFile,
  jpegName,
  packPhoto,
  PHOTO_MAX_BYTES,
  shrinkPhoto,
  type PhotoCodec,
  type ShrinkPass,
} from './photos';

const file = (name: string, type: string, size = 10) => new File([new Uint8Array(size)], name, { type });

// Each pass encodes to a size given by the table, so the passes are seen exactly.
function sizedCodec(width: number, height: number, sizes: number[], decodes = { count: 0 }): PhotoCodec {
  let pass = 0;
  return {
    decode: async () => {
      decodes.count += 1;
      return { width, height };
    },
    encodeJpeg: async () => {
      const size = sizes[Math.min(pass, sizes.length - 1)];
      pass += 1;
      return new Blob([new Uint8Array(size)], { type: 'image/jpeg' });
    },
  };
}

const readAsDataUrl = async (blob: Blob) =>
  `data:${blob.type};base64,${Buffer.from(await blob.arrayBuffer()).toString('base64')}`;

describe('what can be attached', () => {
  it.each([
    ['IMG_1.HEIC', '', true, false],
    ['scan.png', 'image/png', true, false],
    ['notes.txt', '', false, true],
    ['blob', 'application/pdf', false, true],
    ['report.DOCX', '', false, true],
    ['notes.md', 'text/markdown', false, false],
  ])('%s (%s): photo %s, attachable %s', (name, type, photo, attachable) => {
    expect(isPhotoFile(file(name, type))).toBe(photo);
    expect(attachableKind(file(name, type)) !== null).toBe(attachable);
  });

  it.each([
    [['conversations-2.json'], 'import'],
    [['Export.ZIP', 'a.pdf'], 'import'],
    [['manifest-v2.json'], 'import'],
    [['conversations.json.bak'], 'unsupported'],
    [['notes.md'], 'unsupported'],
    [['a.pdf', 'notes.md'], 'attach'],
    [[], 'none'],
  ])('dropping %j goes to %s', (names, kind) => {
    expect(dropAction(names.map((n) => file(n, ''))).kind).toBe(kind);
  });
});

describe('pasteChoice', () => {
  it.each([
    ['the first attachable among others', ['song.mp3', 'b.docx', 'c.pdf'], 'b.docx'],
    ['a photo by its type alone', ['clip'], 'clip'],
    ['nothing attachable', ['song.mp3', 'archive.zip'], null],
    ['nothing pasted', [], null],
  ])('%s', (_, names, chosen) => {
    const files = names.map((n) => file(n, n === 'clip' ? 'image/png' : ''));
    expect(pasteChoice(files)?.name ?? null).toBe(chosen);
  });
});

// The passes allocate real files of several megabytes; a busy machine needs the room.
const SHRINK_MS = 30_000;

describe('photo shrink', () => {
  it('sends a photo at the limit as it is', async () => {
    const small = file('a.jpg', 'image/jpeg', 3_400_000);
    expect(await shrinkPhoto(small, sizedCodec(4000, 3000, [1]))).toBe(small);
  });

  it(
    're-encodes 4000×3000 at 1600×1200 q 0.82, then 1200×900 q 0.70, from one decode',
    async () => {
      const passes: ShrinkPass[] = [];
      const decodes = { count: 0 };
      const big = file('IMG.large.png', 'image/png', 5_000_000);
      const out = await shrinkPhoto(big, sizedCodec(4000, 3000, [4_000_000, 3_600_000, 2_000_000], decodes), passes);
      expect(passes.map(({ width, height, quality }) => [width, height, quality])).toEqual([
        [1600, 1200, 0.82],
        [1200, 900, 0.7],
        [900, 675, 0.58],
      ]);
      expect(decodes.count).toBe(1);
      expect(out.name).toBe('IMG.large.jpg');
      expect(out.type).toBe('image/jpeg');
      expect(out.size).toBe(2_000_000);
    },
    SHRINK_MS,
  );

  it(
    'stops after eight passes, the quality never below 0.32',
    async () => {
      const passes: ShrinkPass[] = [];
      await shrinkPhoto(file('a.jpg', 'image/jpeg', 9_000_000), sizedCodec(4000, 3000, [4_000_000]), passes);
      expect(passes).toHaveLength(8);
      expect(passes.map((p) => p.quality).at(-1)).toBe(0.32);
    },
    SHRINK_MS,
  );

  it.each([
    ['photo.heic', 'photo.jpg'],
    ['archive.tar.png', 'archive.tar.jpg'],
    ['noext', 'noext'],
  ])('names %s as %s', (name, out) => {
    expect(jpegName(name)).toBe(out);
  });
});

describe('photo packing', () => {
  const undecodable: PhotoCodec = {
    decode: async () => {
      throw new Error('HEIC');
    },
    encodeJpeg: async () => null,
  };

  it('sends a small photo the engine cannot decode unchanged', async () => {
    const packed = await packPhoto(file('a.heic', 'image/heic', 100), undecodable, readAsDataUrl);
    expect(packed).toMatchObject({ name: 'a.heic', mime: 'image/heic' });
  });

  it(
    'refuses a large photo the engine cannot decode, and one still too large',
    async () => {
      expect(await packPhoto(file('a.heic', 'image/heic', PHOTO_MAX_BYTES + 1), undecodable, readAsDataUrl)).toEqual({
        tooLarge: true,
      });
      const stubborn = sizedCodec(4000, 3000, [PHOTO_MAX_BYTES + 1]);
      expect(await packPhoto(file('a.jpg', 'image/jpeg', 5_000_000), stubborn, readAsDataUrl)).toEqual({
        tooLarge: true,
      });
    },
    SHRINK_MS,
  );
});

describe('PhotoShelf', () => {
  const image = { mime: 'image/jpeg', data: 'A'.repeat(40) };
  const history = [
    { role: 'user', content: 'look at this' },
    { role: 'assistant', content: 'a cat' },
    { role: 'user', content: 'and this' },
  ];

  it('finds a photo only while its message reads the same', () => {
    const shelf = createPhotoShelf();
    shelf.remember('c1', 0, 'look at this', image);
    expect(shelf.find('c1', history, 0)).toEqual(image);
    expect(shelf.find('c1', [{ role: 'user', content: 'look at this, edited' }], 0)).toBeNull();
    expect(shelf.find('c2', history, 0)).toBeNull();
    shelf.clear();
    expect(shelf.find('c1', history, 0)).toBeNull();
  });

  it('keeps the last two of one conversation', () => {
    const shelf = createPhotoShelf();
    shelf.remember('c0', 0, 'look at this', image);
    shelf.remember('c1', 0, 'look at this', image);
    shelf.remember('c1', 2, 'and this', image);
    expect(shelf.find('c0', history, 0)).toBeNull();
    shelf.remember('c1', 4, 'x', image);
    expect(shelf.find('c1', history, 0)).toBeNull();
    expect(shelf.find('c1', history, 2)).toEqual(image);
  });

  it.each([
    ['', 0, image],
    ['c1', -1, image],
    ['c1', 0, { mime: 'image/heic', data: 'A'.repeat(40) }],
    ['c1', 0, { mime: 'image/png', data: 'A'.repeat(31) }],
    ['c1', 0, { mime: 'image/png', data: 'A'.repeat(4_666_669) }],
  ])('ignores %j at %i with %j', (id, index, img) => {
    const shelf = createPhotoShelf();
    shelf.remember(id, index, 'look at this', img);
    expect(shelf.find(id, history, index)).toBeNull();
  });
});

describe('attach flow', () => {
  const packed = { name: 'p.jpg', mime: 'image/jpeg', data: 'AAAA' };
  const ports = (over: Partial<Parameters<typeof attachFile>[2]> = {}) => ({
    readPhotoText: async () => '',
    packPhoto: async () => packed,
    extractText: async () => 'document text',
    ...over,
  });
  const photo = file('letter.jpg', 'image/jpeg');
  const doc = file('notes.pdf', 'application/pdf');
  const direct = { slot: 'first' as const, kloak: false, outsideModel: false };
  const kloak = { ...direct, kloak: true };

  it.each([
    ['a Kloak photo with words becomes text', photo, kloak, ports({ readPhotoText: async () => 'Dear Anna' }), 'slot'],
    ['a Kloak photo without words opens the dialog', photo, kloak, ports(), 'photo-dialog'],
    [
      'a Kloak photo whose reading is not available opens the dialog',
      photo,
      kloak,
      ports({ readPhotoText: () => Promise.reject('not available') }),
      'photo-dialog',
    ],
    ['a Kloak photo with an outside model gets the notice', photo, { ...kloak, outsideModel: true }, ports(), 'notice'],
    [
      'a second photo outside Direct Chat gets the notice',
      photo,
      { ...kloak, slot: 'second' as const },
      ports(),
      'notice',
    ],
    ['a Direct photo goes as an image', photo, direct, ports(), 'slot'],
    [
      'a photo too large gets the notice',
      photo,
      direct,
      ports({ packPhoto: async () => ({ tooLarge: true }) }),
      'notice',
    ],
    ['a document becomes its text', doc, kloak, ports(), 'slot'],
  ] as const)('%s', async (_, f, context, p, kind) => {
    expect((await attachFile(f, context, p)).kind).toBe(kind);
  });

  it('cuts the text at 40,000 characters on a whole code point', async () => {
    const text = `${'a'.repeat(39_999)}😀tail`;
    const outcome = await attachFile(doc, direct, ports({ extractText: async () => text }));
    expect(outcome.kind === 'slot' && outcome.file.text).toBe('a'.repeat(39_999));
  });

  it.each([
    ['a type it cannot read', new ExtractError('unsupported'), 'attach.unsupported'],
    ['a PDF without text', new ExtractError('empty'), 'attach.noPdfText'],
    ['a file that fails to read', new ExtractError('failed'), 'attach.readFailed'],
    ['a reader that did not load', new Error('pdf.js failed to load'), 'attach.readFailed'],
  ])('%s gives the notice of its code', async (_name, failure, key) => {
    const outcome = await attachFile(doc, direct, ports({ extractText: () => Promise.reject(failure) }));
    expect(outcome).toEqual({ kind: 'notice', key, emptySlot: 'first' });
  });

  it('a photo that cannot be packed gives its own notice', async () => {
    const brokenPhoto = await attachFile(photo, direct, ports({ packPhoto: () => Promise.reject(new Error('x')) }));
    expect(brokenPhoto).toEqual({ kind: 'notice', key: 'attach.photoUnreadable', emptySlot: 'first' });
  });
});

describe('attached document size', () => {
  it('keeps the whole length and pages beside the cut text', async () => {
    const text = `${'a'.repeat(30_000)}\f${'b'.repeat(30_000)}`;
    const outcome = await attachFile(
      new File(['x'], 'long.txt', { type: 'text/plain' }),
      { slot: 'first', kloak: true, outsideModel: false },
      {
        readPhotoText: async () => '',
        packPhoto: async () => ({ tooLarge: true }),
        extractText: async () => text,
      },
    );
    expect(outcome).toMatchObject({ kind: 'slot', file: { extracted: { chars: 60_001, pages: 2 } } });
    expect(outcome.kind === 'slot' && outcome.file.text.length).toBe(40_000);
  });
});
