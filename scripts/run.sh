#!/usr/bin/env bash
# Installs what is missing, builds, prepares a fresh program folder beside the build (build/program)
# with the setup step already done, and starts the till there. Without a display the till runs
# under Xvfb for a few seconds, the first user logs in, and the till leaves a picture of its window
# in the program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

program=build/program
rm -rf "$program"
mkdir -p "$program"
for exe in vzTervo Maveron Ostrale; do
    if [ -x "build/apps/$exe/$exe" ]; then cp "build/apps/$exe/$exe" "$program/"; fi
done

# The setup wizard's installation step without its window: the database with its first user, the
# first-run settings and the report designs the suite ships (copied into Rapor/). The password is
# made of digits, so the login's keypad can type it.
user=KASIYER
password=$(printf '%06d' $(( $(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 1000000 )))
build/apps/PrepareProgram/PrepareProgram "$program" "$user" "$password"
echo "Program klasörü hazır: $program"
echo "İlk kullanıcı: $user   Şifre: $password"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    (cd "$program" && ./vzTervo)
    exit 0
fi

shot="$(cd "$program" && pwd)/vzTervo-ekran.png"
echo "Ekran yok: vzTervo Xvfb altında birkaç saniye çalışacak, $user giriş yapacak ve ekran görüntüsü alınacak."
rm -f "$shot"
# The till saves its window and closes itself; the time-out only guards against a hang.
headless="$(pwd)/scripts/run-headless.sh"
(cd "$program" && timeout -k 5 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$headless" "$shot" "$password") || true
if [ -s "$shot" ]; then
    echo "vzTervo penceresinin görüntüsü: $shot"
else
    echo "Ekran görüntüsü alınamadı; vzTervo'yu ekranı olan bir makinede çalıştırın." >&2
    exit 1
fi
