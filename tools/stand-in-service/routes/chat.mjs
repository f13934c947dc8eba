// The chat family: POST /v1/chat answered as the service's event stream.
//
// Steering (POST /__control/set {key: "chat", value: {...}}), every field optional:
//   mode       "reply" (default) | "http" | "error-event" | "stall" | "close" | "empty"
//   status     HTTP status for mode "http" (default 500); body: its JSON body
//   reply      the answer text (default: an echo of the last user message as it arrived)
//   pieces     how many text pieces the answer is cut into (default 3)
//   pieceDelayMs  a pause before each text piece (default none), so a test can act mid-stream
//   statuses   the status events sent after "thinking", before the answer: [{phase, caption}]
//              (default one "forming")
//   done       extra fields of the done event (merged over the default done)
//   requestId  the x-request-id header (default: 16 hex digits from the request count)
//   error      {code, message} of the mid-stream error event
// A body with schedule_cards 1 whose last user message says "remind me to X at HH:MM" gets a
// reminder offer for X at the next HH:MM in its client_timezone (09:00 with time_said false when
// no time is said); "cancel the reminder" gets a cancel offer. A schedule_offer in `done` wins.
// A body with a `document_task` is answered by the document-jobs family (routes/document-jobs.mjs).
// A `research_provider` names one of the outside models; the default answer then begins
// "From <id>: ", so a test tells the models apart. An id the service does not know, or one the
// steered /health does not offer for the body's privacy mode, is refused as the service does
// (403 "provider_not_allowed").
// Every chat body is kept as it arrived, in the request record (GET /__control/requests).
import { corsHeaders, sendJson } from '../router.mjs';

const BRIEF_REQUEST = 'Write a compact brief of the earlier conversation';

function lastUser(messages) {
  for (let i = messages.length - 1; i >= 0; i--)
    if (messages[i]?.role === 'user') return String(messages[i].content ?? '');
  return '';
}

// A deterministic answer that shows what left the machine.
function plainAnswer(body) {
  const messages = Array.isArray(body.messages) ? body.messages : [];
  const asked = lastUser(messages);
  if (asked.startsWith(BRIEF_REQUEST)) {
    const earlier = messages
      .slice(0, -1)
      .map((m) => String(m.content ?? ''))
      .join(' ')
      .replace(/\s+/g, ' ')
      .trim();
    return `Brief of the talk so far: ${earlier.slice(0, 400)}`;
  }
  return `You said: ${asked}`;
}

export const OUTSIDE_MODELS = Object.freeze(['gpt_default', 'gemini_default', 'grok_default']);

// Whether the steered /health offers the outside model in the privacy mode: Direct Chat
// ("open_research") through `open_research` and `research_providers`, Kloak Chat through
// `protected_external` and `protected_external_providers`; absent or empty lists offer all.
export function offersModel(health, privacyMode, id) {
  if (!OUTSIDE_MODELS.includes(id)) return false;
  const h = health && typeof health === 'object' ? health : {};
  const direct = privacyMode === 'open_research';
  if ((direct ? h.open_research : h.protected_external) === 'off') return false;
  const listed = direct ? h.research_providers : h.protected_external_providers;
  return !Array.isArray(listed) || listed.length === 0 || listed.includes(id);
}

function cut(text, pieces) {
  const n = Math.max(1, Math.min(pieces, text.length || 1));
  const size = Math.ceil(text.length / n);
  const out = [];
  for (let i = 0; i < text.length; i += size) out.push(text.slice(i, i + size));
  return out;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const delta = (content) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;
const event = (name, value) => `event: ${name}\ndata: ${JSON.stringify(value)}\n\n`;

const pad = (n) => String(n).padStart(2, '0');

// The wall clock of a zone now, and the offset text of a moment in it ("+01:00").
function zoneParts(zone, at) {
  const parts = Object.fromEntries(
    new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      timeZoneName: 'longOffset',
    })
      .formatToParts(at)
      .map((p) => [p.type, p.value]),
  );
  const offset = /GMT([+-]\d{2}:\d{2})/.exec(parts.timeZoneName)?.[1] ?? '+00:00';
  return { year: +parts.year, month: +parts.month, day: +parts.day, hour: +parts.hour, minute: +parts.minute, offset };
}

function validZone(zone) {
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

// The next HH:MM on the wall clock of the zone, as the offer's `at`.
function nextWallMinute(zone, hour, minute, now = new Date()) {
  const today = zoneParts(zone, now);
  const later = hour * 60 + minute > today.hour * 60 + today.minute;
  const day = new Date(Date.UTC(today.year, today.month - 1, today.day + (later ? 0 : 1)));
  const date = `${day.getUTCFullYear()}-${pad(day.getUTCMonth() + 1)}-${pad(day.getUTCDate())}`;
  const guess = new Date(`${date}T${pad(hour)}:${pad(minute)}:00Z`);
  const offset = zoneParts(
    zone,
    new Date(guess.getTime() - offsetMinutes(zoneParts(zone, guess).offset) * 60_000),
  ).offset;
  return `${date}T${pad(hour)}:${pad(minute)}:00${offset}`;
}

function offsetMinutes(offset) {
  const m = /^([+-])(\d{2}):(\d{2})$/.exec(offset);
  return m ? (m[1] === '-' ? -1 : 1) * (+m[2] * 60 + +m[3]) : 0;
}

export function scheduleOfferFor(body, now = new Date()) {
  if (body.schedule_cards !== 1) return undefined;
  const asked = lastUser(Array.isArray(body.messages) ? body.messages : []).trim();
  if (/\bcancel the reminder\b/i.test(asked)) return { kind: 'cancel' };
  const m = /remind me to (.+?)(?:\s+at\s+(\d{1,2}):(\d{2}))?\s*[.!?]?$/i.exec(asked);
  if (!m) return undefined;
  const zone =
    typeof body.client_timezone === 'string' && validZone(body.client_timezone) ? body.client_timezone : 'UTC';
  const timeSaid = m[2] !== undefined && +m[2] < 24 && +m[3] < 60;
  const at = timeSaid ? nextWallMinute(zone, +m[2], +m[3], now) : nextWallMinute(zone, 9, 0, now);
  return {
    kind: 'reminder',
    what: m[1].trim(),
    when_words: timeSaid ? `at ${pad(+m[2])}:${m[3]}` : '',
    at,
    zone,
    repeat: 'none',
    time_said: timeSaid,
  };
}

export function register(router, state) {
  const family = {
    bodies: [],
    reset() {
      family.bodies.length = 0;
    },
  };
  state.families.chat = family;

  router.post('/v1/chat', async (ctx) => {
    const settings = state.settings.chat ?? {};
    const raw = ctx.body.toString('utf8');
    family.bodies.push(raw);
    const requestId = settings.requestId ?? state.requests.length.toString(16).padStart(16, '0');
    const headers = { 'x-request-id': requestId, ...corsHeaders(ctx.req) };
    let body = {};
    try {
      body = JSON.parse(raw);
    } catch {
      return sendJson(ctx, 400, { error: { code: 'bad_json', message: 'Body is not JSON.' } }, headers);
    }
    const provider = body.research_provider;
    if (provider !== undefined && !offersModel(state.settings.health?.body, body.privacy_mode, provider))
      return sendJson(
        ctx,
        403,
        { error: { code: 'provider_not_allowed', message: 'That model is not offered here.' } },
        headers,
      );
    const mode = settings.mode ?? 'reply';
    if (mode === 'http') return sendJson(ctx, settings.status ?? 500, settings.body ?? {}, headers);
    if (mode === 'empty') {
      ctx.res.writeHead(200, { 'content-type': 'text/event-stream', ...headers });
      return ctx.res.end();
    }
    const res = ctx.res;
    res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-store', ...headers });
    res.write(event('status', { phase: 'thinking' }));
    // A document task gets its canned structured answer from the document-jobs family.
    const taskText = state.families.documentJobs?.taskReply(body) ?? null;
    const plain = provider === undefined ? plainAnswer(body) : `From ${provider}: ${plainAnswer(body)}`;
    const text = typeof settings.reply === 'string' ? settings.reply : (taskText ?? plain);
    const pieces = cut(text, settings.pieces ?? 3);
    if (mode === 'stall') {
      res.write(delta(pieces[0] ?? ''));
      // Hold the answer open until the client gives up; the socket's end releases it.
      await new Promise((resolve) => {
        ctx.req.socket.once('close', resolve);
      });
      return undefined;
    }
    const statuses = Array.isArray(settings.statuses) ? settings.statuses.slice(0, 8) : [{ phase: 'forming' }];
    for (const status of statuses) res.write(event('status', status));
    if (mode === 'error-event') {
      res.write(delta(pieces[0] ?? ''));
      res.write(event('error', { error: settings.error ?? {} }));
      return res.end();
    }
    const pause = Math.min(Math.max(Number(settings.pieceDelayMs) || 0, 0), 10000);
    for (const piece of pieces) {
      if (pause) await sleep(pause);
      if (res.destroyed) return undefined;
      res.write(delta(piece));
    }
    if (mode === 'close') return res.end();
    const offer = scheduleOfferFor(body);
    const done = {
      sources: [],
      egress: { web: 'none', web_calls: 0, images: 'none', weather: false, lookups: 'none' },
      ...(offer ? { schedule_offer: offer } : {}),
      ...(settings.done ?? {}),
    };
    res.write(event('done', done));
    res.write('data: [DONE]\n\n');
    return res.end();
  });
}
