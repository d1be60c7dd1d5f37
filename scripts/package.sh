#!/usr/bin/env bash
# Builds the Debian package kddprint_<version>_<arch>.deb into build/ and checks it with
# lintian. Install it with: sudo apt-get install ./build/kddprint_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}"
# Only what the package holds; the tests and benchmarks are not needed for it.
cmake --build build --target kddprint install-files -j"$(nproc)"
appstreamcli validate --no-net packaging/org.quorvel.kddprint.metainfo.xml
desktop-file-validate packaging/org.quorvel.kddprint.desktop
(cd build && cpack -G DEB)
package=$(ls -t build/kddprint_*.deb | head -n 1)
echo "Built $package"
# Errors fail the script; warnings are shown.
lintian --fail-on error "$package"
