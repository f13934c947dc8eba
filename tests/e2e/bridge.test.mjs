// The command bridge, native events and link policies in the real application: what the page
// may call, what it hears, and what leaves the web view for the default applications.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, existsSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  actionCount,
  activateAction,
  launchApp,
  launchPlain,
  removeProfile,
  waitFor,
  quietPeriod,
  scaled,
} from './lib/harness.mjs';

const SITE = 'https://site.example';

// Raises a native event through the test build's "test-send-to-web" application action.
const sendToWeb = (env, message) => activateAction(env, 'test-send-to-web', JSON.stringify(message));

// The byte calls the host has received so far, and those of them that came over the page's
// own socket (test-build counts).
const byteCalls = (app) => actionCount(app.env, 'test-byte-calls');
const socketByteCalls = (app) => actionCount(app.env, 'test-socket-byte-calls');

// Calls the web-process extension's byte road straight, bypassing the bridge (so without its
// key), from the top frame or through a child frame of the same origin; the answer or the
// refusal, or what happened instead.
const byteRaw = (app, cmd, key, where = 'top') =>
  app.executeAsync(
    async (c, k, w) => {
      let send = window.__ORVANE_BYTES__;
      if (w !== 'top') {
        const frame = document.createElement('iframe');
        document.body.append(frame);
        if (typeof frame.contentWindow.__ORVANE_BYTES__ !== 'undefined') return { frameHasIt: true };
        send = frame.contentWindow.parent.__ORVANE_BYTES__;
      }
      const bytes = (text) => new TextEncoder().encode(text);
      return new Promise((resolve) => {
        const sent = send(c, k, bytes('orvane.custom-terms.v1'), bytes('plain text'), (ok, value) =>
          resolve({ ok, value }),
        );
        if (!sent) resolve({ sent });
      });
    },
    cmd,
    key,
    where,
  );

// Posts straight to the message handler, bypassing the bridge (so without the key, or with a
// chosen one), from the top frame or from a child frame.
const postRaw = (app, message, where = 'top') =>
  app.executeAsync(
    async (m, w) => {
      let target = window;
      if (w !== 'top') {
        const frame = document.createElement('iframe');
        document.body.append(frame);
        target = frame.contentWindow;
      }
      try {
        const text = await target.webkit.messageHandlers.orvane.postMessage(m);
        return JSON.parse(text);
      } catch (e) {
        return { thrown: String(e) };
      }
    },
    message,
    where,
  );

describe('command bridge', () => {
  let app;
  let recorder;
  before(async () => {
    app = await launchApp({ env: { ORVANE_SITE_BASE: SITE } });
    recorder = app.recorder;
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('app_info answers the version, channel and download host in record order', async () => {
    const text = await app.executeAsync(async () => JSON.stringify(await window.__ORVANE_BRIDGE__.invoke('app_info')));
    assert.equal(text, `{"version":"1.0.8","channel":"beta","downloadHost":"${app.env.ORVANE_DOWNLOAD_HOST}"}`);
  });

  test('the bridge is frozen and carries the base addresses', async () => {
    const shape = await app.execute(() => {
      const b = window.__ORVANE_BRIDGE__;
      let replaced = true;
      try {
        window.__ORVANE_BRIDGE__ = {};
      } catch {
        /* strict pages throw */
      }
      replaced = window.__ORVANE_BRIDGE__ !== b;
      return { frozen: Object.isFrozen(b), keys: Object.keys(b).sort(), siteBase: b.siteBase, replaced };
    });
    assert.deepEqual(shape, {
      frozen: true,
      keys: ['invoke', 'serviceBase', 'siteBase'],
      siteBase: SITE,
      replaced: false,
    });
  });

  test('rejections are the bare texts of the shell', async () => {
    const cases = [
      ['App_info', {}, 'Command App_info not allowed by ACL'],
      ['app_info ', {}, 'Command app_info  not allowed by ACL'],
      ['window_size', {}, 'Command window_size not allowed by ACL'],
      ['vault_set_lock', { reason: 'r' }, 'command vault_set_lock missing required key on'],
      [
        'vault_set_lock',
        { on: 'true', reason: 'r' },
        'invalid args `on` for command `vault_set_lock`: invalid type: string "true", expected a boolean',
      ],
      ['open_external', null, 'command open_external missing required key url'],
    ];
    for (const [cmd, args, error] of cases) {
      assert.deepEqual(await app.invoke(cmd, args), { ok: false, error }, cmd);
    }
    const bytes = await app.executeAsync(async () => {
      try {
        await window.__ORVANE_BRIDGE__.invoke('open_external', new Uint8Array([104, 116]));
        return null;
      } catch (e) {
        return e;
      }
    });
    assert.equal(bytes, 'command open_external expected a value for key url but the IPC call used a bytes payload');
  });

  test('a call the message channel could not copy is answered at once', async () => {
    const seal = 'invalid args `plain` for command `vault_seal`: ';
    // Each call is built in the page (a function or a Symbol cannot come through WebDriver)
    // and given a short while: a call that never settles shows as "pending".
    const outcomes = await app.executeAsync(async (patience) => {
      const deep = [];
      let at = deep;
      for (let i = 0; i < 100000; i += 1) {
        const next = [];
        at.push(next);
        at = next;
      }
      const cyclic = { label: 'l' };
      cyclic.plain = cyclic;
      const revoked = Proxy.revocable({}, {});
      revoked.revoke();
      const calls = {
        function: ['vault_seal', { plain: () => 'x', label: 'l' }],
        symbol: ['vault_seal', { plain: Symbol('x'), label: 'l' }],
        bigint: ['vault_seal', { plain: 10n, label: 'l' }],
        deep: ['vault_seal', { label: 'l', plain: deep }],
        cyclic: ['vault_seal', cyclic],
        revokedProxy: ['vault_seal', { plain: revoked.proxy, label: 'l' }],
        objectName: [{ toString: () => 'app_info' }, {}],
        proxy: ['vault_open', new Proxy({ blob: 'qxs1.abc', label: 'l' }, {})],
      };
      const out = {};
      for (const [name, [cmd, args]] of Object.entries(calls)) {
        const pending = new Promise((resolve) => setTimeout(() => resolve('pending'), patience));
        const settled = window.__ORVANE_BRIDGE__.invoke(cmd, args).then(
          (value) => ({ value }),
          (error) => ({ error }),
        );
        out[name] = await Promise.race([settled, pending]);
      }
      return out;
    }, scaled(3000));
    assert.deepEqual(outcomes.function, { error: `${seal}invalid type: function, expected a JSON value` });
    assert.deepEqual(outcomes.symbol, { error: `${seal}invalid type: symbol, expected a JSON value` });
    assert.deepEqual(outcomes.bigint, { error: `${seal}invalid type: bigint, expected a JSON value` });
    assert.deepEqual(outcomes.deep, { error: `${seal}recursion limit exceeded` });
    assert.deepEqual(outcomes.cyclic, { error: `${seal}cyclic structure` });
    assert.ok(outcomes.revokedProxy.error?.startsWith(seal), JSON.stringify(outcomes.revokedProxy));
    assert.deepEqual(outcomes.objectName, { error: 'Command  not allowed by ACL' });
    // A Proxy is read as the data it presents.
    assert.deepEqual(outcomes.proxy, { error: 'malformed sealed blob' });
  });

  test('a NUL in a command name is part of the name', async () => {
    assert.deepEqual(await app.invoke('app_info\u0000x'), {
      ok: false,
      error: 'Command app_info\u0000x not allowed by ACL',
    });
    assert.deepEqual(await app.invoke('vault_\u0000status'), {
      ok: false,
      error: 'Command vault_\u0000status not allowed by ACL',
    });
  });

  test('a text with half of a surrogate pair reaches the command as well-formed text', async () => {
    // Built in the page: WebDriver's JSON would not carry a lone half.
    const settings = await app.executeAsync(async () => {
      try {
        return await window.__ORVANE_BRIDGE__.invoke('app_set_settings', {
          patch: { channel: 'beta\uD83D', lockAfterMinutes: 20 },
        });
      } catch (error) {
        return { error };
      }
    });
    assert.equal(settings.lockAfterMinutes, 20, JSON.stringify(settings));
    assert.equal(settings.channel, 'beta');
  });

  // Such a page would get no answers (the same host on another port is another origin), so
  // window "main" never goes there: it stays on its page and keeps answering.
  test('window main refuses our scheme on another port and keeps answering', async () => {
    const home = await app.url();
    await app.execute(() => {
      location.href = 'orvane://localhost:1234/index.html';
    });
    await quietPeriod(500); // a navigation let through would have left by now
    assert.equal(await app.url(), home);
    assert.equal((await app.invoke('app_info')).ok, true);
  });

  test('messages without the key, with a wrong key or from a frame get the permission error', async () => {
    const refused = { ok: false, error: 'Command app_info not allowed by ACL' };
    assert.deepEqual(await postRaw(app, { cmd: 'app_info', args: {} }), refused);
    assert.deepEqual(await postRaw(app, { cmd: 'app_info', args: {}, key: '00000000000000000000' }), refused);
    assert.deepEqual(await postRaw(app, { cmd: 'app_info', args: {} }, 'frame'), refused);
    // A frame of another (opaque) origin, with the bridge's key shape but not its key.
    await app.execute(() => {
      const frame = document.createElement('iframe');
      frame.id = 'other-origin';
      frame.setAttribute('sandbox', 'allow-scripts');
      document.body.append(frame);
    });
    const element = await app.session.find('#other-origin');
    await app.session.cmd('POST', '/frame', { id: { 'element-6066-11e4-a52e-4f735466cecf': element } });
    try {
      const fromFrame = await app.executeAsync(async () => ({
        origin: String(window.origin),
        bridge: typeof window.__ORVANE_BRIDGE__,
        bytes: typeof window.__ORVANE_BYTES__,
        answer: JSON.parse(
          await window.webkit.messageHandlers.orvane.postMessage({
            cmd: 'app_info',
            args: {},
            key: 'AAAAAAAAAAAAAAAAAAAA',
          }),
        ),
      }));
      assert.deepEqual(fromFrame, { origin: 'null', bridge: 'undefined', bytes: 'undefined', answer: refused });
    } finally {
      await app.session.cmd('POST', '/frame/parent', {});
    }
    const frameBridge = await app.execute(() => {
      const frame = document.createElement('iframe');
      document.body.append(frame);
      return typeof frame.contentWindow.__ORVANE_BRIDGE__;
    });
    assert.equal(frameBridge, 'undefined');
  });

  test('byte calls without the key, with a wrong key, from a frame or for another command get the permission error', async () => {
    const before = byteCalls(app);
    const refused = { ok: false, value: 'Command vault_seal not allowed by ACL' };
    assert.deepEqual(await byteRaw(app, 'vault_seal', ''), refused);
    assert.deepEqual(await byteRaw(app, 'vault_seal', '00000000000000000000'), refused);
    // Only seal and open take this road, whatever else the page may call.
    assert.deepEqual(await byteRaw(app, 'app_info', ''), { ok: false, value: 'Command app_info not allowed by ACL' });
    assert.equal(byteCalls(app), before + 3, 'each reached the host and was refused there');
    assert.deepEqual(await byteRaw(app, 'vault_seal', '', 'frame'), refused, 'a frame has none of its own');
  });

  // The key, the page and the command are checked before the text is read: a large text with a
  // wrong key leaves the host's peak memory where it was.
  test('a large text with a wrong key is refused before the host reads it', async () => {
    const host = app.processes().find((p) => p.name === 'orvane').pid;
    const peak = () => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${host}/status`, 'utf8'))[1]) * 1024;
    const before = { peak: peak(), socket: socketByteCalls(app) };
    const answer = await app.executeAsync(
      async (size) =>
        new Promise((resolve) => {
          const bytes = (text) => new TextEncoder().encode(text);
          const text = new Uint8Array(size).fill(97);
          const sent = window.__ORVANE_BYTES__('vault_seal', '00000000000000000000', bytes('l'), text, (ok, value) =>
            resolve({ ok, value }),
          );
          if (!sent) resolve({ sent });
        }),
      256 << 20,
    );
    assert.deepEqual(answer, { ok: false, value: 'Command vault_seal not allowed by ACL' });
    assert.equal(socketByteCalls(app), before.socket + 1, 'it came over the socket');
    const grew = peak() - before.peak;
    assert.ok(grew < 64 << 20, `the host's peak grew by ${grew} bytes`);
  });

  test("byte calls take the page's socket, where a refused call is refused all the same", async () => {
    const before = { all: byteCalls(app), socket: socketByteCalls(app) };
    assert.deepEqual(await byteRaw(app, 'vault_seal', ''), {
      ok: false,
      value: 'Command vault_seal not allowed by ACL',
    });
    assert.deepEqual(await byteRaw(app, 'app_info', ''), { ok: false, value: 'Command app_info not allowed by ACL' });
    // With the bridge's key the call is taken (its answer depends on the vault, not the road).
    await app.invoke('vault_seal', { plain: 'p', label: 'orvane.custom-terms.v1' });
    assert.deepEqual(
      { all: byteCalls(app), socket: socketByteCalls(app) },
      { all: before.all + 3, socket: before.socket + 3 },
    );
  });

  test('the byte road cannot be replaced, and the bridge keeps the one it took', async () => {
    const outcome = await app.executeAsync(async () => {
      const original = window.__ORVANE_BYTES__;
      const attempts = [];
      try {
        window.__ORVANE_BYTES__ = () => true;
      } catch {
        /* strict pages throw */
      }
      try {
        Object.defineProperty(window, '__ORVANE_BYTES__', { value: () => true });
      } catch (e) {
        attempts.push(e.name);
      }
      attempts.push(delete window.__ORVANE_BYTES__);
      let answer;
      try {
        answer = await window.__ORVANE_BRIDGE__.invoke('vault_open', { blob: 'qxs1.abc', label: 'l' });
      } catch (e) {
        answer = e;
      }
      return { same: window.__ORVANE_BYTES__ === original, attempts, answer };
    });
    assert.deepEqual(outcome, { same: true, attempts: ['TypeError', false], answer: 'malformed sealed blob' });
  });

  test('a page that replaces postMessage later never sees the key', async () => {
    const seen = await app.executeAsync(async () => {
      const channel = window.webkit.messageHandlers.orvane;
      const captured = [];
      const original = channel.postMessage;
      channel.postMessage = (m) => {
        captured.push(JSON.stringify(m));
        return original.call(channel, m);
      };
      const info = await window.__ORVANE_BRIDGE__.invoke('app_info');
      channel.postMessage = original;
      return { captured, version: info.version, source: String(window.__ORVANE_BRIDGE__.invoke) };
    });
    assert.deepEqual(seen.captured, []);
    assert.equal(seen.version, '1.0.8');
  });

  test('a native event reaches the orvane-mac listener unchanged', async () => {
    await app.execute(() => {
      window.__heard = [];
      window.addEventListener('orvane-mac', (e) => window.__heard.push(JSON.stringify(e.detail)));
    });
    sendToWeb(app.env, { type: 'dictation', kind: 'final', text: 'He said "it\'s"' });
    sendToWeb(app.env, { type: 'menu', id: 'settings' });
    const heard = await waitFor('two native events', async () => {
      const h = await app.execute(() => window.__heard);
      return h.length >= 2 ? h : null;
    });
    assert.deepEqual(heard, [
      '{"kind":"final","text":"He said \\"it\'s\\"","type":"dictation"}',
      '{"id":"settings","type":"menu"}',
    ]);
    assert.equal(JSON.parse(heard[0]).text, 'He said "it\'s"');
  });

  test('open_external hands exactly the normalised external URLs to the default handler', async () => {
    recorder.clear();
    const marker = join(app.profile, 'pwned');
    const cases = [
      ['https://example.com/docs?a=1#part', true, 'https://example.com/docs?a=1#part'],
      ['HTTPS://Example.COM', true, 'https://example.com/'],
      [
        'mailto:help@orvane.app?subject=Problem report&body=Steps',
        true,
        'mailto:help@orvane.app?subject=Problem%20report&body=Steps',
      ],
      [`https://example.com/$(touch ${marker})`, true, `https://example.com/$(touch%20${marker})`],
      ['https://user@example.com/', false],
      ['https://user:secret@example.com/', false],
      ['http://example.com/', false],
      ['file:///etc/passwd', false],
      ['javascript:alert(1)', false],
      ['not a url', false],
    ];
    const expected = [];
    for (const [url, opened, received] of cases) {
      assert.deepEqual(await app.invoke('open_external', { url }), { ok: true, value: opened }, url);
      if (opened) expected.push(received);
    }
    const lines = await recorder.settle(expected.length);
    assert.deepEqual([...lines].sort(), [...expected].sort());
    assert.equal(existsSync(marker), false);
  });

  test('links leave the view once and the page stays; no new window ever opens', async () => {
    recorder.clear();
    const before = await app.url();
    const handles = await app.session.cmd('GET', '/window/handles');
    await app.execute(() => {
      // The app's sheet fixes #root over the body; the probes sit above it.
      const lift = (element) => {
        element.style.position = 'relative';
        element.style.zIndex = '2147483647';
        element.style.display = 'block';
        return element;
      };
      const add = (href, target) => {
        const a = lift(document.createElement('a'));
        a.href = href;
        a.textContent = href;
        if (target) a.target = target;
        a.className = 'probe-link';
        document.body.prepend(a);
        return a;
      };
      add('https://example.com/clicked').id = 'probe-same';
      add('mailto:a@example.com?subject=Hi').id = 'probe-mail';
      add('https://example.com/blank', '_blank').id = 'probe-blank';
      add('orvane://localhost/terms?x=1#frag', '_blank').id = 'probe-terms';
      add('http://example.com/plain', '_blank').id = 'probe-http';
      // window.open needs a user gesture, so it runs from a clicked button.
      window.__opened = [];
      const button = lift(document.createElement('button'));
      button.id = 'probe-open';
      button.textContent = 'open';
      button.addEventListener('click', () => {
        window.__opened.push(window.open('https://example.com/popup'), window.open('http://example.com/x'));
      });
      document.body.prepend(button);
    });
    for (const id of ['probe-same', 'probe-mail', 'probe-blank', 'probe-terms', 'probe-http', 'probe-open']) {
      await app.session.click(`#${id}`);
      await quietPeriod(200); // each click a gesture of its own
    }
    assert.deepEqual(await app.execute(() => window.__opened), [null, null]);
    const lines = await recorder.settle(5);
    assert.deepEqual([...lines].sort(), [
      'https://example.com/blank',
      'https://example.com/clicked',
      'https://example.com/popup',
      'https://site.example/terms?x=1',
      'mailto:a@example.com?subject=Hi',
    ]);
    assert.equal(await app.url(), before);
    assert.deepEqual(await app.session.cmd('GET', '/window/handles'), handles);
  });

  test('navigating the view away from our pages is refused', async () => {
    recorder.clear();
    const before = await app.url();
    await app.execute(() => {
      location.href = 'http://example.com/away';
    });
    await quietPeriod(500); // a navigation let through would have left by now
    await app.execute(() => {
      location.href = 'data:text/html,<p>x</p>';
    });
    await quietPeriod(500); // likewise
    assert.equal(await app.url(), before);
    assert.deepEqual(await recorder.settle(0), []);
  });
});

describe('native events with window "main" closed', () => {
  let plain;
  let profile;
  before(async () => {
    profile = mkdtempSync(join(tmpdir(), 'orvane-bridge-'));
    // The host says what it does with each message only when its debug lines are asked for.
    plain = await launchPlain({ profile, env: { G_MESSAGES_DEBUG: 'orvane' } });
  });
  after(async () => {
    await plain?.stop();
    await removeProfile(profile);
  });

  test('nothing is evaluated and no window reopens', async () => {
    const [id] = await plain.waitForWindows(1);
    sendToWeb(plain.env, { type: 'menu', id: 'settings' });
    await waitFor('the event with the window open', () => plain.output().includes('web message evaluated'));
    plain.closeWindow(id);
    await waitFor('the window to close', () => plain.windows().length === 0);
    const evaluatedBefore = plain.output().split('web message evaluated').length;
    sendToWeb(plain.env, { type: 'menu', id: 'settings' });
    await waitFor('the dropped event', () => plain.output().includes('web message dropped: no window "main"'));
    await quietPeriod(300); // an evaluation after the drop would show by now
    assert.equal(plain.output().split('web message evaluated').length, evaluatedBefore);
    assert.equal(plain.windows().length, 0);
    assert.ok(plain.alive());
  });
});
