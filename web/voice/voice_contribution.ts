// Voice in the send: the writing-sample voice field of each turn, a re-ask's too.
import type { Contribution } from '../chat/contributions';
import type { VoicePort } from './voice_port';

export function voiceContribution(voice: VoicePort): Contribution {
  return {
    name: 'voice',
    async requestFields(turn) {
      const field = await voice.requestField({
        mode: turn.mode,
        ask: turn.sealedText,
        preference: turn.naturalWriting,
        scrubber: turn.scrubber,
        vault: turn.vault,
        settings: turn.viewSettings,
        detector: turn.detector,
      });
      return { voice: field };
    },
  };
}
