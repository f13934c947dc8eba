// The application's features, listed once, in the order a session runs their chat steps. Each
// builds its record in its own folder from the root's units; a new feature adds one line here.
import { recallDocuments, type ChatStores } from '../chat/chat_store';
import type { Contribution } from '../chat/contributions';
import { picturesContribution } from '../chat/picture_contribution';
import type { PictureStore } from '../chat/picture_store';
import type { ProjectStore } from '../chat/projects';
import { recallContribution } from '../chat/recall_contribution';
import { deepReviewContribution } from '../documents/deep_review_contribution';
import { documentsFeature } from '../documents/documents_feature';
import type { ImportHandoff } from '../documents/import_handoff';
import type { ChatTallies, DetectionSetting, PrivacyReportStore } from '../kloak/index';
import { remindersFeature } from '../reminders/reminders_feature';
import type { PageStores } from '../store/browser_stores';
import type { SettingChanges } from '../store/setting_changes';
import type { PageSync } from '../sync/page_sync_handle';
import { syncFeature } from '../sync/sync_feature';
import { accountFeature } from '../ui/account_feature';
import type { Feature, ScreenHandle } from '../ui/feature';
import { privacyFeature } from '../ui/privacy_feature';
import type { SettingsCard } from '../ui/settings_contribution';
import type { FeatureSheet, SheetHost } from '../ui/sheet_host';
import type { ReadyUpdates } from '../updates/ready_update';
import type { WritingSampleStore } from '../voice/index';
import { voiceFeature } from '../voice/voice_feature';
import { storeRecall, type ChatWiring } from './chat_ports';

/** What the root hands the features: its stores and units, built before them. */
export type FeatureUnits = {
  stores: PageStores;
  chats: ChatStores;
  projects: ProjectStore;
  pictures: PictureStore;
  privacyReport: PrivacyReportStore;
  settingChanges: SettingChanges;
  sync: PageSync;
  chat: ChatWiring;
  detection: DetectionSetting;
  chatTallies: ChatTallies;
  updates: ReadyUpdates;
  importHandoff: ImportHandoff;
  writingSamples: WritingSampleStore;
  local: Storage;
  indexedDB: IDBFactory | null;
  sheets: SheetHost;
  screen: ScreenHandle;
};

// A feature that is nothing but its part in the chat.
const chatOnly = (chat: Contribution): Feature => ({ name: chat.name, chat });

export function appFeatures(units: FeatureUnits): readonly Feature[] {
  const { stores, chat, sheets, screen } = units;
  return [
    syncFeature({ sync: units.sync, storage: units.local }),
    chatOnly(picturesContribution(chat.photoShelf, units.pictures)),
    documentsFeature({
      documents: chat.documents,
      chats: units.chats,
      projects: units.projects,
      importKloak: chat.importKloakConfig,
      importHandoff: units.importHandoff,
      screen,
    }),
    chatOnly(deepReviewContribution()),
    chatOnly(recallContribution(storeRecall((id) => recallDocuments(id, units.chats)))),
    voiceFeature({ writingSamples: units.writingSamples, storage: units.local, changes: units.settingChanges }),
    remindersFeature({ seal: stores.seal, indexedDB: units.indexedDB, local: units.local }),
    privacyFeature({
      report: units.privacyReport,
      tallies: units.chatTallies,
      terms: chat.protectedTerms,
      detection: units.detection,
      sheets,
    }),
    accountFeature({ sheets, screen, updates: units.updates }),
  ];
}

/** The features' parts, gathered in their registered order. */
export type FeatureParts = {
  contributions: readonly Contribution[];
  settingsCards: readonly SettingsCard[];
  sheets: readonly FeatureSheet[];
};

export function featureParts(features: readonly Feature[]): FeatureParts {
  return {
    contributions: features.flatMap((f) => (f.chat ? [f.chat] : [])),
    settingsCards: features.flatMap((f) => f.settingsCards ?? []),
    sheets: features.flatMap((f) => f.sheets ?? []),
  };
}

/** Each feature's erase hooks, registered with the stores' erase. */
export function registerEraseHooks(features: readonly Feature[], hooks: PageStores['eraseHooks']): void {
  for (const { erase } of features) {
    if (erase?.beforeEraseData) hooks.onEraseData(erase.beforeEraseData);
    if (erase?.everything) hooks.onEraseEverything(erase.everything);
  }
}
