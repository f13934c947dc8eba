// Public entities and places among capitalised runs, and the given-name runs that stay private.
import { beginsCanonWork, isCanonWork } from '../canon_works';
import { beginsPublicEntityText, isGivenName, isPlaceText, isPublicEntityText, isSecondSurname } from '../dictionaries';
import { beginsPublicFigure, isPublicFigure, isWineryName } from '../name_words';
import { type CollectContext, answerOnce } from '../collect_context';

const sportsLeague =
  /^(?:premier league|bundesliga|la liga|serie a|champions league|ligue 1|eredivisie|allsvenskan|eliteserien|ekstraklasa|nba|nfl|nhl|mlb)$/i;

export function isPublicEntity(text: string, ctx?: CollectContext): boolean {
  const t = text.trim();
  return answerOnce(
    ctx,
    'isPublicEntity',
    t,
    () => isPublicEntityText(t) || isCanonWork(t) || isPublicFigure(t) || isWineryName(t) || sportsLeague.test(t),
  );
}

const leagueBeginnings = new Set(
  sportsLeague.source
    .slice(4, -2)
    .split('|')
    .filter((l) => l.includes(' '))
    .map((l) => l.split(' ')[0]),
);

// Whether a public entity of several words may begin with the word. Asked for every pair of a
// text, most of which begin none, so the whole pair's lookups are made only for the few that pass.
export function beginsPublicPair(first: string, ctx?: CollectContext): boolean {
  return answerOnce(
    ctx,
    'beginsPublicEntity',
    first,
    () =>
      beginsPublicEntityText(first) ||
      beginsCanonWork(first) ||
      beginsPublicFigure(first) ||
      isWineryName(first) ||
      leagueBeginnings.has(first.toLowerCase()),
  );
}

export function isPlace(text: string, ctx?: CollectContext): boolean {
  return isPlaceText(text.trim(), undefined, ctx);
}

// A given name followed only by given names or second surnames is a private person even when
// the whole is also a public entity.
export function hasDictionarySurnamesAfterGivenName(text: string, ctx?: CollectContext): boolean {
  const parts = text.trim().split(/\s+/);
  if (parts.length < 2 || !isGivenName(parts[0], undefined, ctx)) return false;
  return parts.slice(1).every((p) => isGivenName(p, undefined, ctx) || isSecondSurname(p));
}
