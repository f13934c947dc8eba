// Build settings and the addresses the client talks to.
import { pageBridge } from './bridge';

function desktopFlag(): string {
  const env = (import.meta as { env?: Record<string, unknown> }).env;
  const value = env?.VITE_ORVANE_DESKTOP;
  return typeof value === 'string' ? value.trim() : '';
}

/**
 * True in the desktop build; screens pick the desktop behaviour with it. Only the public web
 * site's build sets the flag to "0"; a build that leaves it unset is the desktop one.
 */
export const isMacApp = desktopFlag() !== '0';

const DEFAULT_API_BASE = 'https://api.orvane.app';
const DEFAULT_SITE_BASE = 'https://orvane.app';
export const SITE_WWW_BASE = 'https://www.orvane.app';

function trimBase(value: unknown): string {
  return typeof value === 'string' ? value.trim().replace(/\/+$/, '') : '';
}

type BuildSettingName =
  | 'VITE_ORVANE_API_BASE'
  | 'VITE_ORVANE_SITE_BASE'
  | 'VITE_ORVANE_SUPPORT_EMAIL'
  | 'VITE_ORVANE_OPERATOR_NAME'
  | 'VITE_ORVANE_OPERATOR_ADDRESS';

function buildSetting(name: BuildSettingName): string {
  // import.meta.env is absent when a module runs outside Vite (node scripts).
  const env = (import.meta as { env?: Record<string, unknown> }).env;
  return trimBase(env?.[name]);
}

/** The service API's base address, without a trailing "/". */
export function apiBase(): string {
  return trimBase(pageBridge()?.serviceBase) || buildSetting('VITE_ORVANE_API_BASE') || DEFAULT_API_BASE;
}

/** The public web site's address, without a trailing "/". */
export function siteBase(): string {
  return trimBase(pageBridge()?.siteBase) || buildSetting('VITE_ORVANE_SITE_BASE') || DEFAULT_SITE_BASE;
}

function textSetting(name: BuildSettingName, fallback: string): string {
  const env = (import.meta as { env?: Record<string, unknown> }).env;
  const value = env?.[name];
  return typeof value === 'string' && value.trim() ? value.trim() : fallback;
}

/** Who runs the service and how to reach them: settings of the build. */
export const OPERATOR = Object.freeze({
  supportEmail: textSetting('VITE_ORVANE_SUPPORT_EMAIL', 'support@orvane.app'),
  name: textSetting('VITE_ORVANE_OPERATOR_NAME', 'Orvane B.V.'),
  address: textSetting('VITE_ORVANE_OPERATOR_ADDRESS', 'Herengracht 182, 1016 BR Amsterdam, the Netherlands'),
});

export function rightsNotice(year = new Date().getFullYear()): string {
  return `© ${year} ${OPERATOR.name}. All rights reserved.`;
}
