// What the renderer reads from a URL: its host label, whether it shows a picture, whether it is
// a news article or a social-network page, and the form two URLs are compared in.
import { hostIsUnder, httpsUrl, readUrl } from './targets';

export const bareHost = (host: string): string => host.replace(/^www\./, '');

/** The host without "www.", with the path when both fit in 32 characters; "link" when unreadable. */
export function hostLabel(href: string): string {
  const url = readUrl(href);
  if (!url || !url.hostname) return 'link';
  const host = bareHost(url.hostname);
  const path = url.pathname.replace(/\/+$/, '');
  const withPath = `${host}${path}`;
  return path && withPath.length <= 32 ? withPath : host;
}

const imageExtension = /\.(?:jpe?g|png|gif|webp|avif|bmp|tiff?|heic|heif)$/i;
const imageHosts = [
  'imgur.com',
  'staticflickr.com',
  'upload.wikimedia.org',
  'commons.wikimedia.org',
  'images.unsplash.com',
  'pexels.com',
  'pinimg.com',
];

export function isImageUrl(url: URL): boolean {
  const host = url.hostname;
  return (
    imageExtension.test(url.pathname) ||
    host.includes('images.') ||
    host.startsWith('img.') ||
    imageHosts.some((listed) => hostIsUnder(host, listed))
  );
}

const socialHosts = ['facebook.com', 'instagram.com', 'twitter.com', 'x.com'];

export function isSocialHost(host: string): boolean {
  return socialHosts.some((listed) => hostIsUnder(host, listed));
}

const articleSegments = new Set([
  'story',
  'stories',
  'article',
  'articles',
  'news',
  'post',
  'posts',
  'blog',
  'blogs',
  'press-release',
]);
const datePath = /\/20\d\d\/\d{1,2}\/\d{1,2}(?:\/|$)/;

export function isNewsArticle(url: URL): boolean {
  if (isImageUrl(url) || /\.pdf$/i.test(url.pathname)) return false;
  if (datePath.test(url.pathname)) return true;
  return url.pathname
    .toLowerCase()
    .split('/')
    .some((segment) => articleSegments.has(segment));
}

/** The form in which two source URLs count as the same: scheme, bare host, path, query. */
export function comparableUrl(href: string): string | undefined {
  const url = readUrl(href);
  if (!url) return undefined;
  return `${url.protocol}//${bareHost(url.hostname)}${url.pathname.replace(/\/+$/, '')}${url.search}`;
}

const domainPath = /^(?:www\.)?(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z]{2,24}(?:[/?#]\S*)?$/i;

/** The https URL a bare "example.com/path" names, when it names one. */
export function domainUrl(text: string): URL | undefined {
  return domainPath.test(text) ? httpsUrl(`https://${text}`) : undefined;
}

export const looksLikeDomain = (text: string): boolean => domainPath.test(text);
