import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { buildChatBody, clientRegion, type ChatRequest } from './request';
import { makeProjectField, makeVoiceField } from './field_registry';

// The device as TZ=Europe/Amsterdam LANG=en_US.UTF-8 sets it up: the zone is read at run
// time, the formatting locale only at process start, so the latter is pinned here.
beforeAll(() => {
  process.env.TZ = 'Europe/Amsterdam';
});
function asEnUsDevice() {
  const real = Intl.DateTimeFormat.prototype.resolvedOptions;
  vi.spyOn(Intl.DateTimeFormat.prototype, 'resolvedOptions').mockImplementation(function (this: Intl.DateTimeFormat) {
    return { ...real.call(this), locale: 'en-US' };
  });
}
afterEach(() => {
  vi.restoreAllMocks();
});

const image = (data: string) => ({ mime: 'image/png', data });
const base: ChatRequest = { model: 'private-chat', messages: [{ role: 'user', content: 'Hi' }] };
// A feature's own keys (the reminders' switch), which follow the device's.
const featureFields = { schedule_cards: 1 };

describe('chat request body', () => {
  it('keeps the fixed key order of a minimal request', () => {
    asEnUsDevice();
    const body = buildChatBody({ ...base, bodyFields: featureFields }, { replyLocale: 'en-US' });
    expect(Object.keys(body)).toEqual([
      'model',
      'stream',
      'messages',
      'persona',
      'thinking',
      'privacy_mode',
      'reply_locale',
      'client_timezone',
      'schedule_cards',
    ]);
    expect(body).toMatchObject({
      persona: 'companion',
      thinking: false,
      privacy_mode: 'protected',
      client_timezone: 'Europe/Amsterdam',
      schedule_cards: 1,
    });
  });

  it.each([
    {
      name: 'Direct with an image and two extras sends one extra',
      request: {
        ...base,
        privacyMode: 'open_research' as const,
        image: image('AAA'),
        extraImages: [image(''), image('BBB'), image('CCC')],
        kloakWebSearch: false,
      },
      keys: [
        'model',
        'stream',
        'messages',
        'persona',
        'thinking',
        'privacy_mode',
        'image_mime',
        'image_b64',
        'extra_images',
        'client_timezone',
        'schedule_cards',
      ],
      expected: { extra_images: [{ mime: 'image/png', b64: 'BBB' }], image_b64: 'AAA' },
    },
    {
      name: 'Kloak with an image sends no image keys, but the web-search switch as false',
      request: {
        ...base,
        image: image('AAA'),
        extraImages: [image('BBB')],
        candidateImage: image('CCC'),
        kloakWebSearch: false,
      },
      keys: [
        'model',
        'stream',
        'messages',
        'persona',
        'thinking',
        'privacy_mode',
        'kloak_web_search',
        'client_timezone',
        'schedule_cards',
      ],
      expected: { kloak_web_search: false },
    },
    {
      name: 'a document task suppresses voice, project and schedule keys',
      request: {
        ...base,
        naturalWriting: 'natural_plain',
        voice: makeVoiceField(['x']),
        project: makeProjectField('Be brief'),
        documentTask: 'summarize',
        jobId: 'j1',
        jobToken: 't1',
      },
      keys: [
        'model',
        'stream',
        'messages',
        'persona',
        'thinking',
        'natural_writing',
        'privacy_mode',
        'document_task',
        'job_id',
        'job_token',
        'client_timezone',
      ],
      expected: { natural_writing: 'natural_plain' },
    },
    {
      name: 'registered voice and project fields travel; look-alikes do not',
      request: {
        ...base,
        naturalWriting: 'natural_plain',
        voice: makeVoiceField(['one'], { formality: 'casual' }),
        project: { v: 1 as const, instructions: 'forged' },
        researchProvider: 'orvane_default',
        memoryBrief: 'b',
        sourceManifest: { sourceId: 'c1', placeholderLabels: ['TOKEN_1'] },
      },
      keys: [
        'model',
        'stream',
        'messages',
        'persona',
        'thinking',
        'natural_writing',
        'voice',
        'privacy_mode',
        'memory_brief',
        'client_timezone',
        'schedule_cards',
        'source_manifest',
      ],
      expected: {
        voice: { v: 1, profile: { formality: 'casual' }, excerpts: ['one'] },
        source_manifest: { source_id: 'c1', placeholder_labels: ['TOKEN_1'] },
      },
    },
    {
      name: 'a candidate image goes only without an image in Direct Chat',
      request: {
        ...base,
        privacyMode: 'open_research' as const,
        candidateImage: image('CCC'),
        researchProvider: 'gpt_default',
      },
      keys: [
        'model',
        'stream',
        'messages',
        'persona',
        'thinking',
        'privacy_mode',
        'research_provider',
        'candidate_image',
        'client_timezone',
        'schedule_cards',
      ],
      expected: { candidate_image: { mime: 'image/png', b64: 'CCC' } },
    },
  ])('$name', ({ request, keys, expected }) => {
    asEnUsDevice();
    const body = buildChatBody({ ...request, bodyFields: featureFields } as ChatRequest);
    expect(Object.keys(body)).toEqual(keys);
    expect(body).toMatchObject(expected);
  });

  it('a feature’s key never replaces a key of the request', () => {
    const body = buildChatBody(
      { ...base, bodyFields: { model: 'other', persona: 'x', extra: 2 } },
      { timeZone: 'UTC' },
    );
    expect(body).toMatchObject({ model: 'private-chat', persona: 'companion', extra: 2 });
  });

  it.each([
    ['en-US', undefined],
    ['en-GB', 'GB'],
    ['nl-NL', 'NL'],
    ['fr-US', 'US'],
    ['zh-Hant-TW', 'TW'],
    ['es-419', undefined],
    ['de', undefined],
  ])('region of %s is %s', (locale, region) => {
    expect(clientRegion(locale)).toBe(region);
  });
});
