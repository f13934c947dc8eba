#!/usr/bin/env bash
# Renders the PNGs of the brand images from their SVGs (run after changing an SVG; the PNGs are
# committed so that a build needs no renderer).
set -euo pipefail
cd "$(dirname "$0")/../web/public"
rsvg-convert -w 512 -h 512 brand/orvane-mark-dark.svg -o logo.png
