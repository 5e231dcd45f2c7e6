#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, run and test.
# Safe to run again: apt-get update runs only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools libqt6sql6 libqt6sql6-ibase libqt6sql6-odbc libqt6sql6-sqlite
    qt6-charts-dev qt6-multimedia-dev qt6-serialport-dev libqt6opengl6-dev qt6-l10n-tools qt6-translations-l10n
    libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
    unixodbc-dev tdsodbc libsqliteodbc
    zlib1g-dev libzint-dev libxlsxwriter-dev python3-openpyxl
    libgtest-dev googletest
    xvfb xauth xdotool fonts-dejavu-core fonts-dejavu-extra
    btrfs-progs
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Eksik paketler var (${missing[*]}); kurmak için root olarak çalıştırın." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
