// Files in the real application (WebKitGTK): save_download of 20 and 80 MiB through the page
// bridge, with the longest pause of a 10 ms page timer while it runs, and the attach flow's
// extraction of a dropped PDF of 50 and 200 pages. The 4× figure should stay within 4.5× of
// the 1×. Run: node bench/files.bench.mjs (starts its own X server when there is none).
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp, waitFor, waitForState } from '../tests/e2e/lib/harness.mjs';
import { handOver, pdfOfPages } from '../tests/e2e/lib/documents.mjs';

const verdict = (ratio) => (ratio <= 4.5 ? 'within 4.5×' : 'OVER 4.5×');
const profile = mkdtempSync(join(tmpdir(), 'orvane-bench-files-'));
mkdirSync(join(profile, 'config'), { recursive: true });
writeFileSync(join(profile, 'config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Fetched"\n');
const app = await launchApp({ standIn: true, keyring: true, profile });

// One save made in the page, timed there, with the page's longest timer pause meanwhile. It
// runs on its own and is polled, since a large one outlasts a single driver call.
async function saveInPage(mib) {
  await app.execute((size) => {
    globalThis.__benchSave = null;
    void (async () => {
      // The data is made in slices with a pause after each, so that the driver's own calls
      // (the poll below) get their turn while 80 MiB are prepared. A slice of a multiple of
      // 3 bytes encodes to Base64 that joins with the next.
      const slice = 3 * 1024 * 1024;
      const parts = [];
      for (let left = size * 1024 * 1024; left > 0; left -= slice) {
        await new Promise((resolve) => setTimeout(resolve, 0));
        const bytes = new Uint8Array(Math.min(slice, left));
        for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        parts.push(btoa(text));
      }
      const dataBase64 = parts.join('');
      let last = performance.now();
      let worst = 0;
      const ticker = setInterval(() => {
        const now = performance.now();
        worst = Math.max(worst, now - last);
        last = now;
      }, 10);
      const start = performance.now();
      await globalThis.__ORVANE_BRIDGE__.invoke('save_download', { name: `bench-${size}.bin`, dataBase64 });
      const ms = performance.now() - start;
      clearInterval(ticker);
      globalThis.__benchSave = { ms, worst };
    })();
  }, mib);
  // The slowest of the driver's polls meanwhile: how long the page kept it waiting.
  let slowestPoll = 0;
  const result = await waitFor(
    `the ${mib} MiB save`,
    async () => {
      const start = performance.now();
      try {
        return await app.execute(() => globalThis.__benchSave);
      } finally {
        slowestPoll = Math.max(slowestPoll, performance.now() - start);
      }
    },
    { timeoutMs: 300000, intervalMs: 250 },
  );
  return { ...result, slowestPoll };
}

const cardShown = (app) =>
  app.execute(() => [...document.querySelectorAll('.file-list .file-name')].map((n) => n.textContent));

try {
  await app.waitForPage();
  const saves = [];
  for (const mib of [20, 80]) {
    await saveInPage(mib); // warm-up of the same size
    saves.push(await saveInPage(mib));
  }
  for (const [i, mib] of [20, 80].entries())
    console.log(
      `save_download ${mib} MiB: ${saves[i].ms.toFixed(0)} ms, longest page pause ${saves[i].worst.toFixed(0)} ms, ` +
        `slowest driver poll ${saves[i].slowestPoll.toFixed(0)} ms`,
    );
  const saveRatio = saves[1].ms / saves[0].ms;
  console.log(`save_download 4× size: ${saveRatio.toFixed(2)}× the time (${verdict(saveRatio)})`);

  await waitForState(app, 'login');
  await app.session.click('button.login-submit');
  await waitForState(app, 'open', 45000);
  await waitFor('the chat screen', () =>
    app.execute(() => document.querySelector('.chat-screen')?.getAttribute('data-ready') === 'true'),
  );
  if (await app.execute(() => Boolean(document.querySelector('.disclaimer-gate')))) {
    await app.execute(() => document.querySelector('.disclaimer-gate .gate-agree input').click());
    await app.execute(() => document.querySelector('.disclaimer-gate button.primary').click());
  }
  const extraction = [];
  // The first drop loads the extraction code and its worker; it is not counted.
  for (const pages of [1, 50, 200]) {
    const pdf = pdfOfPages(Array.from({ length: pages }, (_, i) => `Page ${i + 1} of the bench with a line of words`));
    const start = performance.now();
    await handOver(app, 'drop', [{ name: `bench-${pages}.pdf`, type: 'application/pdf', bytes: pdf }]);
    await waitFor('the card', async () => (await cardShown(app)).includes(`bench-${pages}.pdf`), {
      timeoutMs: 120000,
      intervalMs: 20,
    });
    const ms = performance.now() - start;
    await app.execute(() => document.querySelector('.file-list .file-remove')?.click());
    if (pages === 1) continue;
    extraction.push(ms);
    console.log(`extract a dropped PDF of ${pages} pages: ${ms.toFixed(0)} ms`);
  }
  const pageRatio = extraction[1] / extraction[0];
  console.log(`extraction 4× pages: ${pageRatio.toFixed(2)}× the time (${verdict(pageRatio)})`);
} finally {
  await app.close();
  rmSync(profile, { recursive: true, force: true });
}
