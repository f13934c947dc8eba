// The reminders controller as the main chat screen mounts it: the list, the editor and the
// permission prompt of the page, the card under a reply and the rail entry.
import { useEffect, useSyncExternalStore } from 'react';
import { translate } from '../i18n/index';
import { cutAtCodePoint } from '../lib/code_points';
import {
  createReminderFromOffer,
  isPastReminder,
  nextOccurrence,
  offerDue,
  readLocalMinute,
  type ReminderOfferParsed,
  type ReminderRecord,
} from './reminder_model';
import { Bell, ReminderCard, ReminderChip } from './ReminderCard';
import { ReminderEditor, type EditorInitial } from './ReminderEditor';
import { RemindersList } from './RemindersList';
import { ReminderSheet } from './ReminderSheet';
import type { EditorTarget, RemindersController, RemindersView } from './reminders_controller';
import { findCard, isReminderOffer, type RemindersSnapshot } from './reminders_snapshot';
import { Tooltip } from '../widgets/Tooltip';
import { DialogActions } from '../widgets/DialogActions';

const useView = (controller: RemindersController): RemindersView =>
  useSyncExternalStore(controller.subscribe, controller.snapshot);

export function NotificationPermissionPrompt({ onAllow, onNotNow }: { onAllow: () => void; onNotNow: () => void }) {
  return (
    <ReminderSheet id="reminders-permission" title={translate('reminders.permission.title')} onClose={onNotNow}>
      <p className="or-body">{translate('reminders.permission.body')}</p>
      <DialogActions
        cancel={{ label: translate('notify.notNow'), onClick: onNotNow }}
        confirm={{ label: translate('notify.allow'), autoFocus: true, onClick: onAllow }}
      />
    </ReminderSheet>
  );
}

function tomorrowAtNine(now: Date): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 9, 0);
}

export function editorInitial(
  target: EditorTarget,
  snapshot: RemindersSnapshot | undefined,
  now: Date,
): EditorInitial | undefined {
  if (target.kind === 'new') return { text: target.text, at: tomorrowAtNine(now), repeat: 'none' };
  if (target.kind === 'card') {
    const card = snapshot && findCard(snapshot, target.key);
    if (!card || !isReminderOffer(card.offer)) return undefined;
    const at = readLocalMinute(offerDue(card.offer.at)) ?? now;
    return { text: target.text, at, repeat: card.offer.repeat };
  }
  const record = snapshot?.reminders.find((r) => r.id === target.id);
  if (!record) return undefined;
  return {
    text: record.text,
    at: nextOccurrence(record, now) ?? readLocalMinute(record.due) ?? now,
    repeat: record.repeat,
  };
}

export function RemindersScreens({
  controller,
  now = () => new Date(),
}: {
  controller: RemindersController;
  now?: () => Date;
}) {
  const view = useView(controller);
  useEffect(() => controller.mount(), [controller]);
  const reminders = view.snapshot?.reminders ?? [];
  const target = view.editor;
  const initial = target && editorInitial(target, view.snapshot, now());
  return (
    <>
      {view.listOpen && (
        <RemindersList
          reminders={reminders}
          notice={view.status === 'denied' ? translate('reminders.notificationsOff') : undefined}
          now={now}
          onClose={() => controller.closeList()}
          onNew={() => controller.openNew()}
          onEdit={(id) => controller.openReminder(id)}
          onDone={(id) => void controller.respond(id, 'done')}
          onSnooze={(id) => void controller.respond(id, 'hour')}
          onDelete={(id) => void controller.deleteReminder(id)}
        />
      )}
      {target && initial && (
        <ReminderEditor
          key={JSON.stringify(target)}
          initial={initial}
          isNew={target.kind !== 'reminder'}
          onSave={(result) => controller.saveEditor(result)}
          onCancel={() => controller.closeEditor()}
          onDelete={
            target.kind === 'reminder'
              ? () => {
                  controller.closeEditor();
                  void controller.deleteReminder(target.id);
                }
              : undefined
          }
        />
      )}
      {view.prompt && (
        <NotificationPermissionPrompt
          onAllow={() => void controller.allowNotifications()}
          onNotNow={() => controller.notNow()}
        />
      )}
    </>
  );
}

export function RemindersRailEntry({
  controller,
  onOpen,
  now = () => new Date(),
}: {
  controller: RemindersController;
  onOpen: () => void;
  now?: () => Date;
}) {
  const view = useView(controller);
  const at = now();
  const past = (view.snapshot?.reminders ?? []).filter((r) => isPastReminder(r, at)).length;
  return (
    <Tooltip text={translate('reminders.openA11y')}>
      {(tip) => (
        <button
          type="button"
          className={`rail-entry${view.listOpen ? ' active' : ''}`}
          data-entry="reminders"
          {...tip}
          aria-current={view.listOpen ? 'page' : undefined}
          onClick={() => {
            onOpen();
            controller.openList();
          }}
        >
          <Bell /> <span className="rail-label">{translate('reminders.title')}</span>
          {past > 0 && <span className="rail-badge">{past}</span>}
        </button>
      )}
    </Tooltip>
  );
}

export type CardSlotInput = {
  conversationId: string;
  index: number;
  busy: boolean;
  askText: string;
  restore: (text: string) => string;
};

export function ReminderCardSlot({
  controller,
  input,
  now = () => new Date(),
}: {
  controller: RemindersController;
  input: CardSlotInput;
  now?: () => Date;
}) {
  const view = useView(controller);
  const key = `${input.conversationId}:${input.index}`;
  const card = view.snapshot && findCard(view.snapshot, key);
  if (!card) return null;
  const mode = card.mode ?? 'direct';
  const offer: ReminderOfferParsed = card.offer;
  if (offer.kind === 'chip')
    return card.state === 'open' ? (
      <ReminderChip
        disabled={input.busy}
        onPress={() => {
          controller.dismissCard(key);
          controller.openNew(cutAtCodePoint(input.restore(input.askText), 200), mode, input.conversationId);
        }}
      />
    ) : null;
  if (!isReminderOffer(offer)) return null;
  const saved: ReminderRecord | undefined = card.reminderId
    ? view.snapshot?.reminders.find((r) => r.id === card.reminderId)
    : undefined;
  const at = now();
  const text = saved ? saved.text : input.restore(offer.what);
  const when = saved
    ? (nextOccurrence(saved, at) ?? readLocalMinute(saved.due) ?? at)
    : (readLocalMinute(offerDue(offer.at)) ?? at);
  const state = card.state === 'saved' && !saved ? 'dismissed' : card.state;
  const savedAt = card.state === 'saved' ? Date.parse(card.at) : undefined;
  return (
    <ReminderCard
      text={text}
      at={when}
      repeat={saved ? saved.repeat : createReminderFromOffer(offer, { id: key, text, mode, now: at }).repeat}
      timeSaid={saved ? true : offer.timeSaid}
      mode={mode}
      state={state}
      savedAt={savedAt !== undefined && !Number.isNaN(savedAt) ? savedAt : undefined}
      disabled={input.busy}
      onSave={() => controller.saveCard(key, text)}
      onNotNow={() => controller.dismissCard(key)}
      onChange={() => controller.changeCard(key, text)}
      onUndo={() => controller.undoCard(key)}
      onEdit={() => controller.editCard(key)}
    />
  );
}
