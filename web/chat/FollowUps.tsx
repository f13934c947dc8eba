// Under the last answer: the choice card of its "::fork" block and the "↳" suggested questions.
import { useId, useState, type FormEvent } from 'react';
import { translate } from '../i18n/index';
import type { FollowUps as Shown } from './follow_ups';
import type { ForkCard } from './suggestions';

export function FollowUps({
  followUps,
  onSuggestion,
  onChoice,
}: {
  followUps: Shown;
  onSuggestion: (text: string) => void;
  onChoice: (choice: string) => void;
}) {
  const { suggestions, fork } = followUps;
  if (!fork && suggestions.length === 0) return null;
  return (
    <div className="follow-ups" data-role="follow-ups">
      {/* A new card starts with nothing chosen. */}
      {fork && <ForkChoices key={`${fork.question}\n${fork.choices.join('\n')}`} card={fork} onChoice={onChoice} />}
      {suggestions.map((text) => (
        <button
          key={text}
          type="button"
          className="follow-up"
          aria-label={`${translate('followup.a11y')}: ${text}`}
          onClick={() => onSuggestion(text)}
        >
          <span className="follow-up-mark" aria-hidden="true">
            ↳
          </span>
          <span>{text}</span>
        </button>
      ))}
    </div>
  );
}

// Native radios: arrows move the choice within the group, Tab goes on to "Continue".
function ForkChoices({ card, onChoice }: { card: ForkCard; onChoice: (choice: string) => void }) {
  const name = useId();
  const [chosen, setChosen] = useState<string>();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (chosen !== undefined) onChoice(chosen);
  };
  return (
    <form className="fork-card" aria-label={translate('fork.a11y')} onSubmit={submit}>
      <fieldset className="fork-choices">
        <legend className="fork-question">{card.question}</legend>
        {card.choices.map((choice) => (
          <label key={choice} className="fork-choice">
            <input
              type="radio"
              name={name}
              value={choice}
              checked={chosen === choice}
              onChange={() => setChosen(choice)}
            />
            <span>{choice}</span>
          </label>
        ))}
      </fieldset>
      <div className="fork-actions">
        <button type="submit" className="or-go" disabled={chosen === undefined}>
          {translate('fork.continue')}
        </button>
      </div>
    </form>
  );
}
