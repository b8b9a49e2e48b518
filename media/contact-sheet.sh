#!/bin/bash
# Contact sheet of the content as the running saver shows it: one screenshot per car of the
# built-in list (camera circling), one of the room with the Static camera, and a montage.
#   media/contact-sheet.sh NATIVE_BUILD WINDOWS_BUILD OUTPUT_FOLDER [CARS]
# Installs the system with the setup program of the Windows build (made from the content of the
# native build) into a Wine prefix of its own inside OUTPUT_FOLDER and runs the installed saver
# in its test mode, in Xvfb. CARS shoots only the first CARS cars (a short run).
set -euo pipefail
native=$(realpath "$1")
windows=$(realpath "$2")
out=$(realpath -m "$3")
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"

source "$root/scripts/lib/windows-arch.sh"
source "$root/scripts/lib/wine-env.sh"
source "$root/scripts/lib/install.sh"
source "$root/scripts/lib/screen.sh"
setup="$windows/bin/Orvanta 3D Halden Setup.exe"
if [ ! -f "$setup" ] || [ ! -d "$native/media/cars" ]; then
  echo "contact sheet: needs the setup program of $windows and the content of $native" >&2
  exit 1
fi
# The Wine loader of the tree's build (its 32-bit or 64-bit half).
HALDEN_TEST_ARCH=$(halden_tree_arch "$windows")
export HALDEN_TEST_ARCH
export HALDEN_WINEPREFIX="$out/wineprefix"
halden_wine_env "$root"
halden_quiet_audio_without_device "$out/audio" >/dev/null
halden_start_display || exit 1
trap 'halden_stop_wineserver; halden_stop_display' EXIT
halden_wine_prefix || exit 1
halden_start_wineserver
halden_install "$setup"
install=$HALDEN_INSTALL_FOLDER

user='HKCU\Software\Quillmark\Orvanta 3D\Savers\Halden'
names=()
while IFS='|' read -r name _; do
  [ -n "$name" ] && names+=("$name")
done < "$root/media/car_list.txt"
count=${4:-${#names[@]}}

# shot NAME CAR_INDEX CAMTYPE SECONDS: runs the saver in test mode and takes the screen SECONDS
# after its first scene frame.
shot() {
  wine reg add "$user" /v Car /d "${names[$2]}" /f >/dev/null 2>&1
  wine reg add "$user" /v CamType /t REG_DWORD /d "$3" /f >/dev/null 2>&1
  (cd "$install" && exec wine "Orvanta 3D Halden.exe" /t >/dev/null 2>&1) &
  local pid=$! window
  if window=$(halden_wait_for_window '^Orvanta 3D$' 120) && halden_wait_for_scene "$window" 180 "$out"; then
    sleep "$4"
  else
    echo "contact sheet: no scene of ${names[$2]} within the time; the shot shows what there was" >&2
  fi
  import -window root -crop 604x424+48+28 +repage "$out/$1.png"
  for window in $(xdotool search --name '^Orvanta 3D$' 2>/dev/null); do
    xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
  done
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

rm -f "$out"/car*.png "$out/static-room.png"
for ((i = 0; i < count; i++)); do
  shot "car$(printf %02d "$i")" "$i" 1 6
done
shot static-room 0 3 12
montage "$out"/car*.png "$out/static-room.png" -tile 3x -geometry 402x283+4+4 -background '#202020' "$out/contact-sheet.png"
echo "contact sheet: $out/contact-sheet.png"
