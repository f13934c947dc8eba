// The pairing code as drawn reads back as the pairing text, at the full length a Mac's text has.
import jsQR from 'jsqr';
import { PNG } from 'pngjs';
import { describe, expect, it } from 'vitest';
import { toBase64url } from './base64url';
import { pairingQrDataUrl } from './pairing_qr';
import { pairingText } from './roster';

describe('pairing QR code', () => {
  it('reads back as the pairing text', async () => {
    const key = () => toBase64url(new Uint8Array(65).fill(4));
    const text = pairingText({
      code: 'Z3k9QmVnUt0a',
      deviceId: 'AQIDBAUGBwgJCgsMDQ4PEA',
      secret: toBase64url(new Uint8Array(16).fill(7)),
      ecdh: key(),
      sig: key(),
      kind: 'mac',
    });
    expect(text.length).toBeGreaterThan(230);
    const url = await pairingQrDataUrl(text);
    expect(url?.startsWith('data:image/png;base64,')).toBe(true);
    const png = PNG.sync.read(Buffer.from(url!.split(',')[1], 'base64'));
    expect(png.width).toBe(280);
    const read = jsQR(new Uint8ClampedArray(png.data), png.width, png.height);
    expect(read?.data).toBe(text);
  });
});
