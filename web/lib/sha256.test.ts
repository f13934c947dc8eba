import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { sha256 } from './sha256';

const webCrypto = async (data: Uint8Array) =>
  new Uint8Array(await crypto.subtle.digest('SHA-256', data as Uint8Array<ArrayBuffer>));
const utf8 = (text: string) => new TextEncoder().encode(text);

describe('sha256', () => {
  it.each([
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
    [
      'abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq',
      '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1',
    ],
  ])('hashes %j as the published vector', (text, digest) => {
    expect(Buffer.from(sha256(utf8(text))).toString('hex')).toBe(digest);
  });

  // Every length across the first blocks' edges, where the padding and the length field move.
  it('matches WebCrypto at every length up to three blocks', async () => {
    for (let n = 0; n <= 200; n += 1) {
      const data = Uint8Array.from({ length: n }, (_, i) => (i * 131 + n) & 0xff);
      expect(sha256(data), `${n} bytes`).toEqual(await webCrypto(data));
    }
  });

  it('matches WebCrypto on any text', async () => {
    await fc.assert(
      fc.asyncProperty(fc.string({ unit: 'grapheme', maxLength: 300 }), async (text) => {
        expect(sha256(utf8(text))).toEqual(await webCrypto(utf8(text)));
      }),
      { numRuns: 200 },
    );
  });
});
