// The update feed under /mac, with packages signed per run by minisign.
//   GET /mac/{channel}/latest.json                    the release manifest
//   GET /mac/{channel}/orvane-linux-x86_64.tar.gz     the package it names
// The feed's public key file (Base64) is in state.json as `updateKey`.
// Steering (POST /__control/set {key: "updates", value: {...}}), every field optional:
//   version   offered version; absent or null: no linux-x86_64 entry (nothing offered)
//   binary    file put in the package as bin/orvane (default: a small script), with the
//             web-extensions folder beside it when there is one
//   mode      "key" (signed by another key), "comment" (trusted comment names another
//             version), "bytes" (package changed after signing), "url" (http address),
//             "userinfo" (address with a user name), "size" (an endless package), "stall"
//             (the package stops after its first bytes), "notjson", "badsig", "slowfeed"
//             (the manifest trickles a byte at a time and never ends)
//   manifest  extra top-level manifest fields, e.g. {minimumSystemVersion: "14"}
import { execFileSync } from 'node:child_process';
import {
  mkdtempSync,
  readFileSync,
  writeFileSync,
  mkdirSync,
  copyFileSync,
  cpSync,
  chmodSync,
  rmSync,
  existsSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { corsHeaders } from '../router.mjs';

const PACKAGE = 'orvane-linux-x86_64.tar.gz';
const work = mkdtempSync(join(tmpdir(), 'orvane-updates-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

function makeKey(name) {
  execFileSync('minisign', ['-G', '-W', '-f', '-p', join(work, `${name}.pub`), '-s', join(work, `${name}.key`)], {
    stdio: 'ignore',
  });
  return name;
}
const KEYS = { feed: makeKey('feed'), other: makeKey('other') };

function buildPackage(version, binary) {
  const root = mkdtempSync(join(work, 'pkg-'));
  mkdirSync(join(root, 'bin'));
  if (binary) copyFileSync(binary, join(root, 'bin', 'orvane'));
  const extensions = binary ? join(dirname(binary), 'web-extensions') : '';
  if (extensions && existsSync(extensions))
    cpSync(extensions, join(root, 'bin', 'web-extensions'), { recursive: true });
  else writeFileSync(join(root, 'bin', 'orvane'), `#!/bin/sh\necho orvane ${version}\n`);
  chmodSync(join(root, 'bin', 'orvane'), 0o755);
  writeFileSync(join(root, 'VERSION'), `${version}\n`);
  const out = join(work, `${version}-${Date.now()}-${Math.random().toString(36).slice(2)}.tar.gz`);
  execFileSync('tar', ['-czf', out, '-C', root, '.']);
  rmSync(root, { recursive: true, force: true });
  return out;
}

function sign(file, key, comment) {
  const sig = `${file}.minisig`;
  execFileSync('minisign', ['-S', '-s', join(work, `${key}.key`), '-m', file, '-x', sig, '-t', comment], {
    stdio: 'ignore',
  });
  return readFileSync(sig);
}

export function register(router, state) {
  const built = new Map(); // `${version} ${channel} ${mode} ${binary}` -> {bytes, signature}
  state.exports = { ...(state.exports ?? {}), updateKey: readFileSync(join(work, 'feed.pub')).toString('base64') };

  const release = (channel) => {
    const settings = state.settings.updates ?? {};
    const version = settings.version ?? null;
    const mode = settings.mode ?? '';
    const id = `${version} ${channel} ${mode} ${settings.binary ?? ''}`;
    if (version !== null && !built.has(id)) {
      const file = buildPackage(version, settings.binary);
      const signedVersion = mode === 'comment' ? '0.0.1' : version;
      const signature = sign(
        file,
        mode === 'key' ? KEYS.other : KEYS.feed,
        `orvane ${signedVersion} linux-x86_64 ${channel}`,
      );
      const bytes = readFileSync(file);
      if (mode === 'bytes') bytes[bytes.length - 1] ^= 1;
      built.set(id, { bytes, signature });
    }
    return { version, mode, settings, pkg: built.get(id) };
  };

  router.get(/^\/mac\/(stable|beta)\/latest\.json$/, (ctx) => {
    const channel = ctx.params[1];
    const { version, mode, settings, pkg } = release(channel);
    const base = `https://127.0.0.1:${ctx.req.socket.localPort}`;
    let url = `${base}/mac/${channel}/${PACKAGE}`;
    if (mode === 'url') url = url.replace('https:', 'http:');
    if (mode === 'userinfo') url = url.replace('https://', 'https://user:pass@');
    const platforms = {};
    if (version !== null) {
      platforms['linux-x86_64'] = {
        url,
        signature: mode === 'badsig' ? 'bm90IGEgc2lnbmF0dXJl' : pkg.signature.toString('base64'),
      };
    }
    const manifest = {
      version: version ?? '1.0.9',
      notes: '',
      pub_date: '2026-12-01T00:00:00Z',
      platforms,
      ...settings.manifest,
    };
    ctx.res.writeHead(200, { 'content-type': 'application/json', ...corsHeaders(ctx.req) });
    if (mode === 'slowfeed') {
      const trickle = setInterval(() => ctx.res.write(' '), 200);
      ctx.req.socket.on('close', () => clearInterval(trickle));
      return;
    }
    ctx.res.end(mode === 'notjson' ? 'not json' : JSON.stringify(manifest));
  });

  router.get(new RegExp(`^/mac/(stable|beta)/${PACKAGE.replace(/\./g, '\\.')}$`), (ctx) => {
    const { mode, pkg } = release(ctx.params[1]);
    if (!pkg) {
      ctx.res.writeHead(404).end();
      return;
    }
    ctx.res.writeHead(200, { 'content-type': 'application/gzip' });
    if (mode === 'stall') {
      ctx.res.write(pkg.bytes.subarray(0, 16)); // and then nothing more
      return;
    }
    if (mode === 'size') {
      const chunk = Buffer.alloc(1 << 20, 7);
      const pump = () => {
        while (ctx.res.write(chunk)) {
          /* keep the pipe full */
        }
      };
      ctx.res.on('drain', pump);
      ctx.req.socket.on('close', () => ctx.res.off('drain', pump));
      pump();
      return;
    }
    ctx.res.end(pkg.bytes);
  });
}
