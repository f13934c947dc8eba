import { describe, expect, it } from 'vitest';
import { isWellFormedText } from '../lib/testing/well_formed';
import { createSettingChanges, STORAGE_KEYS, type SettingChange } from '../store/index';
import { MemoryStorage } from '../store/testing/memory_storage';
import { readSpeakVoice, storeSpeakVoice } from './speak_voice';
import {
  availableVoiceIds,
  chooseVoice,
  isLocalVoice,
  ReadAloud,
  speechPieces,
  textForListening,
  type SpeechPlatform,
  type SpeechVoice,
} from './read_aloud';

// The voices WebKitGTK lists on this platform: Flite's, all en-US, not marked local.
const FLITE: SpeechVoice[] = ['kal', 'slt', 'rms', 'awb'].map((name) => ({
  name,
  voiceURI: '',
  lang: 'en-US',
  localService: false,
}));
const voice = (name: string, lang: string, localService = true, voiceURI = name): SpeechVoice => ({
  name,
  voiceURI,
  lang,
  localService,
});

describe('textForListening', () => {
  it.each([
    ['a link and inline code', 'See https://example.com/a?b=1 and run `npm ci` now.', 'See link and run npm ci now.'],
    ['a fenced block is not read', 'Before\n```js\nconst x = 1;\n```\nafter', 'Before after'],
    ['placeholders', 'Mail [EMAIL_3] today', 'Mail email 3 today'],
    ['bold and markup', '# Title\n**bold** _it_ > quote ~x~', 'Title bold it quote x'],
    ['white space', '  a \n\n b  ', 'a b'],
  ])('%s', (_name, text, heard) => expect(textForListening(text)).toBe(heard));
});

describe('speechPieces', () => {
  it('cuts at sentence ends within 240 characters', () => {
    const sentence = 'This sentence is here to fill the piece with words. ';
    const pieces = speechPieces(sentence.repeat(12).trim());
    expect(pieces.every((p) => p.length <= 240)).toBe(true);
    expect(pieces.every((p) => p.endsWith('.'))).toBe(true);
    expect(pieces.join(' ')).toBe(sentence.repeat(12).trim());
  });

  it('falls back to spaces, then to code points', () => {
    const words = 'word '.repeat(100).trim();
    expect(speechPieces(words).every((p) => p.length <= 240 && !p.endsWith(' '))).toBe(true);
    const emoji = '😀'.repeat(200);
    const pieces = speechPieces(emoji);
    expect(pieces.every((p) => p.length <= 240 && isWellFormedText(p))).toBe(true);
    expect(pieces.join('')).toBe(emoji);
  });
});

describe('voices', () => {
  it('only local voices and Flite count', () => {
    expect(FLITE.every(isLocalVoice)).toBe(true);
    expect(isLocalVoice(voice('Google US English', 'en-US', false))).toBe(false);
    expect(isLocalVoice({ name: 'kal', voiceURI: 'https://remote', lang: 'en-US', localService: false })).toBe(false);
  });

  it.each([
    ['us-female', FLITE, 'slt'],
    ['us-male', FLITE, 'rms'],
    // No British or Australian voice: the US voice of the same kind.
    ['uk-female', FLITE, 'slt'],
    ['uk-male', FLITE, 'rms'],
    ['au-female', FLITE, 'slt'],
    ['au-male', FLITE, 'rms'],
    ['au-male', [voice('Samantha', 'en-US')], 'Samantha'], // no male voice at all: the first English one
    ['uk-male', [voice('Oliver', 'en-GB'), voice('Daniel', 'en_GB')], 'Daniel'],
    ['us-female', [voice('Samantha', 'en-US', false), ...FLITE], 'slt'],
  ] as const)('%s among the listed voices reads with %s', (id, voices, name) => {
    expect(chooseVoice(voices, 'en', id)?.name).toBe(name);
  });

  it('another language uses its own local voice, its default locale first', () => {
    const voices = [voice('Ellen', 'nl-BE'), voice('Xander', 'nl-NL'), ...FLITE];
    expect(chooseVoice(voices, 'nl', 'us-female')?.name).toBe('Xander');
    expect(chooseVoice(FLITE, 'nl', 'us-female')).toBeUndefined();
  });

  it.each([
    [
      'Flite: every country reads with the US voices',
      FLITE,
      ['us-female', 'us-male', 'uk-female', 'uk-male', 'au-female', 'au-male'],
    ],
    ['no voice', [], ['us-female']],
    ['only a female US voice', [voice('Samantha', 'en-US')], ['us-female', 'uk-female', 'au-female']],
    ['a British male voice', [voice('Daniel', 'en-GB')], ['uk-male']],
  ] as const)('available ids: %s', (_name, voices, ids) => {
    expect(availableVoiceIds(voices)).toEqual(ids);
  });
});

// A speech platform that records what it was asked to say and ends each piece on demand.
function fakeSpeech(voices: SpeechVoice[] = FLITE) {
  const spoken: { text: string; voice: string; onEnd: () => void; onError: () => void }[] = [];
  let cancels = 0;
  const platform: SpeechPlatform = {
    getVoices: () => voices,
    cancel: () => void (cancels += 1),
    voicesChanged: async () => {},
    speak: (u) => void spoken.push({ text: u.text, voice: u.voice.name, onEnd: u.onEnd, onError: u.onError }),
  };
  return { platform, spoken, cancels: () => cancels };
}

describe('ReadAloud', () => {
  it('speaks every piece and ends once, after the last', async () => {
    const { platform, spoken } = fakeSpeech();
    const reader = new ReadAloud(() => platform);
    let ends = 0;
    const text = 'A sentence that goes on for a while to fill space. '.repeat(10);
    expect(await reader.speakText(text, { onEnd: () => (ends += 1), language: 'en' })).toBe('started');
    expect(spoken.length).toBeGreaterThan(1);
    spoken.slice(0, -1).forEach((p) => p.onEnd());
    expect(ends).toBe(0);
    spoken.at(-1)!.onEnd();
    expect(ends).toBe(1);
  });

  it('the first error ends it; later callbacks do nothing', async () => {
    const { platform, spoken } = fakeSpeech();
    const reader = new ReadAloud(() => platform);
    let ends = 0;
    await reader.speakText('One. '.repeat(100), { onEnd: () => (ends += 1), language: 'en' });
    spoken[0]!.onError();
    spoken.forEach((p) => p.onEnd());
    expect(ends).toBe(1);
  });

  it('a Dutch reply without a Dutch voice is "no-voice"', async () => {
    const { platform } = fakeSpeech();
    let ended = false;
    const result = await new ReadAloud(() => platform).speakText('Dit is een antwoord in het Nederlands voor jou.', {
      appLocale: 'en',
      onEnd: () => (ended = true),
    });
    expect(result).toBe('no-voice');
    expect(ended).toBe(true);
  });

  // The web view lists its voices only once asked; its first change may still list none.
  it.each([
    ['listed on the first change', 1, 'started'],
    ['listed on the third change', 3, 'started'],
    ['never listed', Infinity, 'no-voice'],
  ] as const)('voices %s', async (_name, changesUntilListed, expected) => {
    const { platform, spoken } = fakeSpeech();
    let changes = 0;
    const late: SpeechPlatform = {
      ...platform,
      getVoices: () => (changes >= changesUntilListed ? platform.getVoices() : []),
      voicesChanged: async () => void (changes += 1),
    };
    const result = await new ReadAloud(() => late).speakText('Read this sentence out loud.', { language: 'en' });
    expect(result).toBe(expected);
    expect(spoken.length > 0).toBe(expected === 'started');
  });

  it('stop makes the running reading silent', async () => {
    const { platform, spoken, cancels } = fakeSpeech();
    const reader = new ReadAloud(() => platform);
    let ends = 0;
    await reader.speakText('Hello there.', { onEnd: () => (ends += 1), language: 'en' });
    reader.stop();
    spoken[0]!.onEnd();
    expect(ends).toBe(0);
    expect(cancels()).toBe(2);
  });

  it.each([
    ['empty after cleaning', '```\ncode only\n```', () => fakeSpeech().platform],
    ['no speech synthesis', 'Hello', () => undefined],
  ])('%s fails and ends', async (_name, text, platform) => {
    let ended = false;
    expect(await new ReadAloud(platform).speakText(text, { onEnd: () => (ended = true) })).toBe('failed');
    expect(ended).toBe(true);
  });
});

describe('the chosen voice', () => {
  it.each([
    ['uk-male', 'uk-male'],
    ['de-female', 'us-female'],
    [null, 'us-female'],
    ['', 'us-female'],
  ])('stored %j reads %s', (stored, id) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem(STORAGE_KEYS.speakVoice, stored);
    expect(readSpeakVoice(storage)).toBe(id);
  });

  it('a changed choice is reported to linked devices once; the same one, or one sync applies, is not', async () => {
    const reported: SettingChange[] = [];
    const changes = createSettingChanges();
    changes.listen((change) => reported.push(change));
    const storage = new MemoryStorage();
    storeSpeakVoice(storage, 'uk-male', changes);
    storeSpeakVoice(storage, 'uk-male', changes);
    await changes.applyingSynced(() => storeSpeakVoice(storage, 'us-male', changes));
    expect(reported).toEqual([{ key: 'speakVoice.v1', value: 'uk-male' }]);
    expect(readSpeakVoice(storage)).toBe('us-male');
  });
});
