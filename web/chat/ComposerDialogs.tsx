// The dialogs the composer's chips open: the mode chooser, the model chooser and the answer
// settings.
import type { ReactNode } from 'react';
import { effortHint, effortLabel, naturalHint, naturalLabel, translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { efforts, naturalLevels, type Effort, type NaturalLevel } from './answer_settings';
import type { ChooserEntry } from './models';
import type { ConversationMode } from './record';

function Sheet({ titleId, onClose, children }: { titleId: string; onClose: () => void; children: ReactNode }) {
  return (
    <div
      className="or-modal"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <DialogFrame labelledBy={titleId} className="or-card" onEscape={onClose}>
        {children}
        <div className="or-actions">
          <button type="button" className="ghost" onClick={onClose}>
            {translate('common.close')}
          </button>
        </div>
      </DialogFrame>
    </div>
  );
}

type Option<T> = { value: T; title: string; hint: string; disabled?: boolean };

function OptionGroup<T extends string>({
  title,
  labelledBy,
  options,
  chosen,
  note,
  autoFocus,
  onChoose,
  side,
}: {
  // A group of its own has a title; otherwise it is named by the dialog's title.
  title?: string;
  labelledBy?: string;
  options: readonly Option<T>[];
  chosen: T;
  note?: string;
  autoFocus?: boolean;
  onChoose: (value: T) => void;
  // Options with something beside them show every hint; the others the chosen one's.
  side?: (value: T) => ReactNode;
}) {
  const groupId = title ? `or-group-${title.replace(/\W+/g, '-')}` : labelledBy;
  const hint = options.find((o) => o.value === chosen)?.hint;
  return (
    <div className="or-group">
      {title && (
        <p className="or-group-title" id={groupId}>
          {title}
        </p>
      )}
      <div role="radiogroup" aria-labelledby={groupId}>
        {options.map((option) => (
          <div key={option.value} className="or-option-row">
            <button
              type="button"
              role="radio"
              className="or-option"
              aria-checked={option.value === chosen}
              disabled={option.disabled}
              autoFocus={autoFocus && option.value === chosen}
              onClick={() => onChoose(option.value)}
            >
              <span>
                <span className="or-option-title">{option.title}</span>
                {side && <span className="or-option-hint">{option.hint}</span>}
              </span>
            </button>
            {side?.(option.value)}
          </div>
        ))}
      </div>
      {!side && hint && <p className="or-note">{hint}</p>}
      {note && <p className="or-note">{note}</p>}
    </div>
  );
}

export function ModeChooserDialog({
  mode,
  automaticDetection,
  webSearch,
  onWebSearch,
  onChoose,
  onClose,
}: {
  mode: ConversationMode;
  automaticDetection: boolean;
  webSearch: boolean;
  onWebSearch: (on: boolean) => void;
  onChoose: (mode: ConversationMode) => void;
  onClose: () => void;
}) {
  const options: Option<ConversationMode>[] = [
    {
      value: 'protected',
      title: translate('chrome.mode.kloak'),
      hint: translate(automaticDetection ? 'chrome.mode.kloakHint' : 'chrome.mode.kloakHintTermsOnly'),
    },
    { value: 'open_research', title: translate('chrome.mode.direct'), hint: translate('chrome.mode.directHint') },
  ];
  return (
    <Sheet titleId="mode-chooser-title" onClose={onClose}>
      <h2 id="mode-chooser-title" className="or-title">
        {translate('chrome.mode.title')}
      </h2>
      <OptionGroup
        labelledBy="mode-chooser-title"
        options={options}
        chosen={mode}
        autoFocus
        onChoose={onChoose}
        side={(value) =>
          value === 'protected' ? (
            <label className="or-option-side">
              <input
                type="checkbox"
                role="switch"
                checked={webSearch}
                onChange={(event) => onWebSearch(event.target.checked)}
              />{' '}
              {translate('chrome.mode.webSearch')}
            </label>
          ) : null
        }
      />
    </Sheet>
  );
}

export function AnswerSettingsDialog({
  answer,
  effortReady,
  thoroughAvailable,
  busy,
  onChoose,
  onClose,
}: {
  answer: { effort: Effort; level: NaturalLevel };
  effortReady: boolean;
  thoroughAvailable: boolean;
  busy: boolean;
  onChoose: (choice: { effort?: Effort; level?: NaturalLevel }) => void;
  onClose: () => void;
}) {
  const depth: Option<Effort>[] = efforts.map((effort) => ({
    value: effort,
    title: effortLabel(effort),
    hint: effortHint(effort),
    disabled: busy || !effortReady || (effort === 'thorough' && !thoroughAvailable),
  }));
  const style: Option<NaturalLevel>[] = naturalLevels.map((level) => ({
    value: level,
    title: naturalLabel(level),
    hint: naturalHint(level),
    disabled: busy,
  }));
  const depthNote = !effortReady
    ? translate('effort.unavailable')
    : !thoroughAvailable
      ? translate('effort.thoroughUnsupported')
      : undefined;
  return (
    <Sheet titleId="answer-settings-title" onClose={onClose}>
      <h2 id="answer-settings-title" className="or-title">
        {translate('chrome.answer.title')}
      </h2>
      <p className="or-body">{translate('chrome.answer.sticky')}</p>
      <OptionGroup
        title={translate('chrome.answer.depth')}
        options={depth}
        chosen={answer.effort}
        note={depthNote}
        autoFocus={effortReady && !busy}
        onChoose={(effort) => onChoose({ effort })}
      />
      <OptionGroup
        title={translate('chrome.answer.style')}
        options={style}
        chosen={answer.level}
        autoFocus={!effortReady && !busy}
        onChoose={(level) => onChoose({ level })}
      />
    </Sheet>
  );
}

// One model of the chooser: its title, its hint, and its badge with the badge's note.
function modelTexts(model: ChooserEntry): { hint: string[]; badge: string; badgeNote: string } {
  if (!model.outside)
    return {
      hint: [translate('chooser.orvane.subtitle'), translate('chooser.orvane.note')],
      badge: translate('chooser.orvane.badge'),
      badgeNote: translate('chooser.orvane.badgeNote'),
    };
  return {
    hint: [translate('chooser.providedBy', { vendor: model.vendor })],
    badge: translate('chooser.external.badge'),
    badgeNote: translate('chooser.external.badgeNote', { vendor: model.vendor }),
  };
}

/** "AI Model": the models the mode offers, in the catalogue's order, the current one marked. */
export function ModelChooserDialog({
  models,
  current,
  busy,
  onChoose,
  onClose,
}: {
  models: readonly ChooserEntry[];
  current: string;
  busy: boolean;
  onChoose: (id: string) => void;
  onClose: () => void;
}) {
  return (
    <Sheet titleId="model-chooser-title" onClose={onClose}>
      <h2 id="model-chooser-title" className="or-title">
        {translate('chooser.title')}
      </h2>
      <div className="or-group model-list" role="radiogroup" aria-labelledby="model-chooser-title">
        {models.map((model) => {
          const texts = modelTexts(model);
          const chosen = model.id === current;
          return (
            <button
              key={model.id}
              type="button"
              role="radio"
              className="or-option model-option"
              data-model={model.id}
              aria-checked={chosen}
              disabled={busy}
              autoFocus={chosen}
              onClick={() => onChoose(model.id)}
            >
              <span className="model-option-text">
                <span className="or-option-title">
                  {model.title}
                  {chosen && <span className="model-current">{translate('chooser.current')}</span>}
                </span>
                {texts.hint.map((line) => (
                  <span key={line} className="or-option-hint">
                    {line}
                  </span>
                ))}
                <span className="model-badge-line">
                  <span className={model.outside ? 'model-badge external' : 'model-badge private'}>{texts.badge}</span>
                  <span className="model-badge-note">{texts.badgeNote}</span>
                </span>
              </span>
            </button>
          );
        })}
      </div>
    </Sheet>
  );
}
