// The chat-history import on the settings page: choose or drop the export, see what it holds,
// pick Direct or Kloak, follow the progress, and remove an earlier import. The worker does the
// reading; this only draws the states and hands the choices on.
import { useCallback, useEffect, useRef, useState, type DragEvent } from 'react';
import { formatDate, translate } from '../i18n/index';
import {
  countRemovable,
  formatSpace,
  kloakEstimate,
  loadImportState,
  previewImport,
  removableChats,
  removeImportBatch,
  runImport,
  spaceNeeded,
  type ImportDeps,
  type ImportState,
  type PreviewOutcome,
  type RunHandle,
} from './import_client';
import type { ImportHandoff } from './import_handoff';
import type { KloakImportConfig } from './import_records';
import type { ImportPreview, RunResult } from './import_worker';
import { DialogFrame } from '../widgets/DialogFrame';

export type StorageFacts = { estimate(): Promise<{ quota?: number; usage?: number }>; persist(): Promise<boolean> };

export type ImportPanelProps = {
  deps: ImportDeps;
  kloak?: KloakImportConfig;
  storage?: StorageFacts;
  onImported?: () => void;
  onOpenChats?: () => void;
  /** Where export files dropped on the window wait for the panel. */
  handoff?: ImportHandoff;
};

type Phase =
  | { kind: 'idle' }
  | { kind: 'reading' }
  | { kind: 'preview'; files: File[]; outcome: PreviewOutcome | null }
  | { kind: 'importing'; done: number; total: number }
  | { kind: 'finished'; result: RunResult | null; kloakLimited: boolean };

const SOURCE_NAMES = { chatgpt: 'ChatGPT', claude: 'Claude' } as const;
const sourcesOf = (providers: readonly ('chatgpt' | 'claude')[]) => providers.map((p) => SOURCE_NAMES[p]).join(' + ');

/** What a preview's error says; missing parts are named. */
export function previewErrorText(preview: ImportPreview): string | null {
  if (preview.error === 'missing_parts' || (preview.missingParts.length > 0 && preview.chats === 0))
    return translate('import.error.missingPart', { names: preview.missingParts.join(', ') });
  if (preview.error === 'broken_zip') return translate('import.error.broken');
  if (preview.error === 'claude_code') return translate('import.error.claudeCode');
  if (preview.error === 'too_large') return translate('import.error.tooLarge');
  if (preview.error) return translate('import.error.notExport');
  return null;
}

export const newChatsOf = (preview: ImportPreview) =>
  Math.max(0, preview.chats - preview.alreadyImported - preview.overCeiling);

function PreviewFacts({ preview }: { preview: ImportPreview }) {
  const skipped = preview.skipped.empty + preview.skipped.malformed + preview.skipped.tooLarge;
  const lines: string[] = [translate('import.found', { count: preview.chats, source: sourcesOf(preview.providers) })];
  if (preview.firstAt && preview.lastAt)
    lines.push(translate('import.range', { first: formatDate(preview.firstAt), last: formatDate(preview.lastAt) }));
  if (preview.missingParts.length)
    lines.push(translate('import.error.missingPart', { names: preview.missingParts.join(', ') }));
  if (preview.pictures + preview.files > 0)
    lines.push(translate('import.media', { pictures: preview.pictures, files: preview.files }));
  if (preview.alreadyImported) lines.push(translate('import.already', { count: preview.alreadyImported }));
  if (preview.newerCopies) lines.push(translate('import.newer', { count: preview.newerCopies }));
  if (preview.overCeiling) lines.push(translate('import.ceiling', { count: preview.overCeiling }));
  if (skipped) lines.push(translate('import.skipped', { count: skipped }));
  return (
    <ul className="import-facts">
      {lines.map((line) => (
        <li key={line}>{line}</li>
      ))}
    </ul>
  );
}

function Choice<T extends string>(props: {
  name: string;
  legend: string;
  options: { value: T; label: string; hint?: string }[];
  chosen: T;
  onChange: (value: T) => void;
}) {
  return (
    <fieldset className="import-choice">
      <legend className="set-label">{props.legend}</legend>
      {props.options.map((option) => (
        <label key={option.value} className="import-option">
          <input
            type="radio"
            name={props.name}
            value={option.value}
            checked={props.chosen === option.value}
            onChange={() => props.onChange(option.value)}
          />
          <span>
            {option.label}
            {option.hint && <span className="set-hint">{option.hint}</span>}
          </span>
        </label>
      ))}
    </fieldset>
  );
}

export function ImportPanel({ deps, kloak, storage, onImported, onOpenChats, handoff }: ImportPanelProps) {
  const [phase, setPhase] = useState<Phase>({ kind: 'idle' });
  const [state, setState] = useState<ImportState>({ v: 1, pending: null, runs: [] });
  const [mode, setMode] = useState<'direct' | 'kloak'>('direct');
  const [hardIds, setHardIds] = useState<'remove' | 'keep'>('remove');
  const [mayClear, setMayClear] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [estimate, setEstimate] = useState<string | null>(null);
  const [kloakLimited, setKloakLimited] = useState(false);
  const [confirmRemove, setConfirmRemove] = useState<{ batchId: string; count: number } | null>(null);
  // How many chats of each import are left to remove; one with none offers no removal.
  const [removable, setRemovable] = useState<Readonly<Record<string, number>>>({});
  const input = useRef<HTMLInputElement>(null);
  const run = useRef<RunHandle | null>(null);
  const lastFiles = useRef<File[]>([]);
  const busy = phase.kind === 'reading' || phase.kind === 'importing';

  const refreshState = useCallback(() => {
    void Promise.all([loadImportState(deps), deps.listChats().catch(() => [])]).then(([next, chats]) => {
      setState(next);
      setRemovable(
        Object.fromEntries(next.runs.map((r) => [r.batchId, removableChats(chats, r.batchId).removable.length])),
      );
    });
  }, [deps]);
  const canRemove = (batchId: string) => (removable[batchId] ?? 0) > 0;
  useEffect(refreshState, [refreshState]);

  const read = useCallback(
    async (files: File[]) => {
      if (files.length === 0) return;
      lastFiles.current = files;
      setNotice(null);
      setEstimate(null);
      setPhase({ kind: 'reading' });
      const outcome = await previewImport(files, undefined, deps);
      setMode('direct');
      setHardIds('remove');
      setPhase({ kind: 'preview', files, outcome });
    },
    [deps],
  );

  // Files handed in from the window start reading when nothing else runs.
  const phaseRef = useRef(phase);
  phaseRef.current = phase;
  useEffect(() => {
    const start = (files: File[]) => {
      const kind = phaseRef.current.kind;
      if (files.length && (kind === 'idle' || kind === 'finished' || kind === 'preview')) void read(files);
    };
    if (!handoff) return undefined;
    start(handoff.take());
    return handoff.listen(start);
  }, [read, handoff]);

  const chooseMode = async (next: 'direct' | 'kloak') => {
    setMode(next);
    if (next !== 'kloak' || phase.kind !== 'preview' || !phase.outcome || estimate) return;
    // The time estimate is measured when Kloak is chosen.
    const sampled = await previewImport(phase.files, kloak ?? {}, deps);
    if (!sampled?.preview.kloakSample) return;
    setKloakLimited(sampled.kloakLimited);
    const { key, count } = kloakEstimate(sampled.preview.chars, sampled.preview.kloakSample);
    setEstimate(translate(key, { count }));
  };

  const start = async (outcome: PreviewOutcome, files: File[]) => {
    const resume = state.pending && state.pending.fingerprint === outcome.fingerprint ? state.pending : null;
    if (storage) {
      const known = await storage.estimate().catch(() => ({}) as { quota?: number; usage?: number });
      const needed = spaceNeeded(outcome.preview.chars);
      if (typeof known.quota === 'number' && typeof known.usage === 'number' && known.quota - known.usage < needed) {
        setNotice(translate('import.error.space', { size: formatSpace(needed) }));
        return;
      }
      setMayClear(!(await storage.persist().catch(() => false)));
    }
    const total = resume ? Math.max(0, resume.total - resume.imported) : newChatsOf(outcome.preview);
    setPhase({ kind: 'importing', done: 0, total });
    const handle = runImport(
      files,
      {
        mode: resume ? (resume.mode === 'kloak' ? 'kloak' : 'direct') : mode,
        kloak: kloak ?? {},
        hardIds: resume ? resume.hardIds : hardIds,
        preview: outcome.preview,
        fingerprint: outcome.fingerprint,
        resume,
        onProgress: (done, all) => setPhase({ kind: 'importing', done, total: all }),
      },
      deps,
    );
    run.current = handle;
    const result = await handle.done;
    run.current = null;
    setPhase({ kind: 'finished', result, kloakLimited: handle.kloakLimited() });
    refreshState();
    if (result && result.imported > 0) onImported?.();
  };

  const askRemove = async (batchId: string) => {
    const count = await countRemovable(batchId, deps);
    setRemovable((known) => ({ ...known, [batchId]: count }));
    if (count > 0) setConfirmRemove({ batchId, count });
  };
  const remove = async () => {
    if (!confirmRemove) return;
    const { batchId } = confirmRemove;
    const { removed } = await removeImportBatch(batchId, deps).catch(() => ({ removed: 0, kept: 0 }));
    setConfirmRemove(null);
    // The result of the import just removed says nothing true any more.
    setPhase((now) => (now.kind === 'finished' && now.result?.checkpoint.batchId === batchId ? { kind: 'idle' } : now));
    setNotice(translate('import.removed', { count: removed }));
    refreshState();
    onImported?.();
  };

  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.stopPropagation();
    if (!busy) void read([...event.dataTransfer.files]);
  };

  const picker = (
    <>
      <p className="import-drop">{translate('import.drop')}</p>
      <button type="button" className="primary" onClick={() => input.current?.click()}>
        {translate('import.choose')}
      </button>
      <input
        ref={input}
        type="file"
        hidden
        multiple
        accept=".zip,.json,application/zip,application/json"
        onChange={(event) => {
          const files = [...(event.target.files ?? [])];
          event.target.value = '';
          void read(files);
        }}
      />
    </>
  );

  let body: React.ReactNode;
  if (phase.kind === 'idle') {
    body = (
      <>
        <p>{translate('import.lead')}</p>
        <p className="set-hint">{translate('import.howChatgpt')}</p>
        <p className="set-hint">{translate('import.howClaude')}</p>
        {state.pending && (
          <p className="notice">
            {translate('import.resume', {
              done: state.pending.imported,
              total: state.pending.total,
              count: state.pending.total,
            })}
          </p>
        )}
        {picker}
      </>
    );
  } else if (phase.kind === 'reading') {
    body = (
      <p role="status" className="import-status">
        {translate('import.reading')}
      </p>
    );
  } else if (phase.kind === 'preview') {
    const outcome = phase.outcome;
    const error = outcome ? previewErrorText(outcome.preview) : translate('import.error.notExport');
    if (!outcome || error) {
      body = (
        <>
          <p role="alert" className="notice danger">
            {error}
          </p>
          <div className="import-actions">
            <button type="button" onClick={() => setPhase({ kind: 'idle' })}>
              {translate('import.cancel')}
            </button>
          </div>
        </>
      );
    } else {
      const preview = outcome.preview;
      const matching = state.pending?.fingerprint === outcome.fingerprint ? state.pending : null;
      const other = state.pending && !matching ? state.pending : null;
      const count = matching ? Math.max(0, matching.total - matching.imported) : newChatsOf(preview);
      body = (
        <>
          <PreviewFacts preview={preview} />
          {other && (
            <div className="notice warn">
              <p>{translate('import.resumeWrong')}</p>
              <button
                type="button"
                className="link-btn"
                onClick={() => {
                  const next = { ...state, pending: null };
                  void deps.writeImportState(next).then(refreshState);
                  setState(next);
                }}
              >
                {translate('import.startOver')}
              </button>
            </div>
          )}
          {count === 0 ? (
            <p className="notice ok" role="status">
              {translate('import.nothingNew')}
            </p>
          ) : (
            !matching && (
              <>
                <Choice
                  name="import-mode"
                  legend={translate('import.mode.title')}
                  chosen={mode}
                  onChange={(value) => void chooseMode(value)}
                  options={[
                    { value: 'direct', label: translate('import.mode.direct') },
                    {
                      value: 'kloak',
                      label: translate('import.mode.kloak'),
                      hint: mode === 'kloak' ? (estimate ?? undefined) : undefined,
                    },
                  ]}
                />
                {mode === 'kloak' && kloakLimited && <p className="set-hint">{translate('import.kloakLimited')}</p>}
                {mode === 'direct' && preview.hardIds > 0 && (
                  <Choice
                    name="import-hard-ids"
                    legend={translate('import.hardIds', { count: preview.hardIds })}
                    chosen={hardIds}
                    onChange={setHardIds}
                    options={[
                      { value: 'remove', label: translate('import.hardIds.remove') },
                      {
                        value: 'keep',
                        label: translate('import.hardIds.keep'),
                        hint: translate('import.hardIds.keepHint'),
                      },
                    ]}
                  />
                )}
              </>
            )
          )}
          <div className="import-actions">
            <button type="button" onClick={() => setPhase({ kind: 'idle' })}>
              {translate('import.cancel')}
            </button>
            {count > 0 && (
              <button type="button" className="primary" onClick={() => void start(outcome, phase.files)}>
                {translate('import.start', { count })}
              </button>
            )}
          </div>
        </>
      );
    }
  } else if (phase.kind === 'importing') {
    const percent = phase.total > 0 ? Math.min(100, Math.round((phase.done / phase.total) * 100)) : 0;
    body = (
      <>
        <p role="status" className="import-status">
          {translate('import.progress', { done: phase.done, total: phase.total, count: phase.total })}
        </p>
        <div
          className="import-bar"
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
          aria-label={translate('import.progress', { done: phase.done, total: phase.total, count: phase.total })}
        >
          <div className="import-bar-fill" style={{ width: `${percent}%` }} />
        </div>
        <p className="set-hint">{translate('import.keepOpenWeb')}</p>
        {mayClear && <p className="notice warn">{translate('import.mayClear')}</p>}
        <div className="import-actions">
          <button type="button" onClick={() => run.current?.stop()}>
            {translate('import.stop')}
          </button>
        </div>
      </>
    );
  } else {
    const result = phase.result;
    const lines: string[] = [];
    if (!result) lines.push(translate('import.error.failed'));
    else {
      if (result.stopped) lines.push(translate('import.stopped'));
      if (result.stopped || result.error)
        lines.push(
          translate('import.error.partial', {
            done: result.checkpoint.imported,
            total: result.checkpoint.total,
            count: result.checkpoint.total,
          }),
        );
      else lines.push(translate('import.done', { count: result.imported }));
      if (result.already) lines.push(translate('import.already', { count: result.already }));
      if (phase.kloakLimited) lines.push(translate('import.kloakLimited'));
      if (result.imported) lines.push(translate('import.localOnly'));
      if (result.failed) lines.push(translate('import.notImported', { count: result.failed }));
    }
    if (mayClear) lines.push(translate('import.mayClear'));
    const batchId = result?.checkpoint.batchId;
    body = (
      <>
        <ul className="import-facts" role="status">
          {lines.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
        <div className="import-actions">
          {batchId && result && result.imported > 0 && canRemove(batchId) && (
            <button type="button" className="danger" onClick={() => void askRemove(batchId)}>
              {translate('import.remove')}
            </button>
          )}
          <button type="button" onClick={() => setPhase({ kind: 'idle' })}>
            {translate('import.again')}
          </button>
          {onOpenChats && result && result.imported > 0 && (
            <button type="button" className="primary" onClick={onOpenChats}>
              {translate('import.openChats')}
            </button>
          )}
        </div>
      </>
    );
  }

  return (
    <section
      id="settings-import"
      className="set-card import-panel"
      aria-labelledby="import-title"
      onDragOver={(e) => e.preventDefault()}
      onDrop={onDrop}
    >
      <h3 className="set-label" id="import-title">
        {translate('chats.empty.import')}
      </h3>
      {body}
      {notice && (
        <p className="notice" role="status">
          {notice}
        </p>
      )}
      {confirmRemove && (
        <DialogFrame
          className="notice warn"
          role="alertdialog"
          label={translate('import.remove')}
          modal={false}
          onEscape={() => setConfirmRemove(null)}
        >
          <p>{translate('import.removeConfirm', { count: confirmRemove.count })}</p>
          <div className="import-actions">
            <button type="button" onClick={() => setConfirmRemove(null)}>
              {translate('import.cancel')}
            </button>
            <button type="button" className="danger" autoFocus onClick={() => void remove()}>
              {translate('import.remove')}
            </button>
          </div>
        </DialogFrame>
      )}
      {state.runs.length > 0 && (
        <div className="import-runs">
          <h4 className="set-label">{translate('import.list.title')}</h4>
          <ul>
            {state.runs.map((r) => (
              <li key={r.batchId} className="import-run">
                <span>
                  {translate('import.list.row', {
                    source: sourcesOf(r.providers),
                    date: formatDate(r.at),
                    count: r.imported,
                  })}
                </span>
                {canRemove(r.batchId) && (
                  <button type="button" className="link-btn" disabled={busy} onClick={() => void askRemove(r.batchId)}>
                    {translate('import.remove')}
                  </button>
                )}
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
