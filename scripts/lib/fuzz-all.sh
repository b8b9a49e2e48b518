#!/usr/bin/env bash
# Runs every fuzzer in a folder for a bounded time, each seeded from its corpus folder
# (tests/fuzz/corpus/<name>, plus anything the build generated beside the fuzzer).
set -uo pipefail
bin=$1
seconds=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
status=0
shopt -s nullglob
for fuzzer in "$bin"/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds+=("$root/tests/fuzz/corpus/$name")
  [ -d "$bin/corpus/$name" ] && seeds+=("$bin/corpus/$name")
  echo "-- $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$work/" "$work" "${seeds[@]}" >"$work/log" 2>&1; then
    echo "$name found a fault:" >&2
    tail -40 "$work/log" >&2
    status=1
  fi
  rm -rf "$work"
done
exit $status
