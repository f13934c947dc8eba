// The export's projects made into this app's projects once its chats are written: one project
// per named export project, its chats moved into it. An import of the same export again finds
// the project it made before instead of making a second one.
import type { ChatMeta, ImportSource } from '../chat/chat_records';
import { cleanProjectName, type ImportedProject as NewImportedProject, type ProjectRecord } from '../chat/projects';
import type { ConversationMode } from '../chat/record';
import type { ImportedProject } from './import_reader';

export type ImportProjectsPort = {
  all(): ProjectRecord[];
  createImported(fields: NewImportedProject): Promise<ProjectRecord | 'failed'>;
  move(
    chatIds: readonly string[],
    projectId: string | null,
    modes: Readonly<Record<string, ConversationMode>>,
  ): Promise<boolean>;
};

export type PlannedProject = {
  sourceId: string;
  name: string;
  instructions: string;
  from: ImportSource;
  chatIds: string[];
};

const cleanName = (name: string) => name.replace(/\s+/g, ' ').trim();

/**
 * The projects to make: the export's project files, and projects its chats name. A project
 * without a name (a chat naming a project the export has no file for) is not made; its chats
 * keep the reference in their source.
 */
export function planImportProjects(exported: readonly ImportedProject[], chats: readonly ChatMeta[], batchId: string) {
  const members = new Map<string, { from: ImportSource; ids: string[]; name: string }>();
  for (const chat of chats) {
    const ref = chat.importBatch === batchId ? chat.source?.project : undefined;
    if (!ref?.id || !chat.source) continue;
    const entry = members.get(ref.id) ?? { from: chat.source.from, ids: [], name: ref.name ?? '' };
    entry.ids.push(chat.id);
    members.set(ref.id, entry);
  }
  const planned: PlannedProject[] = [];
  const seen = new Set<string>();
  for (const project of exported) {
    const name = cleanName(project.name);
    seen.add(project.id);
    if (!name) continue;
    const chatsOf = members.get(project.id);
    planned.push({
      sourceId: project.id,
      name,
      instructions: project.instructions,
      from: chatsOf?.from ?? 'claude',
      chatIds: chatsOf?.ids ?? [],
    });
  }
  for (const [sourceId, entry] of members) {
    const name = cleanName(entry.name);
    if (seen.has(sourceId) || !name) continue;
    planned.push({ sourceId, name, instructions: '', from: entry.from, chatIds: entry.ids });
  }
  return planned;
}

/** Makes (or finds) each planned project in the mode of the import and moves its chats in. */
export async function createImportProjects(
  planned: readonly PlannedProject[],
  mode: ConversationMode,
  store: ImportProjectsPort,
): Promise<number> {
  let placed = 0;
  for (const project of planned) {
    const name = cleanProjectName(project.name);
    const found = store
      .all()
      .find((p) => p.origin === 'import' && p.importedFrom === project.from && p.mode === mode && p.name === name);
    const record =
      found ??
      (await store
        .createImported({ name: project.name, mode, instructions: project.instructions, importedFrom: project.from })
        .catch(() => 'failed' as const));
    if (record === 'failed') continue;
    placed += 1;
    if (project.chatIds.length === 0) continue;
    const modes = Object.fromEntries(project.chatIds.map((id) => [id, mode]));
    await store.move(project.chatIds, record.id, modes).catch(() => false);
  }
  return placed;
}
