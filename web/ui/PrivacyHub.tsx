// The document review before a Kloak send: a hub with the two cards, the protected-term screen,
// the Kloak Detection screen and the confirm screen. Escape goes back one screen, or cancels
// the review from the hub.
import { useEffect, useId, useRef, useState, type MutableRefObject, type ReactNode } from 'react';
import { translate } from '../i18n/index';
import {
  type AddTermResult,
  type ReviewChoice,
  type ReviewFinding,
  type ReviewProposal,
  toDisplayPlaceholders,
} from '../kloak/index';
import { DialogFrame } from '../widgets/DialogFrame';
import {
  type Choices,
  type FindingFilter,
  type HubScreen,
  FINDING_FILTERS,
  canSendAsWritten,
  confirmLines,
  hubCounts,
  isProtected,
  keptChoices,
  moreFindingsLine,
  submittedChoices,
  toggled,
  visibleFindings,
  withBulk,
} from './privacy_hub';
import { KloakMark } from '../widgets/KloakMark';
import { LockMark } from './LockMark';
import { DialogActions } from '../widgets/DialogActions';

export interface PrivacyHubProps {
  filename: string;
  rows: readonly ReviewFinding[];
  extras: readonly ReviewProposal[];
  automaticEnabled: boolean;
  onSubmit: (choices: Map<string, ReviewChoice>, bulk: boolean) => void;
  onCancel: () => void;
  // Adds and saves a protected term for this document.
  onAddTerm: (phrase: string) => Promise<AddTermResult>;
  onRemoveTerms: (terms: readonly string[]) => Promise<void>;
  onRescan: () => Promise<void>;
}

type Escape = MutableRefObject<(() => void) | undefined>;

const kindWord = () => translate('privacy.hub.kind.document');

const FILTER_KEYS: Record<FindingFilter, string> = {
  all: 'privacy.hub.kloak.all',
  high: 'privacy.hub.kloak.high',
  medium: 'privacy.hub.kloak.medium',
  low: 'privacy.hub.kloak.low',
};

const TERM_RESULT_KEYS: Record<AddTermResult, string> = {
  added: 'privacy.hub.terms.added',
  duplicate: 'privacy.review.duplicate',
  not_found: 'privacy.hub.terms.notFound',
};

function rowName(row: ReviewFinding, kept: boolean): string {
  const original = `${row.original}, ${toDisplayPlaceholders(row.token)}`;
  return translate(kept ? 'privacy.review.protectedName' : 'privacy.review.asWrittenName', { original });
}

// A heading that takes the focus when its screen opens, so a reader hears where it is.
function ScreenTitle({ id, children }: { id: string; children: ReactNode }) {
  const ref = useRef<HTMLHeadingElement>(null);
  useEffect(() => ref.current?.focus({ preventScroll: true }), []);
  return (
    <h2 id={id} ref={ref} className="or-title" tabIndex={-1}>
      {children}
    </h2>
  );
}

function FindingRow({
  row,
  kept,
  onToggle,
}: {
  row: ReviewFinding;
  kept: boolean;
  onToggle?: (row: ReviewFinding) => void;
}) {
  return (
    <li className={kept ? 'hub-finding' : 'hub-finding off'} aria-label={rowName(row, kept)}>
      <span className="hub-finding-original">{row.original}</span>
      <span className="pii-pill">{toDisplayPlaceholders(row.token)}</span>
      {onToggle && canSendAsWritten(row) ? (
        <button type="button" className="chip hub-chip" onClick={() => onToggle(row)}>
          {translate(kept ? 'privacy.hub.kloak.remove' : 'privacy.hub.kloak.restore')}
        </button>
      ) : (
        <span className="hub-finding-state" aria-hidden="true">
          {row.locked ? <LockMark /> : '✓'}
        </span>
      )}
    </li>
  );
}

function HubHome({
  titleId,
  filename,
  terms,
  kept,
  total,
  onOpen,
  onCancel,
}: {
  titleId: string;
  filename: string;
  terms: number;
  kept: number;
  total: number;
  onOpen: (screen: HubScreen) => void;
  onCancel: () => void;
}) {
  return (
    <>
      <ScreenTitle id={titleId}>{translate('privacy.hub.title')}</ScreenTitle>
      <p className="hub-file">{filename || translate('privacy.hub.attached')}</p>
      <p className="or-body">{translate('privacy.hub.check')}</p>
      <button type="button" className="hub-card" onClick={() => onOpen('terms')}>
        <span className="hub-card-title">{translate('privacy.terms.title')}</span>
        <span className="hub-card-line">
          {translate('privacy.hub.termsMatched', { count: terms, kind: kindWord() })}
        </span>
        <span className="hub-card-side" aria-hidden="true">
          ›
        </span>
      </button>
      <button type="button" className="hub-card" onClick={() => onOpen('kloak')}>
        <span className="hub-card-title">
          <KloakMark className="icon hub-mark" /> {translate('privacy.hub.detection')} ·{' '}
          <span className="hub-beta">{translate('privacy.detection.beta')}</span>
        </span>
        <span className="hub-card-line">{translate('privacy.hub.protectedOf', { protected: kept, total })}</span>
        <span className="hub-card-side">{translate('privacy.hub.review')}</span>
      </button>
      <div className="or-actions">
        <button type="button" className="link-btn hub-cancel" onClick={onCancel}>
          {translate('common.cancel')}
        </button>
        <button type="button" className="or-go" onClick={() => onOpen('confirm')}>
          {translate('privacy.hub.continue')}
        </button>
      </div>
    </>
  );
}

function TermsScreen({
  titleId,
  rows,
  escape,
  onAddTerm,
  onRemoveTerms,
  onDone,
}: {
  titleId: string;
  rows: readonly ReviewFinding[];
  escape: Escape;
  onAddTerm: PrivacyHubProps['onAddTerm'];
  onRemoveTerms: PrivacyHubProps['onRemoveTerms'];
  onDone: () => void;
}) {
  const [phrase, setPhrase] = useState('');
  const [status, setStatus] = useState('');
  const [busy, setBusy] = useState(false);
  // Terms saved during this visit, taken back by Cancel.
  const [added, setAdded] = useState<string[]>([]);
  const termRows = rows.filter((row) => row.source === 'custom');

  const add = async () => {
    const term = phrase.trim();
    if (!term || busy) return;
    setBusy(true);
    try {
      const result = await onAddTerm(term);
      setStatus(translate(TERM_RESULT_KEYS[result], { term, kind: kindWord() }));
      if (result === 'added') {
        setAdded((list) => [...list, term]);
        setPhrase('');
      }
    } finally {
      setBusy(false);
    }
  };
  const cancel = async () => {
    setBusy(true);
    try {
      await onRemoveTerms(added);
    } finally {
      onDone();
    }
  };
  escape.current = () => void cancel();

  return (
    <>
      <ScreenTitle id={titleId}>{translate('privacy.terms.title')}</ScreenTitle>
      <p className="or-body">{translate('privacy.hub.terms.lead')}</p>
      <form
        className="hub-term-form"
        aria-label={translate('privacy.hub.terms.form')}
        onSubmit={(event) => {
          event.preventDefault();
          void add();
        }}
      >
        <input
          type="text"
          value={phrase}
          placeholder={translate('privacy.hub.terms.placeholder')}
          aria-label={translate('privacy.hub.terms.placeholder')}
          onChange={(event) => setPhrase(event.target.value)}
          onKeyDown={(event) => {
            // Enter while an input method is composing picks a candidate, not the term.
            if (event.key === 'Enter' && event.nativeEvent.isComposing) event.preventDefault();
          }}
        />
        <button
          type="submit"
          className="or-go hub-add"
          aria-label={translate('privacy.hub.terms.add')}
          disabled={busy || phrase.trim() === ''}
        >
          +
        </button>
      </form>
      {status && (
        <p className="or-note" role="status">
          {status}
        </p>
      )}
      {termRows.length === 0 ? (
        <p className="or-note">{translate('privacy.hub.terms.none')}</p>
      ) : (
        <ul className="hub-findings">
          {termRows.map((row) => (
            <FindingRow key={row.original} row={row} kept />
          ))}
        </ul>
      )}
      <DialogActions
        cancel={{ label: translate('common.cancel'), disabled: busy, onClick: () => void cancel() }}
        confirm={{ label: translate('common.save'), disabled: busy, onClick: onDone }}
      />
    </>
  );
}

function TurnOffAsk({ onKeep, onTurnOff }: { onKeep: () => void; onTurnOff: () => void }) {
  const bodyId = useId();
  return (
    <DialogFrame className="hub-ask" role="alertdialog" describedBy={bodyId} labelledBy={bodyId} onEscape={onKeep}>
      <p id={bodyId} className="or-body">
        {translate('privacy.hub.kloak.confirmBody')}
      </p>
      <div className="or-actions">
        <button type="button" className="or-go" autoFocus onClick={onKeep}>
          {translate('privacy.hub.kloak.keepOn')}
        </button>
        <button type="button" className="ghost" onClick={onTurnOff}>
          {translate('privacy.hub.kloak.turnOff')}
        </button>
      </div>
    </DialogFrame>
  );
}

function KloakScreen({
  titleId,
  rows,
  extras,
  choices,
  bulk,
  escape,
  onRescan,
  onSave,
  onDone,
}: {
  titleId: string;
  rows: readonly ReviewFinding[];
  extras: readonly ReviewProposal[];
  choices: Choices;
  bulk: boolean;
  escape: Escape;
  onRescan: () => Promise<void>;
  onSave: (choices: Map<string, ReviewChoice>, bulk: boolean) => void;
  onDone: () => void;
}) {
  const switchId = useId();
  const hintId = useId();
  const [draft, setDraft] = useState(() => new Map(choices));
  const [on, setOn] = useState(bulk);
  const [asking, setAsking] = useState(false);
  const [query, setQuery] = useState('');
  const [filter, setFilter] = useState<FindingFilter>('all');
  const [scanning, setScanning] = useState(false);
  useEffect(() => setDraft((old) => keptChoices(rows, old)), [rows]);
  escape.current = onDone;

  const counts = hubCounts(rows, extras, draft, on);
  const shown = visibleFindings(rows, query, filter);
  const more = moreFindingsLine(extras.length);
  const setBulk = (next: boolean) => {
    setAsking(false);
    setOn(next);
    setDraft((old) => withBulk(rows, old, next));
  };
  const rescan = async () => {
    setScanning(true);
    try {
      await onRescan();
    } finally {
      setScanning(false);
    }
  };

  return (
    <>
      <ScreenTitle id={titleId}>
        <KloakMark className="icon hub-mark" /> {translate('privacy.hub.detection')}
      </ScreenTitle>
      <div className="set-row">
        <div>
          <label className="set-label" htmlFor={switchId}>
            {translate('privacy.hub.kloak.switch')}
          </label>
          <p className="set-hint" id={hintId}>
            {translate(on ? 'privacy.hub.kloak.on' : 'privacy.hub.kloak.off')}
          </p>
        </div>
        <input
          id={switchId}
          type="checkbox"
          role="switch"
          checked={on}
          aria-describedby={hintId}
          onChange={(event) => (event.target.checked ? setBulk(true) : setAsking(true))}
        />
      </div>
      {asking && <TurnOffAsk onKeep={() => setAsking(false)} onTurnOff={() => setBulk(false)} />}
      {on ? (
        <>
          <input
            type="search"
            className="hub-search"
            value={query}
            placeholder={translate('privacy.hub.kloak.search')}
            aria-label={translate('privacy.hub.kloak.search')}
            onChange={(event) => setQuery(event.target.value)}
          />
          <div className="seg hub-filters" role="group" aria-label={translate('privacy.hub.detection')}>
            {FINDING_FILTERS.map((item) => (
              <button
                key={item}
                type="button"
                className={item === filter ? 'seg-item on' : 'seg-item'}
                aria-pressed={item === filter}
                onClick={() => setFilter(item)}
              >
                {translate(FILTER_KEYS[item])}
              </button>
            ))}
          </div>
          <p className="or-note" role="status">
            {translate('privacy.hub.protectedOf', { protected: counts.protected, total: counts.total })}
          </p>
          {shown.length === 0 ? (
            <p className="or-note">{translate('privacy.hub.kloak.noMatch')}</p>
          ) : (
            <ul className="hub-findings">
              {shown.map((row) => (
                <FindingRow
                  key={row.original}
                  row={row}
                  kept={isProtected(row, draft, on)}
                  onToggle={(target) => setDraft((old) => toggled(old, target))}
                />
              ))}
            </ul>
          )}
          {more && <p className="or-note">{translate(more.key, { count: more.count })}</p>}
          <button
            type="button"
            className="hub-rescan"
            disabled={scanning}
            aria-busy={scanning}
            onClick={() => void rescan()}
          >
            {translate('privacy.hub.kloak.rescan', { kind: kindWord() })}
          </button>
        </>
      ) : (
        <>
          <p className="or-note">{translate('privacy.hub.kloak.disabled')}</p>
          {rows.some((row) => row.locked) && (
            // Card, bank and ID numbers are masked whatever the switch says.
            <ul className="hub-findings">
              {rows
                .filter((row) => row.locked)
                .map((row) => (
                  <FindingRow key={row.original} row={row} kept />
                ))}
            </ul>
          )}
        </>
      )}
      <DialogActions
        cancel={{ label: translate('common.cancel'), onClick: onDone }}
        confirm={{ label: translate('common.save'), onClick: () => onSave(draft, on) }}
      />
    </>
  );
}

function ConfirmScreen({
  titleId,
  lines,
  escape,
  onBack,
  onSubmit,
}: {
  titleId: string;
  lines: ReturnType<typeof confirmLines>;
  escape: Escape;
  onBack: () => void;
  onSubmit: () => void;
}) {
  escape.current = onBack;
  return (
    <>
      <ScreenTitle id={titleId}>{translate('privacy.hub.confirm.title')}</ScreenTitle>
      <p className="or-body">{translate('privacy.hub.confirm.lead')}</p>
      <ul className="hub-summary">
        {lines.map((line) => (
          <li key={line.key}>{translate(line.key, line.count === undefined ? {} : { count: line.count })}</li>
        ))}
      </ul>
      <p className="or-note">{translate('privacy.hub.confirm.note')}</p>
      <DialogActions
        cancel={{ label: translate('common.back'), onClick: onBack }}
        confirm={{ label: translate('privacy.hub.confirm.submit'), onClick: onSubmit }}
      />
    </>
  );
}

export function PrivacyHub({
  filename,
  rows,
  extras,
  automaticEnabled,
  onSubmit,
  onCancel,
  onAddTerm,
  onRemoveTerms,
  onRescan,
}: PrivacyHubProps) {
  const titleId = useId();
  const [screen, setScreen] = useState<HubScreen>('hub');
  const [choices, setChoices] = useState<Map<string, ReviewChoice>>(() => new Map());
  const [bulk, setBulk] = useState(automaticEnabled);
  const escape: Escape = useRef(undefined);
  useEffect(() => setChoices((old) => keptChoices(rows, old)), [rows]);

  const counts = hubCounts(rows, extras, choices, bulk);
  const home = () => setScreen('hub');
  if (screen === 'hub') escape.current = onCancel;

  return (
    <div className="or-modal hub-modal" onClick={(event) => event.target === event.currentTarget && onCancel()}>
      <DialogFrame labelledBy={titleId} className="or-card hub" onEscape={() => escape.current?.()}>
        {screen === 'hub' && (
          <HubHome
            titleId={titleId}
            filename={filename}
            terms={counts.terms}
            kept={counts.protected}
            total={counts.total}
            onOpen={setScreen}
            onCancel={onCancel}
          />
        )}
        {screen === 'terms' && (
          <TermsScreen
            titleId={titleId}
            rows={rows}
            escape={escape}
            onAddTerm={onAddTerm}
            onRemoveTerms={onRemoveTerms}
            onDone={home}
          />
        )}
        {screen === 'kloak' && (
          <KloakScreen
            titleId={titleId}
            rows={rows}
            extras={extras}
            choices={choices}
            bulk={bulk}
            escape={escape}
            onRescan={onRescan}
            onSave={(next, on) => {
              setChoices(next);
              setBulk(on);
              home();
            }}
            onDone={home}
          />
        )}
        {screen === 'confirm' && (
          <ConfirmScreen
            titleId={titleId}
            lines={confirmLines(counts, bulk)}
            escape={escape}
            onBack={home}
            onSubmit={() => onSubmit(submittedChoices(rows, choices, bulk), bulk)}
          />
        )}
      </DialogFrame>
    </div>
  );
}
