#!/usr/bin/env bash
# The rar20 tool's commands and exit codes, as the content build and a person use them.
set -u
rar20=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
check() {  # check DESCRIPTION EXPECTED_STATUS COMMAND...
  local description=$1 expected=$2
  shift 2
  "$@" >out.txt 2>err.txt
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $description: exit $status, expected $expected"; cat err.txt
    failures=$((failures + 1))
  fi
}

mkdir -p Digits Texture
for i in 0 1 2; do seq 1 $((2000 * (i + 1))) >"Digits/Digit_$i.jpg"; done
printf 'smoke' >Texture/smoke.png
: >empty.txt

check "pack solid encrypted" 0 "$rar20" pack -s -p plunkor315 media.rar Digits Digits/Digit_0.jpg Digits/Digit_1.jpg Digits/Digit_2.jpg Texture/smoke.png empty.txt
check "list" 0 "$rar20" list media.rar
grep -q 'Digits\\Digit_1.jpg' out.txt || { echo "FAIL: names are stored with '\\' and their case"; failures=$((failures + 1)); }
grep -q '^6 entries' out.txt || { echo "FAIL: the listing counts 6 entries"; cat out.txt; failures=$((failures + 1)); }

check "extract by a folded name" 0 "$rar20" extract -p plunkor315 media.rar 'DIGITS/DIGIT_2.JPG' got.bin
cmp -s got.bin Digits/Digit_2.jpg || { echo "FAIL: extracted bytes differ"; failures=$((failures + 1)); }
check "extract an empty file" 0 "$rar20" extract media.rar empty.txt got-empty.bin
[ -f got-empty.bin ] && [ ! -s got-empty.bin ] || { echo "FAIL: the empty file"; failures=$((failures + 1)); }

check "wrong password" 1 "$rar20" extract -p plunkor316 media.rar Digits/Digit_0.jpg x.bin
[ "$(wc -l <err.txt)" -eq 1 ] || { echo "FAIL: one line on stderr"; cat err.txt; failures=$((failures + 1)); }
check "missing password" 1 "$rar20" extract media.rar Texture/smoke.png x.bin
check "missing entry" 1 "$rar20" extract -p plunkor315 media.rar Texture/flare.tga x.bin
check "missing archive" 1 "$rar20" extract nothing.rar a x.bin
check "not an archive" 1 "$rar20" extract Digits/Digit_0.jpg a x.bin
check "unreadable input file" 1 "$rar20" pack bad.rar no-such-file
check "unknown command" 2 "$rar20" unpack media.rar
check "extract without an output" 2 "$rar20" extract media.rar Texture/smoke.png
check "pack without files" 2 "$rar20" pack only.rar

check "pack plain" 0 "$rar20" pack plain.rar Texture/smoke.png
check "extract plain" 0 "$rar20" extract plain.rar texture_smoke.png got-smoke.bin
cmp -s got-smoke.bin Texture/smoke.png || { echo "FAIL: plain round trip"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all rar20 checks passed"
