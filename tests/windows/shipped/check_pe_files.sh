#!/usr/bin/env bash
# Checks the files we ship for Windows: each must be a PE32 file for Intel 386 (Direct3D 8
# exists for 32-bit programs only), must state the Windows version the build is made for in
# its PE header, and may import only system DLLs that every Windows from that version on has,
# or our own audio library. d3d8.dll is loaded at run time and must not be imported.
# The x86-64 build of the same sources (for testing on machines that run no 32-bit code) is
# checked the same way for PE32+ files for x86-64: PE_MACHINE=x86-64.
#   [PE_MACHINE=i386|x86-64] check_pe_files.sh MAJOR.MINOR[/OS_MAJOR.OS_MINOR] FILE...
# MAJOR.MINOR is the subsystem version and, unless OS_MAJOR.OS_MINOR says otherwise, the
# operating system version the headers must name.
# Prints one line per fault, naming the file, and exits 1 when there is any.
set -uo pipefail

allowed_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll comctl32.dll comdlg32.dll
shell32.dll winmm.dll msacm32.dll msvcrt.dll ole32.dll bass.dll"

min_version=${1%/*}
os_min_version=${1#*/}
shift
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
# The machine field and the optional header's magic number of the build's files.
case ${PE_MACHINE:-i386} in
  i386) want_machine=332 want_magic=267 kind="PE32 file for Intel 386" kinds="PE32 for Intel 386" ;;
  x86-64) want_machine=34404 want_magic=523 kind="PE32+ file for x86-64" kinds="PE32+ for x86-64" ;;
  *) echo "PE check: unknown PE_MACHINE '$PE_MACHINE' (i386 or x86-64)" >&2; exit 2 ;;
esac
faults=0

fault() {
  echo "PE check: $1" >&2
  faults=$((faults + 1))
}

# A little-endian number of $3 bytes at offset $2 of file $1.
read_number() {
  od -An -t u"$3" -j "$2" -N "$3" --endian=little "$1" | tr -d ' '
}

for file in "$@"; do
  name=$(basename "$file")
  if [ ! -f "$file" ]; then
    fault "$name: missing ($file)"
    continue
  fi
  if [ "$(head -c 2 "$file")" != "MZ" ]; then
    fault "$name: not a Windows program file"
    continue
  fi
  pe=$(read_number "$file" 60 4)
  if [ "$(head -c $((pe + 4)) "$file" | tail -c 4 | od -An -c | tr -d ' ')" != 'PE\0\0' ]; then
    fault "$name: no PE header"
    continue
  fi
  machine=$(read_number "$file" $((pe + 4)) 2)
  magic=$(read_number "$file" $((pe + 24)) 2)
  if [ "$machine" != "$want_machine" ] || [ "$magic" != "$want_magic" ]; then
    fault "$name: not a $kind (machine 0x$(printf %x "$machine"), optional header 0x$(printf %x "$magic"))"
    continue
  fi
  os_version="$(read_number "$file" $((pe + 64)) 2).$(read_number "$file" $((pe + 66)) 2)"
  subsystem_version="$(read_number "$file" $((pe + 72)) 2).$(read_number "$file" $((pe + 74)) 2)"
  [ "$subsystem_version" = "$min_version" ] ||
    fault "$name: subsystem version $subsystem_version, expected $min_version"
  [ "$os_version" = "$os_min_version" ] ||
    fault "$name: operating system version $os_version, expected $os_min_version"
  imports=$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
  for dll in $imports; do
    grep -qw -- "$dll" <<<"$allowed_dlls" || fault "$name imports $dll, which is not on the list of system DLLs"
  done
done
[ $faults -eq 0 ] && echo "PE check: $# files are $kinds, Windows $min_version, system imports only"
[ $faults -eq 0 ]
