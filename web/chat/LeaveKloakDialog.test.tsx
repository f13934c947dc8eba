// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { LeaveKloakDialog } from './LeaveKloakDialog';

let view: Mounted | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

describe('LeaveKloakDialog', () => {
  it.each([
    ['saved-chat', false, 'Open this chat?', 'Open chat'],
    ['direct', true, 'Switch to Direct Chat?', 'Switch to Direct Chat'],
  ])('%s (deep review %s)', async (kind, deep, title, leave) => {
    const onKeep = vi.fn();
    const onLeave = vi.fn();
    view = await mountDom(<LeaveKloakDialog kind={kind} deepReviewActive={deep} onKeep={onKeep} onLeave={onLeave} />);
    expect(view.container.querySelector('h2')?.textContent).toBe(title);
    expect(document.activeElement?.textContent).toBe('Keep Kloak Chat');
    expect(view.text().includes('keep reading your file')).toBe(deep);
    await view.key('Escape');
    await view.click(view.button(leave));
    expect([onKeep.mock.calls.length, onLeave.mock.calls.length]).toEqual([1, 1]);
  });
});
