#!/usr/bin/env bash
# Runs inside xvfb-run from scripts/run.sh: starts the till in the current folder, logs the first
# user in through the login window as a cashier would (pick the user, type the password, Enter)
# and lets the till save a picture of its window to $1 before it closes itself.
# Usage: run-headless.sh <picture.png> <password>
set -u
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
VZTERVO_GRAB="$1" VZTERVO_GRAB_DELAY=9000 ./vzTervo &
till=$!
window=$(timeout -k 2 20 xdotool search --sync --name "Programa Giriş" | head -1)
if [ -n "$window" ]; then
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    # The first entry of the user list, then the password box (places of the login window).
    xdotool mousemove --window "$window" 40 36 click 1
    sleep 0.3
    xdotool mousemove --window "$window" 320 140 click 1
    sleep 0.3
    xdotool type --delay 50 "$2"
    xdotool key Return
else
    echo "Giriş penceresi görünmedi." >&2
fi
wait "$till"
