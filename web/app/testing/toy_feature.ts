// A feature as small as one can be, to show what adding one takes: this file and one line in
// the registered list. It asks for quick answers, and records each step it is asked to run.
import type { ConversationMode } from '../../chat/record';
import type { Feature } from '../../ui/feature';

export type ToyStep =
  | { step: 'beforeSend'; text: string }
  | { step: 'requestFields'; after: string[] }
  | { step: 'onDone'; reply: string | undefined };

export function toyFeature(log: ToyStep[], modes?: readonly ConversationMode[]): Feature {
  return {
    name: 'toy',
    chat: {
      name: 'toy',
      modes,
      beforeSend(draft) {
        log.push({ step: 'beforeSend', text: draft.text });
        return { kind: 'go' };
      },
      requestFields(_turn, request) {
        // The fields the contributions registered before it added.
        log.push({ step: 'requestFields', after: Object.keys(request).sort() });
        return { answerEffort: 'quick' };
      },
      onDone(turn) {
        log.push({ step: 'onDone', reply: turn.thread.displayHistory[turn.index]?.content });
      },
    },
  };
}
