// The chat engine's ports, wired once for the whole application. A unit of another part that
// serves the chat engine is listed in `realChatPorts` and nowhere else; every port it does not
// name keeps its unwired stand-in.
import { showChatNotice } from '../chat/chat_notices';
import { recallDocuments } from '../chat/chat_store';
import { withPorts, type ChatPorts, type RecallPort } from '../chat/ports';
import { createFilesPort } from '../documents/files_port';
import { createPhotoShelf } from '../documents/photo_shelf';
import { onEraseEverything } from '../store/erase_hooks';
import { mergeSnippetNote, openChatSnippets, type SnippetDocument } from '../chat/snippet_recall';

// Recall reads the kept Direct chats itself; a failed load recalls nothing and the turn goes on.
export function storeRecall(
  load: (excludeId?: string) => Promise<readonly SnippetDocument[]> = (id) => recallDocuments(id),
): RecallPort {
  return {
    async snippets(prompt, { excludeId, onlyIds }) {
      let documents: readonly SnippetDocument[];
      try {
        documents = await load(excludeId);
      } catch {
        return { snippets: [], brief: '' };
      }
      return openChatSnippets(prompt, documents, { excludeId, onlyIds });
    },
    mergeNote: mergeSnippetNote,
  };
}

// One shelf for the application's main chat screen; log off and erase clear it.
export const photoShelf = createPhotoShelf();
onEraseEverything(() => photoShelf.clear());

export const realChatPorts: Partial<ChatPorts> = {
  recall: storeRecall(),
  notices: { show: showChatNotice },
  photoShelf,
  files: createFilesPort(),
};

// The record every chat session of the application is given. `extra` stands in for a unit
// that is not listed yet; the application itself passes nothing.
export function appChatPorts(extra: Partial<ChatPorts> = {}): ChatPorts {
  return withPorts({ ...realChatPorts, ...extra });
}
