# Sourced: install_missing PKG... installs, with apt-get, those of the Debian packages that are
# not installed yet; nothing when all are there.
install_missing() {
  # One query for the whole list: each dpkg-query start reads the whole package database.
  declare -A installed=()
  local pkg status
  while IFS=$'\t' read -r pkg status; do
    [[ "$status" == "install ok installed" ]] && installed[$pkg]=1
  done < <(dpkg-query -W -f='${Package}\t${Status}\n' "$@" 2>/dev/null || true)
  local missing=()
  for pkg in "$@"; do
    [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  echo "installing ${missing[*]}"
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
}
