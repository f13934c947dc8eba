// How the console shows times, tones, labels and speed figures.
export const EMPTY = '—';

type TimeValue = number | string | null | undefined;

/** Milliseconds of a time value: numbers are Unix seconds, texts are dates. */
export function timeMs(value: TimeValue): number | null {
  if (value === null || value === undefined || value === '') return null;
  const ms = typeof value === 'number' ? value * 1000 : Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
}

export function browserZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
}

export function fullDate(value: TimeValue, zone?: string): string {
  const ms = timeMs(value);
  if (ms === null) return EMPTY;
  const date = new Date(ms);
  const day = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short', year: 'numeric', timeZone: zone });
  const time = new Intl.DateTimeFormat('en-GB', {
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
    timeZone: zone,
  });
  return `${day.format(date)}, ${time.format(date)}`;
}

export function shortDate(value: TimeValue, now = Date.now(), zone?: string): string {
  const ms = timeMs(value);
  if (ms === null) return EMPTY;
  const yearOf = (at: number) => new Intl.DateTimeFormat('en-GB', { year: 'numeric', timeZone: zone }).format(at);
  const sameYear = yearOf(ms) === yearOf(now);
  return new Intl.DateTimeFormat('en-GB', {
    day: 'numeric',
    month: 'short',
    year: sameYear ? undefined : 'numeric',
    timeZone: zone,
  }).format(ms);
}

export function relativeTime(value: TimeValue, now = Date.now(), zone?: string): string {
  const ms = timeMs(value);
  if (ms === null) return EMPTY;
  const delta = now - ms;
  const future = delta < 0;
  const span = Math.abs(delta);
  const word = (amount: string) => (future ? `in ${amount}` : `${amount} ago`);
  if (span < 60_000) return future ? 'in under a minute' : 'just now';
  if (span < 3_600_000) return word(`${Math.floor(span / 60_000)} min`);
  if (span < 86_400_000) return word(`${Math.floor(span / 3_600_000)} h`);
  if (span < 7 * 86_400_000) return word(`${Math.floor(span / 86_400_000)} d`);
  return shortDate(value, now, zone);
}

export type Tone = 'good' | 'info' | 'strong' | 'warn' | 'bad' | 'neutral';

export function speedTone(turns: number, p95: number | null | undefined): Tone {
  if (!turns || typeof p95 !== 'number') return 'neutral';
  if (p95 < 1500) return 'good';
  if (p95 < 3000) return 'warn';
  return 'bad';
}

export function statusTone(status: string | null | undefined): Tone {
  switch (status) {
    case 'active':
      return 'good';
    case 'approved':
      return 'info';
    case 'invited':
    case 'emailed':
      return 'strong';
    case 'expired':
      return 'warn';
    case 'not_emailed':
    case 'failed':
      return 'bad';
    default:
      return 'neutral';
  }
}

const STATUS_WORDS: Record<string, string> = {
  new: 'New',
  approved: 'Approved',
  declined: 'Declined',
  invited: 'Invited',
  expired: 'Expired',
  active: 'Active',
};

export function statusWord(status: string): string {
  return STATUS_WORDS[status] ?? status;
}

const AUDIT_LABELS: Record<string, string> = {
  beta_approved: 'Approved an application',
  beta_declined: 'Declined an application',
  beta_new: 'Moved an application back to new',
  beta_invited: 'Marked an application invited',
  beta_notes: 'Saved notes',
  beta_delete: 'Deleted an application',
  beta_export: 'Exported applications (CSV)',
  beta_invite_resend: 'Resent an applicant invite',
  beta_invite_revoke: 'Revoked an applicant invite',
  user_invite: 'Invited a test user',
  user_resend: 'Resent a test user invite',
  user_revoke: 'Revoked a test user invite',
  device_sign_out: 'Signed out a Mac',
};

export function auditLabel(action: string): string {
  return AUDIT_LABELS[action] ?? action;
}

const BAD_RESULTS = ['not_emailed', 'refused', 'failed', 'cap', 'invalid', 'recent'];

export function isBadResult(result: string | null | undefined): boolean {
  return BAD_RESULTS.includes(String(result ?? ''));
}

export function resultText(result: string | null | undefined): string {
  return result ? String(result).replace(/_/g, ' ') : EMPTY;
}

export interface Turn {
  ts?: TimeValue;
  mode?: string;
  src?: string;
  lane?: string;
  first_word_ms?: number;
  pre_ms?: number;
  wait_ms?: number;
  queue_ms?: number;
  ttft_ms?: number;
  gpu_ttft_ms?: number;
  router_ms?: number;
  search_ms?: number;
  searches?: number;
  total_ms?: number;
  decode_tok_s?: number;
}

const num = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function firstWordMs(turn: Turn): number {
  const given = num(turn.first_word_ms);
  return given > 0 ? given : num(turn.pre_ms) + num(turn.wait_ms) + num(turn.ttft_ms);
}

/** The p-th percentile: the element at min(n − 1, floor(p / 100 × n)) of the sorted values. */
export function percentile(values: readonly number[], p: number): number | null {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

export interface SpeedSummary {
  turns?: number;
  first_word_ms?: { p50?: number; p95?: number };
  ttft_ms?: { p50?: number };
  gpu_ttft_ms?: { p50?: number };
}

export interface SpeedFigures {
  turns: number;
  p50: number | null;
  p95: number | null;
}

export function speedFigures(rows: readonly Turn[], summary: SpeedSummary | undefined): SpeedFigures {
  if (summary && summary.first_word_ms) {
    return {
      turns: num(summary.turns) || rows.length,
      p50: typeof summary.first_word_ms.p50 === 'number' ? summary.first_word_ms.p50 : null,
      p95: typeof summary.first_word_ms.p95 === 'number' ? summary.first_word_ms.p95 : null,
    };
  }
  const words = rows.map(firstWordMs);
  return { turns: rows.length, p50: percentile(words, 50), p95: percentile(words, 95) };
}

export function seconds(ms: number | null): string {
  return ms === null ? EMPTY : `${(ms / 1000).toFixed(1)}s`;
}
