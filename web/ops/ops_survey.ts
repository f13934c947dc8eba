// The applicants view's rules: filters, sorting, invitation texts, what Approve allows and
// which application opens next.
import { BETA_CONFIG } from '../site/beta_config';
import { shortDate, timeMs } from './ops_format';

export type ApplicationStatus = 'new' | 'approved' | 'declined' | 'invited';

export interface Application {
  id: number;
  email: string;
  status: ApplicationStatus;
  score: number;
  answers: Record<string, unknown>;
  src?: string;
  notes?: string;
  created_at?: number | string;
  updated_at?: number | string;
  approved_at?: number | string | null;
  terms_version?: string | null;
  terms_accepted_at?: number | string | null;
  invite_state?: string | null;
  account?: { status: 'active' | 'invited' | 'expired'; invite_expires?: number | string } | null;
}

export interface SurveyCounts {
  total?: number;
  by_status?: Record<string, number>;
  by_phone?: Record<string, number>;
  by_src?: Record<string, number>;
  cap?: number;
  places_taken?: number;
}

/** Keeps only well-formed rows of an answer, so a strange row never breaks the page. */
export function readApplications(data: unknown): { rows: Application[]; counts: SurveyCounts } {
  const body = data && typeof data === 'object' ? (data as { rows?: unknown; counts?: unknown }) : {};
  const rows = Array.isArray(body.rows)
    ? (body.rows as unknown[]).filter(
        (row): row is Application =>
          !!row &&
          typeof row === 'object' &&
          typeof (row as Application).id === 'number' &&
          typeof (row as Application).email === 'string',
      )
    : [];
  const fixed = rows.map((row) => ({
    ...row,
    status: (['new', 'approved', 'declined', 'invited'].includes(row.status) ? row.status : 'new') as ApplicationStatus,
    score: typeof row.score === 'number' ? row.score : 0,
    answers: row.answers && typeof row.answers === 'object' ? row.answers : {},
  }));
  const counts = body.counts && typeof body.counts === 'object' ? (body.counts as SurveyCounts) : {};
  return { rows: fixed, counts };
}

export interface Places {
  cap: number;
  taken: number;
  left: number;
  full: boolean;
}

export function places(counts: SurveyCounts): Places {
  const cap = typeof counts.cap === 'number' && counts.cap > 0 ? counts.cap : BETA_CONFIG.cap;
  const taken = typeof counts.places_taken === 'number' ? counts.places_taken : 0;
  return { cap, taken, left: Math.max(0, cap - taken), full: taken >= cap };
}

export interface SurveyFilter {
  tab: ApplicationStatus | 'all';
  search: string;
  phone: string;
  language: string;
  source: string;
  minScore: number;
}

export const NO_FILTER: SurveyFilter = { tab: 'new', search: '', phone: '', language: '', source: '', minScore: 0 };

const SOURCE_NONE = 'none';

export function sourceOf(row: Application): string {
  return row.src ? row.src : SOURCE_NONE;
}

export function filterApplications(rows: readonly Application[], filter: SurveyFilter): Application[] {
  const needle = filter.search.trim().toLowerCase();
  return rows.filter((row) => {
    if (filter.tab !== 'all' && row.status !== filter.tab) return false;
    if (filter.phone && row.answers.phone !== filter.phone) return false;
    if (filter.language && row.answers.language !== filter.language) return false;
    if (filter.source && sourceOf(row) !== filter.source) return false;
    if (row.score < filter.minScore) return false;
    if (!needle) return true;
    const country = typeof row.answers.country === 'string' ? row.answers.country : '';
    return [row.email, country, row.notes ?? ''].some((text) => text.toLowerCase().includes(needle));
  });
}

export type SortKey = 'score' | 'status' | 'applied';
export interface SortOrder {
  key: SortKey;
  descending: boolean;
}

export const DEFAULT_SORT: SortOrder = { key: 'score', descending: true };
const STATUS_ORDER: readonly ApplicationStatus[] = ['new', 'approved', 'declined', 'invited'];

/** Clicking the current column flips it; a new column starts descending, status ascending. */
export function nextSort(current: SortOrder, key: SortKey): SortOrder {
  if (current.key === key) return { key, descending: !current.descending };
  return { key, descending: key !== 'status' };
}

export function sortApplications(rows: readonly Application[], order: SortOrder): Application[] {
  const applied = (row: Application) => timeMs(row.created_at ?? null) ?? 0;
  const value = (row: Application) =>
    order.key === 'score' ? row.score : order.key === 'status' ? STATUS_ORDER.indexOf(row.status) : applied(row);
  return [...rows].sort((a, b) => {
    const diff = order.descending ? value(b) - value(a) : value(a) - value(b);
    if (diff !== 0) return diff;
    return applied(a) - applied(b) || a.id - b.id;
  });
}

const SENT_STATES = ['emailed', 'not_emailed', 'already', 'active'];

export function invitationText(row: Application, now = Date.now()): string {
  const account = row.account ?? null;
  const state = row.invite_state ?? '';
  if (account?.status === 'active') return 'Has an account';
  if (account?.status === 'expired' && SENT_STATES.includes(state)) return 'Invite expired';
  const until = account?.invite_expires ? ` · until ${shortDate(account.invite_expires, now)}` : '';
  switch (state) {
    case 'emailed':
      return `Invite emailed${until}`;
    case 'not_emailed':
      return `Invite not emailed${until}`;
    case 'already':
      return `Already invited${until}`;
    case 'active':
      return 'Has an account';
    case 'revoked':
      return 'Invite revoked';
    case 'failed':
      return 'Invite failed';
    default:
      return '';
  }
}

export const FULL_TEXT = 'Every Phase 1 place is taken. Decline or move someone back to new first.';

export interface ApproveState {
  enabled: boolean;
  full: boolean;
}

export function approveState(row: Application, placesNow: Places, busy: boolean): ApproveState {
  const placed = row.status === 'approved' || row.status === 'invited';
  const full = placesNow.full && !placed;
  const alreadySent = placed && SENT_STATES.includes(row.invite_state ?? '');
  return { enabled: !busy && !alreadySent && !full, full };
}

export function declineEnabled(row: Application, busy: boolean): boolean {
  return !busy && row.status !== 'declined';
}

/** The first "new" after the current one in the list, else the first before it, else none. */
export function nextNewId(list: readonly Application[], currentId: number): number | null {
  const at = list.findIndex((row) => row.id === currentId);
  const after = list.slice(at + 1).find((row) => row.status === 'new' && row.id !== currentId);
  if (after) return after.id;
  const before = list.slice(0, Math.max(0, at)).find((row) => row.status === 'new');
  return before ? before.id : null;
}

export type DrawerKey = 'next' | 'previous' | 'approve' | 'decline';

/**
 * What a key does in the open application: only what its button would do while enabled, never
 * in a field, with a modifier, or while busy.
 */
export function drawerKeyAction(
  event: { key: string; altKey?: boolean; ctrlKey?: boolean; metaKey?: boolean; shiftKey?: boolean },
  context: { inField: boolean; busy: boolean; row: Application; places: Places },
): DrawerKey | null {
  if (context.inField || context.busy) return null;
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return null;
  const placed = context.row.status === 'approved' || context.row.status === 'invited';
  switch (event.key) {
    case 'j':
      return 'next';
    case 'k':
      return 'previous';
    case 'a':
      return !placed && approveState(context.row, context.places, false).enabled ? 'approve' : null;
    case 'd':
      return declineEnabled(context.row, false) ? 'decline' : null;
    default:
      return null;
  }
}
