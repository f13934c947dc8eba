// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { saveBlobDownload, saveUrlDownload } from './files';
import { installFakeBridge, type FakeBridge } from './testing/fake_bridge';

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.uninstall();
  vi.unstubAllGlobals();
});

const saving = () => (bridge = installFakeBridge({ save_download: (args) => `stored ${String(args.name)}` }));

describe('saving downloads from the page', () => {
  it('sends a Blob as Base64 and answers with the stored name', async () => {
    saving();
    await expect(saveBlobDownload(new Blob(['hello']), 'a.txt')).resolves.toBe('stored a.txt');
    expect(bridge!.calls).toEqual([{ cmd: 'save_download', args: { name: 'a.txt', dataBase64: 'aGVsbG8=' } }]);
  });

  it.each([
    ['data:image/png;base64,iVBORw0K', 'iVBORw0K'],
    ['data:text/plain,hello', 'aGVsbG8='],
    ['data:text/plain;charset=utf-8,a%20b%C3%A9', btoa('a b\u00C3\u00A9')],
    ['data:,caf\u00E9', btoa('caf\u00C3\u00A9')],
  ])('decodes %s in place, without fetching', async (url, base64) => {
    saving();
    const fetching = vi.fn();
    vi.stubGlobal('fetch', fetching);
    await saveUrlDownload(url, 'x');
    expect(fetching).not.toHaveBeenCalled();
    expect(bridge!.calls[0].args.dataBase64).toBe(base64);
  });

  it('fetches any other URL and passes the refusal of the save on', async () => {
    bridge = installFakeBridge({
      save_download: () => {
        throw 'write failed: No space left on device';
      },
    });
    vi.stubGlobal('fetch', async () => new Response('body'));
    await expect(saveUrlDownload('https://x.example/a', 'a')).rejects.toBe('write failed: No space left on device');
  });
});
