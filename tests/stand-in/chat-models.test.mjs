import test from 'node:test';
import assert from 'node:assert/strict';
import { offersModel } from '../../tools/stand-in-service/routes/chat.mjs';
import { startService } from './service.mjs';

const ask = (extra) => ({ messages: [{ role: 'user', content: 'Plan a picnic' }], ...extra });

// The text pieces of a chat answer, joined.
const answerText = (text) =>
  text
    .split('\n')
    .filter((line) => line.startsWith('data: {"choices"'))
    .map((line) => JSON.parse(line.slice('data: '.length)).choices[0].delta.content)
    .join('');

test('stand-in chat: each model answers under its own id; an unknown id is refused', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  for (const [provider, privacyMode, answer] of [
    [undefined, 'open_research', 'You said: Plan a picnic'],
    ['gpt_default', 'open_research', 'From gpt_default: You said: Plan a picnic'],
    ['gemini_default', 'protected', 'From gemini_default: You said: Plan a picnic'],
    ['grok_default', 'open_research', 'From grok_default: You said: Plan a picnic'],
  ]) {
    const reply = await svc.call('POST', '/v1/chat', ask({ research_provider: provider, privacy_mode: privacyMode }));
    assert.equal(reply.status, 200, provider);
    assert.equal(answerText(reply.text), answer);
  }
  for (const provider of ['claude_default', 'orvane_default', '']) {
    const refused = await svc.call('POST', '/v1/chat', ask({ research_provider: provider }));
    assert.equal(refused.status, 403, provider);
    assert.equal(refused.json().error.code, 'provider_not_allowed');
  }
});

test('stand-in chat: the steered /health decides which outside model is offered in which mode', async (t) => {
  const svc = await startService({ lifetime: 60 });
  t.after(() => svc.stop());
  await svc.set('health', { body: { ok: true, protected_external: 'off', research_providers: ['gpt_default'] } });
  const status = async (provider, privacyMode) =>
    (await svc.call('POST', '/v1/chat', ask({ research_provider: provider, privacy_mode: privacyMode }))).status;
  assert.equal(await status('gpt_default', 'open_research'), 200);
  assert.equal(await status('grok_default', 'open_research'), 403);
  assert.equal(await status('gpt_default', 'protected'), 403);
  assert.equal(
    JSON.parse((await svc.call('GET', '/health')).text).protected_external,
    'off',
    'the steered body is what /health answers',
  );
});

test('stand-in chat: the offer rules', () => {
  for (const [health, mode, id, offered] of [
    [undefined, 'open_research', 'gpt_default', true],
    [{ open_research: 'off' }, 'open_research', 'gpt_default', false],
    [{ open_research: 'off' }, 'protected', 'gpt_default', true],
    [{ protected_external: 'off' }, 'protected', 'grok_default', false],
    [{ protected_external_providers: ['gemini_default'] }, 'protected', 'gemini_default', true],
    [{ protected_external_providers: ['gemini_default'] }, 'protected', 'gpt_default', false],
    [{ research_providers: [] }, 'open_research', 'grok_default', true],
    [{}, 'open_research', 'made_up', false],
  ])
    assert.equal(offersModel(health, mode, id), offered, `${JSON.stringify(health)} ${mode} ${id}`);
});
