#!/usr/bin/env bash
# Installs what is missing and builds the whole project into build/.
# With --sanitize it builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    folder=build-asan
    options+=(-DVESKORA_SANITIZE=ON)
fi
bash scripts/install-deps.sh
launcher=()
# A compiler cache, where the machine has one, makes rebuilds of unchanged units cheap.
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$folder" -G Ninja "${options[@]}" "${launcher[@]}" >/dev/null
cmake --build "$folder" --parallel "$(nproc)"
