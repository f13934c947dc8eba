// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguageSetting } from '../i18n/index';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { MemoryStorage } from '../store/testing/memory_storage';
import { EraseDataCard } from './EraseDataCard';
import { showNudge } from './KloakNudge';
import { TutorialModal } from './TutorialModal';

let view: Mounted | undefined;
beforeEach(() => applyLanguageSetting('en-US', { platform: 'mac' }));
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

describe('EraseDataCard', () => {
  it.each([
    [false, 'Removes your chats', 'Your chats, projects'],
    [true, 'A document review is running', 'A document review is still running'],
  ])('with a review running: %s', async (reviewRunning, hint, body) => {
    view = await mountDom(<EraseDataCard reviewRunning={reviewRunning} onErase={async () => undefined} />);
    expect(view.container.querySelector('.set-hint')?.textContent).toContain(hint);
    await view.click(view.container.querySelector('.danger'));
    expect(view.container.querySelector('[role="alertdialog"]')?.textContent).toContain(body);
  });

  it('a failed erase returns the card to rest; Cancel goes back too', async () => {
    let finish!: (ok: boolean) => void;
    const onErase = vi.fn(
      () => new Promise<void>((resolve, reject) => (finish = (ok) => (ok ? resolve() : reject(new Error('x'))))),
    );
    view = await mountDom(<EraseDataCard onErase={onErase} />);
    await view.click(view.container.querySelector('.danger'));
    await view.click(view.container.querySelector('.danger-solid'));
    expect(view.container.querySelector('.danger-solid')?.textContent).toBe('Erasing…');
    expect((view.container.querySelector('.ghost') as HTMLButtonElement).disabled).toBe(true);
    finish(false);
    await view.settle();
    expect(view.container.querySelector('[role="alertdialog"]')).toBeNull();
    await view.click(view.container.querySelector('.danger'));
    await view.click(view.container.querySelector('.ghost'));
    expect(view.container.querySelector('[role="alertdialog"]')).toBeNull();
  });
});

describe('TutorialModal', () => {
  it('first run: Skip stores it done and calls onSkip; placeholders are pills', async () => {
    const storage = new MemoryStorage();
    const onDone = vi.fn();
    const onSkip = vi.fn();
    view = await mountDom(<TutorialModal onDone={onDone} onSkip={onSkip} storage={storage} />);
    expect([...view.container.querySelectorAll('.pii-pill')].map((p) => p.textContent)).toEqual([
      '[Kloak_1]',
      '[Kloak_1]',
      '[Kloak_2]',
    ]);
    await view.click(view.button('Skip'));
    expect(storage.getItem('orvane.tutorial.v1')).toBe('7');
    expect([onSkip.mock.calls.length, onDone.mock.calls.length]).toEqual([1, 0]);
  });

  it('replay: two pages, Escape closes, nothing is stored', async () => {
    const storage = new MemoryStorage();
    const onDone = vi.fn();
    view = await mountDom(<TutorialModal replay onDone={onDone} storage={storage} />);
    expect(view.text()).toContain('Privacy recap');
    await view.click(view.button('Next'));
    expect(view.text()).toContain('You decide what is kept');
    await view.click(view.button('Back'));
    await view.click(view.container.querySelector('[aria-label="Page 2"]'));
    expect(view.button('Got it')).toBeTruthy();
    await view.key('Escape');
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(storage.writes).toEqual([]);
  });
});

describe('showNudge', () => {
  const base = {
    due: true,
    gatesCleared: true,
    ready: true,
    onboardingDone: true,
    overlayOpen: false,
    mode: 'open_research' as const,
    threadEmpty: true,
    draftEmpty: true,
    sending: false,
  };
  it.each([
    ['all hold', {}, true],
    ['not due', { due: false }, false],
    ['gates up', { gatesCleared: false }, false],
    ['an overlay open', { overlayOpen: true }, false],
    ['in Kloak Chat', { mode: 'protected' as const }, false],
    ['a draft typed', { draftEmpty: false }, false],
    ['a send running', { sending: true }, false],
  ])('%s → %s', (_name, change, shown) => {
    expect(showNudge({ ...base, ...change })).toBe(shown);
  });
});
