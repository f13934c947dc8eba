// The application host in the real application: start-up, window "main", the embedded assets
// under orvane://localhost and the policy they are served with.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  launchApp,
  launchPlain,
  removeProfile,
  runOnce,
  waitFor,
  waitForState,
  quietPeriod,
  outputDir,
} from './lib/harness.mjs';

test('without a display the binary reports the failed start and exits non-zero', () => {
  const r = runOnce([], { unset: ['DISPLAY', 'WAYLAND_DISPLAY'] });
  assert.notEqual(r.status, 0);
  assert.match(r.stderr, /Orvane failed to start/);
});

describe('window "main"', () => {
  let plain;
  before(async () => {
    plain = await launchPlain();
  });
  after(async () => {
    await plain?.stop();
  });

  test('opens once, 1180 by 820, and cannot be shrunk below 720 by 520', async () => {
    const [id] = await plain.waitForWindows(1);
    const opened = plain.geometry(id);
    assert.deepEqual([opened.width, opened.height], [1180, 820]);

    // Without a window manager the X server applies any size; the window then sets itself
    // back to its minimum, so wait for it to settle rather than read the first change.
    plain.xdotool('windowsize', id, '300', '200');
    const settled = await waitFor(
      'the window to settle at its minimum',
      () => {
        const g = plain.geometry(id);
        return g.width !== 1180 && g.width >= 720 && g.height >= 520 ? g : null;
      },
      { timeoutMs: 5000 },
    );
    assert.deepEqual([settled.width, settled.height], [720, 520]);
  });

  // Docks match a window to its launcher by the class the desktop entry names (StartupWMClass).
  test("its WM_CLASS is the desktop entry's id", async () => {
    const [id] = await plain.waitForWindows(1);
    const r = plain.x(['xprop', '-id', id, 'WM_CLASS']);
    assert.equal(r.stdout.trim(), 'WM_CLASS(STRING) = "app.orvane.desktop", "app.orvane.desktop"');
  });

  test('closing the window keeps the process, and a second launch shows exactly one window', async () => {
    const [id] = await plain.waitForWindows(1);
    const closed = plain.geometry(id);
    plain.closeWindow(id);
    await plain.waitForWindows(0);
    await quietPeriod(500); // a quit with the window would have happened by now
    assert.ok(plain.alive(), 'the application quit with its window');

    // The window comes back as it was left.
    assert.equal(await plain.launchAgain(), 0);
    const [reopened] = await plain.waitForWindows(1);
    const g = plain.geometry(reopened);
    assert.deepEqual([g.width, g.height], [closed.width, closed.height]);

    // With the window open, another launch only brings it forward.
    assert.equal(await plain.launchAgain(), 0);
    await quietPeriod(500); // a second window would show by now
    assert.equal(plain.windows().length, 1);
  });
});

describe('window "main" opens where it was left', () => {
  const keptFile = (profile) => join(profile, 'data', 'app.orvane.desktop', 'window.json');
  const place = (g) => [g.x, g.y, g.width, g.height];

  test('moved and resized, it opens there on the next start; the file is private', async () => {
    const profile = mkdtempSync(join(tmpdir(), 'orvane-window-'));
    let plain;
    try {
      plain = await launchPlain({ profile });
      const [id] = await plain.waitForWindows(1);
      plain.xdotool('windowsize', id, '900', '640');
      plain.xdotool('windowmove', id, '100', '80');
      await waitFor('the place kept', () => {
        try {
          const kept = JSON.parse(readFileSync(keptFile(profile), 'utf8'));
          return place(kept).join() === '100,80,900,640';
        } catch {
          return false;
        }
      });
      assert.equal(statSync(keptFile(profile)).mode & 0o777, 0o600);
      await plain.stop();
      plain = undefined;

      plain = await launchPlain({ profile });
      const [again] = await plain.waitForWindows(1);
      assert.deepEqual(place(plain.geometry(again)), [100, 80, 900, 640]);
    } finally {
      await plain?.stop();
      await removeProfile(profile);
    }
  });

  // The display is 1600 by 1000 (tests/suites/40-e2e-app-xvfb.sh).
  for (const [what, kept, expected] of [
    ['off the screen and below the minimum', { x: 5000, y: 3000, width: 300, height: 200 }, [880, 480, 720, 520]],
    ['larger than the screen', { x: -50, y: -50, width: 3000, height: 2000 }, [0, 0, 1600, 1000]],
  ]) {
    test(`a kept place ${what} opens within the screen, at least 720 by 520`, async () => {
      const profile = mkdtempSync(join(tmpdir(), 'orvane-window-'));
      let plain;
      try {
        mkdirSync(join(profile, 'data', 'app.orvane.desktop'), { recursive: true });
        writeFileSync(keptFile(profile), JSON.stringify({ ...kept, maximized: false }));
        plain = await launchPlain({ profile });
        const [id] = await plain.waitForWindows(1);
        assert.deepEqual(place(plain.geometry(id)), expected);
      } finally {
        await plain?.stop();
        await removeProfile(profile);
      }
    });
  }
});

describe('the embedded web client', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('is served from orvane://localhost as a secure context with WebCrypto', async () => {
    const page = await app.execute(() => ({
      origin: location.origin,
      href: location.href,
      secure: isSecureContext,
      subtle: typeof crypto.subtle?.digest === 'function',
    }));
    assert.equal(page.origin, 'orvane://localhost');
    assert.equal(page.secure, true);
    assert.equal(page.subtle, true);
    const digest = await app.executeAsync(async () => {
      const d = await crypto.subtle.digest('SHA-256', new TextEncoder().encode('abc'));
      return [...new Uint8Array(d)].slice(0, 4);
    });
    assert.deepEqual(digest, [0xba, 0x78, 0x16, 0xbf]);
  });

  test('answers each path as the lookup says, with a real 404 for a missing asset', async () => {
    const cases = [
      // [path, status, content type, body check]
      ['/index.html', 200, 'text/html', /id="root"/],
      ['/app', 200, 'text/html', /id="root"/],
      ['/app/', 200, 'text/html', /id="root"/],
      ['/index', 200, 'text/html', /id="root"/],
      ['/', 200, 'text/html', /id="root"/],
      ['orvane://localhost', 200, 'text/html', /id="root"/],
      ['/assets/missing.js', 404, 'text/plain', null],
      ['/no/such/picture.png', 404, 'text/plain', null],
    ];
    const scripts = await app.execute(() => [...document.scripts].map((s) => s.getAttribute('src')).filter(Boolean));
    const script = scripts.find((s) => s.startsWith('/assets/'));
    assert.ok(script, 'the start page loads an entry script');
    cases.push([script, 200, 'text/javascript', null]);

    for (const [path, status, type, body] of cases) {
      const got = await app.executeAsync(async (p) => {
        const r = await fetch(p);
        return { status: r.status, type: r.headers.get('content-type'), text: await r.text() };
      }, path);
      assert.equal(got.status, status, path);
      if (type) assert.ok(got.type?.startsWith(type), `${path}: ${got.type}`);
      if (body) assert.match(got.text, body, path);
    }
  });

  test('HTML carries the content-security policy with the service base and the script hashes', async () => {
    const headers = await app.executeAsync(async () => {
      const page = await fetch('/index.html');
      const script = await fetch([...document.scripts].find((s) => s.src).src);
      return [page.headers.get('content-security-policy'), script.headers.get('content-security-policy')];
    });
    const [policy, scriptPolicy] = headers;
    const directives = policy.split('; ').map((d) => d.split(' ')[0]);
    assert.deepEqual(directives, [
      'default-src',
      'script-src',
      'style-src',
      'img-src',
      'font-src',
      'connect-src',
      'worker-src',
      'child-src',
      'frame-src',
      'media-src',
      'frame-ancestors',
      'base-uri',
      'form-action',
      'object-src',
      'upgrade-insecure-requests',
    ]);
    assert.ok(policy.includes(`connect-src 'self' ipc: ${app.standIn.baseUrl};`), policy);
    assert.ok(policy.includes(`form-action 'self' ${app.standIn.baseUrl};`), policy);
    assert.match(policy, /script-src 'self' 'wasm-unsafe-eval'( 'sha256-[A-Za-z0-9+/]{43}=')+;/);
    assert.equal(scriptPolicy, null);
  });

  test('the policy blocks an inline script and a fetch to another origin, and lets the service through', async () => {
    const result = await app.executeAsync(async (serviceBase) => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(s);
      let other;
      try {
        await fetch('https://example.com/');
        other = 'fetched';
      } catch (e) {
        other = 'blocked';
      }
      const health = await fetch(`${serviceBase}/health`).then(
        (r) => r.status,
        (e) => String(e),
      );
      await new Promise((r) => setTimeout(r, 200)); // violations are reported by now
      return { inlineRan: window.__inlineRan === true, other, health, violations };
    }, app.standIn.baseUrl);
    assert.equal(result.inlineRan, false);
    assert.equal(result.other, 'blocked');
    assert.equal(result.health, 200);
    assert.ok(
      result.violations.some((d) => d.startsWith('script-src')),
      JSON.stringify(result.violations),
    );
    assert.ok(
      result.violations.some((d) => d.startsWith('connect-src')),
      JSON.stringify(result.violations),
    );
  });

  test('WebAssembly runs under the policy while eval stays refused, and the name model is ready', async () => {
    const checks = await app.executeAsync(async () => {
      let evalRefused = false;
      try {
        (0, eval)('1');
      } catch {
        evalRefused = true;
      }
      const empty = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);
      const wasm = await WebAssembly.instantiate(empty).then(
        () => 'instantiated',
        (e) => String(e),
      );
      globalThis.__nameFinderCheck = 'pending';
      globalThis.__ORVANE_NAME_FINDER_READY__().then(
        (ready) => (globalThis.__nameFinderCheck = ready),
        (e) => (globalThis.__nameFinderCheck = String(e)),
      );
      return { evalRefused, wasm };
    });
    assert.deepEqual(checks, { evalRefused: true, wasm: 'instantiated' });
    // The first run loads the runtime and the model: seconds, more on a busy machine.
    let ready;
    await waitFor(
      'the name model',
      async () => {
        ready = await app.executeAsync(async () => globalThis.__nameFinderCheck);
        return ready !== 'pending';
      },
      { timeoutMs: 90000, intervalMs: 500 },
    );
    assert.equal(ready, true);
  });

  test('a reload on an in-app route serves the start page', async () => {
    await app.navigate('orvane://localhost/app');
    await app.waitForPage();
    const page = await app.execute(() => [location.pathname, !!document.getElementById('root')]);
    assert.deepEqual(page, ['/app', true]);
  });

  test('localStorage survives a restart', async () => {
    await app.execute(() => localStorage.setItem('orvane.e2e.kept.v1', 'still here'));
    await app.restart();
    await app.waitForPage();
    assert.equal(await app.execute(() => localStorage.getItem('orvane.e2e.kept.v1')), 'still here');
  });

  // WebKit reports any end of the web process it did not ask for as a crash. SIGKILL stands in
  // for one: the web process's own SIGSEGV handler swallows one that comes from outside.
  test('after its web process crashes the start page comes back and the bridge answers', async () => {
    const webProcesses = () =>
      app
        .processes()
        .filter((p) => p.name === 'WebKitWebProces')
        .map((p) => p.pid);
    const [crashed] = webProcesses();
    assert.ok(crashed, 'the page has a web process');
    process.kill(crashed, 'SIGKILL');
    await waitFor("the driver to drop the crashed page's session", () =>
      app.url().then(
        () => false,
        (err) => err.error === 'invalid session id',
      ),
    );
    await waitFor('a new web process for the page', () => webProcesses().some((pid) => pid !== crashed), {
      seen: () => webProcesses(),
    });
    await app.reattach();
    await app.waitForPage();
    await waitForState(app, 'login');
    const info = await app.invoke('app_info');
    assert.equal(info.ok, true, JSON.stringify(info));
    app.windowShot(join(outputDir('host'), 'after-web-process-crash.png'));
  });

  // Past the reload limit the window says why it shows nothing, and Reload brings it back.
  test('a page that keeps crashing gets a notice with Reload, and Reload brings the start page back', async () => {
    // Matched without its curly apostrophe: xdotool compares the window's name byte by byte.
    const NOTICE = 'window stopped working$';
    const webProcesses = () =>
      app
        .processes()
        .filter((p) => p.name === 'WebKitWebProces')
        .map((p) => p.pid);
    const notices = () =>
      (
        spawnSync('xdotool', ['search', '--onlyvisible', '--name', NOTICE], {
          env: app.env,
          encoding: 'utf8',
        }).stdout ?? ''
      )
        .split('\n')
        .filter(Boolean);
    // A joined driver's session ends with the page's process; the next one joins the new page.
    const rejoin = async () => {
      await waitFor("the driver to drop the crashed page's session", () =>
        app.url().then(
          () => false,
          (err) => err.error === 'invalid session id',
        ),
      );
      await app.reattach();
      await app.waitForPage();
    };
    let notice = [];
    for (let kill = 0; kill < 4 && notice.length === 0; kill += 1) {
      const [crashed] = webProcesses();
      assert.ok(crashed, 'the page has a web process');
      process.kill(crashed, 'SIGKILL');
      notice = await waitFor(
        'a new web process or the notice',
        () => {
          const shown = notices();
          if (shown.length) return shown;
          return webProcesses().some((pid) => pid !== crashed) ? [] : null;
        },
        { seen: () => webProcesses() },
      );
      if (notice.length === 0) await rejoin();
    }
    assert.equal(notice.length, 1, 'the notice after the last reload');
    spawnSync(
      'python3',
      [join(import.meta.dirname, 'lib', 'x11-shot.py'), notice[0], join(outputDir('host'), 'page-stopped-notice.png')],
      {
        env: app.env,
      },
    );
    const before = webProcesses();
    spawnSync('xdotool', ['windowfocus', '--sync', notice[0]], { env: app.env });
    spawnSync('xdotool', ['key', 'Return'], { env: app.env });
    await waitFor('the notice to close', () => notices().length === 0);
    await waitFor('a new web process for the page', () => webProcesses().some((pid) => !before.includes(pid)));
    await rejoin();
    await waitForState(app, 'login');
  });
});
