// "Files" in the rail: the made pictures kept on this device, newest first, with their
// thumbnails; one opens full-window.
import { useEffect, useState } from 'react';
import { macTexts, translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import type { PictureEntry } from './picture_store';
import { Tooltip } from '../widgets/Tooltip';
import { DialogActions } from '../widgets/DialogActions';

export type PictureSource = (name: string) => Promise<string | undefined>;

// A thumbnail opened from the sealed store; until then (or when it cannot be opened) the tile
// shows its label.
function Thumbnail({ name, load, label }: { name: string; load: PictureSource; label: string }) {
  const [src, setSrc] = useState<string | undefined>(undefined);
  useEffect(() => {
    let current = true;
    void load(name).then((url) => {
      if (current) setSrc(url);
    });
    return () => {
      current = false;
    };
  }, [name, load]);
  return src ? <img src={src} alt={label} loading="lazy" /> : <span className="picture-label">{label}</span>;
}

export function PictureGrid({
  pictures,
  titleOf,
  thumb,
  onOpen,
}: {
  pictures: readonly PictureEntry[];
  titleOf: (entry: PictureEntry) => string | undefined;
  thumb: PictureSource;
  onOpen: (entry: PictureEntry) => void;
}) {
  return (
    <section className="rail-group" aria-label={translate('chats.filter.files')}>
      {pictures.length === 0 ? (
        <div className="rail-empty">
          <p>{translate('chats.empty.files')}</p>
        </div>
      ) : (
        <div className="picture-grid">
          {pictures.map((entry) => {
            const label = titleOf(entry) ?? translate('files.picture');
            return (
              <Tooltip key={entry.name} text={label}>
                {(tip) => (
                  <button
                    type="button"
                    className="picture-tile"
                    aria-label={label}
                    {...tip}
                    onClick={() => onOpen(entry)}
                  >
                    <Thumbnail name={entry.name} load={thumb} label={label} />
                  </button>
                )}
              </Tooltip>
            );
          })}
        </div>
      )}
      <p className="muted small">{translate('files.pictures.note')}</p>
    </section>
  );
}

// A stored picture is saved under the name its kind gives it.
export const savedPictureName = (name: string): 'orvane.jpg' | 'orvane.png' =>
  name.endsWith('.jpg') ? 'orvane.jpg' : 'orvane.png';

export function PictureViewer({
  entry,
  title,
  load,
  onSave,
  onShowChat,
  onDelete,
  onClose,
}: {
  entry: PictureEntry;
  title: string | undefined;
  load: PictureSource;
  // Saves the opened picture into Downloads: the name it was stored under, or null.
  onSave?: (dataUrl: string, fileName: 'orvane.jpg' | 'orvane.png') => Promise<string | null>;
  onShowChat: (() => void) | undefined;
  onDelete: () => void;
  onClose: () => void;
}) {
  const [src, setSrc] = useState<string | undefined | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [saveStatus, setSaveStatus] = useState<{ ok: boolean; text: string } | undefined>(undefined);
  const save = async () => {
    if (!src || !onSave) return;
    const stored = await onSave(src, savedPictureName(entry.name)).catch(() => null);
    setSaveStatus(
      stored === null
        ? { ok: false, text: translate('files.openFailed') }
        : { ok: true, text: macTexts().savedToDownloads(stored) },
    );
  };
  useEffect(() => {
    let current = true;
    void load(entry.name).then((url) => {
      if (current) setSrc(url);
    });
    return () => {
      current = false;
    };
  }, [entry.name, load]);
  const label = title ?? translate('files.picture');
  return (
    <div className="or-modal sheet">
      <DialogFrame label={label} className="or-card" onEscape={() => (confirming ? setConfirming(false) : onClose())}>
        {src ? (
          <img className="picture-full" src={src} alt={label} />
        ) : (
          src === undefined && (
            <p className="error-line" role="alert">
              {translate('files.openFailed')}
            </p>
          )
        )}
        {confirming ? (
          <DialogFrame
            role="alertdialog"
            labelledBy="picture-delete-body"
            modal={false}
            onEscape={() => setConfirming(false)}
          >
            <p id="picture-delete-body" className="or-body">
              {translate('files.deleteBody')}
            </p>
            <DialogActions
              cancel={{ label: translate('common.cancel'), autoFocus: true, onClick: () => setConfirming(false) }}
              confirm={{ label: translate('files.delete'), tone: 'danger', onClick: onDelete }}
            />
          </DialogFrame>
        ) : (
          <div className="or-actions">
            <button type="button" className="ghost" autoFocus onClick={onClose}>
              {translate('common.close')}
            </button>
            {onSave && src && (
              <button type="button" className="ghost" onClick={() => void save()}>
                {translate('common.save')}
              </button>
            )}
            {onShowChat && (
              <button type="button" className="ghost" onClick={onShowChat}>
                {translate('files.showChat')}
              </button>
            )}
            <button type="button" className="danger" onClick={() => setConfirming(true)}>
              {translate('files.delete')}
            </button>
          </div>
        )}
        {saveStatus && (
          <p className={saveStatus.ok ? 'notice ok' : 'error-line'} role={saveStatus.ok ? 'status' : 'alert'}>
            {saveStatus.text}
          </p>
        )}
      </DialogFrame>
    </div>
  );
}
