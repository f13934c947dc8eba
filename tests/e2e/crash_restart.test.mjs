// A crash while an answer streams in and is being saved: the next start reaches the chat screen
// signed in, with every kept chat. The application is killed with SIGKILL, as a crash ends it.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  launchApp,
  waitFor,
  waitForState,
  waitForChatScreen,
  signInToChatScreen,
  typeAndEnter,
  outputDir,
} from './lib/harness.mjs';
import { join } from 'node:path';

const railTitles = (app) =>
  app.execute(() => [...document.querySelectorAll('.rail-item-title')].map((t) => t.textContent));
const assistantText = (app) =>
  app.execute(() => [...document.querySelectorAll('[data-role="assistant"] .thread-bubble')].at(-1)?.textContent ?? '');

describe('a crash mid-stream', () => {
  let app;
  before(async () => {
    app = await launchApp({ standIn: true, keyring: true });
    await signInToChatScreen(app);
  });
  after(async () => {
    await app?.close();
  });

  // Streams a long answer and kills the application while it arrives; gives the chats kept before.
  async function crashMidStream() {
    const before = (await railTitles(app)).length;
    await app.standIn.set('chat', { reply: 'Kept before the crash.' });
    await typeAndEnter(app, 'A chat about the Larchwood ferry');
    await waitFor('the first answer', async () => (await assistantText(app)).includes('Kept before the crash.'));
    const kept = await waitFor('the chat in the rail', async () => {
      const titles = await railTitles(app);
      return titles.length === before + 1 ? titles : null;
    });

    const long = Array.from({ length: 400 }, (_, i) => `Line ${i} of a long answer about the ferry timetable.`).join(
      '\n',
    );
    await app.standIn.set('chat', { reply: long, pieces: 200, pieceDelayMs: 50 });
    await typeAndEnter(app, 'Now write the whole timetable out');
    await waitFor('the answer to be streaming', async () => (await assistantText(app)).includes('Line 30 '), {
      timeoutMs: 30000,
    });
    const crashed = app.processes().filter((p) => p.name === 'orvane');
    assert.ok(crashed.length > 0, 'the application runs');
    for (const { pid } of crashed) process.kill(pid, 'SIGKILL');
    await waitFor('the application to end', () => app.processes().every((p) => p.name !== 'orvane'));

    return kept;
  }

  test('after SIGKILL during a long streamed answer, the next start is signed in with every kept chat', async () => {
    const kept = await crashMidStream();
    await app.standIn.set('chat', {});
    await app.restart();
    await app.waitForPage();
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
    app.windowShot(join(outputDir('crash'), 'after-crash.png'));
    const titles = await waitFor('the kept chats in the rail', async () => {
      const now = await railTitles(app);
      return now.length >= kept.length ? now : null;
    });
    for (const title of kept) assert.ok(titles.includes(title), `${title} in ${titles.join(', ')}`);
  });

  // The service forgot the device meanwhile (a stand-in started afresh): the start asks to
  // sign in, and signing in reaches the chat screen with the chats kept before the crash.
  test('after SIGKILL mid-stream and a service that forgot the device, signing in reaches every kept chat', async () => {
    const kept = await crashMidStream();
    await app.standIn.reset();
    await app.restart();
    await app.waitForPage();
    await waitForState(app, 'login', 45000);
    await app.session.click('button.login-submit');
    await waitForState(app, 'open', 45000);
    await waitForChatScreen(app);
    const titles = await waitFor('the kept chats in the rail', async () => {
      const now = await railTitles(app);
      return kept.every((t) => now.includes(t)) ? now : null;
    });
    assert.ok(titles.length >= kept.length);
  });
});
