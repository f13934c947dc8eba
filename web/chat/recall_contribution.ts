// Recall in the send: snippets of other kept Direct chats ("Use saved chats") go into the brief
// note, for the own model only: an outside model never sees them, nor does a re-ask.
import type { Contribution } from './contributions';
import { isOutsideModel } from './models';
import type { WireMessage } from './chat_types';
import { STORAGE_KEYS } from '../store/storage_keys';

export type RecallPort = {
  // Snippets of other kept Direct chats ("Use saved chats") for the brief note; the port reads
  // the recall documents itself. `onlyIds` keeps recall to a project's own chats.
  snippets(
    prompt: string,
    options: { excludeId?: string; onlyIds?: readonly string[] },
  ): Promise<{ snippets: string[]; brief: string }>;
  mergeNote(wire: readonly WireMessage[], brief: string): WireMessage[];
};

export function recallContribution(recall: RecallPort): Contribution {
  return {
    name: 'recall',
    modes: ['open_research'],
    async requestFields(turn, request) {
      if (turn.kind !== 'send' || isOutsideModel(turn.model)) return {};
      if (turn.settings.getItem(STORAGE_KEYS.openHistoryContext) === '0') return {};
      const { brief } = await recall.snippets(turn.prompt, { excludeId: turn.keptId, onlyIds: turn.projectChats });
      return brief ? { wireHistory: recall.mergeNote(request.wireHistory, brief) } : {};
    },
  };
}
