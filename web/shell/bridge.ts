// The single door to the native host: one invoke function, typed facades per command,
// and the subscription to native messages. Nothing else in the web client names a command.
import { parseWebMessage, type UpdateStatus, type WebMessage } from './native_events';

interface PageBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  serviceBase?: string;
  siteBase?: string;
}

declare global {
  // Installed by the native shell before any page script runs (top frame only).
  var __ORVANE_BRIDGE__: PageBridge | undefined;
}

export function pageBridge(): PageBridge | undefined {
  return globalThis.__ORVANE_BRIDGE__;
}

// A native failure arrives as its bare text; callers compare `String(rejection)` (or
// `error.message`) with the fixed texts of the command's owner.
export function invokeNative<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const invoke = pageBridge()?.invoke;
  if (typeof invoke !== 'function') return Promise.reject(new Error('not in the Mac app'));
  try {
    return Promise.resolve(invoke(cmd, args)) as Promise<T>;
  } catch (err) {
    return Promise.reject(err);
  }
}

/** The text of a rejection, whether it came as a bare string or as an Error. */
export function rejectionText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

export type { UpdateStatus, WebMessage } from './native_events';

/** Every native message that is a row of the native-events table, until the returned stop. */
export function onNativeEvent(handler: (message: WebMessage) => void): () => void {
  const listener = (event: Event) => {
    const message = parseWebMessage((event as CustomEvent).detail);
    if (message) handler(message);
  };
  globalThis.addEventListener('orvane-mac', listener);
  return () => globalThis.removeEventListener('orvane-mac', listener);
}

export interface SessionStatus {
  signedIn: boolean;
  account?: string | null;
}

export interface VaultStatus {
  lockEnabled: boolean;
  locked: boolean;
  secureEnclave: boolean;
  biometrics: boolean;
  lockAfterMinutes: number;
}

export interface AppInfo {
  version: string;
  channel: string;
  downloadHost?: string;
}

export type Settings = Record<string, unknown>;

export const nativeSession = {
  status: () => invokeNative<SessionStatus>('session_status'),
  signIn: () => invokeNative<SessionStatus>('session_sign_in'),
  signOut: () => invokeNative<null>('session_sign_out'),
  token: (force = false) => invokeNative<string>('session_access_token', { force }),
};

export const nativeVault = {
  status: () => invokeNative<VaultStatus>('vault_status'),
  unlock: (reason: string) => invokeNative<null>('vault_unlock', { reason }),
  lock: () => invokeNative<null>('vault_lock'),
  setLock: (on: boolean, reason: string) => invokeNative<VaultStatus>('vault_set_lock', { on, reason }),
  erase: () => invokeNative<null>('vault_erase'),
  seal: (plain: string, label: string) => invokeNative<string>('vault_seal', { plain, label }),
  open: (blob: string, label: string) => invokeNative<string>('vault_open', { blob, label }),
};

// The host's reminder notifications: items and triggers as the host checks them.
export type ReminderTriggerWire =
  | { type: 'date'; year: number; month: number; day: number; hour: number; minute: number }
  | { type: 'daily'; hour: number; minute: number }
  | { type: 'weekly'; weekday: number; hour: number; minute: number }
  | { type: 'monthly'; day: number; hour: number; minute: number };
export type ReminderItemWire = { identifier: string; title: string; body: string; trigger: ReminderTriggerWire };
export type ReminderResponseWire = { identifier: string; action: 'open' | 'done' | 'hour' | 'tomorrow' };

export const nativeReminders = {
  status: () => invokeNative<'granted' | 'denied' | 'ask' | 'unavailable'>('notify_status'),
  setup: (done: string, hour: string, tomorrow: string) =>
    invokeNative<null>('reminders_setup', { done, hour, tomorrow }),
  pending: () => invokeNative<string[]>('reminders_pending'),
  schedule: (items: ReminderItemWire[]) => invokeNative<number>('reminders_schedule', { items }),
  cancel: (identifiers: string[]) => invokeNative<null>('reminders_cancel', { identifiers }),
  clearDelivered: (reminderIds: string[]) => invokeNative<null>('reminders_clear_delivered', { reminderIds }),
  takeResponses: () => invokeNative<ReminderResponseWire[]>('reminders_take_responses'),
};

export const nativeApp = {
  info: () => invokeNative<AppInfo>('app_info'),
  settings: () => invokeNative<Settings>('app_settings'),
  setSettings: (patch: Settings) => invokeNative<Settings>('app_set_settings', { patch }),
  openExternal: (url: string) => invokeNative<boolean>('open_external', { url }),
  checkUpdate: () => invokeNative<UpdateStatus>('update_check'),
  installUpdate: () => invokeNative<null>('update_install'),
  saveDownload: (name: string, dataBase64: string) => invokeNative<string>('save_download', { name, dataBase64 }),
  openDownloads: () => invokeNative<boolean>('open_downloads'),
  updateStatus: () => invokeNative<UpdateStatus>('update_status'),
  notifyPermission: () => invokeNative<boolean>('notify_permission'),
  notify: (title: string, body: string) => invokeNative<boolean>('notify', { title, body }),
  dictationStart: (locale: string) => invokeNative<null>('dictation_start', { locale }),
  dictationStop: () => invokeNative<null>('dictation_stop'),
};
