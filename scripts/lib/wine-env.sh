# Sourced by scripts: the Wine prefix of the build tree, an Xvfb display and a persistent
# wineserver for a run of Windows programs.

halden_wine_env() {
  local root=$1
  export WINEPREFIX=${HALDEN_WINEPREFIX:-$root/build/wineprefix}
  halden_wine_loader "$root"
  export WINEARCH=win64
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=$HALDEN_WINEDLLOVERRIDES
}

# No .NET or HTML engine; no menu entries or file associations of the prefix's programs on this
# machine's desktop; no debugger for a program that crashes (it would wait for somebody, and the
# test would hang until its timeout instead of failing at once).
HALDEN_WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

# halden_wine_loader ROOT: the Wine that runs the programs of this machine's road
# (HALDEN_TEST_ARCH, see windows-arch.sh): Debian's `wine` for the 32-bit programs, Wine's 64-bit
# loader for the x86-64 ones, put first on PATH as `wine` so that every `wine`, `wineboot` and
# `winepath` of the scripts and tests takes it.
halden_wine_loader() {
  local loader=$1/scripts/lib/wine64-loader
  export HALDEN_TEST_ARCH=${HALDEN_TEST_ARCH:-i686}
  if [ "$HALDEN_TEST_ARCH" = x86_64 ]; then
    case ":$PATH:" in *":$loader:"*) ;; *) export PATH=$loader:$PATH ;; esac
  fi
}

# halden_quiet_audio_without_device FOLDER: on a machine without a sound device (no ALSA card,
# no sound server), ALSA prints a screenful of errors whenever Wine looks for an output. Give
# Wine ALSA's null output instead, through a configuration in FOLDER, and say so in one line:
# the programs then play into nothing, quietly. A machine with sound keeps it.
halden_quiet_audio_without_device() {
  local folder=$1
  if grep -qv 'no soundcards' /proc/asound/cards 2>/dev/null; then return 0; fi
  if [ -n "${PULSE_SERVER:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then return 0; fi
  mkdir -p "$folder"
  printf '<%s>\npcm.!default { type null }\n' /usr/share/alsa/alsa.conf >"$folder/alsa-null.conf"
  export ALSA_CONFIG_PATH=$folder/alsa-null.conf
  echo "== no sound device: the sound goes to ALSA's null output"
}

# Starts Xvfb on a free display and exports DISPLAY. Stopped by halden_stop_display.
halden_start_display() {
  local n=90
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  HALDEN_XVFB_PID=$!
  export DISPLAY=:$n
  local i
  for i in $(seq 1 50); do
    [ -e /tmp/.X11-unix/X$n ] && return 0
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

halden_stop_display() {
  if [ -n "${HALDEN_XVFB_PID:-}" ]; then
    kill "$HALDEN_XVFB_PID" 2>/dev/null
    wait "$HALDEN_XVFB_PID" 2>/dev/null
    HALDEN_XVFB_PID=
  fi
}

# Creates the prefix once: no .NET or HTML engine, a 1024 x 768 virtual desktop as the default
# so that full-screen devices get the usual display modes.
# The prefix is made by the loader that uses it (a prefix made before Wine's 32-bit half was
# installed cannot run 32-bit programs): a prefix without the marker of this road is made anew.
halden_wine_prefix_marker() {
  echo "$WINEPREFIX/.halden-ready-$HALDEN_TEST_ARCH"
}

# The marker is written only when every step worked: a prefix that could not be made is made
# anew next time, and the caller is told now.
halden_wine_prefix() {
  [ -f "$(halden_wine_prefix_marker)" ] && return 0
  echo "== creating the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX" &&
    wineboot -i >/dev/null 2>&1 &&
    wineserver -w &&
    [ -f "$WINEPREFIX/system.reg" ] &&
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 &&
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 &&
    wineserver -w &&
    touch "$(halden_wine_prefix_marker)" && return 0
  echo "cannot make the Wine prefix $WINEPREFIX" >&2
  return 1
}

# The persistent server keeps Wine's own background programs (services.exe and friends) up for
# the whole run. They are started here, with no pipe of the caller open, so that a test runner
# reading a test program's output does not wait for them to end.
halden_start_wineserver() {
  wineserver -p >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

halden_stop_wineserver() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
}
