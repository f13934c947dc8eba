import { describe, expect, it } from 'vitest';
import type { EntityType } from './types';
import {
  defaultViewSettings,
  forceProtectedView,
  keptTypesPref,
  openingViewSettings,
  type PreferenceStorage,
  saveKeptTypesPref,
} from './view_settings';

function memoryStorage(initial: Record<string, string> = {}): PreferenceStorage & { data: Record<string, string> } {
  const data = { ...initial };
  return { data, getItem: (k) => data[k] ?? null, setItem: (k, v) => void (data[k] = v) };
}
const KEY = 'orvane.keep-tokens.v1';

describe('forceProtectedView', () => {
  it('returns the same object when already protected', () => {
    expect(forceProtectedView(defaultViewSettings)).toBe(defaultViewSettings);
    expect(forceProtectedView({ viewMode: 'restored', extraNonRehydratable: new Set() }).viewMode).toBe('protected');
  });
});

describe('keep-tokens preference', () => {
  it.each([
    ['a clean list', '["EMAIL","PHONE"]', ['EMAIL', 'PHONE']],
    ['floor types, repeats, unknowns and non-strings dropped', '["SSN","EMAIL","EMAIL",3,"NAME","IBAN"]', ['EMAIL']],
    ['only floor types', '["SSN"]', undefined],
    ['empty list', '[]', undefined],
    ['bad JSON', '{oops', undefined],
    ['not a list', '{"a":1}', undefined],
  ])('%s', (_name, raw, expected) => expect(keptTypesPref(memoryStorage({ [KEY]: raw }), KEY)).toEqual(expected));

  it('a missing value or failing storage reads as no preference, and a failed write is ignored', () => {
    const failing: PreferenceStorage = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('full');
      },
    };
    expect(keptTypesPref(memoryStorage(), KEY)).toBeUndefined();
    expect(keptTypesPref(failing, KEY)).toBeUndefined();
    expect(() => saveKeptTypesPref(failing, ['EMAIL'], KEY)).not.toThrow();
  });

  it.each([
    ['preference replaces a restored set', '["PHONE"]', new Set<EntityType>(['EMAIL']), ['PHONE'], '["PHONE"]'],
    ['a restored set seeds a missing preference', undefined, new Set<EntityType>(['EMAIL']), ['EMAIL'], '["EMAIL"]'],
    ['no restored chat takes the preference', '["DOB"]', undefined, ['DOB'], '["DOB"]'],
    ['nothing anywhere', undefined, undefined, [], undefined],
  ])('opening: %s', (_name, pref, restoredSet, kept, storedAfter) => {
    const storage = memoryStorage(pref ? { [KEY]: pref } : {});
    const restored = restoredSet ? { viewMode: 'restored' as const, extraNonRehydratable: restoredSet } : undefined;
    const opened = openingViewSettings(restored, storage, KEY);
    expect([opened.viewMode, [...opened.extraNonRehydratable]]).toEqual(['protected', kept]);
    expect(storage.data[KEY]).toBe(storedAfter);
  });
});
