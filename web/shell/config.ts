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
export const isDesktopBuild = desktopFlag() !== '0';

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
  | 'VITE_ORVANE_OPERATOR_ADDRESS'
  | 'VITE_ORVANE_OPERATOR_RIGHTS';

// import.meta.env is absent when a module runs outside Vite (node scripts).
function buildEnv(): Record<string, unknown> | undefined {
  return import.meta.env as Record<string, unknown> | undefined;
}

function buildSetting(name: BuildSettingName): string {
  return trimBase(buildEnv()?.[name]);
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
  const value = buildEnv()?.[name];
  return typeof value === 'string' && value.trim() ? value.trim() : fallback;
}

// Placeholder operator details for builds that set none: a release build sets the
// VITE_ORVANE_OPERATOR_* and VITE_ORVANE_SUPPORT_EMAIL settings to the real operator's.
export const PLACEHOLDER_OPERATOR = Object.freeze({
  supportEmail: 'support@orvane.app',
  name: 'Orvane (operator name not set)',
  address: '(operator address not set)',
});

/** Who runs the service and how to reach them: settings of the build. */
export const OPERATOR = Object.freeze({
  supportEmail: textSetting('VITE_ORVANE_SUPPORT_EMAIL', PLACEHOLDER_OPERATOR.supportEmail),
  name: textSetting('VITE_ORVANE_OPERATOR_NAME', PLACEHOLDER_OPERATOR.name),
  address: textSetting('VITE_ORVANE_OPERATOR_ADDRESS', PLACEHOLDER_OPERATOR.address),
});

/** The operator's rights notice: the build setting with "{year}" filled, else one built from the name. */
export function rightsNotice(year = new Date().getFullYear()): string {
  const setting = textSetting('VITE_ORVANE_OPERATOR_RIGHTS', '');
  if (setting) return setting.replaceAll('{year}', String(year));
  return `© ${year} ${OPERATOR.name}. All rights reserved.`;
}
