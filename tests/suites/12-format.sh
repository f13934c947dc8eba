#!/usr/bin/env bash
# Formatting: prettier over the web client, tools, tests and benchmarks; clang-format over the
# C and C++ sources (tracked ones and new ones not yet added). `npm run format` fixes both.
cd "$ORVANE_ROOT" || exit 1
rc=0
python3 tools/gate.py format "prettier finds nothing to change" "$ORVANE_SUITE_RESULTS/prettier.xml" -- \
  npx prettier --check --log-level=warn "web/**/*.{ts,tsx}" "tools/**/*.mjs" "tests/**/*.mjs" "bench/**/*.mjs" \
  vite.config.ts eslint.config.mjs || rc=1
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c')
python3 tools/gate.py format "clang-format finds nothing to change" "$ORVANE_SUITE_RESULTS/clang-format.xml" -- \
  clang-format --dry-run -Werror "${sources[@]}" || rc=1
exit $rc
