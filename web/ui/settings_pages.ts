// The settings sheet's pages in their order, with their title keys. Pure.
export const SETTINGS_PAGES = [
  { id: 'subscription', titleKey: 'account.title' },
  { id: 'privacy', titleKey: 'settings.privacy' },
  { id: 'research_mode', titleKey: 'settings.researchMode' },
  { id: 'replies', titleKey: 'settings.replies' },
  { id: 'voice', titleKey: 'settings.voice' },
  { id: 'general', titleKey: 'settings.general' },
  { id: 'support', titleKey: 'settings.support' },
  { id: 'about', titleKey: 'settings.about' },
  { id: 'data', titleKey: 'settings.data' },
] as const;

export type SettingsPageId = (typeof SETTINGS_PAGES)[number]['id'];

/**
 * Places inside a page that can be asked for by name, as a page is: the page, and the element
 * brought into view ("import": the chat-history import, at the foot of the Chats page).
 */
const SETTINGS_PLACES: Readonly<Record<string, { page: SettingsPageId; element: string }>> = {
  import: { page: 'research_mode', element: 'settings-import' },
};

/** The page to open for what was asked (a page or a place), and the element to show on it. */
export function settingsPlace(asked: string | undefined): { page: string | undefined; element?: string } {
  const place = asked === undefined ? undefined : SETTINGS_PLACES[asked];
  return place ?? { page: asked };
}

/** The sync keys whose change makes the sheet read its rows again. */
export const SYNCED_ROW_KEYS = ['language.v1', 'startMode.v1', 'openHistory.v1', 'persona.v1', 'naturalWriting.v1'];

/** The keys of an "orvane:settings-synced" event's detail, or none when it carries none. */
export function syncedKeys(detail: unknown): string[] {
  const keys = (detail as { keys?: unknown } | null | undefined)?.keys;
  return Array.isArray(keys) ? keys.filter((key): key is string => typeof key === 'string') : [];
}
