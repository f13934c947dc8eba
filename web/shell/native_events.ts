// The messages the native host sends to the page (the "orvane-mac" DOM event), as one table: a
// row per `type` with the fields that type carries. The host builds the same rows in
// src/host_base/web_message_types.h; both copies are checked against the samples in
// tests/web_messages/native_events.json. A new message type is a row here, a row there and a
// sample. Pure: no DOM, no native calls.
// The update component's status as the host reports it.
export type UpdateStatus = Record<string, unknown> & { state?: string };

export const MENU_ITEM_IDS = [
  'settings',
  'new-chat',
  'attach',
  'import-chats',
  'export-pdf',
  'delete-chats',
  'dictation',
  'toggle-sidebar',
  'mode-direct',
  'mode-kloak',
  // "Lock Orvane" while the lock is off.
  'lock-off',
] as const;
export type MenuItemId = (typeof MENU_ITEM_IDS)[number];

export const DICTATION_KINDS = [
  'denied',
  'unavailable',
  'partial',
  'final',
  'ended',
  'failed',
  'no-microphone',
] as const;
export type DictationKind = (typeof DICTATION_KINDS)[number];

export interface WebMessageFields {
  menu: { id: MenuItemId };
  // `text`: the text so far ("partial"), the final text ("final"), else "".
  dictation: { kind: DictationKind; text: string };
  'update-ready': { version: string | null; canInstall: boolean };
  'update-checked': { result: UpdateStatus };
  // Carries nothing: the reminders then drain the response queue themselves.
  'reminder-response': Record<never, never>;
  // Nothing opened a link the user chose outside the page (a menu item, a link in a reply).
  'link-failed': { url: string };
}

export type WebMessageType = keyof WebMessageFields;

/** One message of the host: its `type` and exactly the fields of that type. */
export type WebMessage = { [T in WebMessageType]: { type: T } & WebMessageFields[T] }[WebMessageType];

export type FieldSpec =
  { kind: 'text'; values?: readonly string[] } | { kind: 'text-or-null' } | { kind: 'boolean' } | { kind: 'object' };

// Every field of every type has its spec here, and nothing else does (the mapped type holds
// this table to WebMessageFields).
export const WEB_MESSAGE_FIELDS: { [T in WebMessageType]: { [F in keyof WebMessageFields[T]]-?: FieldSpec } } = {
  menu: { id: { kind: 'text', values: MENU_ITEM_IDS } },
  dictation: { kind: { kind: 'text', values: DICTATION_KINDS }, text: { kind: 'text' } },
  'update-ready': { version: { kind: 'text-or-null' }, canInstall: { kind: 'boolean' } },
  'update-checked': { result: { kind: 'object' } },
  'reminder-response': {},
  'link-failed': { url: { kind: 'text' } },
};

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function fits(value: unknown, spec: FieldSpec): boolean {
  switch (spec.kind) {
    case 'text':
      return typeof value === 'string' && (!spec.values || spec.values.includes(value));
    case 'text-or-null':
      return typeof value === 'string' || value === null;
    case 'boolean':
      return typeof value === 'boolean';
    case 'object':
      return isRecord(value);
  }
}

/**
 * The event detail as a message of the table, or null when it is none: an unknown type, or a
 * field missing or of the wrong kind. Members the table does not name are left out.
 */
export function parseWebMessage(detail: unknown): WebMessage | null {
  if (!isRecord(detail) || typeof detail.type !== 'string' || !Object.hasOwn(WEB_MESSAGE_FIELDS, detail.type)) {
    return null;
  }
  const fields: Record<string, FieldSpec> = WEB_MESSAGE_FIELDS[detail.type as WebMessageType];
  const message: Record<string, unknown> = { type: detail.type };
  for (const [name, spec] of Object.entries(fields)) {
    if (!fits(detail[name], spec)) return null;
    message[name] = detail[name];
  }
  return message as WebMessage;
}
