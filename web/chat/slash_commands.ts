// Slash commands of the composer: which rows a draft such as "/ex" offers, whether each can run
// now (or why not), and what running one does. Texts are catalogue keys; the composer draws them.
import type { ConversationMode } from './record';
import { parseReply } from './render/index';
import type { ChatMessage } from './thread';

export type SlashCommandId =
  'picture' | 'file' | 'new' | 'kloak' | 'direct' | 'thorough' | 'quick' | 'pdf' | 'word' | 'excel' | 'slides' | 'help';

export type ExportFormat = 'pdf' | 'docx' | 'xlsx' | 'pptx';

export type SlashCommand = { id: SlashCommandId; names: readonly string[]; description: string };

export const slashCommandList: readonly SlashCommand[] = [
  { id: 'picture', names: ['picture'], description: 'slash.picture' },
  { id: 'file', names: ['file'], description: 'slash.file' },
  { id: 'new', names: ['new'], description: 'slash.new' },
  { id: 'kloak', names: ['kloak'], description: 'slash.kloak' },
  { id: 'direct', names: ['direct'], description: 'slash.direct' },
  { id: 'thorough', names: ['thorough'], description: 'slash.thorough' },
  { id: 'quick', names: ['quick'], description: 'slash.quick' },
  { id: 'pdf', names: ['pdf'], description: 'slash.pdf' },
  { id: 'word', names: ['word', 'docx'], description: 'slash.word' },
  { id: 'excel', names: ['excel', 'xlsx'], description: 'slash.excel' },
  { id: 'slides', names: ['slides', 'powerpoint', 'pptx'], description: 'slash.slides' },
  { id: 'help', names: ['help'], description: 'slash.help' },
];

export type SlashContext = {
  mode: ConversationMode;
  directAvailable: boolean;
  effortReady: boolean;
  thoroughAvailable: boolean;
  hasReply: boolean;
  hasTable: boolean;
};

/** `reason` is the catalogue key of the text that says why the command cannot run. */
export type SlashAvailability = { kind: 'ready' } | { kind: 'disabled'; reason: string } | { kind: 'hidden' };

export type SlashRow = { command: SlashCommand; availability: SlashAvailability };

const ready: SlashAvailability = { kind: 'ready' };
const disabled = (reason: string): SlashAvailability => ({ kind: 'disabled', reason });

/** The typed prefix of a draft that is a command: "/" and no white space or "/" after it. */
export function slashPrefix(draft: string): string | undefined {
  const typed = /^\/([^\s/]*)$/.exec(draft);
  return typed ? typed[1].toLowerCase() : undefined;
}

export function slashAvailability(id: SlashCommandId, context: SlashContext): SlashAvailability {
  const kloak = context.mode === 'protected';
  switch (id) {
    case 'picture':
      return kloak ? disabled('slash.pictureInKloak') : ready;
    case 'kloak':
      return kloak ? disabled('slash.inKloak') : ready;
    case 'direct':
      if (!context.directAvailable) return { kind: 'hidden' };
      return kloak ? ready : disabled('slash.inDirect');
    case 'thorough':
      if (!context.effortReady) return disabled('effort.unavailable');
      return context.thoroughAvailable ? ready : disabled('effort.thoroughUnsupported');
    case 'quick':
      return context.effortReady ? ready : disabled('effort.unavailable');
    case 'pdf':
    case 'word':
    case 'slides':
      return context.hasReply ? ready : disabled('slash.noReply');
    case 'excel':
      if (!context.hasReply) return disabled('slash.noReply');
      return context.hasTable ? ready : disabled('slash.noTable');
    case 'file':
    case 'new':
    case 'help':
      return ready;
  }
}

/** The rows a draft offers, in the list's order; hidden rows are left out. */
export function slashCommands(draft: string, context: SlashContext): SlashRow[] {
  const prefix = slashPrefix(draft);
  if (prefix === undefined) return [];
  const rows: SlashRow[] = [];
  for (const command of slashCommandList) {
    if (!command.names.some((name) => name.startsWith(prefix))) continue;
    const availability = slashAvailability(command.id, context);
    if (availability.kind !== 'hidden') rows.push({ command, availability });
  }
  return rows;
}

/** What the screen lends the commands. A missing action leaves its commands out of the menu. */
export type SlashActions = {
  setDraft(text: string): void;
  newChat(): void;
  chooseMode(mode: ConversationMode): void;
  setEffort(effort: 'quick' | 'thorough'): void;
  openFilePicker?: () => void;
  exportReply?: (format: ExportFormat) => void;
};

const exportFormats: Partial<Record<SlashCommandId, ExportFormat>> = {
  pdf: 'pdf',
  word: 'docx',
  excel: 'xlsx',
  slides: 'pptx',
};

/** Whether the screen has what the command needs. */
export function slashCommandWired(id: SlashCommandId, actions: SlashActions): boolean {
  if (id === 'file') return actions.openFilePicker !== undefined;
  if (exportFormats[id]) return actions.exportReply !== undefined;
  return true;
}

// The draft is sent to the model, whose picture rules read these English words.
const picturePrompt = 'Create a picture of ';

/** Runs the command; a disabled or unwired one does nothing. Returns whether it ran. */
export function runSlashCommand(id: SlashCommandId, context: SlashContext, actions: SlashActions): boolean {
  if (slashAvailability(id, context).kind !== 'ready' || !slashCommandWired(id, actions)) return false;
  switch (id) {
    case 'picture':
      actions.setDraft(picturePrompt);
      break;
    case 'file':
      actions.setDraft('');
      actions.openFilePicker?.();
      break;
    case 'new':
      actions.setDraft('');
      actions.newChat();
      break;
    case 'kloak':
    case 'direct':
      actions.setDraft('');
      actions.chooseMode(id === 'kloak' ? 'protected' : 'open_research');
      break;
    case 'thorough':
    case 'quick':
      actions.setDraft('');
      actions.setEffort(id);
      break;
    case 'help':
      actions.setDraft('/');
      break;
    default:
      actions.setDraft('');
      actions.exportReply?.(exportFormats[id]!);
  }
  return true;
}

/** Whether the thread has an answer to save, and whether the last one holds a table. */
export function lastReplyFacts(messages: readonly ChatMessage[]): { hasReply: boolean; hasTable: boolean } {
  const last = messages.findLast((m) => m.role === 'assistant' && m.content.trim() !== '');
  if (!last) return { hasReply: false, hasTable: false };
  const blocks = parseReply([{ kind: 'text', text: last.content }]);
  return { hasReply: true, hasTable: blocks.some((block) => block.kind === 'table') };
}
