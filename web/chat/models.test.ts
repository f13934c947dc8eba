// What the model chooser offers per mode and configuration, the consent records, and the
// compare rules.
import { describe, expect, it } from 'vitest';
import { Scrubber } from '../kloak/index';
import { createDirectGate, createKloakGate } from './gates';
import { withPorts } from './ports';
import { ChatSession } from './send_flow';
import {
  compareChoices,
  hasDirectConsent,
  hasKloakConsent,
  modelConfigFromHealth,
  modelForMode,
  offeredModels,
  recordDirectConsent,
  storeKloakConsent,
  type DirectConsents,
} from './models';

const ALL = ['orvane_default', 'gpt_default', 'gemini_default', 'grok_default'];

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
  };
}

describe('the models offered per mode and configuration', () => {
  const cases: { name: string; health: unknown; direct: string[]; kloak: string[] }[] = [
    { name: 'no /health', health: undefined, direct: ALL, kloak: ALL },
    { name: 'everything on', health: { open_research: 'on', protected_external: 'on' }, direct: ALL, kloak: ALL },
    { name: 'Direct Chat off', health: { open_research: 'off' }, direct: ['orvane_default'], kloak: ALL },
    {
      name: 'outside models off in Kloak',
      health: { protected_external: 'off' },
      direct: ALL,
      kloak: ['orvane_default'],
    },
    {
      name: 'both off',
      health: { open_research: 'off', protected_external: 'off' },
      direct: ['orvane_default'],
      kloak: ['orvane_default'],
    },
    {
      name: 'listed providers, in the catalogue order',
      health: { research_providers: ['grok_default', 'gpt_default'], protected_external_providers: ['gemini_default'] },
      direct: ['orvane_default', 'gpt_default', 'grok_default'],
      kloak: ['orvane_default', 'gemini_default'],
    },
    {
      name: 'empty lists mean all four',
      health: { research_providers: [], protected_external_providers: [] },
      direct: ALL,
      kloak: ALL,
    },
    {
      name: 'ids the catalogue does not know are not offered',
      health: { research_providers: ['claude_default', 'gpt_default'] },
      direct: ['orvane_default', 'gpt_default'],
      kloak: ALL,
    },
    {
      name: 'a list with only the own model offers only it',
      health: { protected_external_providers: ['orvane_default'] },
      direct: ALL,
      kloak: ['orvane_default'],
    },
  ];
  it.each(cases)('$name', ({ health, direct, kloak }) => {
    const config = modelConfigFromHealth(health);
    expect(offeredModels('open_research', config)).toEqual(direct);
    expect(offeredModels('protected', config)).toEqual(kloak);
  });

  it.each([
    { current: 'gpt_default', mode: 'open_research', health: {}, model: 'gpt_default' },
    { current: 'gpt_default', mode: 'open_research', health: { open_research: 'off' }, model: 'orvane_default' },
    { current: 'gemini_default', mode: 'protected', health: { protected_external: 'off' }, model: 'orvane_default' },
    {
      current: 'grok_default',
      mode: 'open_research',
      health: { research_providers: ['gpt_default'] },
      model: 'orvane_default',
    },
    { current: 'orvane_default', mode: 'protected', health: { protected_external: 'off' }, model: 'orvane_default' },
    { current: 'made_up', mode: 'open_research', health: {}, model: 'orvane_default' },
  ])('$current in $mode with $health is $model', ({ current, mode, health, model }) => {
    expect(modelForMode(current, mode, modelConfigFromHealth(health))).toBe(model);
  });
});

describe('the consent records', () => {
  const KLOAK = 'orvane.protected-external.consent.v1';
  const SKIP = 'orvane.research.consent.skip.v1';

  it.each([
    { name: 'nothing stored', stored: undefined, has: false },
    { name: 'the id maps to "3"', stored: '{"gpt_default":"3"}', has: true },
    { name: 'a number 3 is not read back', stored: '{"gpt_default":3}', has: false },
    { name: 'another string', stored: '{"gpt_default":"2"}', has: false },
    { name: 'another id', stored: '{"grok_default":"3"}', has: false },
    { name: 'not JSON', stored: '{gpt', has: false },
    { name: 'a list', stored: '["gpt_default"]', has: false },
  ])('Kloak consent for GPT, $name: $has', ({ stored, has }) => {
    const storage = memoryStorage(stored === undefined ? {} : { [KLOAK]: stored });
    expect(hasKloakConsent(storage, 'gpt_default')).toBe(has);
  });

  it('storing a Kloak consent keeps the other string values and drops the rest', () => {
    const storage = memoryStorage({ [KLOAK]: '{"grok_default":"3","gemini_default":true}' });
    storeKloakConsent(storage, 'gpt_default');
    expect(JSON.parse(storage.items.get(KLOAK)!)).toEqual({ grok_default: '3', gpt_default: '3' });
    expect(hasKloakConsent(storage, 'gpt_default')).toBe(true);
  });

  it('a Direct consent holds for the session; "Don\'t show this again" stores it for good', () => {
    const storage = memoryStorage();
    const session: DirectConsents = new Set();
    expect(hasDirectConsent(storage, session, 'gpt_default')).toBe(false);
    recordDirectConsent(storage, session, 'gpt_default', false);
    expect(hasDirectConsent(storage, session, 'gpt_default')).toBe(true);
    expect(storage.items.has(SKIP)).toBe(false);
    // A new page session asks again.
    expect(hasDirectConsent(storage, new Set(), 'gpt_default')).toBe(false);

    recordDirectConsent(storage, session, 'grok_default', true);
    expect(JSON.parse(storage.items.get(SKIP)!)).toEqual({ grok_default: true });
    expect(hasDirectConsent(storage, new Set(), 'grok_default')).toBe(true);
    expect(hasDirectConsent(storage, new Set(), 'gemini_default')).toBe(false);
  });

  it.each([
    { stored: '{"gpt_default":true}', has: true },
    { stored: '{"gpt_default":"true"}', has: false },
    { stored: '{"gpt_default":1}', has: false },
    { stored: 'null', has: false },
  ])('a skip record $stored reads back as $has', ({ stored, has }) => {
    expect(hasDirectConsent(memoryStorage({ [SKIP]: stored }), new Set(), 'gpt_default')).toBe(has);
  });

  it('a storage that refuses the write still keeps the session consent', () => {
    const storage = {
      getItem: () => null,
      setItem: () => {
        throw new Error('quota');
      },
    };
    const session: DirectConsents = new Set();
    recordDirectConsent(storage, session, 'gpt_default', true);
    expect(hasDirectConsent(storage, session, 'gpt_default')).toBe(true);
  });
});

describe('the compare rules', () => {
  const all = modelConfigFromHealth({});
  it.each([
    {
      name: 'an own answer in Direct',
      mode: 'open_research',
      by: 'orvane_default',
      busy: false,
      config: all,
      offered: ALL.slice(1),
    },
    {
      name: 'a GPT answer in Direct',
      mode: 'open_research',
      by: 'gpt_default',
      busy: false,
      config: all,
      offered: ['orvane_default', 'gemini_default', 'grok_default'],
    },
    {
      name: 'while a send or comparison runs',
      mode: 'open_research',
      by: 'gpt_default',
      busy: true,
      config: all,
      offered: [],
    },
    {
      name: 'an answer not in the compare store',
      mode: 'open_research',
      by: undefined,
      busy: false,
      config: all,
      offered: [],
    },
    { name: 'in Kloak Chat', mode: 'protected', by: 'gpt_default', busy: false, config: all, offered: [] },
    {
      name: 'with Direct Chat off',
      mode: 'open_research',
      by: 'orvane_default',
      busy: false,
      config: modelConfigFromHealth({ open_research: 'off' }),
      offered: [],
    },
    {
      name: 'with only GPT listed',
      mode: 'open_research',
      by: 'orvane_default',
      busy: false,
      config: modelConfigFromHealth({ research_providers: ['gpt_default'] }),
      offered: ['gpt_default'],
    },
  ])('$name', ({ mode, by, busy, config, offered }) => {
    expect(compareChoices(mode, by, config, busy)).toEqual(offered);
  });
});

describe('the session reads the model configuration when it is used', () => {
  it('a /health that answers after the session began decides what the session does', () => {
    let health: unknown = {};
    const noFetch = async (): Promise<Response> => {
      throw new Error('no request may leave in this test');
    };
    const session = new ChatSession(
      {
        kloakGate: createKloakGate('https://service.test', noFetch, () => ({})),
        directGate: createDirectGate('https://service.test', noFetch, () => ({})),
        scrubber: new Scrubber(),
        storage: memoryStorage(),
        askKloakConsent: async () => true,
        ports: withPorts(),
        get health() {
          return health;
        },
      },
      'open_research',
      'conv-late-health',
    );
    health = { open_research: 'off', thorough_providers: ['orvane_default'] };
    expect(session.modelConfig.directEnabled).toBe(false);
    expect(session.modelConfig.thoroughProviders).toEqual(['orvane_default']);
  });
});
