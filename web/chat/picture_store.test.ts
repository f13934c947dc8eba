import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { createHash } from 'node:crypto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createLocalSeal } from '../store/local_seal';
import { DATABASES } from '../store/storage_keys';
import { createSealingVault } from '../store/testing/sealing_vault';
import { PICTURE_NOT_KEPT } from './made_pictures';
import { PICTURE_STORE_LIMIT, PictureStore, movePicturesOut, thumbnailSize } from './picture_store';
import { pngSizeOfBytes, pngSizeOfDataUrl } from './png_size';

function pngBytes(width: number, height: number, seed = 0): Uint8Array {
  const bytes = new Uint8Array(33);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(bytes.buffer).setUint32(16, width);
  new DataView(bytes.buffer).setUint32(20, height);
  bytes[32] = seed;
  return bytes;
}
const dataUrl = (mime: string, bytes: Uint8Array) => `data:${mime};base64,${Buffer.from(bytes).toString('base64')}`;
const png = (width = 2, height = 1, seed = 0) => dataUrl('image/png', pngBytes(width, height, seed));
const jpeg = (seed = 0) => dataUrl('image/jpeg', Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, seed]));
const THUMB = 'data:image/jpeg;base64,/9j/thumb';

const stores: PictureStore[] = [];
function setup(now = () => new Date('2025-04-01T12:00:00.000Z')) {
  const vault = createSealingVault();
  const factory = new IDBFactory();
  const makeThumbnail = vi.fn(async () => THUMB);
  const store = new PictureStore({ factory, seal: createLocalSeal(vault), makeThumbnail, now });
  stores.push(store);
  return { vault, factory, store, makeThumbnail };
}
afterEach(async () => {
  for (const store of stores.splice(0)) await store.close();
});

function rawPictures(factory: IDBFactory): Promise<Record<string, unknown>[]> {
  return new Promise((resolve, reject) => {
    const open = factory.open(DATABASES.pictures);
    open.onsuccess = () => {
      const tx = open.result.transaction('pictures', 'readonly');
      const all = tx.objectStore('pictures').getAll();
      tx.oncomplete = () => {
        open.result.close();
        resolve(all.result);
      };
      tx.onerror = () => reject(tx.error);
    };
  });
}

async function putRaw(store: PictureStore, factory: IDBFactory, records: Record<string, unknown>[]): Promise<void> {
  await store.list(); // creates the database
  return new Promise((resolve) => {
    const open = factory.open(DATABASES.pictures);
    open.onsuccess = () => {
      const tx = open.result.transaction('pictures', 'readwrite');
      for (const record of records) tx.objectStore('pictures').put(record);
      tx.oncomplete = () => {
        open.result.close();
        resolve();
      };
    };
  });
}

describe('png header', () => {
  it.each([
    ['2 × 1', pngBytes(2, 1), { width: 2, height: 1 }],
    ['1 × 19,999', pngBytes(1, 19_999), { width: 1, height: 19_999 }],
    ['a width of 0', pngBytes(0, 10), undefined],
    ['a height of 20,000', pngBytes(10, 20_000), undefined],
    ['a width of 2^32 − 1', pngBytes(0xffffffff, 10), undefined],
    ['a wrong signature', Uint8Array.from([0, ...pngBytes(2, 1).subarray(1)]), undefined],
    ['a cut-off header', pngBytes(2, 1).subarray(0, 20), undefined],
  ])('%s', (_name, bytes, size) => {
    expect(pngSizeOfBytes(bytes)).toEqual(size);
    expect(pngSizeOfDataUrl(dataUrl('image/png', bytes))).toEqual(size);
  });

  it.each([
    [
      'another first chunk',
      dataUrl(
        'image/png',
        Uint8Array.from(pngBytes(10, 10), (b, i) => (i === 12 ? 0x4a : b)),
      ),
    ],
    ['a JPEG', `data:image/jpeg;base64,${'/9j/'.padEnd(44, 'A')}`],
    ['data that is not Base64', 'data:image/png;base64,!!!!'],
  ])('a data URL of %s has no size', (_name, url) => {
    expect(pngSizeOfDataUrl(url)).toBeUndefined();
  });

  it.each([
    [
      { width: 640, height: 320 },
      { width: 160, height: 80 },
    ],
    [
      { width: 90, height: 300 },
      { width: 48, height: 160 },
    ],
    [
      { width: 100, height: 50 },
      { width: 100, height: 50 },
    ],
  ])('a thumbnail of %j is %j, never enlarged', (source, size) => {
    expect(thumbnailSize(source)).toEqual(size);
  });
});

describe('PictureStore', () => {
  it('names a picture by its hash and keeps it once, sealed under its name', async () => {
    const { store, factory, vault } = setup();
    const image = png(2, 1, 7);
    const hash = createHash('sha256')
      .update(pngBytes(2, 1, 7))
      .digest('hex')
      .slice(0, 32);
    const name = await store.keep(image);
    expect(name).toBe(`orvane-made-${hash}.png`);
    expect(await store.keep(image, '6a1f3c2e-9b7d-4e5f-8a6b-000000000001')).toBe(name);
    const raw = await rawPictures(factory);
    expect(raw).toHaveLength(1);
    expect(raw[0]).toMatchObject({ name, chatId: '6a1f3c2e-9b7d-4e5f-8a6b-000000000001', bytes: 33 });
    expect(String(raw[0].full).startsWith('qxs1.')).toBe(true);
    expect(String(raw[0].thumb).startsWith('qxs1.')).toBe(true);
    expect(JSON.stringify(raw)).not.toContain('data:image/');
    expect(vault.sealedLabels).toEqual([`picture:${name}`, `picture-thumb:${name}`]);
    expect(await store.picture(name)).toBe(image);
    expect(await store.thumb(name)).toBe(THUMB);
    expect(await store.picture('orvane-made-zz.png')).toBeUndefined();
  });

  it.each([
    ['a width of 0', png(0, 1), false],
    ['a height of 20,000', png(10, 20_000), false],
    ['19,999 × 19,999', png(19_999, 19_999), true],
    ['a JPEG', jpeg(), true],
  ])('an image with %s is decoded for a thumbnail only when its header is in range', async (_name, image, decoded) => {
    const { store, makeThumbnail } = setup();
    const name = await store.keep(image);
    expect(makeThumbnail).toHaveBeenCalledTimes(decoded ? 1 : 0);
    expect(await store.thumb(name)).toBe(decoded ? THUMB : undefined);
    expect(await store.picture(name)).toBe(image);
  });

  it.each([
    'data:image/gif;base64,R0lGODlh',
    'data:image/webp;base64,UklGRg==',
    'data:image/png;base64,',
    'data:image/png;base64,not base64!',
    'https://example.com/a.png',
  ])('refuses %s', async (image) => {
    const { store } = setup();
    await expect(store.keep(image)).rejects.toThrow('not a made picture');
  });

  it('removes the oldest pictures past 200 MiB, never the newest', async () => {
    const { store, factory } = setup();
    const half = PICTURE_STORE_LIMIT / 2;
    const old = (n: number, day: string) => ({
      name: `orvane-made-${String(n).repeat(32)}.png`,
      createdAt: `2025-03-${day}T00:00:00.000Z`,
      bytes: half,
      full: 'qxs1.x',
    });
    await putRaw(store, factory, [old(1, '01'), old(2, '02'), old(3, '03')]);
    const changes = vi.fn();
    store.subscribe(changes);
    const name = await store.keep(png(2, 1, 9));
    expect((await store.list()).map((p) => p.name)).toEqual([name, old(3, '03').name]);
    expect(changes).toHaveBeenCalled();
  });

  it('never removes the picture just kept, even when its time sorts it last', async () => {
    // A clock behind the stored pictures puts the new one past the limit in the newest-first sum.
    const { store, factory } = setup(() => new Date('2025-01-01T00:00:00.000Z'));
    const full = (n: number) => ({
      name: `orvane-made-${String(n).repeat(32)}.png`,
      createdAt: `2025-03-0${n}T00:00:00.000Z`,
      bytes: PICTURE_STORE_LIMIT / 2,
      full: 'qxs1.x',
    });
    await putRaw(store, factory, [full(1), full(2)]);
    const name = await store.keep(png(2, 1, 10));
    expect((await store.list()).map((p) => p.name)).toEqual([full(2).name, full(1).name, name]);
  });
});

describe('erase', () => {
  it('closes the connection when the database is deleted, so the delete is not blocked', async () => {
    const { store, factory } = setup();
    const name = await store.keep(png(2, 1, 11));
    const outcome = await new Promise<string>((resolve) => {
      const request = factory.deleteDatabase(DATABASES.pictures);
      request.onsuccess = () => resolve('deleted');
      request.onblocked = () => resolve('blocked');
    });
    expect(outcome).toBe('deleted');
    expect(await store.picture(name)).toBeUndefined();
  });
});

describe('movePicturesOut', () => {
  const CHAT = '6a1f3c2e-9b7d-4e5f-8a6b-000000000002';
  const NAME = `orvane-made-${'ab'.repeat(16)}.png`;
  const recordText = (mode: string, content: string) =>
    JSON.stringify({
      version: 1,
      meta: { id: CHAT, conversationMode: mode, picture: NAME },
      snapshot: {
        wireHistory: [{ role: 'assistant', content }],
        displayHistory: [
          { role: 'user', content: 'Draw' },
          { role: 'assistant', content },
        ],
      },
    });

  it.each<[string, string, string, (url: string) => Promise<string>, string | undefined]>([
    [
      'a Direct PNG moves to the store',
      'open_research',
      `A ![Photo](${png()})`,
      async () => NAME,
      `A ![Photo](orvane-made:${NAME})`,
    ],
    [
      'a Direct JPEG moves to the store',
      'open_research',
      `![x](${jpeg()})`,
      async () => NAME,
      `![Photo](orvane-made:${NAME})`,
    ],
    ['a Kloak picture is not kept', 'protected', `A ![Photo](${png()})`, async () => NAME, `A ${PICTURE_NOT_KEPT}`],
    [
      'a picture that fails to keep',
      'open_research',
      `![Photo](${png()})`,
      async () => Promise.reject(new Error('full')),
      PICTURE_NOT_KEPT,
    ],
    [
      'a WebP is not kept',
      'open_research',
      `![Photo](data:image/webp;base64,UklGRg==)`,
      async () => NAME,
      PICTURE_NOT_KEPT,
    ],
  ])('%s', async (_name, mode, content, keep, expected) => {
    const keeper = vi.fn(keep);
    const out = JSON.parse(await movePicturesOut(recordText(mode, content), keeper));
    expect(out.snapshot.displayHistory[1].content).toBe(expected);
    expect(out.snapshot.wireHistory[0].content).toBe(expected);
    expect(JSON.stringify(out)).not.toContain('data:image/');
    const madeLink = expected?.includes('orvane-made:');
    expect(out.meta.picture).toBe(madeLink ? NAME : undefined);
    if (mode === 'protected') expect(keeper).not.toHaveBeenCalled();
    if (madeLink) expect(keeper).toHaveBeenCalledTimes(1);
  });

  it('keeps the same picture once however often it appears', async () => {
    const keeper = vi.fn(async () => NAME);
    const image = png();
    await movePicturesOut(recordText('open_research', `![a](${image}) ![b](${image})`), keeper);
    expect(keeper).toHaveBeenCalledTimes(1);
    expect(keeper).toHaveBeenCalledWith(image, CHAT);
  });

  it.each([
    ['a text without pictures', 'plain text', 'plain text'],
    ['a text that is no record', `note ![p](${png()}) end`, `note ${PICTURE_NOT_KEPT} end`],
  ])('%s', async (_name, text, expected) => {
    expect(await movePicturesOut(text, async () => NAME)).toBe(expected);
  });
});
