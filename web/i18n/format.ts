// Formatting of dates and numbers for the user's locale, and the region and time-zone fields of
// service requests. Intl objects are costly to build, so each is made once per locale and options.

const dateFormatterCache = new Map<string, Intl.DateTimeFormat | null>();
const numberFormatterCache = new Map<string, Intl.NumberFormat | null>();
const pluralRulesCache = new Map<string, Intl.PluralRules | null>();

function cached<T>(cache: Map<string, T | null>, key: string, make: () => T): T | null {
  if (cache.has(key)) return cache.get(key) ?? null;
  let made: T | null = null;
  try {
    made = make();
  } catch {
    made = null;
  }
  cache.set(key, made);
  return made;
}

export function dateFormatter(locale: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat | null {
  return cached(
    dateFormatterCache,
    `${locale}|${JSON.stringify(options)}`,
    () => new Intl.DateTimeFormat(locale, options),
  );
}

export function numberFormatter(locale: string, options: Intl.NumberFormatOptions): Intl.NumberFormat | null {
  return cached(
    numberFormatterCache,
    `${locale}|${JSON.stringify(options)}`,
    () => new Intl.NumberFormat(locale, options),
  );
}

export function pluralRulesFor(locale: string): Intl.PluralRules | null {
  return cached(pluralRulesCache, locale, () => new Intl.PluralRules(locale));
}

// Tries the locale, then English; the first answer that works wins, else the plain fallback.
function inLocaleOrEnglish<T, R>(
  locale: string,
  make: (locale: string) => T | null,
  apply: (made: T) => R,
  fallback: () => R,
): R {
  for (const candidate of [locale, 'en']) {
    const made = make(candidate);
    if (!made) continue;
    try {
      return apply(made);
    } catch {
      // try the next locale
    }
  }
  return fallback();
}

export function pluralCategory(locale: string, count: number): Intl.LDMLPluralRule {
  return inLocaleOrEnglish(
    locale,
    pluralRulesFor,
    (rules) => rules.select(count),
    () => 'other' as const,
  );
}

function formatWith(date: Date, locale: string, options: Intl.DateTimeFormatOptions): string {
  return inLocaleOrEnglish(
    locale,
    (candidate) => dateFormatter(candidate, options),
    (formatter) => formatter.format(date),
    () => date.toISOString().slice(0, 10),
  );
}

function parseDate(text: string): Date | null {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

const DATE_DEFAULTS: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'long', day: 'numeric' };
const DATE_TIME_OPTIONS: Intl.DateTimeFormatOptions = {
  year: 'numeric',
  month: 'short',
  day: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
};

// An unparsable date gives the empty text.
export function formatDateIn(
  locale: string,
  text: string,
  options: Intl.DateTimeFormatOptions = DATE_DEFAULTS,
): string {
  const date = parseDate(text);
  return date ? formatWith(date, locale, options) : '';
}

export function formatDateTimeIn(locale: string, text: string): string {
  return formatDateIn(locale, text, DATE_TIME_OPTIONS);
}

export function formatNumberIn(locale: string, value: number, options: Intl.NumberFormatOptions = {}): string {
  return inLocaleOrEnglish(
    locale,
    (candidate) => numberFormatter(candidate, options),
    (formatter) => formatter.format(value),
    () => String(value),
  );
}

export function clientTimezone(): string {
  try {
    const zone = new Intl.DateTimeFormat().resolvedOptions().timeZone;
    return typeof zone === 'string' && zone.length <= 64 ? zone : '';
  } catch {
    return '';
  }
}
