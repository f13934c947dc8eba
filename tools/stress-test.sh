#!/usr/bin/env bash
# tools/stress-test.sh [--cpu N] [--dir DIR] [--ref REF]
#
# The whole `make test` of a fresh clone beside a CPU load, as CI meets it on a busy machine:
# clones REF (default HEAD) of this repository into DIR (default a new folder under /tmp),
# starts `stress-ng --cpu N` (default 4 × the cores), runs `make test` in the clone and prints
# its closing line, how long it took and the load it ran under. stress-ng is installed when
# missing; it is stopped when the run ends, and by its own time limit at the latest.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
cpu=$((4 * $(nproc)))
dir=
ref=HEAD
while (($#)); do
  case $1 in
    --cpu) cpu=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --ref) ref=$2; shift 2 ;;
    *) echo "usage: tools/stress-test.sh [--cpu N] [--dir DIR] [--ref REF]" >&2; exit 2 ;;
  esac
done

source tools/install-missing.sh
install_missing stress-ng || { echo "stress-test: cannot install stress-ng" >&2; exit 1; }

[[ -n $dir ]] || dir=$(mktemp -d /tmp/orvane-stress-XXXXXX)
if [[ -e $dir/.git ]]; then echo "stress-test: $dir already holds a clone" >&2; exit 2; fi
git clone -q --no-hardlinks "$repo" "$dir" && git -C "$dir" checkout -q "$(git rev-parse "$ref")" || exit 1
# The polkit suite runs commands as an unprivileged user, who must be able to read the clone.
chmod 755 "$dir"
echo "stress-test: $(git -C "$dir" log -1 --format='%h %s') in $dir"

# The load stops with this script, and after four hours whatever happens.
stress-ng --cpu "$cpu" --timeout 4h --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT
echo "stress-test: stress-ng --cpu $cpu running (pid $stress) on $(nproc) cores"

(while sleep 60; do cut -d' ' -f1 /proc/loadavg; done) > "$dir/.load-samples" &
sampler=$!
started=$SECONDS
(cd "$dir" && CI=true make test) > "$dir/make-test.log" 2>&1
rc=$?
took=$((SECONDS - started))
kill "$sampler" 2>/dev/null
mapfile -t loads < "$dir/.load-samples"

echo "stress-test: make test exited $rc after $((took / 60)) min $((took % 60)) s"
if ((${#loads[@]})); then
  printf '%s\n' "${loads[@]}" | awk '{ s += $1; if ($1 > m) m = $1 } END { printf "stress-test: load average over the run %.0f (highest %.0f)\n", s / NR, m }'
fi
grep -E '^(FAILED|  why:)' "$dir/make-test.log" | head -n 40
sed -n '/^suite  /,$p' "$dir/make-test.log" | tail -n 40
echo "stress-test: the whole output is in $dir/make-test.log"
exit $rc
