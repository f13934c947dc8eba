// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { replyPictures } from './picture_ports';
import { installFakeBridge } from '../shell/testing/fake_bridge';

afterEach(() => {
  delete globalThis.__ORVANE_BRIDGE__;
});

describe('the viewer saving a picture', () => {
  it.each([
    [
      'a PNG data URL goes to Downloads as its Base64',
      'data:image/png;base64,iVBORw0K',
      'ok',
      'orvane 2.png',
      'iVBORw0K',
    ],
    // Percent-escaped bytes, not Base64: the bytes themselves are sent.
    [
      'an SVG data URL without Base64 goes as its bytes',
      'data:image/svg+xml,%3Csvg%2F%3E',
      'ok',
      'orvane 2.png',
      btoa('<svg/>'),
    ],
    ['a native failure is a failed save', 'data:image/jpeg;base64,/9j/4A==', 'fail', null, '/9j/4A=='],
    ['an object URL is not sent', 'blob:orvane://localhost/5e2c', 'ok', null, undefined],
    ['text without a comma is not sent', 'data:image/png;base64', 'ok', null, undefined],
  ])('%s', async (_case, src, native, saved, sent) => {
    const bridge = installFakeBridge({
      save_download: () => {
        if (native === 'fail') throw 'write failed';
        return 'orvane 2.png';
      },
    });
    expect(await replyPictures({ picture: async () => undefined }, () => {}).save(src, 'orvane.png')).toBe(saved);
    expect(bridge.calls.map((c) => c.args)).toEqual(
      sent === undefined ? [] : [{ name: 'orvane.png', dataBase64: sent }],
    );
  });
});
