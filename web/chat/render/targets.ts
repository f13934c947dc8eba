// The only two checks that let a target into the page: `linkTarget` for every href and
// `imageSource` for every image. Both parse with the platform's URL parser and hand back its
// normalised text, so what is checked is exactly what the page will follow.
import { pictureLinkKind } from '../picture';

export const directTarget = 'orvane:direct';

/** Whole-label host match: "a.example.com" is under "example.com", "badexample.com" is not. */
export function hostIsUnder(host: string, parent: string): boolean {
  return host === parent || host.endsWith(`.${parent}`);
}

/** The same site, either host being the other or a subdomain of it. */
export function sameSite(a: string, b: string): boolean {
  return hostIsUnder(a, b) || hostIsUnder(b, a);
}

export function readUrl(text: string): URL | undefined {
  try {
    return new URL(text);
  } catch {
    return undefined;
  }
}

const dottedHost = /^(?:[a-z0-9_-]+\.)+[a-z0-9-]+$/;

/** The URL when it may be opened outside: https, a dotted host, no user name or password. */
export function httpsUrl(text: string): URL | undefined {
  const url = readUrl(text);
  if (!url || url.protocol !== 'https:' || url.username !== '' || url.password !== '') return undefined;
  return dottedHost.test(url.hostname) ? url : undefined;
}

/** The href of a link, or undefined when the target may not be followed. */
export function linkTarget(text: string): string | undefined {
  if (text === directTarget) return directTarget;
  return httpsUrl(text)?.href;
}

// The page's content-security policy lets images come only from here (besides data: and blob:);
// a picture from any other host would be blocked, so it is shown as a link instead.
export const imagePolicy = { host: 'images.search.orvane.app', subdomainsOf: 'thumbs.search.orvane.app' };

export function policyAllowsImage(url: URL): boolean {
  const host = url.hostname;
  return host === imagePolicy.host || host.endsWith(`.${imagePolicy.subdomainsOf}`);
}

export type ImageSource =
  | { kind: 'made'; name: string }
  | { kind: 'data'; href: string; mime: 'image/png' | 'image/jpeg' }
  | { kind: 'web'; href: string; loads: boolean };

const base64Body = /^[A-Za-z0-9+/]+={0,2}$/;

/** The picture a photo target names, or undefined when it names none that may be shown. */
export function imageSource(target: string): ImageSource | undefined {
  switch (pictureLinkKind(target)) {
    case 'made':
      return { kind: 'made', name: target.slice('orvane-made:'.length) };
    case 'inline': {
      const comma = target.indexOf(',');
      if (!base64Body.test(target.slice(comma + 1))) return undefined;
      return { kind: 'data', href: target, mime: target.startsWith('data:image/png') ? 'image/png' : 'image/jpeg' };
    }
    case 'web': {
      const url = httpsUrl(target);
      return url ? { kind: 'web', href: url.href, loads: policyAllowsImage(url) } : undefined;
    }
    default:
      return undefined;
  }
}

/** A source handed back by the pictures store may be drawn only as local data. */
export function storedPictureSource(src: string): string | undefined {
  if (src.startsWith('blob:')) return readUrl(src) ? src : undefined;
  return imageSource(src)?.kind === 'data' ? src : undefined;
}
