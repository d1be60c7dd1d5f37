#!/usr/bin/env bash
# Installs a built package (default: the newest build/kddprint_*.deb), starts /usr/bin/kddprint
# on a virtual display as a normal user with a fresh home folder, checks that the user's files
# appear under that home's XDG folders, then removes the package and checks that they are still
# there. Needs root (or sudo); the package is removed again at the end.
#
#   scripts/package-check.sh [PACKAGE.deb]
#
# The package may be named by a relative or an absolute path. ZT_CHECK_DISPLAY=:N starts the
# program on that X display instead of a virtual one (the user nobody must be allowed on it,
# e.g. with "xhost +si:localuser:nobody"), and ZT_CHECK_SECONDS (default 8) is how long it runs
# there, so it can be looked at.
set -euo pipefail
cd "$(dirname "$0")/.."
package=${1:-$(ls -t build/kddprint_*.deb 2>/dev/null | head -n 1)}
if [ -z "$package" ] || [ ! -f "$package" ]; then
    echo "No package: run scripts/package.sh first" >&2
    exit 1
fi
# apt-get takes a file only by a path that starts with "/" or "./".
package=$(realpath "$package")
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
user=nobody
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 777 "$home"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$package" >/dev/null
echo "Installed $package"

# A few seconds are enough to reach the login window; the files are in place before it shows.
seconds=${ZT_CHECK_SECONDS:-8}
if [ -n "${ZT_CHECK_DISPLAY:-}" ]; then
    (cd "$home" && "${sudo[@]}" runuser -u "$user" -- env HOME="$home" TMPDIR="$home" \
        DISPLAY="$ZT_CHECK_DISPLAY" timeout "$seconds" /usr/bin/kddprint >/dev/null 2>&1) || true
else
    (cd "$home" && "${sudo[@]}" runuser -u "$user" -- env HOME="$home" TMPDIR="$home" \
        timeout "$seconds" xvfb-run -a /usr/bin/kddprint >/dev/null 2>&1) || true
fi

expected=(.local/share/kddprint/data/zt.db .local/share/kddprint/Bmp/bj.jpg
    ".local/share/kddprint/jpg/示例快递单.jpg" .config/kddprint/Quorvel.ini)
check() {
    for file in "${expected[@]}"; do
        if [ ! -f "$home/$file" ]; then
            echo "FAIL: $1: ~/$file is missing" >&2
            exit 1
        fi
    done
    echo "ok: $1: the user's files are under ~/.local/share/kddprint and ~/.config/kddprint"
}
check "after the first start"
before=$(md5sum "$home/.local/share/kddprint/data/zt.db")

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y kddprint >/dev/null
check "after removing the package"
if [ "$before" != "$(md5sum "$home/.local/share/kddprint/data/zt.db")" ]; then
    echo "FAIL: removing the package changed the user's data file" >&2
    exit 1
fi
echo "ok: removing the package left the user's data file as it was"
