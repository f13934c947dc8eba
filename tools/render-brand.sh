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
# The public site's images: the wordmark per theme, the square site mark and the sharing image.
rsvg-convert -h 32 -a "$root/web/public/brand/orvane-wordmark-dark.svg" -o "$root/web/public/brand/wordmark-dark.png"
rsvg-convert -h 32 -a "$root/web/public/brand/orvane-wordmark-light.svg" -o "$root/web/public/brand/wordmark-light.png"
rsvg-convert -w 112 -h 112 "$mark" -o "$root/web/site/images/site-mark.png"
mkdir -p "$root/web/public/og"
rsvg-convert -w 1200 -h 630 "$root/web/site/images/og-beta.svg" -o "$root/web/public/og/beta.png"
