// The public pages in the real application: the beta form under the unchanged policy (the
// provider's script is refused) and with a stand-in widget, links that open the public site, and
// the owner's console as the owner, as another account and signed out.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  launchApp,
  launchBrowser,
  outputDir,
  ROOT,
  quietPeriod,
  startStandIn,
  waitFor,
  scaled,
} from './lib/harness.mjs';

const APP = 'orvane://localhost';

// Fills the beta form in the page the way a person would: typed text, ticks in order.
function fillBetaForm(app) {
  return app.execute(() => {
    const q = (selector) => document.querySelector(selector);
    const type = (el, value) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, value);
      el.dispatchEvent(new Event('input', { bubbles: true }));
    };
    type(q('input[type=email]'), '  a+b@example.com ');
    q('[data-q=phone] input[value=android]').click();
    type(q('[data-q=country] input'), ' Norway ');
    q('[data-q=language] input[value=nb]').click();
    q('[data-q=ai_use] input[value=daily]').click();
    q('[data-q=uses] input[value=travel]').click();
    q('[data-q=uses] input[value=advice]').click();
    q('[data-q=privacy] input[value="5"]').click();
    q('[data-q=feedback] input[value=true]').click();
    q('[data-q=call] input[value=false]').click();
    for (const id of ['contact', 'privacy', 'terms']) q(`[data-consent=${id}] input`).click();
    return true;
  });
}

const submitAndRead = async (app) => {
  // The click clears the message and then either shows a refusal or disables the button for the
  // send, all before the page's next task: read from then on, the send has ended once the button
  // is enabled again with thanks or a message shown. A busy machine answers late.
  await app.executeAsync(async () => {
    document.querySelector('.beta-submit').click();
    await new Promise((next) => setTimeout(next, 0));
  });
  await waitFor(
    'the send to end',
    () =>
      app.execute(() => {
        const button = document.querySelector('.beta-submit');
        if (button?.disabled) return false;
        return !!document.querySelector('.beta-thanks h1') || !!document.querySelector('.beta-error')?.textContent;
      }),
    { timeoutMs: 30000 },
  );
  return app.execute(() => ({
    error: document.querySelector('.beta-error')?.textContent ?? '',
    thanks: document.querySelector('.beta-thanks h1')?.textContent ?? '',
    email: document.querySelector('input[type=email]')?.value ?? null,
    country: document.querySelector('[data-q=country] input')?.value ?? null,
  }));
};

// The thanks, or what the page said instead.
const assertThanked = (shown) =>
  assert.equal(shown.thanks, 'Thank you. Your application is in.', `the page says: ${shown.error}`);

const applies = async (app) => (await app.standIn.requests()).filter((r) => r.path === '/v1/beta/apply');

// Moves the page to a route without loading it again, as the application's links do.
const goInPage = (app, path) =>
  app.execute((p) => {
    history.pushState({}, '', p);
    dispatchEvent(new PopStateEvent('popstate', { state: {} }));
    return true;
  }, path);

test('the embedded client holds the static pages, their sheets and the beta chunks by name', () => {
  const files = [];
  const walk = (dir, prefix) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      if (entry.isDirectory()) walk(join(dir, entry.name), `${prefix}/${entry.name}`);
      else files.push(`${prefix}/${entry.name}`);
    }
  };
  walk(join(ROOT, 'web-dist'), '');
  const pages = ['help', 'help-chat', 'help-documents', 'help-iphone', 'help-mac', 'help-pictures', 'help-privacy'];
  pages.push('help-sync', 'help-troubleshooting', 'help-web', 'privacy', 'terms', 'gdpr', 'license', 'support', 'mac');
  const fixed = [...pages.map((p) => `/${p}.html`), '/index.html', '/help-filter.js', '/site.css', '/legal.css'];
  fixed.push('/help.css', '/logo.png', '/brand/wordmark-dark.png', '/brand/wordmark-light.png', '/og/beta.png');
  for (const name of fixed) assert.ok(files.includes(name), `${name} in web-dist`);
  for (const pattern of [
    /^\/assets\/BetaPage-[\w-]+\.js$/,
    /^\/assets\/BetaTermsPage-[\w-]+\.js$/,
    /^\/assets\/beta-[\w-]+\.js$/,
    /^\/assets\/beta-[\w-]+\.css$/,
    /^\/assets\/site-mark-[\w-]+\.png$/,
  ]) {
    assert.ok(
      files.some((f) => pattern.test(f)),
      `${pattern} in web-dist`,
    );
  }
  // The console stays out of the entry chunk.
  const entry = files.find(
    (f) =>
      /^\/assets\/index-[\w-]+\.js$/.test(f) && readFileSync(join(ROOT, 'web-dist', f), 'utf8').includes('createRoot'),
  );
  assert.ok(entry, 'the entry chunk');
  assert.equal(readFileSync(join(ROOT, 'web-dist', entry), 'utf8').includes('Orvane · Ops'), false);
});

// The stand-in serves the public site's own flavour as the site; it is built once per run.
let siteBuilt = false;
function buildSite() {
  if (siteBuilt) return;
  const built = spawnSync(join(ROOT, 'tools/build-web-site.sh'), [], {
    cwd: ROOT,
    encoding: 'utf8',
    timeout: scaled(300000),
  });
  assert.equal(built.status, 0, built.stderr);
  siteBuilt = true;
}

describe('public pages', () => {
  let app;
  let downloads;
  before(async () => {
    // The stand-in serves the public site's own flavour as the site.
    const built = spawnSync(join(ROOT, 'tools/build-web-site.sh'), [], {
      cwd: ROOT,
      encoding: 'utf8',
      timeout: scaled(300000),
    });
    assert.equal(built.status, 0, built.stderr);
    const profile = mkdtempSync(join(tmpdir(), 'orvane-site-'));
    mkdirSync(join(profile, 'config'), { recursive: true });
    writeFileSync(join(profile, 'config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    downloads = join(profile, 'home', 'Downloads');
    app = await launchApp({ standIn: true, keyring: true, profile });
    await app.waitForPage();
  });
  after(async () => {
    await app?.close();
  });

  test('/beta: the provider script is refused, and a complete form sends nothing', async () => {
    await app.navigate(`${APP}/beta`);
    // The beta chunk loads on first use; a loaded machine can take a while.
    await waitFor('the beta form', () => app.execute(() => !!document.querySelector('.beta-form')), {
      timeoutMs: 40000,
    });
    await waitFor('the widget script to fail', () =>
      app.execute(() => !!document.querySelector('script[data-orvane-turnstile="1"]') && !window.turnstile),
    );
    await fillBetaForm(app);
    const shown = await submitAndRead(app);
    assert.equal(shown.error, 'Confirm you are human, then try again.');
    assert.deepEqual(await applies(app), []);
    assert.equal(await app.execute(() => document.title), 'Help Test Orvane | Private AI Beta');
  });

  test('with a stand-in widget: the body, errors that keep values, expiry, thanks and removal', async () => {
    await app.navigate(`${APP}/app`);
    await app.waitForPage();
    await app.execute(() => {
      window.__widget = { renders: [], removed: [] };
      window.turnstile = {
        render: (el, options) => {
          window.__widget.renders.push({ sitekey: options.sitekey, theme: options.theme, inPage: el.isConnected });
          window.__widget.options = options;
          return 'w-1';
        },
        remove: (id) => window.__widget.removed.push(id),
      };
      return true;
    });
    await goInPage(app, '/beta?src=News Letter-2026!!');
    // The beta chunk loads on first use; a loaded machine can take a while.
    await waitFor('the beta form', () => app.execute(() => !!window.__widget.options), { timeoutMs: 40000 });
    assert.deepEqual(await app.execute(() => window.__widget.renders), [
      { sitekey: 'stand-in-turnstile', theme: 'auto', inPage: true },
    ]);
    await fillBetaForm(app);
    await app.execute(() => window.__widget.options.callback('stand-in-token'));

    for (const [mode, text] of [
      ['400', 'Please answer the questions marked as required.'],
      ['429', 'Too many tries from here. Please try again later.'],
      ['403', 'Confirm you are human, then try again.'],
      ['500', 'Could not send that. Please try again.'],
      ['closed', 'Could not send that. Please try again.'],
    ]) {
      await app.standIn.set('beta.mode', mode);
      const shown = await submitAndRead(app);
      assert.deepEqual(shown, { error: text, thanks: '', email: 'a+b@example.com', country: ' Norway ' }, mode);
    }
    await app.standIn.set('beta.mode', '');

    await app.execute(() => window.__widget.options['expired-callback']());
    const expired = (await applies(app)).length;
    assert.equal((await submitAndRead(app)).error, 'Confirm you are human, then try again.');
    assert.equal((await applies(app)).length, expired);

    await app.execute(() => window.__widget.options.callback('stand-in-token'));
    assertThanked(await submitAndRead(app));
    const sent = (await applies(app)).at(-1);
    assert.deepEqual(JSON.parse(sent.body), {
      email: 'a+b@example.com',
      answers: {
        phone: 'android',
        country: 'Norway',
        language: 'nb',
        ai_use: 'daily',
        uses: ['travel', 'advice'],
        privacy: 5,
        feedback: true,
        call: false,
      },
      consents: { contact: true, privacy: true, terms: true },
      src: 'newsletter-2026',
      turnstile: 'stand-in-token',
    });
    assert.deepEqual(await app.execute(() => window.__widget.removed), ['w-1']);

    // A repeat application with the same e-mail is one row.
    await goInPage(app, '/app');
    await goInPage(app, '/beta');
    await waitFor('the form again', () => app.execute(() => window.__widget.renders.length === 2));
    await fillBetaForm(app);
    await app.execute(() => window.__widget.options.callback('stand-in-token'));
    assertThanked(await submitAndRead(app));
    await goInPage(app, '/app');
    assert.deepEqual(await app.execute(() => window.__widget.removed), ['w-1', 'w-1']);
  });

  test('links open the public site in the browser and leave the window as it was', async () => {
    await app.navigate(`${APP}/beta`);
    await waitFor('the beta page', () => app.execute(() => !!document.querySelector('.qx-nav')), {
      timeoutMs: 40000,
    });
    app.recorder.clear();
    await app.execute(() => [...document.querySelectorAll('.qx-nav a')].find((a) => a.textContent === 'Help').click());
    // A link with a target of its own asks for a window; a real click makes that request.
    await app.session.click('[data-consent=privacy] a');
    const lines = await app.recorder.settle(2);
    const base = app.standIn.baseUrl;
    assert.ok(
      lines.some((l) => l.includes(`${base}/help`)),
      lines.join('\n'),
    );
    assert.ok(
      lines.some((l) => l.includes(`${base}/privacy`)),
      lines.join('\n'),
    );
    assert.equal(await app.url(), `${APP}/beta`);

    // No path shows the landing page in the window: an unknown one, nor the wordmark.
    await app.navigate(`${APP}/nowhere`);
    await quietPeriod(800); // a landing page would draw by now
    assert.equal(await app.execute(() => !!document.querySelector('.lp')), false);
    await app.navigate(`${APP}/beta`);
    await waitFor('the beta page', () => app.execute(() => !!document.querySelector('.qx-home')), {
      timeoutMs: 40000,
    });
    await app.execute(() => document.querySelector('.qx-home').click());
    await quietPeriod(800); // likewise
    assert.equal(
      await app.execute(() => !!document.querySelector('.lp') || !!document.querySelector('.beta-page')),
      false,
    );
  });

  test('the console: the owner, ids and queries, the paced feed, the export, another account, signed out', async () => {
    await app.standIn.set('mac.account', 'owner@example.test');
    assert.equal((await app.invoke('session_sign_in')).ok, true);
    await app.standIn.set('ops.users', [
      {
        id: 'u/1?x',
        name: 'Ulla',
        email: 'a+b@example.com',
        status: 'active',
        mac_devices: 1,
        created_at: 1_765_000_000,
      },
    ]);
    await app.standIn.set('ops.devices', {
      'u/1?x': [{ id: 'd#2', name: 'Desk', createdAt: 1_765_000_000, lastUsedAt: 1_765_000_000 }],
    });
    const csv = [
      ['email', 'notes'],
      ['a+b@example.com', '=HYPERLINK("http://evil.example")'],
      ['c@example.com', 'plain, with a comma'],
    ];
    await app.standIn.set('ops.csv', csv);

    await app.navigate(`${APP}/ops/survey`);
    await waitFor(
      'the console',
      () => app.execute(() => document.querySelector('.ops-owner')?.textContent === 'owner@example.test'),
      {
        timeoutMs: 20000,
      },
    );
    await waitFor(
      'the applicants',
      () => app.execute(() => document.querySelectorAll('.ops-table tbody tr').length === 1),
      { timeoutMs: 40000 },
    );
    app.windowShot(join(outputDir('site'), 'ops-survey.png'));

    // The export, byte for byte as the stand-in serves it.
    await app.standIn.set('ops.tokens', { 'tok-test': 'owner@example.test' });
    const served = await app.standIn.call('GET', '/ops/survey.csv', undefined, { authorization: 'Bearer tok-test' });
    await app.execute(() =>
      [...document.querySelectorAll('button')].find((b) => b.textContent === 'Export CSV').click(),
    );
    // The file stands under a hidden name while it is written, and under its own once whole.
    await waitFor('the export in Downloads', () => readdirSync(downloads).includes('orvane-beta-applications.csv'));
    assert.deepEqual(readdirSync(downloads), ['orvane-beta-applications.csv']);
    const file = readFileSync(join(downloads, 'orvane-beta-applications.csv'));
    assert.deepEqual(file, Buffer.from(served.text, 'utf8'));
    assert.ok(file.toString('utf8').includes(`"'=HYPERLINK(""http://evil.example"")"`));

    // Ids and queries reach the stand-in as they were.
    await goInPage(app, '/ops/users?q=a%2Bb%40example.com&open=u%2F1%3Fx');
    await waitFor('the Macs', () => app.execute(() => document.body.textContent.includes('1 of 10 Macs')));
    const seen = await app.standIn.requests();
    assert.ok(
      seen.some((r) => r.path === '/ops/users.json' && r.query.q === 'a+b@example.com' && r.query.page === '1'),
    );
    assert.ok(seen.some((r) => r.path === '/ops/users/u%2F1%3Fx/devices'));

    // A feed whose answers take 2.5 s: never two at once, nothing after leaving.
    await app.standIn.fault({ path: '/ops/speed.json', delayMs: 2500 });
    await goInPage(app, '/ops/speed');
    await quietPeriod(9000); // the feed is watched for several of its answers
    await goInPage(app, '/ops');
    const left = Date.now();
    await quietPeriod(4500); // and for longer than one answer after leaving
    const feed = (await app.standIn.requests()).filter((r) => r.path === '/ops/speed.json').map((r) => r.time);
    assert.ok(feed.length >= 2, `${feed.length} speed requests`);
    for (let i = 1; i < feed.length; i += 1)
      assert.ok(feed[i] - feed[i - 1] >= 2500, `${feed[i] - feed[i - 1]} ms apart`);
    assert.ok(
      feed.every((t) => t <= left),
      'no request after leaving',
    );

    // Another account.
    await app.standIn.set('ops.owner', 'boss@example.test');
    await app.navigate(`${APP}/ops/survey`);
    await waitFor('the gate', () => app.execute(() => !!document.querySelector('.ops-gate')));
    const other = await app.execute(() => ({
      title: document.querySelector('.ops-gate h1').textContent,
      text: document.querySelector('.ops-gate').textContent,
      links: [...document.querySelectorAll('.ops-gate a')].map((a) => [a.textContent, a.getAttribute('href')]),
    }));
    assert.equal(other.title, 'This is the owner dashboard');
    assert.ok(other.text.includes('owner@example.test'), other.text);
    assert.deepEqual(other.links, [['Open Orvane to switch account', '/app']]);

    // Signed out.
    await app.invoke('session_sign_out');
    await app.navigate(`${APP}/ops/survey`);
    await waitFor('the gate', () =>
      app.execute(() => document.querySelector('.ops-gate h1')?.textContent === 'Sign in to the owner dashboard'),
    );
    const out = await app.execute(() =>
      [...document.querySelectorAll('.ops-gate a')].map((a) => a.getAttribute('href')),
    );
    assert.deepEqual(out, ['/app?next=%2Fops%2Fsurvey']);
    app.windowShot(join(outputDir('site'), 'ops-signed-out.png'));
  });
});

// Address, title, and whether it is a help page (help sheet, topic rail, "Still stuck?" last).
const STATIC_PAGES = [
  ['/help', 'Orvane Help', true],
  ['/help/iphone', 'Orvane on iPhone | Help | Orvane', true],
  ['/help/mac', 'Orvane for Linux | Help | Orvane', true],
  ['/help/web', 'Orvane on the web | Help | Orvane', true],
  ['/help/chat', 'Kloak Chat and Direct Chat | Help | Orvane', true],
  ['/help/pictures', 'Pictures | Help | Orvane', true],
  ['/help/documents', 'Documents and files | Help | Orvane', true],
  ['/help/sync', 'Sync and linking | Help | Orvane', true],
  ['/help/privacy', 'Privacy basics | Help | Orvane', true],
  ['/help/troubleshooting', 'Troubleshooting | Help | Orvane', true],
  ['/privacy', 'Orvane Privacy Policy and data deletion', false],
  ['/terms', 'Terms of Use | Orvane', false],
  ['/gdpr', 'GDPR | Orvane', false],
  ['/license', 'License | Orvane', false],
  ['/support', 'Support | Orvane', false],
  ['/mac', 'Orvane for Linux', false],
];

const TOPICS = 9;

describe('the public site in MiniBrowser', () => {
  let standIn;
  let browser;
  before(async () => {
    buildSite();
    standIn = await startStandIn();
    browser = await launchBrowser({ standIn, width: 1280, height: 900 });
  });
  after(async () => {
    await browser?.close();
    await standIn?.stop();
  });

  const waitLoaded = () =>
    waitFor('the page', () => browser.execute(() => document.readyState === 'complete' && !!document.body));

  test('the landing page has its sections, and the menu takes over from the row at 600 px', async () => {
    await browser.open('/');
    await waitFor('the landing page', () => browser.execute(() => !!document.querySelector('.lp-main')));
    const ids = await browser.execute(() => [...document.querySelectorAll('section.lp-section')].map((s) => s.id));
    assert.deepEqual(ids, ['features', 'modes', 'privacy', 'faq']);
    const shown = () =>
      browser.execute(() => ({
        nav: getComputedStyle(document.querySelector('.qx-nav')).display,
        menu: getComputedStyle(document.querySelector('.qx-menu')).display,
      }));
    assert.deepEqual(await shown(), { nav: 'flex', menu: 'none' });
    await browser.setSize(600, 900);
    await waitFor('the narrow header', async () => (await shown()).menu === 'block');
    assert.equal((await shown()).nav, 'none');
    await browser.setSize(1280, 900);
  });

  test('every help and legal address: title, sheets in order, contents that resolve', async () => {
    for (const [address, title, help] of STATIC_PAGES) {
      await browser.open(address);
      await waitLoaded();
      const page = await browser.execute(() => ({
        title: document.title,
        sheets: [...document.styleSheets].map((s) => new URL(s.href).pathname),
        applied: getComputedStyle(document.body).margin,
        broken: [...document.querySelectorAll('.qx-toc a')]
          .map((a) => a.getAttribute('href').slice(1))
          .filter((id) => !document.getElementById(id)),
        contents: document.querySelectorAll('.qx-toc a').length,
        last: [...document.querySelectorAll('main h2')].map((h) => h.textContent).at(-1),
        current: [...document.querySelectorAll('.qx-help-nav a[aria-current=page]')].map((a) => a.getAttribute('href')),
      }));
      assert.equal(page.title, title, address);
      assert.deepEqual(
        page.sheets,
        help ? ['/legal.css', '/help.css', '/site.css'] : ['/legal.css', '/site.css'],
        address,
      );
      assert.equal(page.applied, '0px', `${address}: the sheets apply`);
      assert.deepEqual(page.broken, [], address);
      if (help) {
        assert.equal(page.last, 'Still stuck?', address);
        assert.deepEqual(page.current, [address], address);
      }
      if (help && address !== '/help') assert.ok(page.contents > 0, address);
    }
  });

  test('the topic filter', async () => {
    await browser.open('/help');
    await waitFor('the filter', () => browser.execute(() => !document.querySelector('.help-filter').hidden));
    for (const [text, count, empty] of [
      ['', TOPICS, false],
      ['   ', TOPICS, false],
      ['passkey', 4, false],
      ['KEYRING passkey', 1, false],
      ['zzzz', 0, true],
    ]) {
      const result = await browser.execute((t) => {
        const input = document.getElementById('help-filter-input');
        input.value = t;
        input.dispatchEvent(new Event('input'));
        const status = document.getElementById('help-filter-status');
        return {
          shown: [...document.querySelectorAll('.help-topic')].filter((e) => e.offsetParent !== null).length,
          status: status.textContent,
          empty: status.getAttribute('data-empty'),
        };
      }, text);
      assert.equal(result.shown, count, text);
      assert.equal(result.status, empty ? result.empty : '', text);
    }
  });

  test('with scripts off the filter stays hidden and every topic shows', async () => {
    const off = await launchBrowser({ standIn, scripts: false, width: 1024, height: 800 });
    try {
      await off.open('/help');
      await waitFor('the page', () => off.execute(() => document.readyState === 'complete'));
      // WebDriver's own scripts still run with page scripts off.
      const seen = await off.execute(() => ({
        box: getComputedStyle(document.querySelector('.help-filter')).display,
        shown: [...document.querySelectorAll('.help-topic')].filter((e) => e.offsetParent !== null).length,
      }));
      assert.deepEqual(seen, { box: 'none', shown: TOPICS });
    } finally {
      await off.close();
    }
  });
});
