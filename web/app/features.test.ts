// The registered features as the root builds them: the chat tests' stand-in list keeps their
// order, and no two features claim the same card, place or sheet.
import { describe, expect, it } from 'vitest';
import { chatContributions } from './testing/chat_contributions';
import { testApplication } from './testing/application';

describe('the registered features', () => {
  const app = testApplication();

  it('run their chat steps in the order the chat tests build them, the chat report last', () => {
    expect(app.parts.contributions.map((c) => c.name)).toEqual([
      ...chatContributions().map((c) => c.name),
      'chat-report',
    ]);
  });

  it.each([
    ['feature', app.features.map((f) => f.name)],
    ['settings card', app.parts.settingsCards.map((c) => c.name)],
    ['settings place', app.parts.settingsCards.filter((c) => c.place).map((c) => c.place)],
    ['sheet', app.parts.sheets.map((s) => s.name)],
  ])('name each %s once', (_what, names) => {
    expect(new Set(names).size).toBe(names.length);
  });
});
