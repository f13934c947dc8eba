// The web shell: the native bridge and its facades, the authenticated fetch, the router and
// the shared helpers.
export {
  invokeNative,
  rejectionText,
  onNativeEvent,
  nativeSession,
  nativeVault,
  nativeApp,
  nativeReminders,
} from './bridge';
export type { ReminderItemWire, ReminderResponseWire, ReminderTriggerWire } from './bridge';
export { NATIVE_ERRORS } from './native_errors';
export type { WebMessage, SessionStatus, VaultStatus, AppInfo, Settings, UpdateStatus } from './bridge';
export {
  MENU_ITEM_IDS,
  DICTATION_KINDS,
  type MenuItemId,
  type DictationKind,
  type WebMessageType,
} from './native_events';
export { isDesktopBuild, apiBase, siteBase } from './config';
export { installAuthenticatedFetch, isApiUrl } from './authenticated_fetch';
export { isSignedIn, createSignedOutChannel, type SignedOutChannel } from './signed_in';
export { getInstallId, installHeaders } from './install_id';
export { isOlderVersion } from './version';
export { helpLink } from './help_link';
export { openLink } from './open_link';
export { fileToBase64, openDownloadsFolder, readImageText, saveBlobDownload, saveUrlDownload } from './files';
export {
  KNOWN_ROUTES,
  EXTERNAL_ROUTES,
  ENTRY_ROUTES,
  OPS_PAGES,
  isOpsRoute,
  routeFromHash,
  currentRoute,
  navigateTo,
} from './routes';
export { needsMacUpdate, resolveStartState, type StartState } from './start_state';
export { buildId, readLiveBuild, updateStateTextKey } from './build_info';
export { createBusyCounter, type BusyCounter } from './busy';
