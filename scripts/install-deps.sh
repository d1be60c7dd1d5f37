#!/usr/bin/env bash
# Installs the Debian packages the project needs, where they are missing (sudo when not root).
# With --package also the tools that build and check the Debian package (scripts/package.sh).
set -euo pipefail

packages=(
    # compiler and build; ccache keeps compiled objects between builds and checkouts
    build-essential cmake pkg-config ccache
    # Qt 6: widgets, SQL with SQLite, printing, tests, the xcb platform, Chinese standard dialogs
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n
    libgl-dev libx11-dev
    # OpenSSL for the password key derivation
    libssl-dev
    # fonts with Chinese glyphs for 宋体, 楷体 and the printed page
    fonts-arphic-uming fonts-arphic-ukai fonts-wqy-microhei
    # pinyin readings, readings of words and the wubi 86 dictionary the converter tables are made from
    unicode-data rime-data-pinyin-simp rime-data-wubi bzip2
    # a display for the program and the end-to-end test, PDF checks, screenshots and key input
    xvfb xauth poppler-utils imagemagick xdotool
    # XLSX files: libxlsxwriter writes them, libzip reads them; openpyxl makes a workbook of
    # another program in the import tests
    libxlsxwriter-dev libzip-dev python3-openpyxl
    # a second process on the data file in the backup tests
    sqlite3
    # barcodes on the printed page, and reading them back in the tests
    libzint-dev zbar-tools
    # a real print queue for the printing tests
    cups cups-client printer-driver-cups-pdf
    # PostgreSQL: the server engine's Qt driver, libpq (the socket of a connection, watched
    # for a server gone silent), and a throwaway server for the tests
    libqt6sql6-psql libpq-dev postgresql
)
if [ "${1:-}" = "--package" ]; then
    # dpkg-shlibdeps computes the package's dependencies; lintian, appstreamcli and
    # desktop-file-validate check the package, its metainfo and its menu entry
    packages+=(dpkg-dev lintian appstream desktop-file-utils)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
