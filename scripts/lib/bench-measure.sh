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

# The files whose opening is timed beside an MP3 of the playlist: RANDOM_MB megabytes of random
# bytes (a file that is no audio, as a video in a playlist would be) and TAGS_MB megabytes of ID3v2
# tags of nothing but their header, one after another; made once for each size.
halden_bench_open_files() {
  local dir=$1 random_mb=$2 tags_mb=$3
  mkdir -p "$dir"
  if [ ! -f "$dir/ready-random-$random_mb" ]; then
    echo "== making $random_mb MB of random bytes in $dir (once)"
    head -c "${random_mb}M" /dev/urandom >"$dir/random-${random_mb}MB.bin" || return 1
    touch "$dir/ready-random-$random_mb"
  fi
  if [ ! -f "$dir/ready-tags-$tags_mb" ]; then
    echo "== making $tags_mb MB of empty ID3v2 tags in $dir (once)"
    python3 - "$dir/id3v2-tags-${tags_mb}MB.mp3" "$tags_mb" <<'PYTHON' || return 1
import sys
tag = b"ID3\x04" + bytes(6)  # version 2.4, no flags, no contents
block = tag * (1024 * 1024 // len(tag))
with open(sys.argv[1], "wb") as out:
    for _ in range(int(sys.argv[2]) * 1024 * 1024 // len(block)):
        out.write(block)
PYTHON
    touch "$dir/ready-tags-$tags_mb"
  fi
}

# halden_bench_openings FOLDER HOME FILE=LABEL...: the time to open each file as the player opens
# a playlist entry, with the files' page cache dropped, then again with the files cached; the
# bytes read of each file, and the first ones' times against the last one's.
halden_bench_openings() {
  local folder=$1 home=$2 root=$3
  shift 3
  local files=() list="" entry file label
  for entry in "$@"; do
    file=${entry%%=*}
    label=${entry#*=}
    files+=("$file")
    list+="${list:+|}$label=$(winepath -w "$file" 2>/dev/null)"
  done
  python3 "$root/scripts/lib/page_cache.py" drop "${files[@]}" || return 1
  local report
  report=$(halden_bench_run "$folder" music_bench.exe HOME="$home" HALDEN_BENCH_OPEN_FILES="$list") || return 1
  echo "$report"
  local i
  for ((i = 0; i < ${#files[@]}; i++)); do
    printf 'bytes read of %s: %.1f MB of %.1f MB\n' "$(basename "${files[$i]}")" \
      "$(echo "$(python3 "$root/scripts/lib/page_cache.py" count "${files[$i]}") / 1048576" | bc -l)" \
      "$(echo "$(stat -c %s "${files[$i]}") / 1048576" | bc -l)"
  done
  halden_bench_open_ratios "$report"
  echo "-- again with the files cached"
  report=$(halden_bench_run "$folder" music_bench.exe HOME="$home" HALDEN_BENCH_OPEN_FILES="$list") || return 1
  echo "$report"
  halden_bench_open_ratios "$report"
}

# The opening times of a report against its last one's.
halden_bench_open_ratios() {
  sed -nE 's/^open (.*): ([0-9.]+) ms, .*/\1\t\2/p' <<<"$1" | awk -F '\t' '
    { label[NR] = $1; ms[NR] = $2 }
    END {
      if (NR < 2 || ms[NR] <= 0) exit
      line = "against " label[NR] ":"
      for (i = 1; i < NR; i++) line = line sprintf(" %s %.1f times%s", label[i], ms[i] / ms[NR], i < NR - 1 ? "," : "")
      print line
    }'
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

  echo
  local random_mb=${HALDEN_BENCH_OPEN_RANDOM_MB:-1024} tags_mb=${HALDEN_BENCH_OPEN_TAGS_MB:-100}
  echo "== opening a playlist file: $random_mb MB of random bytes, $tags_mb MB of empty ID3v2 tags, an MP3 of"
  echo "   $music_megabytes MB (made once under build/bench-open and $music_dir), their page cache dropped"
  local open_dir=$root/build/bench-open
  halden_bench_open_files "$open_dir" "$random_mb" "$tags_mb" || return 1
  halden_bench_openings "$folder" "$music_home" "$root" \
    "$open_dir/random-${random_mb}MB.bin=$random_mb MB of random bytes" \
    "$open_dir/id3v2-tags-${tags_mb}MB.mp3=$tags_mb MB of empty ID3v2 tags" \
    "${tracks[0]}=an MP3 of $music_megabytes MB" || return 1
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
