// Documents as one feature: a question about a document already reviewed in depth answered from
// that review, the review's panel above the composer, and the chat-history import in settings.
import type { ChatStores } from '../chat/chat_store';
import type { ProjectStore } from '../chat/projects';
import type { Feature, ScreenHandle } from '../ui/feature';
import { documentsContribution } from './documents_contribution';
import type { PageDocuments } from './documents_port';
import { storeImportDeps } from './import_client';
import { ImportPanel } from './ImportPanel';
import type { ImportHandoff } from './import_handoff';

// The page's storage manager for the import's space check and persistence request.
const pageStorageFacts = {
  estimate: async () => (await globalThis.navigator?.storage?.estimate?.()) ?? {},
  persist: async () => (await globalThis.navigator?.storage?.persist?.()) ?? false,
};

// `importKloak`: the import's masking, the same terms and switch as the chat's, read at each run.
export function documentsFeature(units: {
  documents: PageDocuments;
  chats: ChatStores;
  projects: ProjectStore;
  importKloak: () => { terms: string[]; automaticDetection: boolean };
  importHandoff: ImportHandoff;
  screen: ScreenHandle;
}): Feature {
  const importDeps = storeImportDeps(units.chats, units.projects);
  return {
    name: 'documents',
    chat: documentsContribution(units.documents),
    settingsCards: [
      {
        name: 'import',
        page: 'research_mode',
        place: 'importPanel',
        draw: ({ closeSheet }) => (
          <ImportPanel
            deps={importDeps}
            kloak={units.importKloak()}
            storage={pageStorageFacts}
            onImported={() => void units.screen.current()?.rail.reloadList()}
            onOpenChats={closeSheet}
            handoff={units.importHandoff}
          />
        ),
      },
    ],
  };
}
