#!/usr/bin/env bash
# The road probe (windows-arch.sh) decides "no 32-bit code" only where the 32-bit probe program
# fails and its x86-64 twin runs; where neither can run (a temporary folder mounted noexec, no
# temporary folder at all) it says the machine could not be probed, and set-up then stops without
# installing or removing anything. The Wine prefix (wine-env.sh) is marked ready only when it was
# made. Stand-ins: an `ld` whose programs cannot be started (execute bit taken away, as noexec
# does: exit 126), apt-get/dpkg that log their calls, wineboot/wineserver/wine.
set -u
lib=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

real_ld=$(command -v ld) || { echo "FAIL: no ld on this machine"; exit 1; }
# make_ld FOLDER PATTERN: an ld that links with the real one, then takes the execute bit from
# every program whose arguments match PATTERN.
make_ld() {
  mkdir -p "$1"
  cat >"$1/ld" <<LD
#!/usr/bin/env bash
out= previous=
for argument in "\$@"; do [ "\$previous" = -o ] && out=\$argument; previous=\$argument; done
"$real_ld" "\$@" || exit
case " \$* " in *"$2"*) chmod a-x "\$out" ;; esac
LD
  chmod +x "$1/ld"
}
make_ld "$work/noexec" " -m "            # neither probe program can start
make_ld "$work/no32" " elf_i386 "        # only the 32-bit one fails: a machine without 32-bit code

# probe PATH_PREFIX TMPDIR WINDOWS_ARCH: runs halden_choose_windows_arch in a fresh shell and
# prints "status|HALDEN_TEST_ARCH|HALDEN_RUNS_32BIT|what it said".
probe() {
  PATH="$1:$PATH" TMPDIR=$2 HALDEN_WINDOWS_ARCH=$3 bash -c '
    unset HALDEN_TEST_ARCH HALDEN_RUNS_32BIT
    source "$0/windows-arch.sh"
    halden_choose_windows_arch >"$1" 2>&1
    status=$?
    echo "$status|${HALDEN_TEST_ARCH:-}|${HALDEN_RUNS_32BIT:-}|$(tr "\n" " " <"$1")"' "$lib" "$work/said.txt"
}

# The machine itself: the probe decides, one way or the other.
IFS='|' read -r status arch runs32 said <<<"$(probe "" "${TMPDIR:-/tmp}" "")"
[ "$status" = 0 ] && [ -n "$arch" ] && [ -n "$runs32" ] || fail "this machine: no decision ($status|$arch|$runs32|$said)"

# case: PATH prefix | TMPDIR | HALDEN_WINDOWS_ARCH | status | HALDEN_TEST_ARCH | HALDEN_RUNS_32BIT | what it says
cases=(
  "$work/no32|${TMPDIR:-/tmp}||0|x86_64|0|runs no 32-bit code"
  "$work/no32|${TMPDIR:-/tmp}|i686|1||0|but this machine runs no 32-bit code"
  "$work/noexec|${TMPDIR:-/tmp}||1|||could not be probed"
  "$work/noexec|${TMPDIR:-/tmp}|i686|1|||could not be probed"
  "$work/noexec|${TMPDIR:-/tmp}|x86_64|1|||could not be probed"
  "|$work/no-such-folder||1|||could not be probed"
)
for row in "${cases[@]}"; do
  IFS='|' read -r path tmp wanted_road want_status want_arch want_runs32 want_said <<<"$row"
  IFS='|' read -r status arch runs32 said <<<"$(probe "$path" "$tmp" "$wanted_road")"
  label="${path##*/}, TMPDIR ${tmp##*/}, HALDEN_WINDOWS_ARCH '$wanted_road'"
  [ "$status" = "$want_status" ] || fail "$label: status $status, expected $want_status ($said)"
  [ "$arch" = "$want_arch" ] || fail "$label: road '$arch', expected '$want_arch'"
  [ "$runs32" = "$want_runs32" ] || fail "$label: HALDEN_RUNS_32BIT '$runs32', expected '$want_runs32'"
  [[ "$said" == *"$want_said"* ]] || fail "$label: says '$said', expected '$want_said'"
done

# Set-up on a machine with Wine's 32-bit half installed: it is removed only where the machine was
# found to run no 32-bit code; where it could not be probed nothing is installed or removed.
mkdir -p "$work/packages"
cat >"$work/packages/apt-get" <<'TOOL'
#!/bin/sh
echo "apt-get $*" >>"$HALDEN_TEST_TOOL_LOG"
TOOL
cat >"$work/packages/dpkg-query" <<'TOOL'
#!/bin/sh
printf 'install ok installed'
TOOL
cat >"$work/packages/dpkg" <<'TOOL'
#!/bin/sh
echo "dpkg $*" >>"$HALDEN_TEST_TOOL_LOG"
TOOL
printf '#!/bin/sh\nexec "$@"\n' >"$work/packages/sudo"
chmod +x "$work/packages/"*
# setup LD_FOLDER: the status of halden_setup; its calls of apt-get and dpkg in $work/tools.log.
setup() {
  rm -f "$work/tools.log"
  HALDEN_TEST_TOOL_LOG=$work/tools.log PATH="$1:$work/packages:$PATH" bash -c '
    unset HALDEN_TEST_ARCH HALDEN_RUNS_32BIT HALDEN_WINDOWS_ARCH
    source "$0/setup.sh"
    halden_setup >/dev/null 2>&1' "$lib"
}
setup "$work/noexec"
status=$?
[ "$status" -ne 0 ] || fail "set-up went on although the machine could not be probed"
[ ! -s "$work/tools.log" ] || fail "set-up on a machine it could not probe called: $(cat "$work/tools.log")"
setup "$work/no32"
grep -q 'apt-get remove .*wine32:i386' "$work/tools.log" 2>/dev/null ||
  fail "set-up on a machine without 32-bit code did not remove wine32:i386 (the stand-ins see nothing)"

# The prefix's ready marker: written when the prefix was made, not when making it failed.
mkdir -p "$work/wine-good" "$work/wine-bad"
printf '#!/bin/sh\ntouch "$WINEPREFIX/system.reg"\n' >"$work/wine-good/wineboot"
printf '#!/bin/sh\nexit 1\n' >"$work/wine-bad/wineboot"
for folder in wine-good wine-bad; do
  printf '#!/bin/sh\nexit 0\n' >"$work/$folder/wineserver"
  printf '#!/bin/sh\nexit 0\n' >"$work/$folder/wine"
  chmod +x "$work/$folder/"*
done
# prefix WINE_FOLDER: "status marker" of halden_wine_prefix with those stand-ins.
prefix() {
  PATH="$work/$1:$PATH" WINEPREFIX=$work/prefix-$1 HALDEN_TEST_ARCH=x86_64 bash -c '
    source "$0/wine-env.sh"
    halden_wine_prefix >/dev/null 2>&1
    status=$?
    [ -f "$(halden_wine_prefix_marker)" ] && echo "$status marked" || echo "$status unmarked"' "$lib"
}
[ "$(prefix wine-good)" = "0 marked" ] || fail "a prefix that was made: $(prefix wine-good), expected '0 marked'"
[ "$(prefix wine-bad)" = "1 unmarked" ] || fail "a prefix that could not be made: $(prefix wine-bad), expected '1 unmarked'"

echo "road_probe: $failures failed"
[ "$failures" -eq 0 ]
