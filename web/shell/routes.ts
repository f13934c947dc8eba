// The known routes, the current route and in-application navigation.
import { isDesktopBuild, siteBase } from './config';
import { openLink } from './open_link';
import { OPS_PAGE_PATHS } from './ops_pages';

// The operator console's page paths; the table itself is a data module of its own.
export const OPS_PAGES: readonly string[] = OPS_PAGE_PATHS;

export const KNOWN_ROUTES: readonly string[] = [
  '/',
  '/app',
  '/mac/sign-in',
  ...OPS_PAGES,
  '/beta',
  '/beta-terms',
  '/access',
  '/support',
  '/privacy',
  '/terms',
  '/gdpr',
  '/license',
];

/** Routes that belong to the public web site; the window never navigates to them. */
export const EXTERNAL_ROUTES: readonly string[] = [
  '/support',
  '/privacy',
  '/terms',
  '/gdpr',
  '/license',
  '/beta',
  '/beta-terms',
  '/access',
];

/** Routes the entry serves without the application chunk. */
export const ENTRY_ROUTES: readonly string[] = ['/', '/beta', '/beta-terms'];

export function isOpsRoute(route: string): boolean {
  return OPS_PAGES.includes(route);
}

function withoutTrailingSlashes(path: string): string {
  const trimmed = path.replace(/\/+$/, '');
  return trimmed === '' ? '/' : trimmed;
}

export function routeFromHash(text: string): string {
  const beforeQuery = text.split('?')[0] || '/';
  let route = beforeQuery.trim() || '/';
  if (!route.startsWith('/')) route = `/${route}`;
  route = withoutTrailingSlashes(route);
  return KNOWN_ROUTES.includes(route) ? route : '/';
}

export interface PageLocation {
  pathname?: string;
  hash?: string;
}

export function currentRoute(location: PageLocation | undefined = globalThis.location): string {
  const path = withoutTrailingSlashes(location?.pathname || '/');
  if (path !== '/' && KNOWN_ROUTES.includes(path)) return path;
  const fragment = (location?.hash ?? '').replace(/^#/, '');
  return fragment ? routeFromHash(fragment) : '/';
}

export function navigateTo(route: string): void {
  // The public web site's own build draws its entry routes and loads its other pages.
  if (!isDesktopBuild && EXTERNAL_ROUTES.includes(route) && !ENTRY_ROUTES.includes(route)) {
    globalThis.location.assign(route);
    return;
  }
  if (isDesktopBuild && EXTERNAL_ROUTES.includes(route)) {
    void openLink(`${siteBase()}${route}`);
    return;
  }
  globalThis.history.pushState({}, '', route);
  globalThis.dispatchEvent(new PopStateEvent('popstate', { state: {} }));
}
