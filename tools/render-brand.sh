#!/usr/bin/env bash
# Renders the PNGs of the brand images from their SVGs (run after changing an SVG; the PNGs are
# committed so that a build needs no renderer): the page's logo and the desktop icons in the
# hicolor sizes that tools/install-user.sh installs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mark="$root/web/public/brand/orvane-mark-dark.svg"
rsvg-convert -w 512 -h 512 "$mark" -o "$root/web/public/logo.png"
id=app.orvane.desktop
cp "$mark" "$root/icons/$id.svg"
for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "$root/icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$mark" -o "$root/icons/hicolor/${size}x${size}/apps/$id.png"
done
