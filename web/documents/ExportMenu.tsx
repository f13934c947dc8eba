// The reply's "More" menu entry for saving it as a file, and the list of formats it opens.
import { useState } from 'react';
import { translate } from '../i18n/index';
import type { ExportKind } from './export_request';

const LABELS: Readonly<Record<ExportKind, string>> = {
  pdf: 'export.pdf',
  docx: 'export.word',
  xlsx: 'export.excel',
  pptx: 'export.powerpoint',
};

export type ExportMenuProps = {
  formats: readonly ExportKind[];
  /** Resolves false when the file could not be built or saved. */
  onPick: (kind: ExportKind) => Promise<boolean>;
  onFailed: () => void;
};

export function ExportMenu({ formats, onPick, onFailed }: ExportMenuProps) {
  const [open, setOpen] = useState(false);
  if (formats.length === 0) return null;
  return (
    <>
      <button
        type="button"
        role="menuitem"
        className="anchored-item"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={(event) => {
          event.stopPropagation();
          setOpen((o) => !o);
        }}
      >
        {translate('reply.more.export')}
      </button>
      {open && (
        <div role="menu" aria-label={translate('export.title')} className="export-formats">
          {formats.map((kind) => (
            <button
              key={kind}
              type="button"
              role="menuitem"
              className="anchored-item"
              onClick={() => {
                setOpen(false);
                void onPick(kind).then((ok) => {
                  if (!ok) onFailed();
                });
              }}
            >
              {translate(LABELS[kind])}
            </button>
          ))}
        </div>
      )}
    </>
  );
}
