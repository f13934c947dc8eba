// Settings > Voice: the English voice replies are read with, one Female and one Male chip per
// country; a chip is disabled only when this computer has neither its voice nor the US voice of
// its kind, which reads for it.
import { useEffect, useState } from 'react';
import { translate } from '../i18n/index';
import { SETTINGS_SYNCED_EVENT, type SettingReporter } from '../store/index';
import { availableVoiceIds, SPEAK_VOICE_GROUPS, webSpeech, type SpeakVoiceId } from './read_aloud';
import { pageReader, readSpeakVoice, storeSpeakVoice } from './speak_voice';

const SAMPLE = 'This is how Orvane will read replies.';

function currentIds(): SpeakVoiceId[] {
  return availableVoiceIds(webSpeech()?.getVoices() ?? []);
}

export function ReadAloudVoiceCard({
  storage,
  changes = null,
}: {
  storage: Storage;
  /** Where a changed voice is reported for device sync. */
  changes?: SettingReporter | null;
}) {
  const [available, setAvailable] = useState<SpeakVoiceId[]>(currentIds);
  const [chosen, setChosen] = useState<SpeakVoiceId>(() => readSpeakVoice(storage));
  useEffect(() => {
    const synth = globalThis.speechSynthesis;
    const update = () => setAvailable(currentIds());
    synth?.addEventListener('voiceschanged', update);
    return () => synth?.removeEventListener('voiceschanged', update);
  }, []);
  // A voice chosen on a linked device shows at once.
  useEffect(() => {
    const onSynced = (event: Event) => {
      const keys = (event as CustomEvent<{ keys?: unknown }>).detail?.keys;
      if (Array.isArray(keys) && keys.includes('speakVoice.v1')) setChosen(readSpeakVoice(storage));
    };
    globalThis.addEventListener(SETTINGS_SYNCED_EVENT, onSynced);
    return () => globalThis.removeEventListener(SETTINGS_SYNCED_EVENT, onSynced);
  }, [storage]);
  const shown = available.includes(chosen) ? chosen : available[0]!;

  const choose = (id: SpeakVoiceId) => {
    storeSpeakVoice(storage, id, changes);
    setChosen(id);
    pageReader.stop();
    void pageReader.speakText(SAMPLE, { voiceId: id, language: 'en' });
  };

  return (
    <div className="voice-chips">
      {SPEAK_VOICE_GROUPS.map((group) => (
        <div key={group.label} className="set-row" role="group" aria-label={translate(group.label)}>
          <span className="set-label">{translate(group.label)}</span>
          <span className="voice-chip-pair">
            {(['female', 'male'] as const).map((kind) => {
              const id = group[kind];
              return (
                <button
                  key={id}
                  type="button"
                  className={`voice-chip${shown === id ? ' on' : ''}`}
                  aria-pressed={shown === id}
                  disabled={!available.includes(id)}
                  onClick={() => choose(id)}
                >
                  {translate(`settings.readAloud.${kind}`)}
                </button>
              );
            })}
          </span>
        </div>
      ))}
    </div>
  );
}
