#!/usr/bin/env bash
# The recogniser against a PulseAudio server of its own: a 16 kHz mono null sink as the default
# sink, its monitor as the default source, and a TCP listener whose cookie check refuses a
# wrong cookie.
set -uo pipefail
cd "$ORVANE_ROOT" || exit 1
source tests/suites/time-scale.bash
bound=$(scaled ORVANE_NATIVE_TIME_SCALE 300)
bin=$ORVANE_ROOT/build/test/tests/dictation/test_dictation_audio
out=$ORVANE_SUITE_RESULTS
[[ -x $bin ]] || { echo "missing $bin"; exit 1; }

home=$(mktemp -d)
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/.config
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr --log-level=error \
  -L "module-native-protocol-unix" \
  -L "module-native-protocol-tcp listen=127.0.0.1 port=$port" \
  -L "module-null-sink sink_name=dictation rate=16000 channels=1" \
  2>"$home/pulse.log" &
pulse=$!
trap 'kill "$pulse" 2>/dev/null; wait "$pulse" 2>/dev/null; rm -rf "$home"' EXIT
ready_by=$((SECONDS + $(scaled ORVANE_NATIVE_TIME_SCALE 10)))
until pactl info >/dev/null 2>&1 || ((SECONDS > ready_by)); do sleep 0.1; done
pactl set-default-sink dictation && pactl set-default-source dictation.monitor || {
  cat "$home/pulse.log"; exit 1; }

ORVANE_TEST_PULSE_TCP=tcp:127.0.0.1:$port timeout -k 10 "$bound" \
  "$bin" --gtest_output=xml:"$out/dictation-audio.xml"
