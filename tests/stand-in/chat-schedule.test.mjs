import test from 'node:test';
import assert from 'node:assert/strict';
import { scheduleOfferFor } from '../../tools/stand-in-service/routes/chat.mjs';
import { startService } from './service.mjs';

const ask = (content, extra = {}) => ({ schedule_cards: 1, messages: [{ role: 'user', content }], ...extra });

// 01:20 in Amsterdam on the night the clocks go forward.
const NIGHT = new Date('2026-03-29T00:20:00Z');

test('stand-in chat: reminder offers from what the user asked', () => {
  for (const [body, expected] of [
    [
      ask('remind me to call Anna at 03:30', { client_timezone: 'Europe/Amsterdam' }),
      { what: 'call Anna', at: '2026-03-29T03:30:00+02:00', time_said: true },
    ],
    [
      ask('Remind me to call Anna at 00:10.', { client_timezone: 'Europe/Amsterdam' }),
      { what: 'call Anna', at: '2026-03-30T00:10:00+02:00', time_said: true },
    ],
    [
      ask('remind me to water the plants', { client_timezone: 'America/New_York' }),
      { what: 'water the plants', at: '2026-03-29T09:00:00-04:00', time_said: false },
    ],
    [ask('remind me to call [TOKEN_1] at 10:00'), { what: 'call [TOKEN_1]', at: '2026-03-29T10:00:00+00:00' }],
    [ask('please cancel the reminder'), { kind: 'cancel' }],
  ]) {
    const offer = scheduleOfferFor(body, NIGHT);
    for (const [key, value] of Object.entries(expected))
      assert.equal(offer?.[key], value, `${key} of ${body.messages[0].content}`);
  }
  assert.equal(
    scheduleOfferFor({ messages: [{ role: 'user', content: 'remind me to x at 10:00' }] }, NIGHT),
    undefined,
  );
  assert.equal(scheduleOfferFor(ask('what time is it?'), NIGHT), undefined);
});

test('stand-in chat: a steered schedule_offer wins over the one from the text', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  const read = async () => {
    const answer = await svc.call('POST', '/v1/chat', ask('remind me to call Anna at 10:00'));
    const line = answer.text.split('\n').find((l, i, all) => all[i - 1] === 'event: done');
    return JSON.parse(line.slice('data: '.length)).schedule_offer;
  };
  assert.equal((await read()).what, 'call Anna');
  await svc.set('chat', { done: { schedule_offer: { kind: 'chip' } } });
  assert.deepEqual(await read(), { kind: 'chip' });
});
