import { describe, expect, it } from 'vitest';
import { PlaceholderVault, Scrubber, defaultViewSettings, rawTextOf, isSealedPayload } from '../kloak/index';
import { MemoryStorage } from '../store/testing/memory_storage';
import { createSealingVault } from '../store/testing/sealing_vault';
import { createLocalSeal, STORAGE_KEYS, type BrowserStores } from '../store/index';
import { excerptCandidates, mulberry32, pickExcerpts, wantsLetter } from './excerpts';
import { createWritingSampleStore, type WritingSampleStore } from './sample_store';
import { styleProfile } from './style_profile';
import { buildVoiceField, voiceRequestField } from './voice_field';
import {
  addWritingSample,
  cleanSampleText,
  fnv1a,
  normalizeSamples,
  sampleId,
  sampleReadiness,
  sampleTitle,
  type WritingSample,
} from './writing_samples';

// One sample store per test's stores, as the root builds one over the application's.
const sampleStores = new WeakMap<BrowserStores, WritingSampleStore>();
function samplesOf(s: BrowserStores): WritingSampleStore {
  let store = sampleStores.get(s);
  if (!store) sampleStores.set(s, (store = createWritingSampleStore(s)));
  return store;
}

const sample = (text: string, id = sampleId(text)): WritingSample => ({ id, text });
const sixty = (n: number) => sample(`${String(n).repeat(3)} ${'word '.repeat(11)}end`.slice(0, 60));

describe('samples', () => {
  it('ids are "s" and the base-36 FNV-1a of the text', () => {
    expect(sampleId('hello')).toBe('sm3bicr');
    expect(fnv1a('')).toBe(2166136261);
  });

  it.each([
    ['line ends', 'a\r\nb\rc\u2028d\u2029e', 'a\nb\nc\nd\ne'],
    ['tabs and spaces at line ends', 'a\tb   \nc', 'a b\nc'],
    ['control and bidi characters', 'a\u0000b\u0007c\u202Ed\u2066e\u009Ff\u007F', 'abcdef'],
    ['blank lines', 'a\n\n\n\nb', 'a\n\nb'],
    ['trimmed', '  \n hi \n ', 'hi'],
    ['emoji and NFD kept', ' e\u0301 👋 ', 'e\u0301 👋'],
  ])('cleaning: %s', (_name, text, clean) => expect(cleanSampleText(text)).toBe(clean));

  it('a stored list is normalised: bad entries, repeated ids and the sixth go', () => {
    const list = normalizeSamples([
      { id: 'a', text: ' one ' },
      { id: 'a', text: 'repeated id' },
      { text: 'no id' },
      { id: 'x'.repeat(65), text: 'long id' },
      { id: 'e', text: '' },
      { id: 'f', text: 'x'.repeat(4001) },
      'not an object',
      { id: 'g', text: 7 },
      { id: 'h', text: 'four' },
      { id: 'i', text: 'five' },
      { id: 'j', text: 'six' },
    ]);
    expect(list).toEqual([
      { id: 'a', text: 'one' },
      { id: sampleId('no id'), text: 'no id' },
      { id: sampleId('long id'), text: 'long id' },
      { id: 'h', text: 'four' },
      { id: 'i', text: 'five' },
    ]);
    expect(normalizeSamples({ samples: [] })).toEqual([]);
  });

  it('adding refuses empty, too long, full and duplicate texts', () => {
    const five = [1, 2, 3, 4, 5].map(sixty);
    expect(addWritingSample([], ' \n ')).toMatchObject({ ok: false, reason: 'empty' });
    expect(addWritingSample([], 'x'.repeat(4001))).toMatchObject({ ok: false, reason: 'too_long' });
    expect(addWritingSample(five, 'another')).toMatchObject({ ok: false, reason: 'full' });
    expect(addWritingSample([sample('same text')], ' same text ')).toMatchObject({ ok: false, reason: 'duplicate' });
    const taken = [sample('other', sampleId('fresh'))];
    expect(addWritingSample(taken, 'fresh')).toEqual({
      ok: true,
      samples: [...taken, { id: `${sampleId('fresh')}x`, text: 'fresh' }],
    });
  });

  it('is ready from 300 characters in all', () => {
    const five = [1, 2, 3, 4, 5].map(sixty);
    expect(five.every((s) => s.text.length === 60)).toBe(true);
    expect(sampleReadiness(five)).toEqual({ total: 300, needed: 0, ready: true });
    const short = [...five.slice(0, 4), sample(five[4]!.text.slice(0, 59))];
    expect(sampleReadiness(short)).toEqual({ total: 299, needed: 1, ready: false });
    expect(sampleReadiness([])).toMatchObject({ ready: false, needed: 300 });
  });

  it.each([
    ['Short note', 'Short note'],
    ['one two three four five six seven', 'one two three four five six…'],
    [
      'averyveryverylongwordthatgoesonandonandonforever and more',
      `${'averyveryverylongwordthatgoesonandonandon'.slice(0, 40)}…`,
    ],
    ['Sixteen characters make up this title too', 'Sixteen characters make up this title…'],
  ])('title of %j', (text, title) => expect(sampleTitle(text)).toBe(title));
});

describe('styleProfile', () => {
  it('a tiny profile', () => {
    expect(styleProfile([sample("I can't come today! We'll talk, ok?\n\nsee you soon.")])).toEqual({
      sentence_words_mean: 3,
      sentence_words_sd: 0,
      paragraph_words: 5,
      contraction_per_100: 20,
      first_person_per_100: 20,
      comma_per_100: 10,
      exclaim_share: 33,
      question_share: 33,
      formality: 'casual',
    });
  });

  it('long plain sentences without contractions read as formal', () => {
    const text =
      'The committee has reviewed the proposal in detail and has decided to accept it with the changes described below. ' +
      'Each department will receive the final document before the meeting that is planned for the first week of next month.';
    expect(styleProfile([sample(text)])?.formality).toBe('formal');
  });

  it('no words give no profile', () => {
    expect(styleProfile([sample('123 456 …')])).toBeNull();
    expect(styleProfile([])).toBeNull();
  });
});

const letter = sample('Dear Anna,\n\nThanks for the photos from the trip, they made my day.\n\nSee you soon\nBram');
const essay = sample(
  'The river runs slowly through the old town, past the mill and the church. ' +
    'In spring the banks fill with flowers and people walk there in the evening. ' +
    'Mr. Jansen, who owns the bakery on the corner, says it has always been like that.',
);

describe('excerpts', () => {
  it('mulberry32 repeats for a seed', () => {
    const a = mulberry32(42);
    const b = mulberry32(42);
    expect([a(), a(), a()]).toEqual([b(), b(), b()]);
    expect(a()).toBeGreaterThanOrEqual(0);
  });

  it('candidates keep letter-likeness and do not cut after "Mr."', () => {
    const candidates = excerptCandidates([letter, essay], 120);
    expect(candidates.filter((c) => c.sample === 0).every((c) => c.letterLike)).toBe(true);
    expect(candidates.filter((c) => c.sample === 1).every((c) => !c.letterLike)).toBe(true);
    expect(candidates.some((c) => c.text.startsWith('Mr. Jansen'))).toBe(true);
    expect(candidates.every((c) => c.text.length <= 120)).toBe(true);
  });

  it.each([
    ['Write a reply to this email', true],
    ['Schreib eine Antwort', true],
    ['Explain the tides', false],
    ['Emails please', true],
  ])('%j wants a letter: %s', (ask, wanted) => expect(wantsLetter(ask)).toBe(wanted));

  it('the same ask and samples give the same excerpts', () => {
    const samples = [letter, essay];
    const ask = 'Write a reply to this email';
    expect(pickExcerpts({ samples, ask })).toEqual(pickExcerpts({ samples, ask }));
    expect(pickExcerpts({ samples, ask, maxExcerpts: 1 })).toEqual([expect.stringContaining('Dear Anna')]);
  });

  it('keeps within the count and totals', () => {
    const samples = [letter, essay, sample('x '.repeat(200))];
    const picked = pickExcerpts({ samples, ask: 'tell me', maxExcerpts: 9, totalChars: 200 });
    expect(picked.length).toBeLessThanOrEqual(3);
    expect(picked.join('').length).toBeLessThanOrEqual(200);
  });
});

function stores(vault = createSealingVault()): BrowserStores & { vault: typeof vault } {
  return { local: new MemoryStorage(), session: new MemoryStorage(), seal: createLocalSeal(vault), vault };
}

const fiveSamples = [
  'Hi Sam, thanks for the quick answer! Mail me at jan.devries@example.com when the plans are ready.',
  'I walked to the harbour this morning and the boats were all out already, which surprised me a lot.',
  'We should meet again soon; the last dinner was far too short and there is so much to talk about.',
  'My garden is finally green again after the long dry summer, and the roses came back on their own.',
  'Could you send the notes from Tuesday? I lost mine somewhere between the office and the station.',
].map((t) => sample(t));

describe('sample store', () => {
  it('seals the list under its key and reads it back; an empty list removes the key', async () => {
    const s = stores();
    const told: WritingSample[][] = [];
    const unsubscribe = samplesOf(s).subscribe((list) => told.push(list));
    expect(await samplesOf(s).save(fiveSamples)).toBe(true);
    const stored = s.local.getItem(STORAGE_KEYS.voiceSamples)!;
    expect(stored.startsWith('qxs1.')).toBe(true);
    expect((await samplesOf(s).read()).samples).toEqual(fiveSamples);
    expect(await samplesOf(s).save([])).toBe(true);
    expect(s.local.getItem(STORAGE_KEYS.voiceSamples)).toBeNull();
    expect(told).toEqual([fiveSamples, []]);
    unsubscribe();
  });

  it.each([
    ['plain text', 'just text'],
    ['plain JSON', JSON.stringify({ v: 1, samples: fiveSamples })],
  ])('a stored value that is %s reads as none and stays replaceable', async (_name, value) => {
    const s = stores();
    s.local.setItem(STORAGE_KEYS.voiceSamples, value);
    expect(await samplesOf(s).read()).toEqual({ samples: [], unreadable: false });
    expect(await samplesOf(s).save(fiveSamples.slice(0, 1))).toBe(true);
    expect((await samplesOf(s).read()).samples).toEqual(fiveSamples.slice(0, 1));
  });

  it('a sealed value that does not open is never overwritten by an add, and Remove all still clears', async () => {
    const earlier = stores();
    await samplesOf(earlier).save(fiveSamples);
    const stored = earlier.local.getItem(STORAGE_KEYS.voiceSamples);
    // A blob of a key this vault no longer has.
    const s = stores();
    s.vault.rekey();
    s.local.setItem(STORAGE_KEYS.voiceSamples, stored!);
    expect(await samplesOf(s).read()).toEqual({ samples: [], unreadable: true });
    expect(await samplesOf(s).save([sample('one more piece')])).toBe(false);
    expect(s.local.getItem(STORAGE_KEYS.voiceSamples)).toBe(stored);
    expect(await samplesOf(s).save([])).toBe(true);
    expect(s.local.getItem(STORAGE_KEYS.voiceSamples)).toBeNull();
  });

  it('a failed seal stores nothing', async () => {
    const s = stores();
    s.vault.sealFailure = 'locked';
    expect(await samplesOf(s).save(fiveSamples)).toBe(false);
    expect(s.local.getItem(STORAGE_KEYS.voiceSamples)).toBeNull();
  });
});

describe('voice field', () => {
  const ask = 'Write a short reply to Sam';
  it.each([
    ['not natural', { preference: 'natural_clean' }],
    ['a document task', { documentTask: 'summary' }],
    ['samples not ready', { samples: fiveSamples.slice(0, 1) }],
  ])('none with %s', (_name, change) => {
    expect(buildVoiceField({ preference: 'natural_plain', samples: fiveSamples, ask, ...change })).toBeNull();
  });

  async function requestField(mode: 'protected' | 'open_research', change: Record<string, unknown> = {}) {
    const s = stores();
    await samplesOf(s).save(fiveSamples);
    const vault = new PlaceholderVault('c1');
    return voiceRequestField({
      preference: 'natural_match',
      ask,
      scrubber: new Scrubber(),
      vault,
      settings: defaultViewSettings,
      mode,
      seed: 7,
      load: () => samplesOf(s).read(),
      ...change,
    });
  }

  it('Kloak Chat seals the excerpts, an e-mail becoming a placeholder', async () => {
    const field = await requestField('protected', { seed: 1, ask: 'Write an email to Sam' });
    expect(field.voice?.profile?.formality).toBeDefined();
    const excerpts = field.voice!.excerpts;
    expect(excerpts.length).toBeGreaterThan(0);
    expect(excerpts.every(isSealedPayload)).toBe(true);
    const withMail = excerpts.find((e) => rawTextOf(e).includes('jan.devries@example.com'));
    expect(withMail).toBeDefined();
    expect(withMail!.scrubbed).not.toContain('jan.devries@example.com');
  });

  it('Direct Chat sends excerpts as written', async () => {
    const field = await requestField('open_research');
    for (const excerpt of field.voice!.excerpts) expect(excerpt.scrubbed).toBe(rawTextOf(excerpt));
  });

  it.each([
    ['an attached file', { ask: 'Summarise\nAttached file: notes.txt\n…' }],
    ['Natural off', { preference: 'natural_off' }],
    ['samples that do not open', { load: async () => ({ samples: fiveSamples, unreadable: true }) }],
    ['a failing load', { load: async () => Promise.reject(new Error('gone')) }],
  ])('nothing with %s', async (_name, change) => {
    expect(await requestField('open_research', change)).toEqual({});
  });
});
