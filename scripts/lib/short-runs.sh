# Sourced by scripts/test: short runs of the scene benchmark and of the contact sheet, as they
# are shipped (each installs with the setup program into a prefix of its own), with checks on
# what they give, so that neither can break unseen.

# halden_check_bench_figures REPORT: the benchmark's output names a load time, a scene frame
# time, an empty frame time, the music start's time and the opening times of a file of random
# bytes, of a file of empty ID3v2 tags (both refused) and of an MP3 (opened), each a positive
# number, and the load time against the bare device's.
halden_check_bench_figures() {
  local report=$1 figure value faults=0
  for figure in 'load time' 'scene frame' 'empty frame' 'StartMusic' 'open [0-9]* MB of random bytes' \
    'open [0-9]* MB of empty ID3v2 tags' 'open an MP3 of [0-9]* MB'; do
    value=$(sed -n "s/^$figure: \([0-9.]*\) .*/\1/p" "$report" | head -1)
    if [ -z "$value" ] || ! awk -v v="$value" 'BEGIN { exit !(v > 0) }'; then
      echo "scene benchmark: no positive figure \"$figure\" in its output" >&2
      faults=$((faults + 1))
    fi
  done
  if ! grep -qE '^open [0-9]+ MB of random bytes: [0-9.]+ ms, refused$' "$report" ||
    ! grep -qE '^open [0-9]+ MB of empty ID3v2 tags: [0-9.]+ ms, refused$' "$report" ||
    ! grep -qE '^open an MP3 of [0-9]+ MB: [0-9.]+ ms, opened$' "$report"; then
    echo "scene benchmark: the files of random bytes and of empty tags not refused, or the MP3 not opened" >&2
    faults=$((faults + 1))
  fi
  if ! grep -qE "^load time [0-9.]+ s against the bare device's [0-9.]+ s" "$report"; then
    echo "scene benchmark: no load time against the bare device in its output" >&2
    faults=$((faults + 1))
  fi
  [ $faults -eq 0 ]
}

# halden_short_bench ROOT: the scene benchmark with a few frames, on the Windows build tree of
# this machine's road.
halden_short_bench() {
  local root=$1 log=$1/build/bench-short.log
  echo "== scene benchmark, short run"
  if ! HALDEN_WINDOWS_BUILD=$(halden_windows_tree "$root") HALDEN_BENCH_FRAMES=20 HALDEN_BENCH_MUSIC_FILES=4 \
    HALDEN_BENCH_MUSIC_MB=2 HALDEN_BENCH_OPEN_RANDOM_MB=64 HALDEN_BENCH_OPEN_TAGS_MB=8 \
    HALDEN_WINEPREFIX=$root/build/bench-short-prefix "$root/scripts/bench-scene" >"$log" 2>&1; then
    cat "$log" >&2
    echo "scene benchmark: failed (log: $log)" >&2
    return 1
  fi
  grep -E '^(load time|scene frame|empty frame|StartMusic|open )' "$log"
  halden_check_bench_figures "$log"
}

# halden_check_content WHAT SHOT...: each shot exists and has content (not blank).
halden_check_content() {
  local what=$1 shot spread faults=0
  shift
  for shot in "$@"; do
    spread=$([ -f "$shot" ] && halden_picture_spread "$shot")
    if ! awk -v s="${spread:-0}" 'BEGIN { exit !(s > 0.05) }'; then
      echo "$what: $(basename "$shot") is missing or blank (grey-level spread ${spread:-none})" >&2
      faults=$((faults + 1))
    fi
  done
  [ $faults -eq 0 ]
}

# halden_check_shots SHOT...: each shot has content (not blank: the spread of its grey levels)
# and no two shots are alike (normalised root-mean-square difference).
halden_check_shots() {
  local shot other difference faults=0
  halden_check_content "contact sheet" "$@" || return 1
  local shots=("$@") i j
  for ((i = 0; i < ${#shots[@]}; i++)); do
    for ((j = i + 1; j < ${#shots[@]}; j++)); do
      shot=${shots[$i]}
      other=${shots[$j]}
      difference=$(compare -metric RMSE "$shot" "$other" null: 2>&1 | sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p')
      if ! awk -v d="${difference:-0}" 'BEGIN { exit !(d > 0.04) }'; then
        echo "contact sheet: $(basename "$shot") and $(basename "$other") are alike (difference ${difference:-none})" >&2
        faults=$((faults + 1))
      fi
    done
  done
  [ $faults -eq 0 ]
}

# halden_short_contact_sheet ROOT: the contact sheet of two cars and the room.
halden_short_contact_sheet() {
  local root=$1 out=$1/build/contact-sheet-short
  echo "== contact sheet, short run (two cars and the room)"
  # The folder keeps its Wine prefix from run to run; the shots are made anew.
  if ! "$root/media/contact-sheet.sh" "$root/build/native" "$(halden_windows_tree "$root")" "$out" 2 >"$out.log" 2>&1; then
    cat "$out.log" >&2
    echo "contact sheet: failed (log: $out.log)" >&2
    return 1
  fi
  halden_check_shots "$out/car00.png" "$out/car01.png" "$out/static-room.png" &&
    echo "contact sheet: three shots with content, no two alike ($out)"
}

# halden_short_run ROOT: scripts/run as a newcomer runs it without a display: the saver in its
# test window (three shots of the scene, ended with key S), then the configurator (a shot,
# closed with Alt+F4). Both must end with exit code 0 and leave shots with content.
halden_short_run() {
  local root=$1 log=$1/build/run-short.log
  echo "== scripts/run, the saver and the configurator"
  rm -f "$root"/out/saver-[123].png "$root/out/configurator.png"
  if ! env -u DISPLAY "$root/scripts/run" >"$log" 2>&1; then
    cat "$log" >&2
    echo "scripts/run: the saver's run failed (log: $log)" >&2
    return 1
  fi
  if ! env -u DISPLAY "$root/scripts/run" /c >>"$log" 2>&1; then
    cat "$log" >&2
    echo "scripts/run /c: the configurator's run failed (log: $log)" >&2
    return 1
  fi
  halden_check_content "scripts/run" "$root"/out/saver-{1,2,3}.png "$root/out/configurator.png" &&
    echo "scripts/run: the saver and the configurator ran and ended; four shots with content in out/"
}
