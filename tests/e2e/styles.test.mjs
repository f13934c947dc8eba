// The application sheet in the real web view: the themes on the page itself, and the chat
// screen's layout measured in frames 767 and 768 px wide that load the same sheet.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp, waitFor } from './lib/harness.mjs';

// Markup as the chat screen draws it, with content wider than any column.
const LONG_WORD = 'x'.repeat(400);
const CHAT_FIXTURE = `
<div class="app-host"><div class="chat-screen">
  <aside class="rail open"><div class="rail-head"><button class="rail-toggle icon-btn">≡</button></div>
    <button class="rail-new"><span class="rail-label">New chat</span></button>
    <div class="rail-scroll"><section class="rail-group"><h2 class="rail-group-title">Today</h2>
      <ul class="rail-list"><li class="rail-item active"><button class="rail-link">
        <span class="rail-item-title">${LONG_WORD}</span><span class="rail-item-meta">Kloak</span></button></li></ul>
    </section></div>
    <div class="rail-foot"><button class="rail-profile"><span class="rail-label">Profile</span></button></div>
  </aside>
  <div class="rail-scrim"></div>
  <main class="chat-pane">
    <header class="header"><button class="header-rail-toggle icon-btn">≡</button>
      <h1 class="header-title"><span class="header-title-text">Kloak</span></h1></header>
    <div class="thread"><div class="thread-inner">
      ${'<div class="thread-msg thread-user"><div class="thread-bubble">hello there</div></div>'.repeat(12)}
      <div class="thread-msg thread-user"><div class="thread-bubble">${LONG_WORD}</div></div>
      <div class="thread-msg thread-assistant"><div class="thread-bubble"><div class="rich">
        <p class="rich-p">See <span class="pii-pill">[PERSON_1]</span> and ${LONG_WORD}</p>
        <pre class="rich-code" tabindex="0"><code>${'const value = 1; '.repeat(60)}</code></pre>
        <div class="rich-table-frame" tabindex="0"><table class="rich-table"><tr>
          ${'<th>ColumnHeadingThatIsLong</th>'.repeat(12)}</tr></table></div>
      </div></div></div>
    </div></div>
    <div class="dock"><div class="dock-inner"><form class="composer">
      <div class="composer-tools"><button type="button" class="chip kloak">Kloak</button></div>
      <textarea class="composer-field" placeholder="How can I help?"></textarea>
      <button type="submit" class="composer-send">↑</button>
    </form></div></div>
  </main>
</div></div>
<div class="or-modal"><div class="or-card" role="dialog"><h2 class="or-title">Title</h2>
  <input class="probe-input"></div></div>`;

// Loads the page's own style sheets and the fixture into a frame of the given width, then
// measures it. Runs in the page.
async function measureInFrame(width, theme, fixture) {
  const hrefs = [...document.querySelectorAll('link[rel="stylesheet"]')].map((link) => link.href);
  const frame = document.createElement('iframe');
  frame.style.cssText = `position:fixed;left:0;top:0;width:${width}px;height:700px;border:0;opacity:0;pointer-events:none`;
  // An empty frame shares the page's origin and is not a navigation, so the link policy of the
  // web view leaves it alone.
  document.body.append(frame);
  const doc = frame.contentDocument;
  doc.open();
  doc.write('<!doctype html><html><head></head><body></body></html>');
  doc.close();
  doc.documentElement.setAttribute('data-theme', theme);
  const loads = hrefs.map((href) => {
    const link = doc.createElement('link');
    link.rel = 'stylesheet';
    link.href = href;
    const loaded = new Promise((resolve, reject) => {
      link.addEventListener('load', resolve, { once: true });
      link.addEventListener('error', () => reject(new Error(`sheet ${href} failed`)), { once: true });
    });
    doc.head.append(link);
    return loaded;
  });
  doc.body.innerHTML = `<div id="root">${fixture}</div>`;
  await Promise.all(loads);
  const win = frame.contentWindow;
  const $ = (css) => doc.querySelector(css);
  const style = (css) => win.getComputedStyle($(css));
  const box = (css) => $(css).getBoundingClientRect();
  const thread = $('.thread');
  const contentWidth = (el) => {
    const css = win.getComputedStyle(el);
    return el.clientWidth - parseFloat(css.paddingLeft) - parseFloat(css.paddingRight);
  };
  const textWidth = (el, text) => {
    const span = doc.createElement('span');
    span.style.cssText = 'position:absolute;white-space:pre';
    span.textContent = text;
    el.append(span);
    const width = span.getBoundingClientRect().width;
    span.remove();
    return width;
  };
  const result = {
    sheets: hrefs.length,
    pageBackground: win.getComputedStyle(doc.body).backgroundColor,
    railPosition: style('.rail').position,
    railWidth: box('.rail').width,
    paneLeft: box('.chat-pane').left,
    paneWidth: box('.chat-pane').width,
    scrimDisplay: style('.rail-scrim').display,
    headerToggleDisplay: style('.header-rail-toggle').display,
    pageScrollWidth: doc.scrollingElement.scrollWidth,
    viewportWidth: win.innerWidth,
    threadOverflowsSideways: thread.scrollWidth > thread.clientWidth,
    threadScrolls: thread.scrollHeight > thread.clientHeight,
    codeScrollsInFrame: $('.rich-code').scrollWidth > $('.rich-code').clientWidth,
    tableScrollsInFrame: $('.rich-table-frame').scrollWidth > $('.rich-table-frame').clientWidth,
    composerBottom: box('.composer').bottom,
    viewportHeight: win.innerHeight,
    measure: contentWidth($('.thread-inner')),
    seventyCh: textWidth($('.thread-inner'), '0'.repeat(70)),
    pillColor: style('.pii-pill').color,
    pillFont: style('.pii-pill').fontFamily,
    modalBackground: style('.or-modal').backgroundColor,
    modalZ: style('.or-modal').zIndex,
  };
  $('.probe-input').focus();
  const input = style('.probe-input');
  result.focusOutline = `${input.outlineStyle} ${input.outlineWidth} ${input.outlineColor}`;
  frame.remove();
  return result;
}

describe('application sheet in the web view', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await app.waitForPage();
    await waitFor('the app chunk with its sheet', () =>
      app.execute(() =>
        [...document.styleSheets].some((sheet) => {
          try {
            return [...sheet.cssRules].some((rule) => rule.selectorText === '.rail-scrim');
          } catch {
            return false;
          }
        }),
      ),
    );
  });
  after(async () => {
    await app?.close();
  });

  test('the stored appearance sets the theme and the page background', async () => {
    const systemIsLight = await app.execute(() => matchMedia('(prefers-color-scheme: light)').matches);
    for (const [theme, background] of [
      ['dark', 'rgb(7, 9, 15)'],
      ['light', 'rgb(255, 255, 255)'],
      ['system', systemIsLight ? 'rgb(255, 255, 255)' : 'rgb(7, 9, 15)'],
    ]) {
      await app.execute((value) => localStorage.setItem('orvane.appearance.v1', value), theme);
      await app.execute(() => location.reload());
      await app.waitForPage();
      await waitFor('the sheet', () =>
        app.execute(() => getComputedStyle(document.body).fontFamily.includes('system-ui')),
      );
      const shown = await app.execute(() => [
        document.documentElement.getAttribute('data-theme'),
        getComputedStyle(document.body).backgroundColor,
        getComputedStyle(document.getElementById('root')).position,
      ]);
      assert.deepEqual(shown, [theme, background, 'fixed']);
      // The brand mark of the start screen shows the drawing of the theme, and it loads.
      const dark = background === 'rgb(7, 9, 15)';
      await waitFor('the brand mark', () =>
        app.execute(() => {
          const visible = [...document.querySelectorAll('.brand-mark img')].filter(
            (img) => getComputedStyle(img).display !== 'none',
          );
          return visible.length === 1 && visible[0].complete && visible[0].naturalWidth > 0;
        }),
      );
      const drawing = await app.execute(
        () =>
          [...document.querySelectorAll('.brand-mark img')].find((img) => getComputedStyle(img).display !== 'none')
            ?.className,
      );
      assert.equal(drawing, dark ? 'brand-dark' : 'brand-light');
    }
  });

  test('at 768 px the rail is a column beside the pane', async () => {
    const m = await app.executeAsync(measureInFrame, 768, 'dark', CHAT_FIXTURE);
    assert.ok(m.sheets > 0, 'the page loads its sheet as a link');
    assert.equal(m.pageBackground, 'rgb(7, 9, 15)');
    assert.equal(m.railPosition, 'static');
    assert.equal(m.railWidth, 272);
    assert.equal(m.paneLeft, 272);
    assert.equal(m.scrimDisplay, 'none');
    assert.equal(m.headerToggleDisplay, 'none');
  });

  test('at 767 px the rail lies over the full-width pane', async () => {
    const m = await app.executeAsync(measureInFrame, 767, 'dark', CHAT_FIXTURE);
    assert.equal(m.railPosition, 'fixed');
    assert.equal(m.railWidth, 320);
    assert.equal(m.paneLeft, 0);
    assert.equal(m.paneWidth, 767);
    assert.equal(m.scrimDisplay, 'block');
    assert.notEqual(m.headerToggleDisplay, 'none');
  });

  for (const width of [767, 768, 1280]) {
    test(`at ${width} px nothing scrolls sideways but code and tables in their frames`, async () => {
      const m = await app.executeAsync(measureInFrame, width, 'dark', CHAT_FIXTURE);
      assert.equal(m.pageScrollWidth, m.viewportWidth);
      assert.equal(m.threadOverflowsSideways, false);
      assert.equal(m.codeScrollsInFrame, true);
      assert.equal(m.tableScrollsInFrame, true);
      // The thread scrolls and the composer stays at the bottom of the window.
      assert.equal(m.threadScrolls, true);
      assert.ok(
        m.composerBottom <= m.viewportHeight && m.composerBottom > m.viewportHeight - 40,
        `${m.composerBottom}`,
      );
      // The reading column is at most 70 characters wide, and exactly that when there is room.
      assert.ok(m.measure <= m.seventyCh + 1, `measure ${m.measure} for 70ch ${m.seventyCh}`);
      if (width === 1280) assert.ok(m.measure >= m.seventyCh - 1, `measure ${m.measure} for 70ch ${m.seventyCh}`);
    });
  }

  test('pills, dialogs and focus take the theme tokens', async () => {
    const dark = await app.executeAsync(measureInFrame, 1024, 'dark', CHAT_FIXTURE);
    assert.equal(dark.pillColor, 'rgb(167, 139, 250)');
    assert.match(dark.pillFont, /ui-monospace/);
    assert.equal(dark.modalBackground, 'rgba(0, 0, 0, 0.55)');
    assert.equal(dark.modalZ, '80');
    assert.equal(dark.focusOutline, 'solid 2px rgb(122, 162, 255)');
    const light = await app.executeAsync(measureInFrame, 1024, 'light', CHAT_FIXTURE);
    assert.equal(light.pageBackground, 'rgb(255, 255, 255)');
    assert.equal(light.pillColor, 'rgb(76, 29, 149)');
    assert.equal(light.focusOutline, 'solid 2px rgb(59, 111, 217)');
  });
});
