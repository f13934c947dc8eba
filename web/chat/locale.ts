// The reply language asked of the service, from the interface language.

import { CATALOG_TAGS } from '../i18n/index';

// The service answers in exactly the languages the interface has.
export const replyLocales = CATALOG_TAGS;
export type ReplyLocale = (typeof replyLocales)[number];

const britishRegions = new Set(['gb', 'uk', 'au', 'nz', 'ie']);

export function toReplyLocale(locale: unknown): ReplyLocale | undefined {
  if (typeof locale !== 'string') return undefined;
  let tag = locale.trim().toLowerCase().replace(/_/g, '-');
  const at = tag.indexOf('@');
  if (at >= 0) tag = tag.slice(0, at);
  if (!tag) return undefined;
  if (tag === 'no' || tag.startsWith('no-')) tag = 'nb' + tag.slice(2);
  const exact = replyLocales.find((value) => value.toLowerCase() === tag);
  if (exact) return exact;
  const [language, region = ''] = tag.split('-');
  if (language === 'en') return britishRegions.has(region) ? 'en-GB' : 'en-US';
  if (language === 'nb' || language === 'no') return 'nb';
  return replyLocales.find((value) => value === language);
}
