// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { translate } from '../i18n/index';
import { mountDom } from '../shell/testing/render_dom';
import { AttachmentChips } from './ChatFiles';

describe('the attached files above the composer', () => {
  it.each([
    ['a long name', 'quarterly-figures-final.docx', 'DOCX', 'quart...final.docx'],
    ['a short name', 'notes.pdf', 'PDF', 'notes.pdf'],
    ['a JPEG photo', 'IMG_20260301.jpeg', 'JPG', 'IMG_2...60301.jpeg'],
    ['a name without extension', 'README', 'FILE', 'README'],
  ])('%s shows its badge and short name, and keeps the whole name', async (_case, name, badge, shown) => {
    const view = await mountDom(<AttachmentChips files={[{ name, text: 'x' }]} onRemove={() => {}} />);
    try {
      expect(view.container.querySelector('.file-badge')?.textContent).toBe(badge);
      const label = view.container.querySelector('.file-name');
      expect([label?.textContent, label?.getAttribute('title')]).toEqual([shown, name]);
      expect(view.container.querySelector('.file-remove')?.getAttribute('aria-label')).toBe(
        translate('attach.remove', { name }),
      );
    } finally {
      await view.unmount();
    }
  });
});
