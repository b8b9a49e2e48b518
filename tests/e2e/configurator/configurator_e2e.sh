#!/usr/bin/env bash
# The installed configurator, driven like a user with xdotool in the virtual display:
#   1. every tab shown (a screenshot each), a check box changed by keyboard and a track bar by
#      mouse, OK, and the values read back with `wine reg query`;
#   2. opened again, a value changed, the window closed: the start values are written;
#   3. Cancel writes nothing;
#   4. Preview starts the saver full screen, while the configurator's own current folder is
#      elsewhere.
# Arguments: the source folder, the Windows build folder, the folder for the screenshots.
# Needs DISPLAY (a running X server), wine, xdotool, xwininfo and ImageMagick's import.
set -uo pipefail
root=$1
build=$2
shots=$3
source "$root/scripts/lib/wine-env.sh"
source "$root/scripts/lib/install.sh"

# A prefix of the test's own, so that the installation leaves the other tests' registry alone.
export HALDEN_WINEPREFIX=$build/e2e-configurator-prefix
halden_wine_env "$root"
export HOME=$build/e2e-configurator-home
mkdir -p "$HOME" "$shots"
# No sound device is needed: the audio library's output goes nowhere.
echo 'pcm.!default { type null }' >"$HOME/.asoundrc"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Installs the system with the setup program, silently, into its default folder.
install_system() {
  halden_install "$build/bin/Orvanta 3D Halden Setup.exe" || return 1
}

settings_key='HKCU\Software\Quillmark\Orvanta 3D\Savers\Halden'
caption='Orvanta 3D Halden Configurator v2.30'
folder=$(halden_default_install_folder)

# The DWORD value of the settings key, as a decimal number; empty when missing.
value_of() {
  local line
  line=$(wine reg query "$settings_key" /v "$1" 2>/dev/null | tr -d '\r' | grep -E "^\s+$1\s+REG_DWORD")
  [ -n "$line" ] || return 0
  printf '%d\n' "$(awk '{print $3}' <<<"$line")"
}

expect_value() {
  local name=$1 expected=$2 actual
  actual=$(value_of "$name")
  [ "$actual" = "$expected" ] || fail "$3: $name is '${actual}', expected '$expected'"
}

configurator_pid=
window=
origin_x=0
origin_y=0
# Starts the configurator from a folder that is not the install folder and waits for its
# window; the client area's top left lands in origin_x, origin_y.
open_configurator() {
  (cd /tmp && exec wine "$folder\\Configure Orvanta 3D Halden.exe") </dev/null >/dev/null 2>&1 &
  configurator_pid=$!
  window=
  local i
  for i in $(seq 1 100); do
    window=$(xdotool search --name "^$caption\$" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { fail "the configurator's window did not appear"; return 1; }
  sleep 1.5
  origin_x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
  origin_y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
  origin_x=$((origin_x + 1))
  origin_y=$((origin_y + 28))
  # A click on the caption bar makes it the active window (the bar does not move it).
  xdotool mousemove $((origin_x + 150)) $((origin_y - 14)) click 1
  sleep 0.5
}

# A click at client coordinates.
click_at() {
  xdotool mousemove $((origin_x + $1)) $((origin_y + $2)) click 1
  sleep 0.4
}

keys() {
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.3
  done
}

# Waits for the configurator to end; false when it does not within 15 seconds.
wait_for_end() {
  local i
  for i in $(seq 1 75); do
    kill -0 "$configurator_pid" 2>/dev/null || { wait "$configurator_pid" 2>/dev/null; return 0; }
    sleep 0.2
  done
  fail "the configurator did not end ($1)"
  kill "$configurator_pid" 2>/dev/null
  return 1
}

shot() {
  import -window root -crop 381x427+$((origin_x - 1))+$((origin_y - 28)) +repage "$shots/$1.png" 2>/dev/null ||
    fail "no screenshot $1"
}

halden_wine_prefix >/dev/null || exit 1
halden_start_wineserver
trap halden_stop_wineserver EXIT
install_system || { echo "FAILED: installation" >&2; exit 1; }
wine reg delete "$settings_key" /f >/dev/null 2>&1
# A playlist of three tracks, so that the "Music" tab shows a list.
installed=$HALDEN_INSTALL_FOLDER
printf '%s\r\n' 'C:\Music\Nightfall Drive.mp3' 'C:\Music\Chrome Horizon.ogg' 'D:\Audio\Showroom Loop.wav' \
  >"$installed/PlayList.pla"
playlist_before=$(md5sum <"$installed/PlayList.pla")

echo "== every tab, a check box, a track bar, OK"
open_configurator || exit 1
# The focus starts on the strip of tabs; the arrows move through the tabs.
shot 1-cars
keys Right
shot 2-camera
keys Right
shot 3-graphics
keys Right
shot 4-miscellaneous
keys Right
shot 5-music
keys Right
shot 6-about
# The car list dropped down (Tab from the tabs to the car list, Alt+Down), closed again.
keys Home Tab alt+Down
shot 7-cars-list-open
keys Escape shift+Tab
keys Right Right Right
# "Miscellaneous": Tab moves into the page, to "Show Time"; Space switches it off.
keys Tab space
shot 8-miscellaneous-changed
# "Graphics" by mouse: its tab, then the gamma bar's left end (the bar steps down a page at a time).
keys shift+Tab Left
for _ in 1 2 3 4 5 6 7 8 9 10; do click_at 30 166; done
shot 9-graphics-changed
click_at 52 373   # OK
wait_for_end "after OK"
expect_value ShowTime 1 "OK"
expect_value GmCntrl 10 "OK"
expect_value ShowHelp 2 "OK"
expect_value CamSpeed 30 "OK"
[ "$(md5sum <"$installed/PlayList.pla")" = "$playlist_before" ] || fail "OK wrote the playlist"

echo "== closing the window restores the start values"
open_configurator || exit 1
keys Right Right Right Tab space   # "Show Time" back on
keys shift+Tab Right Tab           # "Music": "Enable Music" has the focus
keys space
shot 11-music-off
xdotool key alt+F4
wait_for_end "after Alt+F4"
expect_value ShowTime 1 "close"
expect_value Music 2 "close"
expect_value GmCntrl 10 "close"

echo "== Cancel writes nothing"
wine reg delete "$settings_key" /f >/dev/null 2>&1
open_configurator || exit 1
keys Right Right Right Tab space
click_at 326 373  # Cancel
wait_for_end "after Cancel"
# (Reading the settings creates their key when it is missing, but writes no value.)
[ -z "$(value_of ShowTime)" ] && [ -z "$(value_of ShowHelp)" ] || fail "Cancel wrote settings"

echo "== Preview starts the saver full screen"
open_configurator || exit 1
click_at 189 373  # Preview
saver=
for _ in $(seq 1 100); do
  saver=$(xdotool search --name '^Orvanta 3D$' 2>/dev/null | head -1)
  [ -n "$saver" ] && break
  sleep 0.2
done
if [ -z "$saver" ]; then
  fail "Preview started no saver"
else
  sleep 6
  width=$(xwininfo -id "$saver" | awk '/^  Width/ {print $2}')
  height=$(xwininfo -id "$saver" | awk '/^  Height/ {print $2}')
  [ "$width" = 1024 ] && [ "$height" = 768 ] || fail "the saver's window is ${width}x${height}, not full screen"
  import -window root "$shots/10-preview-saver.png" 2>/dev/null
  # Preview wrote the settings before starting the saver.
  expect_value ShowHelp 2 "Preview"
  # Any other key ends the saver in full-screen mode.
  xdotool mousemove 500 400 key q
  for _ in $(seq 1 50); do
    xdotool search --name '^Orvanta 3D$' >/dev/null 2>&1 || break
    sleep 0.2
  done
  xdotool search --name '^Orvanta 3D$' >/dev/null 2>&1 && fail "the saver did not end"
fi
window=$(xdotool search --name "^$caption\$" 2>/dev/null | head -1)
[ -n "$window" ] || fail "the configurator did not stay open"
click_at 326 373  # Cancel
wait_for_end "after Cancel"

echo "screenshots: $shots"
[ $failures -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all passed"
