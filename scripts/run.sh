#!/usr/bin/env bash
# Installs what is missing, builds, and starts the suite on a fresh program folder
# beside the build (build/program), under Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
program=build/program
rm -rf "$program"
mkdir -p "$program"
for exe in Ostrale vzTervo Maveron; do
    [ -x "build/apps/$exe/$exe" ] && cp "build/apps/$exe/$exe" "$program/"
done
if [ ! -x "$program/Ostrale" ]; then
    echo "Henüz çalıştırılacak program yok; derleme tamamlandı."
    exit 0
fi
launch() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a "$@"; fi
}
launch "$program/Ostrale"
[ -x "$program/vzTervo" ] && launch "$program/vzTervo"
exit 0
