// Recall in the send: snippets of other kept Direct chats ("Use saved chats") go into the brief
// note, for the own model only: an outside model never sees them, nor does a re-ask.
import type { Contribution } from './contributions';
import { isOutsideModel } from './models';
import type { RecallPort } from './ports';
import { STORAGE_KEYS } from '../store/storage_keys';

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
