# Sourced by scripts: waiting for what a program shows on the X display (xdotool, ImageMagick).

# halden_wait_for_window NAME_PATTERN SECONDS: prints the id of the first visible window whose
# name matches, once there is one; fails after SECONDS.
halden_wait_for_window() {
  local pattern=$1 seconds=$2 window
  local end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1)
    if [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# halden_picture_spread FILE: the standard deviation of the picture's grey levels, 0..1
# (about 0 for a black or flat picture).
halden_picture_spread() {
  convert "$1" -colorspace gray -format '%[fx:standard_deviation]' info: 2>/dev/null
}

# halden_wait_for_scene WINDOW SECONDS WORK_FOLDER: waits until the saver's window shows its
# first scene frame: a picture with content that is not the loading picture. The loading
# picture is the first picture with content that holds still in the window (two looks alike);
# while it fades out it stays the same picture, only darker, so pictures are compared by
# normalised cross-correlation, which a change of brightness does not move. Only the middle of
# the window is looked at, away from its frame and title. Fails after SECONDS.
halden_wait_for_scene() {
  local window=$1 seconds=$2 work=$3
  local frame=$work/.scene-wait-frame.png last=$work/.scene-wait-last.png
  local loading=$work/.scene-wait-loading.png
  local end=$((SECONDS + seconds)) spread
  rm -f "$last" "$loading"
  while [ $SECONDS -lt $end ]; do
    sleep 0.3
    import -window "$window" -gravity center -crop 80%x80%+0+0 +repage "$frame" 2>/dev/null || continue
    spread=$(halden_picture_spread "$frame")
    awk -v s="${spread:-0}" 'BEGIN { exit !(s > 0.02) }' || continue
    if [ -f "$loading" ]; then
      if ! halden_pictures_alike "$loading" "$frame"; then
        rm -f "$frame" "$last" "$loading"
        return 0
      fi
    elif [ -f "$last" ] && halden_pictures_alike "$last" "$frame"; then
      mv "$frame" "$loading"
      continue
    fi
    [ -f "$frame" ] && mv "$frame" "$last"
  done
  rm -f "$frame" "$last" "$loading"
  return 1
}

# halden_pictures_alike A B: true when the two pictures of the same size are the same picture,
# whatever their brightness (normalised cross-correlation of at least 0.9).
halden_pictures_alike() {
  local correlation
  correlation=$(compare -metric NCC "$1" "$2" null: 2>&1)
  awk -v c="$correlation" 'BEGIN { exit !(c + 0 >= 0.9) }'
}
