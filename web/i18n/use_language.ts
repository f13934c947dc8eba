// Screens that memoise what they draw read the language through this, so that a switch draws
// their texts again.
import { useSyncExternalStore } from 'react';
import { getLanguageRevision, subscribeLanguage } from './runtime';

/** A number that changes whenever the texts' language does; the component draws again then. */
export function useLanguageRevision(): number {
  return useSyncExternalStore(subscribeLanguage, getLanguageRevision);
}
