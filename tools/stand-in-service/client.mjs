// Starting and steering the stand-in service from tests (node).
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Agent, request } from 'node:https';
import { createHash, randomBytes } from 'node:crypto';

const here = dirname(fileURLToPath(import.meta.url));

// `stateDir` and `keepState` start it in a folder of the caller's, keeping what it kept there;
// `port` on a port of the caller's choosing (as a later run of `make run` would find it again).
// `startTimeoutMs`: how long the service may take to listen (a busy machine needs more).
export async function startStandIn({
  lifetime = 1800,
  startTimeoutMs = 10000,
  stateDir = mkdtempSync(join(tmpdir(), 'orvane-stand-in-')),
  keepState = false,
  port = 0,
} = {}) {
  const stateFile = join(stateDir, 'state.json');
  rmSync(stateFile, { force: true });
  const child = spawn(
    process.execPath,
    [
      join(here, 'server.mjs'),
      '--state-dir',
      stateDir,
      '--lifetime',
      String(lifetime),
      ...(keepState ? ['--keep-state'] : []),
      ...(port ? ['--port', String(port)] : []),
    ],
    { stdio: ['ignore', 'inherit', 'inherit'] },
  );
  // The service renames the file in whole once it listens.
  const deadline = Date.now() + startTimeoutMs;
  while (!existsSync(stateFile) && Date.now() < deadline && child.exitCode === null) {
    await new Promise((r) => setTimeout(r, 50));
  }
  if (!existsSync(stateFile)) {
    child.kill();
    const why = child.exitCode === null ? `not listening after ${startTimeoutMs} ms` : `exited (${child.exitCode})`;
    throw new Error(`stand-in service did not start: ${why}`);
  }
  const info = JSON.parse(readFileSync(stateFile, 'utf8'));
  const agent = new Agent({ ca: readFileSync(info.caPath) });
  const call = (method, path, body, headers = {}) =>
    new Promise((resolve, reject) => {
      const req = request(
        `${info.baseUrl}${path}`,
        { method, agent, headers: { 'content-type': 'application/json', ...headers } },
        (res) => {
          const chunks = [];
          res.on('data', (c) => chunks.push(c));
          res.on('end', () => {
            const text = Buffer.concat(chunks).toString('utf8');
            resolve({ status: res.statusCode, headers: res.headers, text, json: () => JSON.parse(text) });
          });
        },
      );
      req.on('error', reject);
      if (body !== undefined) req.write(typeof body === 'string' ? body : JSON.stringify(body));
      req.end();
    });
  return {
    ...info,
    stateDir,
    call,
    requests: async () => (await call('GET', '/__control/requests')).json(),
    reset: () => call('POST', '/__control/reset', {}),
    fault: (f) => call('POST', '/__control/fault', f),
    set: (key, value) => call('POST', '/__control/set', { key, value }),
    // A fresh device session through the sign-in page and the code exchange: its SessionReply.
    signInDevice: async () => {
      const verifier = randomBytes(32).toString('base64url');
      const challenge = createHash('sha256').update(verifier, 'ascii').digest('base64url');
      const page = await call('GET', `/mac/sign-in?challenge=${challenge}&state=s`);
      const code = new URL(page.headers.location).searchParams.get('code');
      return (await call('POST', '/v1/mac/session', { code, verifier, name: 'Mac app' })).json();
    },
    stop: () =>
      new Promise((r) => {
        child.once('exit', r);
        child.kill('SIGTERM');
      }),
  };
}
