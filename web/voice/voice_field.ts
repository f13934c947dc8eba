// The `voice` request field: the style profile and the excerpts for one message, sealed through
// the scrubber like the message itself.
import type { NameDetector, PlaceholderVault, SealedPayload, ViewSettings } from '../kloak/index';
import { pickExcerpts } from './excerpts';
import { styleProfile, type StyleProfile } from './style_profile';
import { sampleReadiness, type WritingSample } from './writing_samples';

export type VoiceDraft = { profile: StyleProfile | null; excerpts: string[] };

export function buildVoiceField(input: {
  preference: string | undefined;
  samples: readonly WritingSample[];
  ask: string;
  documentTask?: string;
  seed?: number;
}): VoiceDraft | null {
  if (input.documentTask || input.preference !== 'natural_plain' || !sampleReadiness(input.samples).ready) return null;
  const profile = styleProfile(input.samples);
  const excerpts = pickExcerpts({ samples: input.samples, ask: input.ask, seed: input.seed });
  if (!profile && excerpts.length === 0) return null;
  return { profile, excerpts };
}

export type ExcerptScrubber = {
  scrubWithDetector(
    text: string,
    vault: PlaceholderVault,
    settings: ViewSettings,
    detector: NameDetector | undefined,
    options: { acceptProposals: 'all'; failClosed: boolean },
  ): Promise<SealedPayload>;
};

export type VoiceRequest = { voice?: { profile?: StyleProfile; excerpts: SealedPayload[] } };

const ATTACHED_FILE = /^Attached file:/m;

export async function voiceRequestField(input: {
  preference: string | undefined;
  ask: string;
  scrubber: ExcerptScrubber;
  vault: PlaceholderVault;
  settings: ViewSettings;
  detector?: NameDetector;
  mode: 'protected' | 'open_research';
  documentTask?: string;
  seed?: number;
  load: () => Promise<{ samples: WritingSample[]; unreadable: boolean }>;
}): Promise<VoiceRequest> {
  const preference = input.preference === 'natural_match' ? 'natural_plain' : input.preference;
  if (preference !== 'natural_plain') return {};
  try {
    const stored = await input.load();
    // Samples that exist but do not open now are not "no samples": nothing goes.
    if (stored.unreadable) return {};
    if (ATTACHED_FILE.test(input.ask)) return {};
    const draft = buildVoiceField({
      preference,
      samples: stored.samples,
      ask: input.ask,
      documentTask: input.documentTask,
      seed: input.seed,
    });
    if (!draft) return {};
    const kloak = input.mode === 'protected';
    const excerpts: SealedPayload[] = [];
    for (const excerpt of draft.excerpts) {
      try {
        excerpts.push(
          await input.scrubber.scrubWithDetector(
            excerpt,
            input.vault,
            input.settings,
            kloak ? input.detector : undefined,
            {
              acceptProposals: 'all',
              failClosed: kloak,
            },
          ),
        );
      } catch {
        // An excerpt that cannot be sealed stays on the device.
      }
    }
    if (!draft.profile && excerpts.length === 0) return {};
    return { voice: draft.profile ? { profile: draft.profile, excerpts } : { excerpts } };
  } catch {
    return {};
  }
}
