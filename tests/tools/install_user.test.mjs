// The per-user install (tools/install-user.sh) in a fresh prefix, with a stand-in program that
// writes down how it was started: its desktop entries start the right program for a prefix that
// holds the desktop entry's reserved characters, and it writes, moves and removes nothing
// through a link it did not make.
import { execFileSync, spawnSync } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaleFor, until } from '../lib/time_scale.mjs';

const { scaled } = scaleFor('ORVANE_TIME_SCALE');
const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const installer = join(repo, 'tools', 'install-user.sh');
const work = mkdtempSync(join(tmpdir(), 'orvane-install-test-'));
after(() => rmSync(work, { recursive: true, force: true }));

// Prints its own path and arguments, one line, to $FAKE_LOG.
const program = join(work, 'orvane');
writeFileSync(program, '#!/bin/sh\nprintf "%s|%s\\n" "$0" "$*" > "$FAKE_LOG"\n');
chmodSync(program, 0o755);

let runs = 0;
// A fresh prefix (its name ending in `name`) and config folder; no session bus, so no
// background mode is started.
function layout(name = 'prefix') {
  const base = join(work, String(++runs));
  mkdirSync(base);
  return { prefix: join(base, name), config: join(base, 'config') };
}

function install({ prefix, config }) {
  const env = { ...process.env, XDG_CONFIG_HOME: config };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  delete env.XDG_RUNTIME_DIR;
  return spawnSync(
    installer,
    ['--root', prefix, '--binary', program, '--polkit-actions', join(prefix, '..', 'polkit-actions')],
    { env, encoding: 'utf8' },
  );
}

const entries = ({ prefix, config }) => ({
  desktop: join(prefix, 'share/applications/app.orvane.desktop.desktop'),
  autostart: join(config, 'autostart/app.orvane.desktop.reminders.desktop'),
});

// Starts a desktop entry as a desktop does (GLib's launcher) and answers what ran.
async function launched(entry) {
  const log = join(work, `launch-${++runs}`);
  execFileSync('gio', ['launch', entry], { env: { ...process.env, FAKE_LOG: log }, stdio: 'pipe' });
  return until(`${entry} to start its program`, () => existsSync(log) && readFileSync(log, 'utf8'), scaled(2000));
}

describe('the per-user install', () => {
  test('a prefix with a space, quotes, a dollar and a backslash starts the installed program', async () => {
    const where = layout(`my home $HOME "q" 'z' \\b`);
    const result = install(where);
    assert.equal(result.status, 0, result.stderr);
    const current = join(where.prefix, 'lib/orvane/current/bin/orvane');
    const { desktop, autostart } = entries(where);
    assert.equal(await launched(desktop), `${current}|\n`);
    assert.equal(await launched(autostart), `${current}|--background\n`);
  });

  test('links planted at the entries are replaced, never written through', () => {
    const where = layout();
    const { desktop, autostart } = entries(where);
    const victims = [join(work, 'victim-desktop'), join(work, 'victim-autostart')];
    for (const [entry, victim] of [
      [desktop, victims[0]],
      [autostart, victims[1]],
    ]) {
      writeFileSync(victim, 'kept\n');
      mkdirSync(dirname(entry), { recursive: true });
      symlinkSync(victim, entry);
    }
    const result = install(where);
    assert.equal(result.status, 0, result.stderr);
    for (const victim of victims) assert.equal(readFileSync(victim, 'utf8'), 'kept\n');
    for (const entry of [desktop, autostart]) {
      assert.ok(lstatSync(entry).isFile(), `${entry} is a file of its own`);
      assert.match(readFileSync(entry, 'utf8'), /^Exec=/m);
    }
  });

  // Each stops the install with a text that says what is wrong and what to do, and leaves what
  // it found as it was.
  const refusals = [
    {
      name: 'a linked versions folder',
      plant: (root, elsewhere) => {
        mkdirSync(join(elsewhere, '1.0.8'), { recursive: true });
        writeFileSync(join(elsewhere, '1.0.8', 'mine'), 'kept\n');
        mkdirSync(root, { recursive: true });
        symlinkSync(elsewhere, join(root, 'versions'));
      },
      kept: (elsewhere) => join(elsewhere, '1.0.8', 'mine'),
      says: /versions is a link, not the folder the install keeps; remove the link and run the install again/,
    },
    {
      name: 'a real folder at current',
      plant: (root) => {
        mkdirSync(join(root, 'current'), { recursive: true });
        writeFileSync(join(root, 'current', 'mine'), 'kept\n');
      },
      kept: (elsewhere, root) => join(root, 'current', 'mine'),
      says: /current is a real folder, where the install keeps a link to the version in use; move that folder away/,
    },
  ];
  for (const { name, plant, kept, says } of refusals) {
    test(`${name} stops the install with what to do`, () => {
      const where = layout();
      const root = join(where.prefix, 'lib/orvane');
      const elsewhere = join(where.prefix, '..', 'elsewhere');
      plant(root, elsewhere);
      const result = install(where);
      assert.equal(result.status, 1);
      assert.match(result.stderr, says);
      assert.equal(readFileSync(kept(elsewhere, root), 'utf8'), 'kept\n');
    });
  }
});
