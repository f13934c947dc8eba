// A placeholder store holding the given mappings, put in list order, for tests.
import type { PlaceholderMapping } from '../types';
import { PlaceholderVault } from '../vault';

export function vaultWith(conversationId: string, mappings: readonly PlaceholderMapping[]): PlaceholderVault {
  const vault = new PlaceholderVault(conversationId);
  for (const mapping of mappings) vault.put(mapping);
  return vault;
}
