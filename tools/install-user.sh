#!/usr/bin/env bash
# Installs Orvane for this user, in the layout the updater switches between:
#   <prefix>/lib/orvane/versions/<version>/bin/orvane     the program of each version
#   <prefix>/lib/orvane/current -> versions/<version>      replaced in one rename by an update
#   <prefix>/bin/orvane -> ../lib/orvane/current/bin/orvane
#   <prefix>/share/applications/app.orvane.desktop.desktop (Exec through `current`)
#   <prefix>/share/icons/hicolor/<size>/apps/app.orvane.desktop.{png,svg} (through `current`)
#   /usr/share/polkit-1/actions/app.orvane.desktop.policy   the vault lock's checks, only when
#                                                           that folder is writable (root)
#   $XDG_CONFIG_HOME/autostart/app.orvane.desktop.reminders.desktop: the background mode that
#     shows reminders while the application is closed, started at each log-in and, when this
#     session has a bus, right away (replacing one started before)
# <prefix> is ~/.local unless --root names another folder; --polkit-actions names another
# folder for the policy (tests).
#
#   tools/install-user.sh [--root DIR] [--binary PATH] [--polkit-actions DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prefix="$HOME/.local"
binary="$here/build/release/orvane"
actions=/usr/share/polkit-1/actions
while [[ $# -gt 0 ]]; do
  case "$1" in
    --root) prefix=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    --polkit-actions) actions=$2; shift 2 ;;
    *) echo "install-user: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ -x "$binary" ]] || { echo "install-user: $binary is not a program (run make build)" >&2; exit 1; }
version=$(sed -n 's/^project(orvane VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
id=app.orvane.desktop
root="$prefix/lib/orvane"
target="$root/versions/$version"

# The version folder is written beside its final place and renamed in, like an update.
mkdir -p "$root/versions" "$prefix/bin" "$prefix/share/applications"
incoming=$(mktemp -d "$root/versions/.incoming-XXXXXXXX")
trap 'rm -rf "$incoming"' EXIT
install -D -m 0755 "$binary" "$incoming/bin/orvane"
for png in "$here"/icons/hicolor/*/apps/$id.png; do
  [[ -e "$png" ]] || continue
  size=$(basename "$(dirname "$(dirname "$png")")")
  install -D -m 0644 "$png" "$incoming/share/icons/hicolor/$size/apps/$id.png"
done
[[ -e "$here/icons/$id.svg" ]] && install -D -m 0644 "$here/icons/$id.svg" "$incoming/share/icons/hicolor/scalable/apps/$id.svg"
install -D -m 0644 "$here/data/polkit/$id.policy" "$incoming/share/polkit-1/actions/$id.policy"
sync -f "$incoming"
rm -rf "$target"
mv "$incoming" "$target"
trap - EXIT
ln -sfn "versions/$version" "$root/.current-new"
mv -T "$root/.current-new" "$root/current"
ln -sfn "../lib/orvane/current/bin/orvane" "$prefix/bin/orvane"

# Icons link through `current`, so an update brings its own.
for icon in "$target"/share/icons/hicolor/*/apps/*; do
  [[ -e "$icon" ]] || continue
  rel=${icon#"$target/share/icons/"}
  mkdir -p "$prefix/share/icons/$(dirname "$rel")"
  ln -sfn "$root/current/share/icons/$rel" "$prefix/share/icons/$rel"
done

desktop="$prefix/share/applications/$id.desktop"
cat > "$desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Orvane
Comment=Private AI assistant
Exec=$root/current/bin/orvane
Icon=$id
Terminal=false
Categories=Utility;
StartupWMClass=$id
DESKTOP
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi

# Reminders with the application closed: its background mode, at log-in and from now on.
autostart="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"
mkdir -p "$autostart"
background="$autostart/$id.reminders.desktop"
cat > "$background" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Orvane reminders
Comment=Shows Orvane's reminders while Orvane is closed
Exec=$root/current/bin/orvane --background
Icon=$id
Terminal=false
NoDisplay=true
X-GNOME-Autostart-enabled=true
DESKTOP
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$background"; fi
if [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} || -S ${XDG_RUNTIME_DIR:-/nonexistent}/bus ]]; then
  setsid "$root/current/bin/orvane" --background </dev/null >/dev/null 2>&1 &
fi
echo "installed Orvane $version in $root"

# The vault lock asks polkit, which knows only the actions in this one system folder.
policy="$target/share/polkit-1/actions/$id.policy"
if cmp -s "$policy" "$actions/$id.policy"; then
  :
elif [[ -d "$actions" && -w "$actions" ]]; then
  install -m 0644 "$policy" "$actions/$id.policy"
  echo "installed the vault lock's polkit actions in $actions"
else
  echo "install-user: the vault lock cannot ask for your password until its polkit actions are in" \
    "$actions, which needs root; run once: sudo install -D -m 0644 '$policy' $actions/$id.policy" >&2
fi
