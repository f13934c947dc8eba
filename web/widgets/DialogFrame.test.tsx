// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { mountDom, type Mounted } from '../shell/testing/render_dom';
import { DialogFrame } from './DialogFrame';

let view: Mounted | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

describe('DialogFrame', () => {
  it.each([
    { name: 'a dialog', props: {}, role: 'dialog', modal: 'true' },
    { name: 'an alert dialog', props: { role: 'alertdialog' as const }, role: 'alertdialog', modal: 'true' },
    { name: 'a drawer', props: { modal: false }, role: 'dialog', modal: null },
  ])('$name is named by its title and takes focus', async ({ props, role, modal }) => {
    view = await mountDom(
      <DialogFrame labelledBy="t" {...props}>
        <h2 id="t">Title</h2>
        <button type="button">Inside</button>
      </DialogFrame>,
    );
    const frame = view.container.querySelector(`[role="${role}"]`);
    expect(frame?.getAttribute('aria-labelledby')).toBe('t');
    expect(frame?.getAttribute('aria-modal')).toBe(modal);
    expect(document.activeElement?.textContent).toBe('Inside');
  });

  it.each([
    { name: 'closes', allowed: true },
    { name: 'stays open', allowed: false },
  ])('Escape $name as the dialog allows', async ({ allowed }) => {
    const onEscape = vi.fn();
    view = await mountDom(
      <DialogFrame label="Gate" onEscape={allowed ? onEscape : undefined}>
        <button type="button">Accept</button>
      </DialogFrame>,
    );
    await view.key('Escape');
    expect(onEscape).toHaveBeenCalledTimes(allowed ? 1 : 0);
  });

  it('gives focus to returnFocus before the opener when the dialog asks for it', async () => {
    const opener = document.createElement('button');
    const profile = document.createElement('button');
    document.body.append(opener, profile);
    opener.focus();
    view = await mountDom(
      <DialogFrame label="Settings" returnFocus={() => profile} returnFocusFirst>
        <button type="button">Close</button>
      </DialogFrame>,
    );
    await view.unmount();
    view = undefined;
    expect(document.activeElement).toBe(profile);
    opener.remove();
    profile.remove();
  });
});
