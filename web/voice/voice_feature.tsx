// Voice as one feature: the writing-sample voice field of each turn, and the settings cards of
// the writing samples and the read-aloud voice.
import { naturalWritingPreference } from '../store/preferences';
import type { SettingChanges } from '../store/setting_changes';
import type { Feature } from '../ui/feature';
import { ReadAloudVoiceCard } from './ReadAloudVoiceCard';
import { voiceContribution } from './voice_contribution';
import type { WritingSampleStore } from './sample_store';
import { samplesVoicePort } from './voice_port';
import { WritingSamplesPanel } from './WritingSamplesPanel';

export function voiceFeature(units: {
  writingSamples: WritingSampleStore;
  storage: Storage;
  changes: SettingChanges;
}): Feature {
  const { writingSamples, storage, changes } = units;
  return {
    name: 'voice',
    chat: voiceContribution(samplesVoicePort(writingSamples)),
    settingsCards: [
      {
        name: 'writing-samples',
        page: 'replies',
        place: 'writingSamples',
        draw: () => (
          <WritingSamplesPanel
            samples={writingSamples}
            natural={naturalWritingPreference.read(storage) === 'natural_plain'}
          />
        ),
      },
      {
        name: 'read-aloud-voice',
        page: 'voice',
        place: 'readAloudVoice',
        draw: () => <ReadAloudVoiceCard changes={changes} storage={storage} />,
      },
    ],
  };
}
