#!/usr/bin/env node
// The stand-in service: our own HTTPS service on 127.0.0.1 speaking the service API, the
// public site's sign-in page and the update feed, for tests and for running on one machine.
//
//   node tools/stand-in-service/server.mjs --state-dir DIR [--port N] [--lifetime SECONDS] [--keep-state]
//
// It writes DIR/state.json ({ port, baseUrl, caPath, pid }) once it listens. With --keep-state
// the device sessions outlive the run (kept_state.mjs); DIR is then the user's alone. Tests steer it
// through /__control/* (see control.mjs). It stops by itself after --lifetime seconds
// (default 3600) or when its parent process goes away.
import { readFileSync, writeFileSync, readdirSync, renameSync } from 'node:fs';
import { createServer } from 'node:https';
import { join, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { makeTestCa } from './ca.mjs';
import { createState, handleControl, applyFault } from './control.mjs';
import { privateDir, restoreKept, saveKept } from './kept_state.mjs';
import { Router, corsHeaders, readBody } from './router.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function arg(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : fallback;
}

const stateDir = arg('state-dir', join(process.cwd(), 'build', 'stand-in'));
const port = Number(arg('port', '0'));
const lifetime = Number(arg('lifetime', '3600'));
const keepState = process.argv.includes('--keep-state');

if (keepState) privateDir(stateDir);
const tls = makeTestCa(stateDir);
const state = createState();
// A family calls this after each change of what it keeps.
state.changed = keepState ? () => saveKept(stateDir, state.families) : () => {};
const router = new Router();

// Every file in routes/ registers one family of calls.
for (const file of readdirSync(join(here, 'routes'))
  .filter((f) => f.endsWith('.mjs'))
  .sort()) {
  const mod = await import(pathToFileURL(join(here, 'routes', file)).href);
  mod.register(router, state);
}
if (keepState) restoreKept(stateDir, state.families);

const server = createServer({ key: readFileSync(tls.keyPath), cert: readFileSync(tls.certPath) }, async (req, res) => {
  const url = new URL(req.url, 'https://127.0.0.1');
  if (req.method === 'OPTIONS') {
    res.writeHead(204, corsHeaders(req));
    res.end();
    return;
  }
  const body = await readBody(req);
  if (url.pathname.startsWith('/__control/')) {
    handleControl(state, req, res, url, body);
    return;
  }
  const record = {
    seq: state.requests.length + 1,
    method: req.method,
    path: url.pathname,
    query: Object.fromEntries(url.searchParams),
    headers: req.headers,
    body: body.toString('utf8'),
    time: Date.now(),
  };
  state.requests.push(record);
  if (state.requests.length > 10000) state.requests.shift();
  if (await applyFault(state, req, res, url)) return;
  try {
    const handled = await router.handle({ req, res, url, body, record, state });
    if (!handled) {
      res.writeHead(404, { 'content-type': 'application/json', ...corsHeaders(req) });
      res.end(JSON.stringify({ error: 'not_found' }));
    }
  } catch (err) {
    if (!res.headersSent) res.writeHead(500, { 'content-type': 'application/json', ...corsHeaders(req) });
    res.end(JSON.stringify({ error: 'stand_in_failure', message: String(err) }));
  }
});

server.listen(port, '127.0.0.1', () => {
  const actual = /** @type {import('node:net').AddressInfo} */ (server.address()).port;
  const info = {
    port: actual,
    baseUrl: `https://127.0.0.1:${actual}`,
    caPath: tls.caPath,
    pid: process.pid,
    ...state.exports,
  };
  // Written whole and renamed in: a client polls for the file and must never read half of it.
  writeFileSync(join(stateDir, 'state.json.part'), JSON.stringify(info));
  renameSync(join(stateDir, 'state.json.part'), join(stateDir, 'state.json'));
  process.stdout.write(`stand-in service on ${info.baseUrl}\n`);
});

// Bounded life: stop after the lifetime, or once the parent is gone.
const parent = process.ppid;
setTimeout(() => process.exit(0), lifetime * 1000).unref();
setInterval(() => {
  try {
    process.kill(parent, 0);
  } catch {
    process.exit(0);
  }
}, 2000).unref();
process.on('SIGTERM', () => process.exit(0));
process.on('SIGINT', () => process.exit(0));
