#!/bin/bash
# Contact sheet of the content as the running saver shows it: one screenshot per car of the
# built-in list (camera circling), one of the room with the Static camera, and a montage.
#   media/contact-sheet.sh NATIVE_BUILD WINDOWS_BUILD OUTPUT_FOLDER
# Needs the content of the native build (cars) and the saver of the Windows build; runs the
# saver in its test mode in a Wine prefix of its own inside OUTPUT_FOLDER, in Xvfb.
set -euo pipefail
native=$(realpath "$1")
windows=$(realpath "$2")
out=$(realpath -m "$3")
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"

source "$root/scripts/lib/wine-env.sh"
export HALDEN_WINEPREFIX="$out/wineprefix"
halden_wine_env "$root"
halden_start_display
trap 'halden_stop_wineserver; halden_stop_display' EXIT
halden_wine_prefix
halden_start_wineserver

install="$WINEPREFIX/drive_c/halden"
mkdir -p "$install"
cp "$windows/bin/Orvanta 3D Halden.exe" "$install/"
cp "$native"/media/cars/*.car "$install/"

machine='HKLM\Software\Quillmark\Orvanta 3D'
user='HKCU\Software\Quillmark\Orvanta 3D\Savers\Halden'
wine reg add "$machine\\Savers\\Halden" /v Path /d 'C:\halden' /f >/dev/null 2>&1
names=()
while IFS='|' read -r name file source colour wcolour transp; do
  names+=("$name")
  key="$machine\\Cars\\$name"
  wine reg add "$key" /v Path /d "C:\\halden\\$file" /f >/dev/null 2>&1
  wine reg add "$key" /v Color /t REG_DWORD /d $((colour)) /f >/dev/null 2>&1
  wine reg add "$key" /v WColor /t REG_DWORD /d $((wcolour)) /f >/dev/null 2>&1
  wine reg add "$key" /v Transp /t REG_DWORD /d "$transp" /f >/dev/null 2>&1
done < "$root/media/car_list.txt"

# shot NAME CAR_INDEX CAMTYPE SECONDS: runs the saver in test mode, waits, takes the screen.
shot() {
  wine reg add "$user" /v Car /d "${names[$2]}" /f >/dev/null 2>&1
  wine reg add "$user" /v CamType /t REG_DWORD /d "$3" /f >/dev/null 2>&1
  (cd "$install" && exec wine "Orvanta 3D Halden.exe" /t >/dev/null 2>&1) &
  local pid=$!
  sleep "$4"
  import -window root -crop 604x424+48+28 +repage "$out/$1.png"
  local window
  for window in $(xdotool search --name '^Orvanta 3D$' 2>/dev/null); do
    xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
  done
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

shot warmup 0 1 20
for i in "${!names[@]}"; do
  shot "car$(printf %02d "$i")" "$i" 1 16
done
shot static-room 0 3 30
rm -f "$out/warmup.png"
montage "$out"/car*.png "$out/static-room.png" -tile 3x -geometry 402x283+4+4 -background '#202020' "$out/contact-sheet.png"
echo "contact sheet: $out/contact-sheet.png"
