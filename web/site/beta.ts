// The beta application's rules: the source tag, the checks, the request body and the texts of
// the service's answers. The beta pages share this module (and its style sheet).
import { fetchSessionInfo } from '../account/session_gate';
import { cutAtCodePoint } from '../lib/code_points';
import { apiBase } from '../shell/config';
import { BETA_CONFIG, BETA_COPY, type BetaConfig, type BetaConsentDef } from './beta_config';
import './site.css';
import './beta.css';

export type BetaAnswer = string | readonly string[] | number | boolean;
export type BetaAnswers = Readonly<Record<string, BetaAnswer | undefined>>;
export type BetaConsents = Readonly<Record<string, boolean | undefined>>;

export interface BetaApplication {
  email: string;
  answers: Record<string, BetaAnswer>;
  consents: Record<string, boolean>;
  src: string;
  turnstile?: string;
}

/** The page query's `src`, lower-cased, without characters outside a–z 0–9 _ . -, at most 40. */
export function betaSourceTag(search: string | undefined): string {
  let raw: string | null;
  try {
    raw = new URLSearchParams(search ?? '').get('src');
  } catch {
    return '';
  }
  if (!raw) return '';
  return cutAtCodePoint(raw.toLowerCase().replace(/[^a-z0-9_.-]/g, ''), 40);
}

// The last part of the domain has at least two characters and holds no dot, as the service checks.
const BETA_EMAIL = /^[^@\s]{1,64}@[^@\s]+\.[^@\s.]{2,}$/;

export function isValidBetaEmail(email: string): boolean {
  const trimmed = email.trim();
  return trimmed.length <= 200 && BETA_EMAIL.test(trimmed);
}

export function shownConsents(cfg: BetaConfig = BETA_CONFIG): readonly BetaConsentDef[] {
  return cfg.consents.filter((consent) => !consent.gate || (consent.gate === 'betaTerms' && cfg.betaTerms.live));
}

function isAnswered(answer: BetaAnswer | undefined): boolean {
  if (answer === undefined) return false;
  if (typeof answer === 'string') return answer.trim() !== '';
  if (Array.isArray(answer)) return answer.length > 0;
  return true;
}

export function missingAnswers(
  email: string,
  answers: BetaAnswers,
  consents: BetaConsents,
  cfg: BetaConfig = BETA_CONFIG,
): string[] {
  const missing: string[] = [];
  if (!isValidBetaEmail(email)) missing.push('email');
  for (const question of cfg.questions) {
    if (question.required && !isAnswered(answers[question.id])) missing.push(question.id);
  }
  for (const consent of shownConsents(cfg)) {
    if (consents[consent.id] !== true) missing.push(`consent:${consent.id}`);
  }
  return missing;
}

export function buildBetaApplication(
  input: { email: string; answers: BetaAnswers; consents: BetaConsents; src: string; token: string },
  cfg: BetaConfig = BETA_CONFIG,
): BetaApplication {
  const answers: Record<string, BetaAnswer> = {};
  for (const question of cfg.questions) {
    const answer = input.answers[question.id];
    if (!isAnswered(answer) || answer === undefined) continue;
    answers[question.id] = typeof answer === 'string' ? answer.trim() : Array.isArray(answer) ? [...answer] : answer;
  }
  const consents: Record<string, boolean> = {};
  for (const consent of shownConsents(cfg)) consents[consent.id] = input.consents[consent.id] === true;
  const body: BetaApplication = { email: input.email.trim(), answers, consents, src: input.src };
  if (input.token) body.turnstile = input.token;
  return body;
}

export function betaErrorText(status: number): string {
  if (status === 400) return BETA_COPY.missing;
  if (status === 429) return BETA_COPY.busy;
  return BETA_COPY.failed;
}

/** The text shown for a refused application: a `detail` about the human check wins. */
export function betaRefusalText(status: number, detail: unknown): string {
  if (typeof detail === 'string' && detail.toLowerCase().includes('human')) return BETA_COPY.human;
  return betaErrorText(status);
}

export function betaAnswerLabel(questionId: string, value: unknown, cfg: BetaConfig = BETA_CONFIG): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'boolean') return value ? 'Yes' : 'No';
  if (Array.isArray(value)) return value.map((item) => betaAnswerLabel(questionId, item, cfg)).join(', ');
  const question = cfg.questions.find((q) => q.id === questionId);
  const option = question?.options?.find((o) => o.value === value);
  return option ? option.label : String(value);
}

export interface TurnstileConfig {
  required: boolean;
  turnstileSiteKey: string;
}

export async function getTurnstileConfig(): Promise<TurnstileConfig> {
  try {
    const info = await fetchSessionInfo();
    return {
      required: info.required !== false,
      turnstileSiteKey: typeof info.turnstile_site_key === 'string' ? info.turnstile_site_key : '',
    };
  } catch {
    return { required: true, turnstileSiteKey: '' };
  }
}

export type BetaSendResult = { ok: true } | { ok: false; message: string };

/** Posts an application; every outcome is a value. */
export async function sendBetaApplication(body: BetaApplication): Promise<BetaSendResult> {
  let response: Response;
  try {
    response = await fetch(`${apiBase()}/v1/beta/apply`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(body),
    });
  } catch {
    return { ok: false, message: BETA_COPY.failed };
  }
  if (response.ok) return { ok: true };
  let detail: unknown;
  try {
    const parsed: unknown = await response.json();
    detail = parsed && typeof parsed === 'object' ? (parsed as { detail?: unknown }).detail : undefined;
  } catch {
    detail = undefined;
  }
  return { ok: false, message: betaRefusalText(response.status, detail) };
}
