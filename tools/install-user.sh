#!/usr/bin/env bash
# Installs Orvane for this user, in the layout the updater switches between:
#   <prefix>/lib/orvane/versions/<version>/bin/orvane     the program of each version
#   <prefix>/lib/orvane/versions/<version>/bin/web-extensions/  its web-process extension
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
# folder for the policy (tests). Nothing is written, moved or removed through a link the
# install did not make: a link planted at an entry is replaced itself, and a link or folder
# standing where the install keeps its own stops it with what to do.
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

fail() { echo "install-user: $*" >&2; exit 1; }

# One argument of an Exec= line, by the desktop entry rules: quoted when it holds a reserved
# character (with ", `, $ and \ escaped inside the quotes), % doubled, and every backslash then
# written twice for the value's own escapes.
exec_arg() {
  local a=$1
  [[ $a != *$'\n'* && $a != *$'\r'* ]] || fail "the folder '$a' has a line break, which a desktop entry cannot hold"
  a=${a//%/%%}
  if [[ $a =~ [[:space:]\"\'\\\>\<~\|\&\;\$\*\?\#\(\)\`] ]]; then
    a=${a//\\/\\\\}
    a=${a//\"/\\\"}
    a=${a//\`/\\\`}
    a=${a//\$/\\\$}
    a="\"$a\""
  fi
  printf '%s' "${a//\\/\\\\}"
}

# Writes stdin to the entry $1 by a rename in its folder, so a link planted there is replaced,
# never written through.
write_entry() {
  local entry=$1 tmp
  [[ ! -d $entry || -L $entry ]] || fail "$entry is a folder; move it away and run the install again"
  tmp=$(mktemp "$(dirname "$entry")/.$(basename "$entry").XXXXXXXX")
  cat > "$tmp"
  chmod 0644 "$tmp"
  mv -fT "$tmp" "$entry"
}

# The install's own folders must be real folders: a link there would send the removal of an
# old version, or the new one, elsewhere.
for own in "$prefix/lib/orvane" "$root/versions"; do
  [[ ! -L $own ]] || fail "$own is a link, not the folder the install keeps; remove the link and run the install again"
done
if [[ -e $root/current && ! -L $root/current ]]; then
  fail "$root/current is a real folder, where the install keeps a link to the version in use;" \
    "move that folder away (it is not one the install made) and run the install again"
fi

# The version folder is written beside its final place and renamed in, like an update.
mkdir -p "$root/versions" "$prefix/bin" "$prefix/share/applications"
incoming=$(mktemp -d "$root/versions/.incoming-XXXXXXXX")
trap 'rm -rf "$incoming"' EXIT
install -D -m 0755 "$binary" "$incoming/bin/orvane"
# The web-process extension the program looks for beside itself, where the build put it.
for extension in "$(dirname "$binary")"/web-extensions/*.so; do
  [[ -e "$extension" ]] || continue
  install -D -m 0644 "$extension" "$incoming/bin/web-extensions/$(basename "$extension")"
done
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
program=$(exec_arg "$root/current/bin/orvane")
write_entry "$desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Orvane
Comment=Private AI assistant
Exec=$program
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
write_entry "$background" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Orvane reminders
Comment=Shows Orvane's reminders while Orvane is closed
Exec=$program --background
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
