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

// The parts of a date-and-time text that change within a day; everything else in the text is the
// same from the first to the last minute of a calendar day.
const timeOfDayParts = new Set<Intl.DateTimeFormatPartTypes>(['hour', 'minute', 'dayPeriod']);

// A formatted text with where each of its parts lies. The characters come from `format`, whose
// spaces can differ from those of `formatToParts` (one narrow space is written as a plain one).
type Laid = { text: string; parts: { type: Intl.DateTimeFormatPartTypes; from: number; to: number }[] };
type LaidOf = Map<number, Laid | null>;
type DateTimeTexts = { formatter: Intl.DateTimeFormat; days: LaidOf; minutes: LaidOf };

const dateTimeTexts = new Map<string, DateTimeTexts | null>();
// Enough days for years of chats; past it a cache starts again rather than grow.
const dateTimeTextsLimit = 20_000;

function laidOut(formatter: Intl.DateTimeFormat, date: Date): Laid | null {
  const text = formatter.format(date);
  const parts: Laid['parts'] = [];
  let at = 0;
  for (const part of formatter.formatToParts(date)) {
    parts.push({ type: part.type, from: at, to: at + part.value.length });
    at += part.value.length;
  }
  return at === text.length ? { text, parts } : null;
}

function laidIn(cache: LaidOf, key: number, formatter: Intl.DateTimeFormat, date: Date): Laid | null {
  let laid = cache.get(key);
  if (laid === undefined) {
    if (cache.size >= dateTimeTextsLimit) cache.clear();
    try {
      laid = laidOut(formatter, date);
    } catch {
      laid = null;
    }
    cache.set(key, laid);
  }
  return laid;
}

// The day's text with the hour, minute and day period taken from the minute's text.
function joinedText(day: Laid, minute: Laid): string | undefined {
  let text = '';
  for (const part of day.parts) {
    if (!timeOfDayParts.has(part.type)) {
      text += day.text.slice(part.from, part.to);
      continue;
    }
    const own = minute.parts.find((p) => p.type === part.type);
    if (!own) return undefined;
    text += minute.text.slice(own.from, own.to);
  }
  return text;
}

/**
 * `formatDateTimeIn` of a time in milliseconds, for lists of many times: each calendar day and
 * each minute of the day is formatted once, and a time's text is joined from the two.
 */
export function formatDateTimeAtIn(locale: string, time: number): string {
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return '';
  const texts = cached(dateTimeTexts, locale, () => ({
    formatter: new Intl.DateTimeFormat(locale, DATE_TIME_OPTIONS),
    days: new Map(),
    minutes: new Map(),
  }));
  const day =
    texts &&
    laidIn(texts.days, date.getFullYear() * 512 + date.getMonth() * 32 + date.getDate(), texts.formatter, date);
  const minute = texts && laidIn(texts.minutes, date.getHours() * 60 + date.getMinutes(), texts.formatter, date);
  return (day && minute && joinedText(day, minute)) || formatDateTimeIn(locale, date.toISOString());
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
