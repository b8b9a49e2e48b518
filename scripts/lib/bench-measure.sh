# Sourced by scripts/bench-scene: the measuring runs and the printed figures, in the installed
# saver's folder of a running Wine prefix (see bench-scene for what is measured).

# Runs a Windows program of the folder with HALDEN_BENCH_REPORT set; prints its report.
halden_bench_run() {
  local folder=$1 program=$2
  shift 2
  # The programs' own settings come from the arguments only.
  unset HALDEN_BENCH_STILL HALDEN_BENCH_STILL_ANGLE
  local report=$WINEPREFIX/drive_c/halden-bench-report.txt
  rm -f "$report"
  (cd "$folder" && env HALDEN_BENCH_REPORT='C:\halden-bench-report.txt' "$@" timeout 600 wine "$program" /t \
    </dev/null >/dev/null 2>&1)
  if [ ! -s "$report" ]; then
    echo "$program wrote no figures" >&2
    return 1
  fi
  tr -d '\r' <"$report"
}

# The playlist files of the music start: COUNT files of MB megabytes of constant-bit-rate MP3
# frames, made once (a tone encoded by lame, its frames repeated).
halden_bench_music_files() {
  local dir=$1 count=$2 megabytes=$3
  local bytes=$((megabytes * 1024 * 1024))
  mkdir -p "$dir"
  if [ ! -f "$dir/ready-$count-$megabytes" ]; then
    rm -f "$dir"/track-*.mp3 "$dir"/ready-*
    echo "== making $count MP3 files of $megabytes MB in $dir (once)"
    sox -n -r 44100 -c 2 -b 16 "$dir/tone.wav" synth 60 sine 440 sine 660 2>/dev/null &&
      lame --quiet -t -b 128 "$dir/tone.wav" "$dir/tone.mp3" || { echo "cannot make the MP3 tone" >&2; return 1; }
    local tone_size copies i
    tone_size=$(stat -c %s "$dir/tone.mp3")
    copies=$(((bytes + tone_size - 1) / tone_size))
    : >"$dir/track-000.mp3"
    for ((i = 0; i < copies; i++)); do cat "$dir/tone.mp3" >>"$dir/track-000.mp3"; done
    for ((i = 1; i < count; i++)); do cp "$dir/track-000.mp3" "$(printf '%s/track-%03d.mp3' "$dir" "$i")"; done
    rm -f "$dir/tone.wav" "$dir/tone.mp3"
    touch "$dir/ready-$count-$megabytes"
  fi
  local windows_dir
  windows_dir=$(winepath -w "$dir" 2>/dev/null)
  : >"$dir/PlayList.pla"
  local file
  for file in "$dir"/track-*.mp3; do printf '%s\\%s\r\n' "$windows_dir" "$(basename "$file")" >>"$dir/PlayList.pla"; done
}

halden_bench_measure() {
  local root=$1 build=$2 folder=$3
  local program
  for program in scene_bench bare_device_bench music_bench; do cp -f "$build/bin/$program.exe" "$folder/"; done

  echo "== bare Direct3D 8 device, scene in Test mode at 800 x 600, bare device twice more"
  local bare=() line scene
  line=$(halden_bench_run "$folder" bare_device_bench.exe) || return 1
  bare+=("$line")
  scene=$(halden_bench_run "$folder" scene_bench.exe) || return 1
  for program in 1 2; do
    line=$(halden_bench_run "$folder" bare_device_bench.exe) || return 1
    bare+=("$line")
  done
  echo "$scene"
  echo
  printf '%s\n' "${bare[@]}"
  local load bare_median
  load=$(sed -nE 's/^load time: ([0-9.]+) s$/\1/p' <<<"$scene")
  bare_median=$(printf '%s\n' "${bare[@]}" | sed -nE 's/.*to the first present ([0-9.]+) s$/\1/p' | sort -n | sed -n 2p)
  printf 'load time %.3f s against the bare device'"'"'s %.3f s (median of 3): %+.3f s\n' \
    "$load" "$bare_median" "$(echo "$load - $bare_median" | bc -l)"

  echo
  local music_files=${HALDEN_BENCH_MUSIC_FILES:-200} music_megabytes=${HALDEN_BENCH_MUSIC_MB:-30}
  echo "== StartMusic with $music_files MP3 files of $music_megabytes MB, their page cache dropped"
  local music_dir=$root/build/bench-music-$music_files-$music_megabytes
  halden_bench_music_files "$music_dir" "$music_files" "$music_megabytes" || return 1
  local music_home
  music_home=$(mktemp -d)
  printf 'pcm.!default { type file; slave.pcm "null"; file "/dev/null"; format "raw" }\n' >"$music_home/.asoundrc"
  local tracks=("$music_dir"/track-*.mp3)
  local total=$(( $(stat -c %s "${tracks[0]}") * ${#tracks[@]} ))
  python3 "$root/scripts/lib/page_cache.py" drop "${tracks[@]}" || return 1
  local music_folder
  music_folder=$(winepath -w "$music_dir" 2>/dev/null)
  halden_bench_run "$folder" music_bench.exe HOME="$music_home" HALDEN_BENCH_MUSIC_FOLDER="$music_folder" || return 1
  local read_bytes
  read_bytes=$(python3 "$root/scripts/lib/page_cache.py" count "${tracks[@]}")
  printf 'bytes read of the playlist files: %d (%.1f MB of %.1f MB)\n' "$read_bytes" \
    "$(echo "$read_bytes / 1048576" | bc -l)" "$(echo "$total / 1048576" | bc -l)"
  echo "-- again with the files cached"
  halden_bench_run "$folder" music_bench.exe HOME="$music_home" HALDEN_BENCH_MUSIC_FOLDER="$music_folder" || return 1
  rm -rf "$music_home"

  echo
  local shot=${HALDEN_BENCH_SHOT:-$root/build/bench-shot.png}
  local shot_across=${shot%.png}-across.png
  echo "== still frames (Static camera held, smoke as loaded): its first shot into $shot, across the"
  echo "   room towards the smoke into $shot_across"
  local picture=$WINEPREFIX/drive_c/halden-bench-shot.ppm
  rm -f "$picture"
  halden_bench_run "$folder" scene_bench.exe HALDEN_BENCH_STILL='C:\halden-bench-shot.ppm' || return 1
  convert "$picture" "$shot" || return 1
  rm -f "$picture"
  halden_bench_run "$folder" scene_bench.exe HALDEN_BENCH_STILL='C:\halden-bench-shot.ppm' \
    HALDEN_BENCH_STILL_ANGLE=3.1416 || return 1
  convert "$picture" "$shot_across" || return 1
}
