// The composer: the draft with its slash commands, the attach control, the mode, model and
// answer chips, and the send button that becomes Stop while a turn runs.
import {
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ClipboardEvent,
  type KeyboardEvent,
  type RefObject,
} from 'react';
import { macTexts, translate } from '../i18n/index';
import { answerChipLabel, type Effort, type NaturalLevel } from './answer_settings';
import type { ComposerFacts } from './conversation_controller';
import { AnchoredMenu } from '../widgets/AnchoredMenu';
import { AnswerSettingsDialog, ModeChooserDialog, ModelChooserDialog } from './ComposerDialogs';
import { modelTitle } from './models';
import type { ConversationMode } from './record';
import {
  runSlashCommand,
  slashCommands,
  slashCommandWired,
  type SlashActions,
  type SlashContext,
  type SlashRow,
} from './slash_commands';
import { Tooltip } from '../widgets/Tooltip';

const MIN_HEIGHT = 24;
const MAX_HEIGHT = 160;
// Taller than one line by more than this, the form is drawn expanded.
const EXPANDED_SLACK = 18;

export type ComposerProps = {
  draft: string;
  busy: boolean;
  disabled?: boolean;
  onDraft: (text: string) => void;
  onSend: () => void;
  onStop: () => void;
  mode: ConversationMode;
  facts: ComposerFacts;
  hasReply: boolean;
  hasTable: boolean;
  answer: { effort: Effort; level: NaturalLevel };
  onAnswer: (choice: { effort?: Effort; level?: NaturalLevel }) => void;
  kloakWebSearch: boolean;
  onKloakWebSearch: (on: boolean) => void;
  // The model chooser's choice; without it the model chip is not drawn.
  onChooseModel?: (id: string) => void;
  // The rest of what the slash commands run; the draft is the composer's own.
  commands: Omit<SlashActions, 'setDraft'>;
  // A paste that carries a photo or document attaches it (the files' own handler).
  onPaste?: (event: ClipboardEvent<HTMLTextAreaElement>) => void;
  // The microphone button, when dictation is wired.
  dictation?: { dictating: boolean; onToggle: () => void };
  // The attach control: whether a file is attached or being read, whether it is a long one
  // that a thorough review could read, and what opens the picker.
  attach?: AttachControl;
  onMenuOpenChange?: (open: boolean) => void;
};

export type PickerKind = 'files' | 'photos' | 'camera';
export type AttachControl = {
  attached: boolean;
  reading: boolean;
  longFile?: boolean;
  onAttach: (kind: PickerKind) => void;
};

// A touch screen gets a menu of photos, camera and files; a mouse gets one button.
const coarsePointer = () => globalThis.matchMedia?.('(pointer: coarse)').matches === true;

function placeholderKey(attach: AttachControl | undefined, ownModel: boolean): string {
  if (!attach?.attached) return 'chrome.composer.placeholder';
  return attach.longFile && ownModel ? 'attach.placeholderReview' : 'attach.placeholder';
}

function AttachButton({
  attach,
  kloak,
  disabled,
  onMenuOpenChange,
}: {
  attach: AttachControl;
  kloak: boolean;
  disabled: boolean;
  onMenuOpenChange?: (open: boolean) => void;
}) {
  const label = translate('attach.button');
  const mark = (
    <svg className="icon" viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth="2">
      <path d="M21 11.5l-8.6 8.6a5.5 5.5 0 01-7.8-7.8l9-9a3.7 3.7 0 015.2 5.2l-9 9a1.8 1.8 0 01-2.6-2.6l8.3-8.3" />
    </svg>
  );
  if (coarsePointer() && !disabled)
    return (
      <AnchoredMenu
        label={label}
        trigger={{ content: mark, className: 'icon-btn composer-attach' }}
        placement="above-start"
        note={translate(kloak ? 'attach.sheet.kloak' : 'attach.sheet.direct')}
        items={[
          { label: translate('attach.menu.photos'), onSelect: () => attach.onAttach('photos') },
          { label: translate('attach.menu.camera'), onSelect: () => attach.onAttach('camera') },
          { label: translate('attach.menu.files'), onSelect: () => attach.onAttach('files') },
        ]}
        onOpenChange={onMenuOpenChange}
      />
    );
  return (
    <Tooltip text={label}>
      {(tip) => (
        <button
          type="button"
          className="icon-btn composer-attach"
          aria-label={label}
          {...tip}
          disabled={disabled}
          onClick={() => attach.onAttach('files')}
        >
          {mark}
        </button>
      )}
    </Tooltip>
  );
}

const firstReady = (rows: readonly SlashRow[]) =>
  Math.max(
    0,
    rows.findIndex((row) => row.availability.kind === 'ready'),
  );

export function Composer(props: ComposerProps) {
  const { draft, busy, disabled = false, onDraft, onSend, onStop, mode, facts, answer, commands } = props;
  const field = useRef<HTMLTextAreaElement>(null);
  const modeChip = useRef<HTMLButtonElement>(null);
  const answerChip = useRef<HTMLButtonElement>(null);
  const modelChip = useRef<HTMLButtonElement>(null);
  const [tall, setTall] = useState(false);
  const [dialog, setDialog] = useState<'mode' | 'model' | 'answer' | undefined>();
  // The draft the menu was closed for with Escape; typing on opens it again.
  const [dismissed, setDismissed] = useState<string | undefined>();
  const [highlight, setHighlight] = useState<{ draft: string; index: number } | undefined>();
  const empty = draft.trim() === '';
  const attached = props.attach?.attached ?? false;
  const reading = props.attach?.reading ?? false;
  // A file alone can be sent; nothing is sent while one is being read.
  const canSend = (!empty || attached) && !reading && !disabled;
  const kloak = mode === 'protected';

  const context: SlashContext = useMemo(
    () => ({ mode, ...facts, hasReply: props.hasReply, hasTable: props.hasTable }),
    [mode, facts, props.hasReply, props.hasTable],
  );
  const actions: SlashActions = useMemo(() => ({ ...commands, setDraft: onDraft }), [commands, onDraft]);
  const rows = useMemo(
    () =>
      dismissed === draft
        ? []
        : slashCommands(draft, context).filter((row) => slashCommandWired(row.command.id, actions)),
    [draft, dismissed, context, actions],
  );
  const menuOpen = rows.length > 0;
  const active = highlight?.draft === draft ? Math.min(highlight.index, rows.length - 1) : firstReady(rows);

  // The field grows with its text between its two limits, measured again once the form's layout
  // changed its width. Expanded, it stays so until the text is shorter than when it grew: the
  // wider field would fit it on one line again, and the two layouts would take turns. An empty
  // field is one line high: nothing is measured or scrolled (either forces a layout, and the
  // layout clamps an empty field's scroll to its top), so the screen's first drawing, whose
  // first layout is long, is not forced inside its commit.
  const tallFrom = useRef<number | undefined>(undefined);
  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    if (draft === '') {
      element.style.height = `${MIN_HEIGHT}px`;
      tallFrom.current = undefined;
      setTall(false);
      return;
    }
    element.style.height = 'auto';
    const height = Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, element.scrollHeight));
    element.style.height = `${height}px`;
    // A text that fits shows from its first line, never scrolled part of a line down.
    if (element.scrollHeight <= height) element.scrollTop = 0;
    if (tallFrom.current !== undefined && draft.length < tallFrom.current) tallFrom.current = undefined;
    if (element.scrollHeight > MIN_HEIGHT + EXPANDED_SLACK) tallFrom.current ??= draft.length;
    setTall(tallFrom.current !== undefined);
  }, [draft, tall]);

  const submit = () => {
    if (busy) onStop();
    else if (canSend) onSend();
  };

  const run = (row: SlashRow | undefined) => {
    if (!row) return;
    runSlashCommand(row.command.id, context, actions);
    field.current?.focus();
  };

  // With the menu open, its keys come first; a disabled row swallows Enter and Tab.
  const menuKey = (event: KeyboardEvent<HTMLTextAreaElement>): boolean => {
    if (!menuOpen || event.nativeEvent.isComposing) return false;
    const move = (step: number) => setHighlight({ draft, index: (active + step + rows.length) % rows.length });
    switch (event.key) {
      case 'ArrowDown':
        move(1);
        return true;
      case 'ArrowUp':
        move(-1);
        return true;
      case 'Escape':
        setDismissed(draft);
        return true;
      case 'Enter':
      case 'Tab':
        if (event.shiftKey) return false;
        if (rows[active]?.availability.kind === 'ready') run(rows[active]);
        return true;
      default:
        return false;
    }
  };

  const closeDialog = (chip: RefObject<HTMLButtonElement | null>) => {
    setDialog(undefined);
    chip.current?.focus();
  };

  const chipLabel = answerChipLabel(answer.effort, answer.level);
  const menuId = 'composer-slash-menu';

  return (
    <>
      {kloak && !facts.automaticDetection && <p className="composer-note">{translate('privacy.detection.offLine')}</p>}
      <form
        className={draft.includes('\n') || tall ? 'composer expanded' : 'composer'}
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        {menuOpen && (
          <ul id={menuId} className="slash-menu" role="listbox" aria-label={translate('slash.title')}>
            <li className="slash-title" role="presentation">
              {translate('slash.title')}
            </li>
            {rows.map((row, index) => {
              const off = row.availability.kind === 'disabled';
              return (
                <li
                  key={row.command.id}
                  id={`${menuId}-${row.command.id}`}
                  role="option"
                  className={index === active ? 'slash-item active' : 'slash-item'}
                  aria-selected={index === active}
                  aria-disabled={off}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => !off && run(row)}
                >
                  <span className="slash-name">{`/${row.command.names[0]}`}</span>
                  <span className="slash-desc">{translate(row.command.description)}</span>
                  {row.availability.kind === 'disabled' && (
                    <span className="slash-reason">{translate(row.availability.reason)}</span>
                  )}
                </li>
              );
            })}
          </ul>
        )}
        <textarea
          ref={field}
          className="composer-field"
          role="combobox"
          aria-label={translate('chrome.composer.a11y')}
          aria-autocomplete="list"
          aria-expanded={menuOpen}
          aria-controls={menuOpen ? menuId : undefined}
          aria-activedescendant={menuOpen && rows[active] ? `${menuId}-${rows[active].command.id}` : undefined}
          placeholder={translate(placeholderKey(props.attach, facts.ownModel))}
          value={draft}
          rows={1}
          onChange={(event) => onDraft(event.target.value)}
          onPaste={props.onPaste}
          onKeyDown={(event) => {
            if (menuKey(event)) {
              event.preventDefault();
              return;
            }
            if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
              event.preventDefault();
              submit();
            }
          }}
        />
        <div className="composer-tools">
          {props.attach && (
            <AttachButton
              attach={props.attach}
              kloak={kloak}
              disabled={busy || reading || disabled}
              onMenuOpenChange={props.onMenuOpenChange}
            />
          )}
          <Tooltip text={translate('chrome.modeChip.title')}>
            {(tip) => (
              <button
                ref={modeChip}
                id="mode-pill"
                type="button"
                className={kloak ? 'chip kloak' : 'chip direct'}
                aria-label={translate(kloak ? 'chrome.modeChip.kloakA11y' : 'chrome.modeChip.directA11y')}
                {...tip}
                aria-haspopup="dialog"
                disabled={!facts.directAvailable}
                onClick={() => setDialog('mode')}
              >
                {translate(kloak ? 'chats.mode.kloak' : 'chats.mode.direct')}
              </button>
            )}
          </Tooltip>
          {props.onChooseModel && (
            <Tooltip text={translate('chooser.title')}>
              {(tip) => (
                <button
                  ref={modelChip}
                  type="button"
                  className={facts.ownModel ? 'chip model-chip' : 'chip model-chip external'}
                  aria-label={translate('chooser.chipA11y', { model: modelTitle(facts.model) })}
                  {...tip}
                  aria-haspopup="dialog"
                  onClick={() => setDialog('model')}
                >
                  {modelTitle(facts.model)}
                </button>
              )}
            </Tooltip>
          )}
          <button
            ref={answerChip}
            type="button"
            className="chip"
            aria-label={chipLabel.a11y}
            aria-haspopup="dialog"
            onClick={() => setDialog('answer')}
          >
            {chipLabel.text}
          </button>
          {props.dictation && <DictationButton {...props.dictation} />}
        </div>
        {busy ? (
          <button type="submit" className="composer-send stop" aria-label={translate('chrome.stop')}>
            ■
          </button>
        ) : (
          <button type="submit" className="composer-send" aria-label={translate('chrome.send')} disabled={!canSend}>
            {translate('chrome.send')}
          </button>
        )}
        {dialog === 'mode' && (
          <ModeChooserDialog
            mode={mode}
            automaticDetection={facts.automaticDetection}
            webSearch={props.kloakWebSearch}
            onWebSearch={props.onKloakWebSearch}
            onChoose={(chosen) => {
              closeDialog(modeChip);
              commands.chooseMode(chosen);
            }}
            onClose={() => closeDialog(modeChip)}
          />
        )}
        {dialog === 'model' && props.onChooseModel && (
          <ModelChooserDialog
            models={facts.models}
            current={facts.model}
            busy={busy}
            onChoose={(id) => {
              closeDialog(modelChip);
              props.onChooseModel?.(id);
            }}
            onClose={() => closeDialog(modelChip)}
          />
        )}
        {dialog === 'answer' && (
          <AnswerSettingsDialog
            answer={answer}
            effortReady={facts.effortReady}
            thoroughAvailable={facts.thoroughAvailable}
            busy={busy}
            onChoose={props.onAnswer}
            onClose={() => closeDialog(answerChip)}
          />
        )}
      </form>
    </>
  );
}

function DictationButton({ dictating, onToggle }: { dictating: boolean; onToggle: () => void }) {
  const label = dictating ? macTexts().stopDictation : macTexts().dictate;
  return (
    <button
      type="button"
      className={dictating ? 'pill-btn mac-dictating' : 'pill-btn'}
      aria-pressed={dictating}
      aria-label={label}
      // No tooltip: it would only repeat the label, over the label.
      onClick={onToggle}
    >
      {label}
    </button>
  );
}
