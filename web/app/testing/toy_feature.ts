// A feature as small as one can be, to show what adding one takes: this file and one line in
// the registered list. It asks for quick answers and records each step it is asked to run; it
// adds a card to the General settings page and a sheet its conversation-menu entry opens.
import { createElement } from 'react';
import type { ConversationMode } from '../../chat/record';
import type { Feature } from '../../ui/feature';
import type { SheetHost } from '../../ui/sheet_host';

export type ToyStep =
  | { step: 'beforeSend'; text: string }
  | { step: 'requestFields'; after: string[] }
  | { step: 'onDone'; reply: string | undefined };

// `units`: the root's sheets, which the menu entry opens the toy's sheet in.
export function toyFeature(
  log: ToyStep[],
  modes?: readonly ConversationMode[],
  units?: { sheets: SheetHost },
): Feature {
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
      menuActions: () => [{ label: 'Toy sheet', onSelect: () => units?.sheets.show('toy') }],
    },
    settingsCards: [
      { name: 'toy', page: 'general', draw: () => createElement('p', { className: 'toy-card' }, 'Toy card') },
    ],
    sheets: [
      {
        name: 'toy',
        draw: (onClose) =>
          createElement(
            'div',
            { role: 'dialog', className: 'toy-sheet' },
            createElement('button', { type: 'button', onClick: onClose }, 'Close'),
          ),
      },
    ],
  };
}
