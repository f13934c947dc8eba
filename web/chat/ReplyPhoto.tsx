// A photo block of an answer: a made picture from the pictures store, an inline PNG or JPEG,
// or a picture from the web. Every source goes through `imageSource` or `storedPictureSource`.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { createPortal } from 'react-dom';
import { translate } from '../i18n/index';
import { DialogFrame } from '../widgets/DialogFrame';
import { Presence } from '../widgets/Presence';
import { pngSizeOfDataUrl } from './png_size';
import { hostLabel, imageSource, reservedPhotoWidth, storedPictureSource } from './render/index';
import { OutsideLink, useReplyContext } from './ReplyParts';

function PhotoViewer({ src, mime, onClose }: { src: string; mime: 'image/png' | 'image/jpeg'; onClose: () => void }) {
  const { texts, pictures } = useReplyContext();
  const [zoomed, setZoomed] = useState(false);
  const [status, setStatus] = useState<string>();
  const save = async () => {
    const saved = await pictures?.save(src, mime === 'image/png' ? 'orvane.png' : 'orvane.jpg').catch(() => null);
    setStatus(typeof saved === 'string' ? texts.saved : texts.saveFailed);
  };
  return (
    <DialogFrame className="photo-viewer" label={texts.photo} onEscape={onClose}>
      <img
        className={zoomed ? 'photo-viewer-image zoomed' : 'photo-viewer-image'}
        src={src}
        alt={texts.photo}
        onClick={() => setZoomed((z) => !z)}
      />
      <div className="photo-viewer-actions">
        <button type="button" onClick={onClose}>
          {translate('common.close')}
        </button>
        <button type="button" onClick={() => void save()}>
          {translate('common.save')}
        </button>
        <button type="button" onClick={() => pictures?.report(src)}>
          {texts.reportProblem}
        </button>
      </div>
      {status ? <p role="status">{status}</p> : null}
    </DialogFrame>
  );
}

function DataPhoto({ src, mime }: { src: string; mime: 'image/png' | 'image/jpeg' }) {
  const { texts } = useReplyContext();
  const size = useMemo(() => pngSizeOfDataUrl(src), [src]);
  const [state, setState] = useState<'loading' | 'loaded' | 'failed'>('loading');
  const [viewing, setViewing] = useState(false);
  const close = useCallback(() => setViewing(false), []);
  if (state === 'failed') return <span className="rich-missing">{texts.photo}</span>;
  const style = size ? { width: reservedPhotoWidth(size), aspectRatio: `${size.width} / ${size.height}` } : undefined;
  return (
    <>
      <button type="button" className="rich-image" style={style} onClick={() => setViewing(true)}>
        {state === 'loading' ? <span className="rich-skeleton" aria-hidden="true" /> : null}
        <img src={src} alt={texts.photo} onLoad={() => setState('loaded')} onError={() => setState('failed')} />
      </button>
      {createPortal(
        <Presence value={viewing ? src : undefined}>
          {(shown) => <PhotoViewer src={shown} mime={mime} onClose={close} />}
        </Presence>,
        document.body,
      )}
    </>
  );
}

function MadePhoto({ name }: { name: string }) {
  const { texts, pictures } = useReplyContext();
  const [src, setSrc] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    setSrc(undefined);
    if (!pictures) {
      setSrc(null);
      return;
    }
    pictures
      .load(name)
      .then((found) => live && setSrc(found === undefined ? null : (storedPictureSource(found) ?? null)))
      .catch(() => live && setSrc(null));
    return () => {
      live = false;
    };
  }, [name, pictures]);
  if (src === undefined) return null;
  if (src === null) return <p className="rich-missing">{texts.madeElsewhere}</p>;
  return (
    <span className="rich-image">
      <img src={src} alt={texts.photo} />
    </span>
  );
}

function WebPhoto({ href, loads }: { href: string; loads: boolean }) {
  const { texts } = useReplyContext();
  const [failed, setFailed] = useState(false);
  if (!loads || failed)
    return (
      <OutsideLink className="rich-link" href={href}>
        {texts.openPhoto}
      </OutsideLink>
    );
  return (
    <figure className="rich-image">
      <img src={href} alt={texts.photo} referrerPolicy="no-referrer" onError={() => setFailed(true)} />
      <figcaption className="rich-image-caption">
        <OutsideLink href={href}>{hostLabel(href)}</OutsideLink>
      </figcaption>
    </figure>
  );
}

export function ReplyPhoto({ href }: { href: string }) {
  const source = imageSource(href);
  if (!source) return null;
  switch (source.kind) {
    case 'made':
      return <MadePhoto name={source.name} />;
    case 'data':
      return <DataPhoto src={source.href} mime={source.mime} />;
    case 'web':
      return <WebPhoto href={source.href} loads={source.loads} />;
  }
}
