// Which photos of an answer are shown: only those whose thumbnail comes from the image-search
// provider's hosts, the same two the content-security policy lets images load from (the build
// settings ORVANE_SEARCH_IMAGE_HOST and ORVANE_SEARCH_THUMBNAIL_HOST). The host may hand them to
// the page with the bridge; otherwise the build's defaults hold. Pure apart from that lookup.
import { pageBridge } from '../shell/bridge';
import type { WebImage } from './chat_types';

export type PhotoHosts = { imageHost: string; thumbnailHost: string };

// Kept equal to cmake/config.cmake.
const BUILD_PHOTO_HOSTS: PhotoHosts = {
  imageHost: 'images.search.orvane.app',
  thumbnailHost: 'thumbs.search.orvane.app',
};

const hostForm = /^[a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)+$/;

function hostOr(value: unknown, fallback: string): string {
  return typeof value === 'string' && hostForm.test(value) ? value : fallback;
}

export function photoHosts(): PhotoHosts {
  const bridge = pageBridge() as { imageHost?: unknown; thumbnailHost?: unknown } | undefined;
  return {
    imageHost: hostOr(bridge?.imageHost, BUILD_PHOTO_HOSTS.imageHost),
    thumbnailHost: hostOr(bridge?.thumbnailHost, BUILD_PHOTO_HOSTS.thumbnailHost),
  };
}

function hostOf(url: string): string | undefined {
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'https:' && !parsed.username && !parsed.password && !parsed.port
      ? parsed.hostname
      : undefined;
  } catch {
    return undefined;
  }
}

/** The image host itself, or any host under the thumbnail parent host. */
export function isProviderThumbnail(url: string, hosts: PhotoHosts): boolean {
  const host = hostOf(url);
  return host !== undefined && (host === hosts.imageHost || host.endsWith(`.${hosts.thumbnailHost}`));
}

export type AnswerPhoto = { original: string; thumbnail: string; label?: string };

/** The photos shown under an answer; the label is the source, else the original's host. */
export function answerPhotos(images: readonly WebImage[], hosts: PhotoHosts = photoHosts()): AnswerPhoto[] {
  return images
    .filter((image) => isProviderThumbnail(image.thumbnail, hosts))
    .map((image) => {
      const photo: AnswerPhoto = { original: image.original, thumbnail: image.thumbnail };
      const label = image.source ?? hostOf(image.original)?.replace(/^www\./, '');
      if (label) photo.label = label;
      return photo;
    });
}
