// Reading replies aloud with the web view's speech synthesis and on-device voices only. The
// text is cleaned for listening first; it is spoken in pieces, because the web view synthesises
// each utterance whole on the page's thread.
import { routeLanguage } from '../kloak/index';
import { cutAtCodePoint } from '../lib/code_points';
import { DICTATION_LOCALES, dictationLanguage } from './dictation';

export type SpeakVoiceId = 'us-female' | 'us-male' | 'uk-female' | 'uk-male' | 'au-female' | 'au-male';

// The preferred voice names of each id, in order; Flite's voices of this platform last.
export const SPEAK_VOICES: Readonly<Record<SpeakVoiceId, { lang: string; names: readonly string[] }>> = {
  'us-female': {
    lang: 'en-US',
    names: ['Samantha', 'Nicky', 'Ava', 'Allison', 'Susan', 'Zoe', 'Zira', 'Jenny', 'slt'],
  },
  'us-male': {
    lang: 'en-US',
    names: ['Aaron', 'Nathan', 'Evan', 'Tom', 'Fred', 'Alex', 'David', 'Mark', 'rms', 'kal'],
  },
  'uk-female': { lang: 'en-GB', names: ['Martha', 'Kate', 'Serena', 'Stephanie', 'Hazel', 'Libby'] },
  'uk-male': { lang: 'en-GB', names: ['Daniel', 'Arthur', 'Oliver', 'George', 'Ryan'] },
  'au-female': { lang: 'en-AU', names: ['Karen', 'Matilda', 'Catherine', 'Natasha'] },
  'au-male': { lang: 'en-AU', names: ['Lee', 'James', 'Gordon', 'Russell', 'Tim'] },
};

export const SPEAK_VOICE_GROUPS = [
  { label: 'settings.readAloud.us', female: 'us-female', male: 'us-male' },
  { label: 'settings.readAloud.uk', female: 'uk-female', male: 'uk-male' },
  { label: 'settings.readAloud.au', female: 'au-female', male: 'au-male' },
] as const;

export function isSpeakVoiceId(value: unknown): value is SpeakVoiceId {
  return typeof value === 'string' && Object.hasOwn(SPEAK_VOICES, value);
}

export type SpeechVoice = Pick<SpeechSynthesisVoice, 'name' | 'voiceURI' | 'lang' | 'localService'>;

// The web view lists Flite's voices as not local, though they run in the web process.
const IN_PROCESS_VOICES = new Set(['kal', 'slt', 'rms', 'awb']);

export function isLocalVoice(voice: SpeechVoice): boolean {
  if (voice.localService) return true;
  return IN_PROCESS_VOICES.has(voice.name) && voice.voiceURI === '' && tagOf(voice) === 'en-us';
}

const tagOf = (voice: SpeechVoice) => voice.lang.replace(/_/g, '-').toLowerCase();

/** The text as it should be heard: no code, no markup, addresses read as "link". */
export function textForListening(text: string): string {
  return text
    .replace(/\[([A-Z]+)_(\d+)\]/g, (_whole, word: string, n: string) => `${word.toLowerCase()} ${n}`)
    .replace(/```[\s\S]*?(?:```|$)/g, ' ')
    .replace(/`([^`\n]*)`/g, '$1')
    .replace(/\*\*([^*]+)\*\*/g, '$1')
    .replace(/[#*_>~]+/g, ' ')
    .replace(/https?:\/\/\S+/g, 'link')
    .replace(/\s+/g, ' ')
    .trim();
}

export const SPEAK_PIECE_CHARS = 240;

/** Pieces of at most 240 characters, cut after sentence ends where one fits, else at spaces. */
export function speechPieces(text: string, max = SPEAK_PIECE_CHARS): string[] {
  const pieces: string[] = [];
  let rest = text.trim();
  while (rest.length > max) {
    const head = rest.slice(0, max + 1);
    let cut = -1;
    for (const match of head.matchAll(/[.!?…]["'”’)\]]*\s/g))
      if ((match.index ?? 0) + match[0].length - 1 <= max) cut = (match.index ?? 0) + match[0].length;
    if (cut <= 0) cut = head.lastIndexOf(' ') + 1;
    if (cut <= 0) cut = cutAtCodePoint(rest, max).length;
    pieces.push(rest.slice(0, cut).trim());
    rest = rest.slice(cut).trim();
  }
  if (rest) pieces.push(rest);
  return pieces.filter(Boolean);
}

function defaultTag(language: string): string {
  return (DICTATION_LOCALES[language] ?? 'en-US').toLowerCase();
}

// The US voice of the same kind, which reads for a country whose own voices are missing.
const US_VOICE_OF: Readonly<Record<SpeakVoiceId, SpeakVoiceId>> = {
  'us-female': 'us-female',
  'us-male': 'us-male',
  'uk-female': 'us-female',
  'uk-male': 'us-male',
  'au-female': 'us-female',
  'au-male': 'us-male',
};

// The id's own voice among the local ones: the earliest of its preferred names wins.
function ownVoice(local: readonly SpeechVoice[], voiceId: SpeakVoiceId): SpeechVoice | undefined {
  const wanted = SPEAK_VOICES[voiceId];
  const prefix = wanted.lang.toLowerCase();
  let best: SpeechVoice | undefined;
  let bestRank = Infinity;
  for (const voice of local) {
    if (!tagOf(voice).startsWith(prefix)) continue;
    const haystack = `${voice.name} ${voice.voiceURI} ${voice.lang}`.toLowerCase();
    const rank = wanted.names.findIndex((name) => haystack.includes(name.toLowerCase()));
    if (rank >= 0 && rank < bestRank) {
      best = voice;
      bestRank = rank;
    }
  }
  return best;
}

/**
 * The voice to read `language` with: for English the chosen id's, else the US voice of the same
 * kind (this platform has US voices only), else the language's own.
 */
export function chooseVoice(
  voices: readonly SpeechVoice[],
  language: string,
  voiceId: SpeakVoiceId,
): SpeechVoice | undefined {
  const local = voices.filter(isLocalVoice);
  if (language === 'en') {
    const chosen = ownVoice(local, voiceId) ?? ownVoice(local, US_VOICE_OF[voiceId]);
    if (chosen) return chosen;
  }
  const ofLanguage = local.filter((voice) => dictationLanguage(tagOf(voice)) === language);
  return ofLanguage.find((voice) => tagOf(voice) === defaultTag(language)) ?? ofLanguage[0];
}

export type SpeakResult = 'started' | 'no-voice' | 'failed';

export type SpeechPlatform = {
  getVoices(): readonly SpeechVoice[];
  cancel(): void;
  speak(utterance: { text: string; lang: string; voice: SpeechVoice; onEnd: () => void; onError: () => void }): void;
  // Resolves on "voiceschanged" or after the wait, whichever is first.
  voicesChanged(ms: number): Promise<void>;
};

// The web view lists its voices only once asked, and a busy machine takes seconds to: an empty
// list is waited for (the button shows it reading, and a second press stops it), never taken at
// once for a machine without voices.
const VOICES_WAIT_MS = 10_000;
const VOICES_WAITS = 5;

async function listedVoices(platform: SpeechPlatform): Promise<readonly SpeechVoice[]> {
  const deadline = Date.now() + VOICES_WAIT_MS;
  let voices = platform.getVoices();
  for (let wait = 0; wait < VOICES_WAITS && voices.length === 0; wait += 1) {
    const left = deadline - Date.now();
    if (left <= 0) break;
    await platform.voicesChanged(left);
    voices = platform.getVoices();
  }
  return voices;
}

export class ReadAloud {
  private generation = 0;

  constructor(private readonly platform: () => SpeechPlatform | undefined) {}

  stop(): void {
    this.generation += 1;
    this.platform()?.cancel();
  }

  async speakText(
    text: string,
    options: { voiceId?: SpeakVoiceId; appLocale?: string; language?: string; onEnd?: () => void } = {},
  ): Promise<SpeakResult> {
    const onEnd = options.onEnd ?? (() => {});
    const clean = textForListening(text);
    const platform = this.platform();
    if (!clean || !platform) {
      onEnd();
      return 'failed';
    }
    const generation = ++this.generation;
    platform.cancel();
    const voices = await listedVoices(platform);
    if (generation !== this.generation) return 'failed';
    const language = this.languageFor(clean, options);
    const voice = chooseVoice(voices, language, options.voiceId ?? 'us-female');
    if (!voice) {
      onEnd();
      return 'no-voice';
    }
    const pieces = speechPieces(clean);
    let ended = false;
    const finish = () => {
      if (ended || generation !== this.generation) return;
      ended = true;
      onEnd();
    };
    pieces.forEach((piece, i) =>
      platform.speak({
        text: piece,
        lang: voice.lang,
        voice,
        onEnd: () => {
          if (i === pieces.length - 1) finish();
        },
        onError: finish,
      }),
    );
    return 'started';
  }

  private languageFor(text: string, options: { language?: string; appLocale?: string }): string {
    if (options.language) return dictationLanguage(options.language) ?? 'en';
    const routed = dictationLanguage(routeLanguage(text).language);
    if (routed) return routed;
    return dictationLanguage(options.appLocale ?? 'en') ?? 'en';
  }
}

/** The web view's speech synthesis, when there is one. */
export function webSpeech(): SpeechPlatform | undefined {
  const synth = globalThis.speechSynthesis;
  const Utterance = globalThis.SpeechSynthesisUtterance;
  if (!synth || !Utterance) return undefined;
  return {
    getVoices: () => synth.getVoices(),
    cancel: () => synth.cancel(),
    voicesChanged: (ms) =>
      new Promise<void>((resolve) => {
        const done = () => {
          clearTimeout(timer);
          synth.removeEventListener('voiceschanged', done);
          resolve();
        };
        const timer = setTimeout(done, ms);
        synth.addEventListener('voiceschanged', done);
      }),
    speak: ({ text, lang, voice, onEnd, onError }) => {
      const utterance = new Utterance(text);
      utterance.lang = lang;
      utterance.rate = 1;
      utterance.voice = voice as SpeechSynthesisVoice;
      utterance.onend = onEnd;
      utterance.onerror = onError;
      synth.speak(utterance);
    },
  };
}

/** The ids whose voice, or whose US voice of the same kind, exists now; none: only "us-female". */
export function availableVoiceIds(voices: readonly SpeechVoice[]): SpeakVoiceId[] {
  const local = voices.filter(isLocalVoice);
  const ids = (Object.keys(SPEAK_VOICES) as SpeakVoiceId[]).filter(
    (id) => ownVoice(local, id) !== undefined || ownVoice(local, US_VOICE_OF[id]) !== undefined,
  );
  return ids.length ? ids : ['us-female'];
}
