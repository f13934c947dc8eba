// The settings sheet's frame: the page list beside the active page on a wide window, the list
// or one page on a narrow one, a header with the title and the close button. It draws only; the
// pages and what opens them belong to the caller.
import type { ReactNode } from 'react';
import { useWideLayout } from './layout';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';

export interface SettingsPage {
  id: string;
  title: string;
  body: ReactNode;
}

export interface SettingsShellProps {
  title: string;
  closeLabel: string;
  closeA11y: string;
  pages: readonly SettingsPage[];
  /** The chosen page; with none a wide window shows the first page, a narrow one the list. */
  active: string | undefined;
  onSelect: (id: string | undefined) => void;
  onClose: () => void;
  /** Where focus goes when the sheet closes (the rail's profile button when there is one). */
  returnFocus?: () => HTMLElement | null;
}

/** The page a layout shows: on a wide window always one, on a narrow one only a chosen one. */
export function shownPage(
  pages: readonly SettingsPage[],
  active: string | undefined,
  wide: boolean,
): SettingsPage | undefined {
  const chosen = pages.find((page) => page.id === active);
  return chosen ?? (wide ? pages[0] : undefined);
}

export function SettingsShell({
  title,
  closeLabel,
  closeA11y,
  pages,
  active,
  onSelect,
  onClose,
  returnFocus,
}: SettingsShellProps) {
  const wide = useWideLayout();
  const page = shownPage(pages, active, wide);
  const showList = wide || page === undefined;
  const heading = !wide && page ? page.title : title;

  return (
    <div className="or-modal settings-modal" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <DialogFrame
        className="settings"
        labelledBy="settings-title"
        tabIndex={-1}
        onEscape={onClose}
        returnFocus={returnFocus}
        returnFocusFirst
      >
        <div className="settings-head">
          {!wide && page && (
            <button
              type="button"
              className="settings-back"
              aria-label={translate('settings.backA11y', { title })}
              onClick={() => onSelect(undefined)}
            >
              ‹ {title}
            </button>
          )}
          <h2 id="settings-title" className="settings-title">
            {heading}
          </h2>
          <button type="button" className="settings-close" aria-label={closeA11y} onClick={onClose}>
            × {closeLabel}
          </button>
        </div>
        <div className="settings-layout">
          {showList && (
            <nav className="settings-nav" aria-label={title}>
              {pages.map((entry) => (
                <button
                  key={entry.id}
                  type="button"
                  className="settings-nav-item"
                  aria-current={wide && entry.id === page?.id ? 'page' : undefined}
                  onClick={() => onSelect(entry.id)}
                >
                  {entry.title}
                </button>
              ))}
            </nav>
          )}
          {page && (
            <section key={page.id} className="settings-body" aria-label={page.title} data-page={page.id}>
              {page.body}
            </section>
          )}
        </div>
      </DialogFrame>
    </div>
  );
}
