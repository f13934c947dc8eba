// The project screens of the rail: new project, rename, move a chat, and the project itself.
// They draw and report; the rail's owner changes the store.
import { useState, type ReactNode } from 'react';
import { formatNumber, translate } from '../i18n/index';
import { cutAtCodePoint } from '../lib/code_points';
import type { ChatMeta } from './chat_records';
import { ModalCard } from './ModalCard';
import { PROJECT_INSTRUCTIONS_LIMIT, PROJECT_NAME_LIMIT, cleanProjectName, type ProjectRecord } from './projects';
import type { ConversationMode } from './record';
import { DialogActions } from '../widgets/DialogActions';

// The project screens share the chat screen's modal frame.
function Card({
  labelId,
  title,
  onClose,
  children,
}: {
  labelId: string;
  title: string;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <ModalCard labelId={labelId} title={title} onDismiss={onClose}>
      {children}
    </ModalCard>
  );
}

const modeLabel = (mode: ConversationMode) =>
  translate(mode === 'protected' ? 'chats.mode.kloak' : 'chats.mode.direct');

export type NewProjectFields = { name: string; mode: ConversationMode; instructions: string };

export function NewProjectDialog({
  mode: initialMode,
  failed,
  onCreate,
  onCancel,
}: {
  mode: ConversationMode;
  failed?: boolean;
  onCreate: (fields: NewProjectFields) => void;
  onCancel: () => void;
}) {
  const [name, setName] = useState('');
  const [mode, setMode] = useState<ConversationMode>(initialMode);
  const [instructions, setInstructions] = useState('');
  const ready = cleanProjectName(name).length > 0;
  return (
    <Card labelId="project-new-title" title={translate('projects.new')} onClose={onCancel}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          if (ready) onCreate({ name: cleanProjectName(name), mode, instructions });
        }}
      >
        <label className="or-group">
          <span className="or-group-title">{translate('projects.name')}</span>
          <input
            autoFocus
            value={name}
            maxLength={PROJECT_NAME_LIMIT}
            onChange={(e) => setName(cutAtCodePoint(e.target.value, PROJECT_NAME_LIMIT))}
          />
        </label>
        <div className="or-group" role="radiogroup" aria-label={translate('chrome.mode.title')}>
          {(['open_research', 'protected'] as const).map((choice) => (
            <button
              key={choice}
              type="button"
              role="radio"
              aria-checked={mode === choice}
              className={`or-option${mode === choice ? ' on' : ''}`}
              onClick={() => setMode(choice)}
            >
              <span className="or-option-title">{modeLabel(choice)}</span>
              <span className="or-option-hint">
                {translate(choice === 'protected' ? 'projects.mode.kloakHint' : 'projects.mode.directHint')}
              </span>
            </button>
          ))}
        </div>
        <InstructionsField value={instructions} onChange={setInstructions} />
        {failed && (
          <p className="error-line" role="alert">
            {translate('projects.createFailed')}
          </p>
        )}
        <DialogActions
          cancel={{ label: translate('common.cancel'), onClick: onCancel }}
          confirm={{ label: translate('projects.create'), submit: true, disabled: !ready }}
        />
      </form>
    </Card>
  );
}

function InstructionsField({
  value,
  onChange,
  readOnly,
}: {
  value: string;
  onChange: (text: string) => void;
  readOnly?: boolean;
}) {
  return (
    <label className="or-group">
      <span className="or-group-title">{translate('projects.instructions')}</span>
      <textarea
        value={value}
        readOnly={readOnly}
        placeholder={translate('projects.instructions.hint')}
        onChange={(e) => onChange(cutAtCodePoint(e.target.value, PROJECT_INSTRUCTIONS_LIMIT))}
      />
      <span className="or-note">{`${formatNumber(value.length)} / ${formatNumber(PROJECT_INSTRUCTIONS_LIMIT)}`}</span>
    </label>
  );
}

export function InstructionsDialog({
  project,
  onSave,
  onCancel,
}: {
  project: ProjectRecord;
  onSave: (instructions: string) => void;
  onCancel: () => void;
}) {
  const [instructions, setInstructions] = useState(project.instructions);
  const readOnly = project.maskedCopy === true;
  return (
    <Card labelId="project-instructions-title" title={translate('projects.instructions')} onClose={onCancel}>
      <InstructionsField value={instructions} onChange={setInstructions} readOnly={readOnly} />
      {readOnly && <p className="or-note">{translate('projects.instructions.maskedCopy')}</p>}
      <DialogActions
        cancel={{ label: translate(readOnly ? 'common.close' : 'common.cancel'), onClick: onCancel }}
        confirm={readOnly ? undefined : { label: translate('common.save'), onClick: () => onSave(instructions) }}
      />
    </Card>
  );
}

export function RenameProjectDialog({
  project,
  onRename,
  onCancel,
}: {
  project: ProjectRecord;
  onRename: (name: string) => void;
  onCancel: () => void;
}) {
  const [name, setName] = useState(project.name);
  const clean = cleanProjectName(name);
  return (
    <Card labelId="project-rename-title" title={translate('projects.rename')} onClose={onCancel}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          if (clean) onRename(clean);
        }}
      >
        <label className="or-group">
          <span className="or-group-title">{translate('projects.name')}</span>
          <input
            autoFocus
            value={name}
            maxLength={PROJECT_NAME_LIMIT}
            onChange={(e) => setName(cutAtCodePoint(e.target.value, PROJECT_NAME_LIMIT))}
          />
        </label>
        <DialogActions
          cancel={{ label: translate('common.cancel'), onClick: onCancel }}
          confirm={{ label: translate('common.save'), submit: true, disabled: !clean }}
        />
      </form>
    </Card>
  );
}

// "Move to project…": the projects of the chat's mode, "New project…", and "Remove from
// project" when the chat is in one.
export function MoveToProjectDialog({
  mode,
  current,
  projects,
  onMove,
  onNewProject,
  onCancel,
}: {
  mode: ConversationMode;
  current: string | undefined;
  projects: readonly ProjectRecord[];
  onMove: (projectId: string | null) => void;
  onNewProject: () => void;
  onCancel: () => void;
}) {
  const fitting = projects.filter((p) => p.mode === mode && p.id !== current);
  return (
    <Card labelId="project-move-title" title={translate('projects.move')} onClose={onCancel}>
      <ul className="project-list">
        {fitting.map((project) => (
          <li key={project.id} className="project-item">
            <button type="button" className="project-link" onClick={() => onMove(project.id)}>
              <span className="project-name">{project.name}</span>
            </button>
          </li>
        ))}
      </ul>
      <div className="or-actions">
        <button type="button" className="ghost" onClick={onCancel}>
          {translate('common.cancel')}
        </button>
        {current && (
          <button type="button" className="ghost" onClick={() => onMove(null)}>
            {translate('projects.move.remove')}
          </button>
        )}
        <button type="button" className="or-go" autoFocus onClick={onNewProject}>
          {translate('projects.move.new')}
        </button>
      </div>
    </Card>
  );
}

export function DeleteProjectDialog({
  project,
  count,
  onDelete,
  onCancel,
}: {
  project: ProjectRecord;
  count: number;
  onDelete: (withChats: boolean) => void;
  onCancel: () => void;
}) {
  return (
    <Card labelId="project-delete-title" title={translate('projects.delete')} onClose={onCancel}>
      <p className="or-body">{translate('projects.delete.body', { name: project.name, count })}</p>
      <div className="or-actions">
        <button type="button" className="ghost" autoFocus onClick={onCancel}>
          {translate('common.cancel')}
        </button>
        {count > 0 && (
          <button type="button" className="danger-solid" onClick={() => onDelete(true)}>
            {translate('projects.delete.withChats', { count })}
          </button>
        )}
        <button type="button" className="danger-solid" onClick={() => onDelete(false)}>
          {translate('projects.delete')}
        </button>
      </div>
    </Card>
  );
}

// The rail's delete confirmation; the text says whether the open chat is among them.
export function DeleteChatsDialog({
  count,
  includesOpen,
  onDelete,
  onCancel,
}: {
  count: number;
  includesOpen: boolean;
  onDelete: () => void;
  onCancel: () => void;
}) {
  const body =
    count === 1
      ? translate(includesOpen ? 'bookmark.deleteOpenBody' : 'bookmark.deleteBody')
      : translate(includesOpen ? 'bookmark.deleteManyOpen' : 'bookmark.deleteManyBody', { count });
  return (
    <Card labelId="chats-delete-title" title={translate('bookmark.deleteTitle')} onClose={onCancel}>
      <p className="or-body">{body}</p>
      <DialogActions
        cancel={{ label: translate('common.cancel'), autoFocus: true, onClick: onCancel }}
        confirm={{ label: translate('bookmark.deleteConfirm'), tone: 'danger', onClick: onDelete }}
      />
    </Card>
  );
}

export type ProjectScreenActions = {
  onNewChat: () => void;
  onOpenChat: (id: string) => void;
  onRename: () => void;
  onInstructions: () => void;
  onMemory: (memory: 'project' | 'shared') => void;
  onDelete: () => void;
  onClose: () => void;
};

// The project's own screen: its instructions, its chats, and what can be done with it.
export function ProjectScreen({
  project,
  chats,
  actions,
}: {
  project: ProjectRecord;
  chats: readonly ChatMeta[];
  actions: ProjectScreenActions;
}) {
  const lines = project.instructions
    .split('\n')
    .filter((l) => l.trim())
    .slice(0, 3);
  return (
    <Card labelId="project-screen-title" title={project.name} onClose={actions.onClose}>
      <p className="or-note">
        {modeLabel(project.mode)}
        {project.importedFrom &&
          ` · ${translate('projects.importedFrom', { source: project.importedFrom === 'claude' ? 'Claude' : 'ChatGPT' })}`}
      </p>
      <button type="button" className="link-btn" onClick={actions.onInstructions}>
        {lines.length > 0 ? lines.join('\n') : translate('projects.instructions.empty')}
      </button>
      <div className="or-actions">
        <button type="button" className="or-go" autoFocus onClick={actions.onNewChat}>
          {translate('projects.newChat')}
        </button>
      </div>
      <section className="or-group" aria-labelledby="project-chats-title">
        <h3 id="project-chats-title" className="or-group-title">
          {translate('projects.chats')}
        </h3>
        {chats.length === 0 ? (
          <p className="muted">{translate('projects.chats.empty')}</p>
        ) : (
          <ul className="rail-list">
            {chats.map((meta) => (
              <li key={meta.id} className="rail-item">
                <button type="button" className="rail-link" onClick={() => actions.onOpenChat(meta.id)}>
                  <span className="rail-item-title">{meta.title}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </section>
      <section className="or-group" aria-labelledby="project-files-title">
        <h3 id="project-files-title" className="or-group-title">
          {translate('projects.files')}
        </h3>
        <p className="muted">{translate('projects.files.note')}</p>
      </section>
      {project.mode === 'open_research' && (
        <section className="or-group" aria-labelledby="project-memory-title">
          <h3 id="project-memory-title" className="or-group-title">
            {translate('projects.memory')}
          </h3>
          <div className="seg" role="radiogroup" aria-labelledby="project-memory-title">
            {(['project', 'shared'] as const).map((memory) => (
              <button
                key={memory}
                type="button"
                role="radio"
                aria-checked={project.memory === memory}
                className={`seg-item${project.memory === memory ? ' on' : ''}`}
                onClick={() => actions.onMemory(memory)}
              >
                {translate(memory === 'project' ? 'projects.memory.project' : 'projects.memory.shared')}
              </button>
            ))}
          </div>
        </section>
      )}
      <div className="or-actions">
        <button type="button" className="ghost" onClick={actions.onClose}>
          {translate('common.close')}
        </button>
        {!project.maskedCopy && (
          <button type="button" className="ghost" onClick={actions.onRename}>
            {translate('projects.rename')}
          </button>
        )}
        <button type="button" className="danger" onClick={actions.onDelete}>
          {translate('projects.delete')}
        </button>
      </div>
    </Card>
  );
}
