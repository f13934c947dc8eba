// "Photos for this answer": the image results of a Direct answer whose thumbnails come from the
// image-search provider, each a link to the original in a new tab, without referrer. A thumbnail
// that fails to load hides its entry, and the section goes when none is left.
import { useState } from 'react';
import { translate } from '../i18n/index';
import type { WebImage } from './chat_types';
import { answerPhotos, type PhotoHosts } from './photo_hosts';

export function AnswerPhotos({ images, hosts }: { images: readonly WebImage[]; hosts?: PhotoHosts }) {
  const [failed, setFailed] = useState<ReadonlySet<string>>(() => new Set());
  const photos = answerPhotos(images, hosts).filter((photo) => !failed.has(photo.original));
  if (photos.length === 0) return null;
  return (
    <section className="answer-photos" aria-label={translate('gallery.title')}>
      <h2 className="answer-photos-title">{translate('gallery.title')}</h2>
      <ul className="answer-photos-list">
        {photos.map((photo) => {
          const label = photo.label ?? translate('gallery.photo');
          return (
            <li key={photo.original} className="answer-photo">
              <a
                href={photo.original}
                target="_blank"
                rel="noopener noreferrer"
                referrerPolicy="no-referrer"
                aria-label={translate('gallery.photoFrom', { source: label })}
              >
                <img
                  src={photo.thumbnail}
                  alt=""
                  loading="lazy"
                  referrerPolicy="no-referrer"
                  onError={() => setFailed((set) => new Set(set).add(photo.original))}
                />
                <span className="answer-photo-label">{label}</span>
              </a>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
