// The card under a reply whose ask wanted a file: one press saves it into Downloads, and the
// card then names the file it was stored as.
import { useState } from 'react';
import { macTexts, translate } from '../i18n/index';
import type { ExportKind } from './export_request';

export type ExportCardProps = {
  kind: ExportKind;
  name: string;
  kloak: boolean;
  /** The stored name, or null when nothing could be built or the save was refused. */
  onSave: () => Promise<string | null>;
};

export function ExportCard({ kind, name, kloak, onSave }: ExportCardProps) {
  const [failed, setFailed] = useState(false);
  const [stored, setStored] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const save = async () => {
    if (saving) return;
    setSaving(true);
    const name = await onSave();
    setSaving(false);
    setFailed(name === null);
    setStored(name);
  };
  return (
    <button
      type="button"
      className={`file-card reply-export-card ${kloak ? 'protected' : 'research'}`}
      aria-label={translate('export.saveA11y', { name })}
      title={name}
      aria-busy={saving}
      onClick={() => void save()}
    >
      <span className="file-badge">{kind.toUpperCase()}</span>
      <span className="file-name">{name}</span>
      {failed ? (
        <span className="file-hint" role="alert">
          {translate('export.failed')}
        </span>
      ) : (
        <span className="file-hint muted">
          {stored === null ? translate('export.saveHint') : macTexts().savedToDownloads(stored)}
        </span>
      )}
    </button>
  );
}
