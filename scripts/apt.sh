# Sourced by the install scripts: apt-get as root (through sudo when needed),
# an update at most once a run, and an install of only the absent packages.
SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
apt_updated=

apt_update() {
  if [[ -z "$apt_updated" ]]; then
    "${SUDO[@]}" apt-get update -qq
    apt_updated=yes
  fi
}

# install_missing PACKAGE...: quick when nothing is missing, as only absent
# packages reach apt-get.
install_missing() {
  local pkg status missing=()
  for pkg in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
      missing+=("$pkg")
    fi
  done
  [[ ${#missing[@]} -gt 0 ]] || return 0
  echo "Installing: ${missing[*]}"
  apt_update
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
