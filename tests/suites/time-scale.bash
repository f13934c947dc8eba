# Sourced by the suites: scaled NAME SECONDS prints SECONDS stretched by the suite's time scale,
# $NAME (else ORVANE_TIME_SCALE, else 5), as whole seconds; the same rule as the tests' own.
scaled() {
  local scale=${!1:-${ORVANE_TIME_SCALE:-5}}
  awk -v s="$scale" -v t="$2" 'BEGIN { if (s + 0 < 1 || s + 0 > 100) s = 5; printf "%d\n", t * s }'
}
