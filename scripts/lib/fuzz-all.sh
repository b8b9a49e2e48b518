#!/usr/bin/env bash
# Runs every fuzzer of a folder, several at a time, each in two steps:
#  1. every kept input once: the fuzzer's corpus (tests/fuzz/corpus/<name>, regression inputs
#     included), the seeds the build wrote beside the fuzzer (<bin>/corpus/<name>) and the
#     failures of earlier runs (build/fuzz-failures/<name>);
#  2. fuzzing for SECONDS from those inputs and the corpus grown by earlier runs
#     (build/fuzz-corpus/<name>).
# Every input that crashes, leaks, times out or runs out of memory is kept under
# build/fuzz-failures/<name>/, and its path and a one-line command that replays it are printed.
# Move a mended input into tests/fuzz/corpus/<name> and remove it from build/fuzz-failures.
#
#   fuzz-all.sh BIN SECONDS [--report]
# --report: fuzz on after a fault until the time is up, and print per fuzzer the runs, the
# coverage (edges) at the start and the end, the new inputs found and the faults.
# HALDEN_FUZZ_JOBS: fuzzers run at a time (default 4). Exit status: 0 when every fuzzer ran and
# no input failed; 1 when an input failed or BIN holds no fuzzer (a build without fuzzers
# fuzzed nothing).
set -uo pipefail
export LC_ALL=C
bin=$(cd "$1" && pwd)
seconds=$2
report=0
[ "${3:-}" = "--report" ] && report=1
jobs=${HALDEN_FUZZ_JOBS:-4}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
failures_root=$root/build/fuzz-failures
corpus_root=$root/build/fuzz-corpus
flags=(-timeout=10 -rss_limit_mb=2048)
shopt -s nullglob

# Keeps a failing input and says how to replay it.
keep_failure() {
  local fuzzer=$1 input=$2 failures=$3
  local kept=$input
  if [ "$(dirname "$input")" != "$failures" ]; then
    kept=$failures/$(basename "$input")
    cp "$input" "$kept"
  fi
  echo "   kept:   $kept"
  echo "   replay: $fuzzer ${flags[*]} '$kept'"
}

# Step 1: each kept input on its own, so that a failure names its input.
replay_kept_inputs() {
  local fuzzer=$1 name=$2 failures=$3
  local input failed=0 log
  log=$(mktemp)
  for input in "$root/tests/fuzz/corpus/$name"/* "$bin/corpus/$name"/* "$failures"/*; do
    [ -f "$input" ] || continue
    if ! "$fuzzer" "${flags[@]}" "$input" >"$log" 2>&1; then
      echo "$name fails on a kept input: $input"
      grep -E 'ERROR|SUMMARY|runtime error|Assertion|out-of-memory|timeout' "$log" | head -5
      keep_failure "$fuzzer" "$input" "$failures"
      failed=1
    fi
  done
  rm -f "$log"
  return $failed
}

# A figure of libFuzzer's final statistics (0 when it printed none).
final_stat() {
  local log=$1 stat=$2 value
  value=$(sed -nE "s/^stat::$stat:[[:space:]]*([0-9]+).*/\1/p" "$log" | head -1)
  echo "${value:-0}"
}

# The edges covered: after loading the corpus (first) or at the last status line (last).
coverage() {
  local log=$1 which=$2 lines
  lines=$(grep -E '^#[0-9]+[[:space:]]+(INITED|NEW|REDUCE|pulse|DONE)[[:space:]]+cov: ' "$log")
  if [ "$which" = first ]; then
    grep -m1 INITED <<<"$lines" | sed -E 's/.* cov: ([0-9]+).*/\1/'
  else
    tail -1 <<<"$lines" | sed -E 's/.* cov: ([0-9]+).*/\1/'
  fi
}

# Both steps for one fuzzer; exit status 1 when an input failed.
run_fuzzer() {
  local fuzzer=$1
  local name failures work status=0
  name=$(basename "$fuzzer")
  failures=$failures_root/$name
  work=$corpus_root/$name
  mkdir -p "$failures" "$work"
  echo "-- $name: kept inputs"
  replay_kept_inputs "$fuzzer" "$name" "$failures" || return 1

  local seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds+=("$root/tests/fuzz/corpus/$name")
  [ -d "$bin/corpus/$name" ] && seeds+=("$bin/corpus/$name")
  echo "-- $name: fuzzing for ${seconds}s"
  local runs=0 new=0 faults=0 first_cov="" last_cov="" cov log before written result started
  local left=$seconds start
  start=$(date +%s)
  while [ "$left" -gt 0 ]; do
    log=$(mktemp)
    before=$(ls -A "$failures")
    started=$(date +%s)
    "$fuzzer" "${flags[@]}" -max_total_time="$left" -print_final_stats=1 -artifact_prefix="$failures/" \
      "$work" "${seeds[@]}" >"$log" 2>&1
    result=$?
    runs=$((runs + $(final_stat "$log" number_of_executed_units)))
    new=$((new + $(final_stat "$log" new_units_added)))
    [ -z "$first_cov" ] && first_cov=$(coverage "$log" first)
    cov=$(coverage "$log" last)
    [ -n "$cov" ] && last_cov=$cov
    if [ $result -ne 0 ]; then
      faults=$((faults + 1))
      status=1
      echo "$name found a fault:"
      grep -E 'ERROR|SUMMARY|runtime error|out-of-memory|timeout|deadly signal' "$log" | head -5
      written=$(comm -13 <(echo "$before") <(ls -A "$failures"))
      if [ -n "$written" ]; then
        while read -r artifact; do keep_failure "$fuzzer" "$failures/$artifact" "$failures"; done <<<"$written"
      else
        echo "   no input was written; the end of the log:"
        tail -20 "$log"
      fi
    fi
    rm -f "$log"
    # Only a long run fuzzes on after a fault, and not when the fuzzer fails at once.
    [ $report -eq 1 ] && [ $result -ne 0 ] && [ $(($(date +%s) - started)) -ge 2 ] || break
    left=$((seconds - ($(date +%s) - start)))
  done
  if [ $report -eq 1 ]; then
    printf 'figures: %-20s runs %10d  coverage %s -> %s edges  new inputs %5d  faults %d\n' \
      "$name" "$runs" "${first_cov:-?}" "${last_cov:-?}" "$new" "$faults"
  fi
  return $status
}

# The fuzzers, a few at a time; each one's lines are printed together when it is done.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
names=()
for fuzzer in "$bin"/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  { run_fuzzer "$fuzzer" >"$logs/$name" 2>&1; echo $? >"$logs/$name.status"; } &
  names+=("$name")
done
wait
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzzer (fuzz_*) in $bin: nothing was fuzzed" >&2
  exit 1
fi
status=0
for name in "${names[@]}"; do
  cat "$logs/$name"
  [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
