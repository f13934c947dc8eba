// The one date formatter of the account card's lists: Unix seconds as day, short month, year.
/** The date in the format locale; the ISO date when that fails; no date when neither can. */
export function formatAccountDate(unixSeconds: number, locale: string): string {
  const date = new Date(unixSeconds * 1000);
  try {
    return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short', year: 'numeric' }).format(date);
  } catch {
    // An out-of-range date throws here and again in toISOString; the row stays without it.
    try {
      return date.toISOString().slice(0, 10);
    } catch {
      return '';
    }
  }
}
