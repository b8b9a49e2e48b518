#!/usr/bin/env bash
# The setup program end to end, in a fresh Wine prefix of its own:
#   1. a silent install gives exactly the per-machine values (in the registry view the programs
#      read: the 32-bit one for the shipped 32-bit build, the 64-bit one for the x86-64 test
#      build) and exactly the files expected, the screensaver in the system folder;
#   2. the installed programs work (installed_programs_tests.exe, run in the prefix);
#   3. a reinstall over the installation keeps the per-user settings and the playlist, and a
#      reinstall into another folder moves the installation there;
#   4. the uninstaller removes every file and per-machine key and keeps the per-user key;
#   5. a BASS.dll of another program in the system folder is neither replaced nor removed, and
#      the screensaver there still starts;
#   6. an installation over version 2.10, which put BASS.dll into the system folder, gives back
#      its count of it;
#   7. an installation that cannot write everything says so with its exit code and writes no
#      per-machine values; over version 2.10 it leaves that version's count of BASS.dll, which
#      the next installation that succeeds gives back, once;
#   8. a folder whose name the system's ANSI code page cannot write (the programs read the
#      folder with ANSI functions) is refused with exit code 2 and nothing written; one that
#      has characters of the code page (cp1252 in our prefixes) is taken (3b).
#   install_test.sh SOURCE_ROOT BIN_FOLDER MEDIA_FOLDER WORK_FOLDER
# Runs on the X display of the test run ($DISPLAY), with HALDEN_TEST_ARCH naming the build of
# BIN_FOLDER (i686 or x86_64).
set -uo pipefail
root=$1 bin=$2 media=$3 work=$4
source "$root/scripts/lib/wine-env.sh"
source "$root/scripts/lib/install.sh"

faults=0
fault() {
  echo "FAILED: $*" >&2
  faults=$((faults + 1))
}
[ -n "${DISPLAY:-}" ] || { echo "FAILED: the installation test needs an X display" >&2; exit 1; }
setup="$bin/Orvanta 3D Halden Setup.exe"
[ -f "$setup" ] || { echo "FAILED: no setup program at $setup" >&2; exit 1; }

mkdir -p "$work"
# Wine takes the prefix's code pages from the locale: with this one the ANSI code page is 1252
# (the folder names of 3b and 8 are chosen for it) and the OEM one, in which `reg query` writes
# to a pipe, is 437.
export LC_ALL=C.UTF-8
export HALDEN_WINEPREFIX=$work/prefix
halden_wine_env "$root"
halden_quiet_audio_without_device "$work/audio" >/dev/null
rm -f "$(halden_wine_prefix_marker)" # a fresh prefix for every run
halden_wine_prefix >/dev/null || exit 1
halden_start_wineserver
trap 'halden_stop_wineserver' EXIT

folder_windows=$(halden_default_install_folder)
folder=$(winepath -u "$folder_windows")
folder=${folder%/}
# The system folder of the build's programs in a 64-bit prefix: SysWOW64 for the 32-bit setup
# program (System32 is redirected there), System32 for the 64-bit one; and the registry view
# the build's programs do not read.
if [ "${HALDEN_TEST_ARCH:-i686}" = x86_64 ]; then
  system_folder=$WINEPREFIX/drive_c/windows/system32 system_folder_name=System32
  other_system_folder=$WINEPREFIX/drive_c/windows/syswow64
  other_view=/reg:32 other_view_name=32-bit own_view_name=64-bit
else
  system_folder=$WINEPREFIX/drive_c/windows/syswow64 system_folder_name=SysWOW64
  other_system_folder=$WINEPREFIX/drive_c/windows/system32
  other_view=/reg:64 other_view_name=64-bit own_view_name=32-bit
fi
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Configure Orvanta 3D Halden.lnk"
machine_key='HKLM\Software\Quillmark'
user_key='HKCU\Software\Quillmark'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanta 3D Halden'
shared_dlls='HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs'

# A key of `wine reg query KEY /s` as sorted lines "key" and "key|value|type|data".
registry_lines() {
  wine reg query "$1" /s 2>/dev/null | tr -d '\r' | iconv -f CP437 -t UTF-8 | awk '
    /^HKEY_/ { key = $0; print key; next }
    /^    [^ ]/ { sub(/^    /, ""); gsub(/    /, "|"); print key "|" $0 }' | sort
}

# The per-machine values the installation must write, from the car list. (`reg query /s` lists
# the key it is asked for only when that key holds values itself.)
expected_registry() {
  local base='HKEY_LOCAL_MACHINE\Software\Quillmark'
  {
    echo "$base\\Orvanta 3D"
    echo "$base\\Orvanta 3D\\Savers"
    echo "$base\\Orvanta 3D\\Savers\\Halden"
    echo "$base\\Orvanta 3D\\Savers\\Halden|Path|REG_SZ|$folder_windows"
    echo "$base\\Orvanta 3D\\Cars"
    local name file source colour wcolour transp key
    while IFS='|' read -r name file source colour wcolour transp; do
      [ -n "$name" ] || continue
      key="$base\\Orvanta 3D\\Cars\\$name"
      echo "$key"
      echo "$key|Path|REG_SZ|$folder_windows\\$file"
      printf '%s|Color|REG_DWORD|0x%x\n%s|WColor|REG_DWORD|0x%x\n%s|Transp|REG_DWORD|0x%x\n' \
        "$key" "$((colour))" "$key" "$((wcolour))" "$key" "$((transp))"
    done <"$root/media/car_list.txt"
  } | sort
}

expected_files() {
  {
    printf '%s\n' "Orvanta 3D Halden.exe" "Configure Orvanta 3D Halden.exe" BASS.dll CREDITS.md PlayList.pla \
      Uninstall.exe
    cut -d'|' -f2 "$root/media/car_list.txt" | sed '/^$/d'
  } | sort
}

# run_uninstaller: runs the installation's uninstaller silently. It goes on from a copy of itself,
# so that it can remove itself: wait for the install folder to go (a minute at most).
run_uninstaller() {
  wine "$folder/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fault "the uninstaller failed (exit code $?)"
  for _ in $(seq 1 120); do
    [ -e "$folder" ] || break
    sleep 0.5
  done
}

# check_installation: the per-machine values and the files.
check_installation() {
  registry_lines "$machine_key" >"$work/registry-actual.txt"
  expected_registry >"$work/registry-expected.txt"
  diff -u "$work/registry-expected.txt" "$work/registry-actual.txt" >&2 ||
    fault "the per-machine values are not the expected ones"
  if wine reg query "$machine_key" $other_view >/dev/null 2>&1; then
    fault "per-machine values in the $other_view_name registry view, where the $own_view_name programs do not look"
  fi
  (cd "$folder" && ls -1A) | sort >"$work/files-actual.txt"
  expected_files >"$work/files-expected.txt"
  diff -u "$work/files-expected.txt" "$work/files-actual.txt" >&2 ||
    fault "the install folder does not hold the expected files"
  local file
  for file in "Orvanta 3D Halden.exe" BASS.dll; do
    cmp -s "$bin/$file" "$folder/$file" || fault "$file is not the built one"
  done
  for file in $(cut -d'|' -f2 "$root/media/car_list.txt"); do
    cmp -s "$media/cars/$file" "$folder/$file" || fault "$file is not the built one"
  done
  cmp -s "$media/cars/CREDITS.md" "$folder/CREDITS.md" || fault "CREDITS.md is not the built one"
  # The screensaver in the system folder is the launcher of the installed saver; the audio
  # library stays in the install folder.
  cmp -s "$bin/screensaver_launcher.exe" "$system_folder/Orvanta 3D Halden.scr" ||
    fault "no screensaver (the saver's launcher) as a .scr in $system_folder_name"
  [ ! -e "$other_system_folder/Orvanta 3D Halden.scr" ] ||
    fault "a .scr in the system folder of the other kind of programs"
  registry_lines "$shared_dlls" | grep -qi 'BASS.dll' && fault "BASS.dll is counted in SharedDLLs"
  local entry="HKEY_LOCAL_MACHINE\\${uninstall_key#HKLM\\}"
  registry_lines "$uninstall_key" >"$work/uninstall-entry.txt"
  grep -qxF "$entry|UninstallString|REG_SZ|\"$folder_windows\\Uninstall.exe\"" "$work/uninstall-entry.txt" ||
    fault "no uninstall entry for the system's program list"
  grep -qxF "$entry|DisplayVersion|REG_SZ|2.30" "$work/uninstall-entry.txt" ||
    fault "the uninstall entry does not give the version 2.30: $(grep DisplayVersion "$work/uninstall-entry.txt")"
  # EstimatedSize: the install folder's size in KB.
  local estimated folder_kb
  estimated=$(sed -n 's/.*|EstimatedSize|REG_DWORD|//p' "$work/uninstall-entry.txt")
  folder_kb=$(($(find "$folder" -type f -printf '%s\n' | awk '{ total += $1 } END { print total }') / 1024))
  if [ -z "$estimated" ] || [ $((estimated)) -lt $((folder_kb * 95 / 100)) ] || [ $((estimated)) -gt $((folder_kb * 105 / 100 + 16)) ]; then
    fault "the uninstall entry's EstimatedSize is ${estimated:-missing}, the install folder holds $folder_kb KB"
  fi
  [ -f "$start_menu" ] || fault "no Start-menu entry for the configurator"
}

echo "== 1. silent install into the default folder"
halden_run_setup "$setup" || fault "the setup program failed (exit code $?)"
check_installation

echo "== 2. the installed programs"
(cd "$bin" && wine installed_programs_tests.exe --gtest_color=no 2>&1 | tr -d '\r') ||
  fault "the installed programs do not work as they should"

echo "== 3. a reinstall keeps the per-user settings and the playlist"
wine reg add 'HKCU\Software\Quillmark\Orvanta 3D\Savers\Halden' /v CamSpeed /t REG_DWORD /d 55 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Quillmark\Orvanta 3D\Cars\Halvane Coriolis GT' /v Color /t REG_DWORD /d 65280 /f >/dev/null 2>&1
printf 'C:\\music\\one.mp3\r\n' >"$folder/PlayList.pla"
registry_lines "$user_key" >"$work/user-before.txt"
grep -q '|CamSpeed|REG_DWORD|0x37$' "$work/user-before.txt" || fault "the per-user settings could not be written"
halden_run_setup "$setup" || fault "the setup program failed on the reinstall (exit code $?)"
registry_lines "$user_key" >"$work/user-after.txt"
diff -u "$work/user-before.txt" "$work/user-after.txt" >&2 || fault "the reinstall changed the per-user settings"
[ "$(cat "$folder/PlayList.pla")" = $'C:\\music\\one.mp3\r' ] || fault "the reinstall did not keep the playlist"
check_installation

echo "== 3b. a reinstall into another folder moves the installation"
# A folder name with letters outside ASCII that the ANSI code page writes.
old_folder=$folder
folder_windows='C:\Games\Orvanta Hälden é'
folder=$(winepath -u "$folder_windows")
folder=${folder%/}
halden_run_setup "$setup" "$folder_windows" || fault "the setup program failed on the move (exit code $?)"
[ ! -e "$old_folder" ] || fault "the old install folder is still there: $(ls -A "$old_folder" | tr '\n' ' ')"
[ "$(cat "$folder/PlayList.pla" 2>/dev/null)" = $'C:\\music\\one.mp3\r' ] || fault "the playlist did not move along"
check_installation
registry_lines "$user_key" >"$work/user-after-move.txt"
diff -u "$work/user-before.txt" "$work/user-after-move.txt" >&2 || fault "the move changed the per-user settings"

echo "== 4. uninstall"
run_uninstaller
[ ! -e "$folder" ] || fault "the install folder is still there: $(ls -A "$folder" | tr '\n' ' ')"
[ ! -e "$system_folder/Orvanta 3D Halden.scr" ] || fault "the .scr is still in the system folder"
[ ! -e "$system_folder/BASS.dll" ] || fault "BASS.dll is still in the system folder"
registry_lines "$shared_dlls" | grep -qi 'BASS.dll' && fault "BASS.dll is still counted in SharedDLLs"
[ -z "$(registry_lines "$machine_key")" ] || fault "per-machine keys are left: $(registry_lines "$machine_key" | head -3)"
[ -z "$(registry_lines "$uninstall_key")" ] || fault "the uninstall entry is left"
[ ! -e "$start_menu" ] || fault "the Start-menu entry is left"
registry_lines "$user_key" >"$work/user-after-uninstall.txt"
diff -u "$work/user-before.txt" "$work/user-after-uninstall.txt" >&2 || fault "the uninstaller changed the per-user settings"

echo "== 5. a BASS.dll of another program in the system folder is left as it is"
printf "another program's BASS.dll\n" >"$system_folder/BASS.dll"
cp "$system_folder/BASS.dll" "$work/other-bass.dll"
halden_run_setup "$setup" "$folder_windows" || fault "the setup program failed (exit code $?)"
cmp -s "$work/other-bass.dll" "$system_folder/BASS.dll" || fault "the setup program replaced another program's BASS.dll"
check_installation
(cd "$bin" && wine installed_programs_tests.exe --gtest_color=no --gtest_filter='*SystemFolder*' 2>&1 | tr -d '\r') ||
  fault "the screensaver in the system folder does not work beside another program's BASS.dll"
run_uninstaller
cmp -s "$work/other-bass.dll" "$system_folder/BASS.dll" ||
  fault "the uninstaller removed or changed another program's BASS.dll"
rm -f "$system_folder/BASS.dll"

echo "== 6. an installation over version 2.10 gives back its count of the BASS.dll it put into the system folder"
# Version 2.10 copied BASS.dll into the system folder and counted it in SharedDLLs. With a count of
# 1 it was the only user and the library goes; with 2 another program counts on it too.
# The line of SharedDLLs that counts the BASS.dll of the system folder, without its count.
count_line='HKEY_LOCAL_MACHINE\\.*SharedDLLs|C:\\windows\\system32\\BASS.dll|REG_DWORD|'
# installed_2_10 COUNT: the prefix as version 2.10 leaves it, its BASS.dll in the system folder
# counted COUNT times.
installed_2_10() {
  cp "$bin/BASS.dll" "$system_folder/BASS.dll"
  wine reg add "$shared_dlls" /v 'C:\windows\system32\BASS.dll' /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add "$uninstall_key" /v DisplayVersion /d 2.10 /f >/dev/null 2>&1
}
for earlier in '1|gone' '2|kept'; do
  count=${earlier%|*} expected=${earlier#*|}
  installed_2_10 "$count"
  halden_run_setup "$setup" "$folder_windows" || fault "the setup program failed over 2.10 (exit code $?)"
  if [ "$expected" = gone ]; then
    [ ! -e "$system_folder/BASS.dll" ] || fault "the BASS.dll that 2.10 alone counted on is still in the system folder"
    registry_lines "$shared_dlls" | grep -qi 'BASS.dll' && fault "the count of 2.10's BASS.dll is left in SharedDLLs"
  else
    [ -f "$system_folder/BASS.dll" ] || fault "the BASS.dll that another program counts on was removed"
    registry_lines "$shared_dlls" | grep -qix "${count_line}0x1" ||
      fault "the count of 2.10's BASS.dll was not given back"
    wine reg delete "$shared_dlls" /v 'C:\windows\system32\BASS.dll' /f >/dev/null 2>&1
    rm -f "$system_folder/BASS.dll"
  fi
  check_installation
  run_uninstaller
done

echo "== 7. an installation that cannot write everything fails and says so, and gives nothing back"
# A folder (not empty) stands where a file of the installation goes, so that the file cannot be
# written: the saver's program file (a write that stops the installation by itself) or the
# uninstaller (a write that does not). The installation goes over version 2.10, whose BASS.dll
# another program counts on too (a count of 2): the failed installation leaves the count, and
# the next one, that succeeds, gives back 2.10's part of it, once.
folder_windows='C:\Jammed'
folder=$(winepath -u "$folder_windows" 2>/dev/null)
for blocked in "Orvanta 3D Halden.exe" Uninstall.exe; do
  installed_2_10 2
  mkdir -p "$folder/$blocked/in the way"
  halden_run_setup "$setup" "$folder_windows"
  status=$?
  [ $status -eq 2 ] || fault "with a folder in the way of $blocked, the setup program ended with exit code $status, not 2"
  [ -z "$(registry_lines "$machine_key")" ] || fault "with a folder in the way of $blocked, the failed installation wrote per-machine values"
  registry_lines "$shared_dlls" | grep -qix "${count_line}0x2" ||
    fault "with a folder in the way of $blocked, the failed installation changed the count of 2.10's BASS.dll: $(registry_lines "$shared_dlls" | grep -i BASS.dll)"
  rm -rf "${folder:?}/$blocked"
  halden_run_setup "$setup" "$folder_windows" || fault "the setup program failed after the failed installation (exit code $?)"
  [ -f "$system_folder/BASS.dll" ] || fault "after a failed installation over 2.10, the BASS.dll that another program counts on was removed"
  registry_lines "$shared_dlls" | grep -qix "${count_line}0x1" ||
    fault "after a failed installation over 2.10, the count of its BASS.dll is not 1: $(registry_lines "$shared_dlls" | grep -i BASS.dll)"
  wine reg delete "$shared_dlls" /v 'C:\windows\system32\BASS.dll' /f >/dev/null 2>&1
  rm -f "$system_folder/BASS.dll"
  check_installation
  run_uninstaller
  rm -rf "$folder"
done

echo "== 8. a folder whose name the ANSI code page cannot write is refused, and nothing is written"
# Cyrillic and CJK letters are not in cp1252; "Ā" only has a look-alike there ("A"), which gives
# another path as well.
for refused in 'C:\Программы\Orvanta' 'C:\中文' 'C:\Orvanta Āla'; do
  halden_run_setup "$setup" "$refused"
  status=$?
  [ $status -eq 2 ] || fault "the setup program ended with exit code $status, not 2, for the folder $refused"
  refused_unix=$(winepath -u "$refused" 2>/dev/null)
  [ ! -e "${refused_unix%/}" ] || fault "the refused folder $refused was made: $(ls -A "$refused_unix" | tr '\n' ' ')"
  [ -z "$(registry_lines "$machine_key")" ] || fault "the refused installation into $refused wrote per-machine values"
  [ -z "$(registry_lines "$uninstall_key")" ] || fault "the refused installation into $refused wrote an uninstall entry"
  [ ! -e "$system_folder/Orvanta 3D Halden.scr" ] || fault "the refused installation into $refused wrote the .scr"
  [ ! -e "$start_menu" ] || fault "the refused installation into $refused wrote the Start-menu entry"
  rm -rf "${refused_unix%/}" "$system_folder/Orvanta 3D Halden.scr" "$start_menu"
done

if [ $faults -ne 0 ]; then
  echo "installation test: $faults faults" >&2
  exit 1
fi
echo "installation test: install, installed programs, reinstall and uninstall as expected"
