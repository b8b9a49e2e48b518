#!/usr/bin/env bash
# The PE check must fail, naming the file and the fault, on a file of the other build (a copy
# of a good program marked as x86-64 with a PE32+ optional header, or for the x86-64 build as
# Intel 386 with a PE32 one) and on a program that imports a DLL outside its list, and on a
# file whose header names another Windows; and pass on the good program.
#   [PE_MACHINE=i386|x86-64] check_pe_files_test.sh CHECK VERSION GOOD_PROGRAM FOREIGN_IMPORT_PROGRAM WORK_FOLDER
set -uo pipefail
check=$1 version=$2 good=$3 foreign=$4 work=$5
failures=0

expect() {  # expect <exit code> <text in the output> <files...>
  local want=$1 text=$2 output status
  shift 2
  output=$(bash "$check" "${expected_version:-$version}" "$@" 2>&1)
  status=$?
  if [ "$status" -ne "$want" ] || ! grep -qF -- "$text" <<<"$output"; then
    echo "FAILED: check of $* gave $status, expected $want with '$text'; output:"
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok: $(basename "$1"): $(head -1 <<<"$output")"
  fi
}

# The other build's machine and optional header.
if [ "${PE_MACHINE:-i386}" = x86-64 ]; then
  good_kind="PE32+ for x86-64" other_machine='\x4c\x01' other_magic='\x0b\x01' fault_kind="PE32+ file for x86-64"
else
  good_kind="PE32 for Intel 386" other_machine='\x64\x86' other_magic='\x0b\x02' fault_kind="PE32 file for Intel 386"
fi
expect 0 "1 files are $good_kind" "$good"

other=$work/OtherBuild.exe
cp "$good" "$other"
pe=$(od -An -t u4 -j 60 -N 4 --endian=little "$other" | tr -d ' ')
printf "$other_machine" | dd of="$other" bs=1 seek=$((pe + 4)) conv=notrunc status=none
printf "$other_magic" | dd of="$other" bs=1 seek=$((pe + 24)) conv=notrunc status=none
expect 1 "OtherBuild.exe: not a $fault_kind" "$other"

expect 1 "imports opengl32.dll, which is not on the list" "$foreign"
# A file built for another Windows than the one the build states.
expected_version=5.1 expect 1 "subsystem version $version, expected 5.1" "$good"
[ "$failures" -eq 0 ]
