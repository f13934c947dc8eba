#!/usr/bin/env bash
# Runs the benchmarks and prints their figures (only the sync bench fails, on its bound of 5×):
# the start-up benchmark, the web process's memory by piece and the name-model benchmark under
# Xvfb, the updater's install, verify and move, the photo reader's languages and, in the app,
# against the tesseract command line, the recogniser's decoding cost, the page's pause when a
# reply is read aloud, then every bench/*.bench.mjs with node.
set -euo pipefail
cd "$(dirname "$0")/.."
timeout 600 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -noreset" \
  node bench/startup/run.mjs "$@" 2> >(grep -v -e dbus-daemon -e portal -e Gtk-WARNING >&2)
echo "=== bench/startup/web_pieces"
timeout 900 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -noreset" \
  node bench/startup/web_pieces.mjs 2> >(grep -v -e dbus-daemon -e portal -e Gtk-WARNING >&2)
echo "=== bench/ner"
timeout 600 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -noreset" \
  node bench/ner/run.mjs 2> >(grep -v -e dbus-daemon -e portal -e Gtk-WARNING >&2)
echo "=== bench/updates"
build/test/bench/updates/bench_updates
echo "=== bench/ocr"
build/test/bench/ocr/bench_ocr
echo "=== bench/ocr in the app"
timeout 1200 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -noreset" \
  node bench/ocr/app.mjs 2> >(grep -v -e dbus-daemon -e portal -e Gtk-WARNING >&2)
echo "=== bench/voice"
build/test/bench/voice/bench_voice
echo "=== bench/voice read aloud"
timeout 600 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24 -noreset" \
  node bench/voice/read_aloud.mjs 2> >(grep -v -e dbus-daemon -e portal -e Gtk-WARNING >&2)
shopt -s nullglob
for bench in bench/*.bench.mjs; do
  echo "=== $bench"
  timeout 600 node "$bench"
done
