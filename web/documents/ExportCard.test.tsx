// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { macTexts, translate } from '../i18n/index';
import { ExportCard } from './ExportCard';
import { ExportMenu } from './ExportMenu';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
afterEach(() => document.body.replaceChildren());

function mount(node: React.ReactNode) {
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(node));
  return { host, unmount: () => act(() => root.unmount()) };
}

const click = (element: Element) =>
  act(async () => {
    element.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });

describe('ExportCard', () => {
  it.each([
    ['a save that works', 'of-meeting-notes 2.pdf', macTexts().savedToDownloads('of-meeting-notes 2.pdf'), null],
    ['a refused save', null, translate('export.failed'), 'alert'],
  ])('%s', async (_, stored, hint, role) => {
    const save = vi.fn(async () => stored);
    const { host, unmount } = mount(<ExportCard kind="pdf" name="of-meeting-notes.pdf" kloak={false} onSave={save} />);
    const button = host.querySelector('button')!;
    expect(button.className).toBe('file-card reply-export-card research');
    expect(button.getAttribute('aria-label')).toBe(translate('export.saveA11y', { name: 'of-meeting-notes.pdf' }));
    expect(host.querySelector('.file-badge')!.textContent).toBe('PDF');
    await click(button);
    expect(save).toHaveBeenCalledTimes(1);
    const shown = host.querySelector('.file-hint')!;
    expect(shown.textContent).toBe(hint);
    expect(shown.getAttribute('role')).toBe(role);
    unmount();
  });
});

describe('ExportMenu', () => {
  it('lists the formats and reports a failed pick', async () => {
    const failed = vi.fn();
    const pick = vi.fn(async () => false);
    const { host, unmount } = mount(<ExportMenu formats={['pdf', 'docx', 'pptx']} onPick={pick} onFailed={failed} />);
    await click(host.querySelector('button')!);
    const items = [...host.querySelectorAll('.export-formats button')];
    expect(items.map((b) => b.textContent)).toEqual(
      ['export.pdf', 'export.word', 'export.powerpoint'].map((k) => translate(k)),
    );
    await click(items[1]);
    expect(pick).toHaveBeenCalledWith('docx');
    expect(failed).toHaveBeenCalledTimes(1);
    expect(host.querySelector('.export-formats')).toBeNull();
    unmount();
  });
});
