// The owner's console endpoints, "/ops/*". Only the owner account gets answers: 401 without a
// bearer token of a known account, 403 for any other account.
//
// Settings (POST /__control/set):
//   ops.owner         the owner account's e-mail (default "owner@example.test")
//   ops.tokens        {token: account} for callers that did not sign in through the stand-in
//   ops.applications  extra application rows (the beta family's rows come first)
//   ops.users         the test users
//   ops.speed         the speed answer ({rows, summary?, series?}); default no turns
//   ops.csv           the export's rows as lists of cells (default: one line per application)
// The export puts "'" before a cell starting with = + - @ tab or CR.
import { corsHeaders, parseJsonObject, sendJson } from '../router.mjs';

export function csvCell(value) {
  let text = value === null || value === undefined ? '' : String(value);
  if (/^[=+\-@\t\r]/.test(text)) text = `'${text}`;
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function register(router, state) {
  const family = { edits: new Map(), deleted: new Set(), audit: [], devices: new Map() };
  family.reset = () => {
    family.edits.clear();
    family.deleted.clear();
    family.audit = [];
    family.devices.clear();
  };
  state.families.ops = family;
  const setting = (key, fallback) => (key in state.settings ? state.settings[key] : fallback);

  const accountOf = (req) => {
    const match = /^Bearer (\S+)$/.exec(req.headers.authorization ?? '');
    if (!match) return null;
    const tokens = setting('ops.tokens', {});
    if (tokens && typeof tokens[match[1]] === 'string') return tokens[match[1]];
    return state.families.deviceSession?.accessTokens.get(match[1])?.account ?? null;
  };

  // Every handler below runs only for the owner.
  const owner = (handler) => (ctx) => {
    const account = accountOf(ctx.req);
    if (!account) return sendJson(ctx, 401, { detail: 'Sign in first' });
    if (account !== setting('ops.owner', 'owner@example.test')) return sendJson(ctx, 403, { detail: 'Not the owner' });
    return handler(ctx);
  };

  const applications = () =>
    [...(state.families.beta?.rows ?? []), ...setting('ops.applications', [])]
      .filter((row) => !family.deleted.has(row.id))
      .map((row) => ({ ...row, ...(family.edits.get(row.id) ?? {}) }));
  const findApplication = (id) => applications().find((row) => String(row.id) === id);
  const edit = (id, change) => family.edits.set(id, { ...(family.edits.get(id) ?? {}), ...change });
  const log = (action, target, result = 'ok') =>
    family.audit.unshift({ ts: Math.floor(Date.now() / 1000), action, actor: 'owner', target: String(target), result });

  const counts = () => {
    const rows = applications();
    const tally = (pick) => rows.reduce((acc, row) => ({ ...acc, [pick(row)]: (acc[pick(row)] ?? 0) + 1 }), {});
    return {
      total: rows.length,
      by_status: tally((row) => row.status),
      by_phone: tally((row) => row.answers?.phone ?? ''),
      by_src: tally((row) => row.src ?? ''),
      cap: setting('ops.cap', 100),
      places_taken: rows.filter((row) => row.status === 'approved' || row.status === 'invited').length,
    };
  };

  router.get(
    '/ops/session.json',
    owner((ctx) => sendJson(ctx, 200, { owner: setting('ops.owner', 'owner@example.test') })),
  );

  router.get(
    '/ops/overview.json',
    owner((ctx) => {
      const rows = applications();
      const fresh = rows.filter((row) => row.status === 'new');
      const c = counts();
      const users = setting('ops.users', []);
      const speed = setting('ops.speed', { rows: [] });
      sendJson(ctx, 200, {
        applicants: {
          new: fresh.length,
          oldest_new_at: fresh.length ? Math.min(...fresh.map((row) => row.created_at)) : null,
          not_emailed: rows.filter((row) => row.invite_state === 'not_emailed').length,
          cap: c.cap,
          places_taken: c.places_taken,
          total: c.total,
        },
        users: {
          active: users.filter((u) => u.status === 'active').length,
          invited: users.filter((u) => u.status === 'invited').length,
          expired: users.filter((u) => u.status === 'expired').length,
          expiring_soon: 0,
        },
        speed: {
          turns: speed.rows?.length ?? 0,
          first_word_p50: speed.summary?.first_word_ms?.p50 ?? null,
          first_word_p95: speed.summary?.first_word_ms?.p95 ?? null,
        },
        recent: family.audit.slice(0, 5),
      });
    }),
  );

  router.get(
    '/ops/survey.json',
    owner((ctx) => sendJson(ctx, 200, { rows: applications(), counts: counts() })),
  );

  router.get(
    '/ops/survey.csv',
    owner((ctx) => {
      const fixed = setting('ops.csv', null);
      const lines = Array.isArray(fixed)
        ? fixed
        : [
            ['id', 'email', 'status', 'score', 'notes'],
            ...applications().map((r) => [r.id, r.email, r.status, r.score, r.notes]),
          ];
      log('beta_export', 'all');
      ctx.res.writeHead(200, {
        'content-type': 'text/csv; charset=utf-8',
        'content-disposition': 'attachment; filename="orvane-beta-applications.csv"',
        ...corsHeaders(ctx.req),
      });
      ctx.res.end(lines.map((cells) => cells.map(csvCell).join(',')).join('\r\n') + '\r\n');
    }),
  );

  router.post(
    /^\/ops\/survey\/([^/]+)\/status$/,
    owner((ctx) => {
      const id = decodeURIComponent(ctx.params[1]);
      const row = findApplication(id);
      const status = (parseJsonObject(ctx.body) ?? {}).status;
      if (!row) return sendJson(ctx, 404, { detail: 'No such application' });
      if (!['new', 'approved', 'declined', 'invited'].includes(status))
        return sendJson(ctx, 400, { detail: 'Bad status' });
      const change = { status };
      if (status === 'approved') {
        change.approved_at = Math.floor(Date.now() / 1000);
        change.invite_state = 'emailed';
      }
      edit(row.id, change);
      log(`beta_${status}`, row.id);
      sendJson(ctx, 200, status === 'approved' ? { invite: { state: 'emailed' } } : {});
    }),
  );

  router.post(
    /^\/ops\/survey\/([^/]+)\/notes$/,
    owner((ctx) => {
      const row = findApplication(decodeURIComponent(ctx.params[1]));
      if (!row) return sendJson(ctx, 404, { detail: 'No such application' });
      edit(row.id, { notes: String((parseJsonObject(ctx.body) ?? {}).notes ?? '') });
      log('beta_notes', row.id);
      sendJson(ctx, 200, {});
    }),
  );

  router.post(
    /^\/ops\/survey\/([^/]+)\/invite\/(resend|revoke)$/,
    owner((ctx) => {
      const row = findApplication(decodeURIComponent(ctx.params[1]));
      if (!row) return sendJson(ctx, 404, { detail: 'No such application' });
      const stateAfter = ctx.params[2] === 'resend' ? 'emailed' : 'revoked';
      edit(row.id, { invite_state: stateAfter });
      log(`beta_invite_${ctx.params[2]}`, row.id);
      sendJson(ctx, 200, { invite: { state: stateAfter } });
    }),
  );

  router.delete(
    /^\/ops\/survey\/([^/]+)$/,
    owner((ctx) => {
      const row = findApplication(decodeURIComponent(ctx.params[1]));
      if (!row) return sendJson(ctx, 404, { detail: 'No such application' });
      family.deleted.add(row.id);
      log('beta_delete', row.id);
      sendJson(ctx, 200, {});
    }),
  );

  router.get(
    '/ops/users.json',
    owner((ctx) => {
      const q = (ctx.url.searchParams.get('q') ?? '').toLowerCase();
      const page = Math.max(1, Number(ctx.url.searchParams.get('page') ?? 1) || 1);
      const size = 25;
      const all = setting('ops.users', []).filter(
        (u) => !q || u.email.toLowerCase().includes(q) || (u.name ?? '').toLowerCase().includes(q),
      );
      sendJson(ctx, 200, {
        users: all.slice((page - 1) * size, page * size),
        total: all.length,
        page,
        pages: Math.max(1, Math.ceil(all.length / size)),
        page_size: size,
        mac_device_cap: 10,
      });
    }),
  );

  router.post(
    '/ops/users/invite',
    owner((ctx) => {
      const input = parseJsonObject(ctx.body) ?? {};
      if (!input.name || !input.email) return sendJson(ctx, 400, { detail: 'Name and email are required' });
      log('user_invite', input.email);
      sendJson(ctx, 200, { state: 'emailed' });
    }),
  );

  router.post(
    /^\/ops\/users\/([^/]+)\/(resend|revoke)$/,
    owner((ctx) => {
      log(`user_${ctx.params[2]}`, decodeURIComponent(ctx.params[1]));
      sendJson(ctx, 200, { state: ctx.params[2] === 'resend' ? 'emailed' : 'revoked' });
    }),
  );

  const devicesOf = (id) => family.devices.get(id) ?? setting('ops.devices', {})[id] ?? [];
  router.get(
    /^\/ops\/users\/([^/]+)\/devices$/,
    owner((ctx) => sendJson(ctx, 200, { devices: devicesOf(decodeURIComponent(ctx.params[1])), cap: 10 })),
  );
  router.delete(
    /^\/ops\/users\/([^/]+)\/devices\/([^/]+)$/,
    owner((ctx) => {
      const id = decodeURIComponent(ctx.params[1]);
      const device = decodeURIComponent(ctx.params[2]);
      family.devices.set(
        id,
        devicesOf(id).filter((d) => d.id !== device),
      );
      log('device_sign_out', device);
      sendJson(ctx, 200, { devices: devicesOf(id), cap: 10 });
    }),
  );

  router.get(
    '/ops/speed.json',
    owner((ctx) => sendJson(ctx, 200, setting('ops.speed', { rows: [] }))),
  );

  router.get(
    '/ops/audit.json',
    owner((ctx) => {
      const limit = Math.min(1000, Number(ctx.url.searchParams.get('limit') ?? 200) || 200);
      sendJson(ctx, 200, { rows: family.audit.slice(0, limit) });
    }),
  );
}
