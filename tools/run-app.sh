#!/usr/bin/env bash
# Starts the stand-in service and the application pointed at it.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/release/orvane "$@"
