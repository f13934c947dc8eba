// The chat engine's voice port: each turn's voice field from the stored samples.
import type { GateVoice } from '../chat/gates';
import type { ConversationMode } from '../chat/record';
import type { NameDetector, PlaceholderVault, Scrubber, ViewSettings } from '../kloak/index';
import type { WritingSampleStore } from './sample_store';
import { voiceRequestField } from './voice_field';

// What one turn's voice field is built from: the ask as built (with its "Attached file:" lines),
// the natural-writing preference, and the turn's own scrubber, vault, settings and name finder.
export type VoiceFieldInput = {
  mode: ConversationMode;
  ask?: string;
  preference?: string;
  scrubber?: Scrubber;
  vault?: PlaceholderVault;
  settings?: ViewSettings;
  detector?: NameDetector;
};

export type VoicePort = {
  // The writing-sample voice field of a turn; nothing without samples.
  requestField(input: VoiceFieldInput): Promise<GateVoice | undefined>;
};

export function samplesVoicePort(samples: Pick<WritingSampleStore, 'read'>): VoicePort {
  return {
    async requestField(input) {
      const { ask, scrubber, vault, settings } = input;
      if (ask === undefined || !scrubber || !vault || !settings) return undefined;
      const field = await voiceRequestField({
        preference: input.preference,
        ask,
        scrubber,
        vault,
        settings,
        detector: input.detector,
        mode: input.mode,
        load: () => samples.read(),
      });
      return field.voice;
    },
  };
}
