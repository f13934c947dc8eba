// @vitest-environment happy-dom
// The toy feature added to the registered list with one line: its card is drawn on its settings
// page and its menu entry opens its sheet in the app host's place, with no edit to either.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { menuActionsOf } from '../chat/contributions';
import { MemoryStorage } from '../store/testing/memory_storage';
import { ContributedSheets } from '../ui/ContributedSheets';
import { SettingsSheet } from '../ui/SettingsSheet';
import { appFeatures } from './features';
import { testApplication } from './testing/application';
import { toyFeature } from './testing/toy_feature';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The one registration line.
const withToy = () => testApplication({}, (units) => [...appFeatures(units), toyFeature([], undefined, units)]);

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

function mount(node: React.ReactNode): HTMLElement {
  const host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(node));
  return host;
}

describe('a feature with a settings card and a sheet, added with one line', () => {
  it('has its card drawn on its settings page', () => {
    const app = withToy();
    const host = mount(
      <SettingsSheet
        page="general"
        onClose={() => undefined}
        cards={app.parts.settingsCards}
        storage={new MemoryStorage()}
      />,
    );
    expect(host.querySelector('[data-page="general"] .toy-card')?.textContent).toBe('Toy card');
  });

  it('opens its sheet from its menu entry in the app host’s place, and the sheet closes itself', () => {
    const app = withToy();
    const host = mount(<ContributedSheets host={app.sheets} sheets={app.parts.sheets} />);
    const entry = menuActionsOf(app.parts.contributions, {
      conversationId: 'chat-1',
      mode: 'open_research',
      ready: true,
      openSheet: () => undefined,
    }).find((action) => action.label === 'Toy sheet');
    act(() => entry?.onSelect());
    expect(host.querySelector('.toy-sheet')).not.toBeNull();
    act(() => host.querySelector<HTMLButtonElement>('.toy-sheet button')?.click());
    expect([host.querySelector('.toy-sheet'), app.sheets.snapshot()]).toEqual([null, []]);
  });
});
