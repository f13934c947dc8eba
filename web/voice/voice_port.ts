// The chat engine's voice port: each turn's voice field from the stored samples.
import type { VoicePort } from '../chat/ports';
import type { WritingSampleStore } from './sample_store';
import { voiceRequestField } from './voice_field';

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
