// The composer: the draft, and the send button that becomes Stop while a turn runs.
import { useLayoutEffect, useRef } from 'react';
import { translate } from '../i18n/index';

const MIN_HEIGHT = 24;
const MAX_HEIGHT = 160;

export type ComposerProps = {
  draft: string;
  busy: boolean;
  disabled?: boolean;
  onDraft: (text: string) => void;
  onSend: () => void;
  onStop: () => void;
};

export function Composer({ draft, busy, disabled = false, onDraft, onSend, onStop }: ComposerProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  const empty = draft.trim() === '';

  // The field grows with its text between its two limits.
  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    element.style.height = 'auto';
    element.style.height = `${Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, element.scrollHeight))}px`;
  }, [draft]);

  const submit = () => {
    if (busy) onStop();
    else if (!empty && !disabled) onSend();
  };

  return (
    <form
      className={draft.includes('\n') ? 'composer expanded' : 'composer'}
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <textarea
        ref={field}
        className="composer-field"
        aria-label={translate('composer.a11y')}
        placeholder={translate('chrome.composer.placeholder')}
        value={draft}
        rows={1}
        onChange={(event) => onDraft(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
            event.preventDefault();
            submit();
          }
        }}
      />
      {busy ? (
        <button type="submit" className="composer-send stop" aria-label={translate('chrome.stop')}>
          ■
        </button>
      ) : (
        <button
          type="submit"
          className="composer-send"
          aria-label={translate('chrome.send')}
          disabled={empty || disabled}
        >
          {translate('chrome.send')}
        </button>
      )}
    </form>
  );
}
