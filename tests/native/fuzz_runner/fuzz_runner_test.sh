#!/usr/bin/env bash
# fuzz-all.sh's exit status: a folder without fuzzers fails (nothing was fuzzed), a fuzzer that
# finds nothing passes, a fuzzer that fails makes the run fail. The script runs from a copy in a
# folder of its own, so that the failures and corpus folders it keeps land there.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts/lib" "$work/empty" "$work/quiet" "$work/failing"
cp "$script" "$work/scripts/lib/fuzz-all.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/quiet/fuzz_quiet"
printf '#!/bin/sh\necho "==1== ERROR: stand-in fault"\nexit 1\n' >"$work/failing/fuzz_failing"
chmod +x "$work/quiet/fuzz_quiet" "$work/failing/fuzz_failing"

failures=0
check() {  # check DESCRIPTION EXPECTED_STATUS FOLDER
  bash "$work/scripts/lib/fuzz-all.sh" "$work/$3" 1 >"$work/out.txt" 2>&1
  local status=$?
  if [ "$status" -ne "$2" ]; then
    echo "FAIL: $1: exit $status, expected $2"
    cat "$work/out.txt"
    failures=$((failures + 1))
  fi
}
check "a folder without fuzzers" 1 empty
grep -q 'no fuzzer' "$work/out.txt" || { echo "FAIL: the run without fuzzers does not say why"; failures=$((failures + 1)); }
check "a fuzzer that finds nothing" 0 quiet
check "a fuzzer that fails" 1 failing

echo "fuzz_runner: $failures failed"
[ "$failures" -eq 0 ]
