# Sourced by scripts: installs the built programs and car files into the Wine prefix in
# $WINEPREFIX, the way the installer lays them out, and writes the per-machine registry values
# (install folder, each car's file and factory colours).

HALDEN_INSTALL_WINDOWS_FOLDER='C:\Program Files\Orvanta 3D Halden'

halden_install() {
  local root=$1
  local bin=$root/build/windows/bin
  local media=${HALDEN_MEDIA_DIR:-$root/build/native/media}
  local folder="$WINEPREFIX/drive_c/Program Files/Orvanta 3D Halden"
  mkdir -p "$folder"
  local program
  for program in "Orvanta 3D Halden.exe" "Configure Orvanta 3D Halden.exe" "BASS.dll"; do
    [ -f "$bin/$program" ] && cp -f "$bin/$program" "$folder/"
  done
  [ -f "$bin/Orvanta 3D Halden.exe" ] || { echo "the saver is not built" >&2; return 1; }
  if [ -d "$media/cars" ]; then
    cp -f "$media"/cars/*.car "$folder/" 2>/dev/null
    [ -f "$media/cars/CREDITS.md" ] && cp -f "$media/cars/CREDITS.md" "$folder/"
  fi
  [ -f "$folder/PlayList.pla" ] || : >"$folder/PlayList.pla"

  # Registry values in one import (one Wine start).
  local reg=$WINEPREFIX/halden-install.reg
  local key='HKEY_LOCAL_MACHINE\Software\Quillmark\Orvanta 3D'
  local escaped_folder=${HALDEN_INSTALL_WINDOWS_FOLDER//\\/\\\\}
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[%s\\Savers\\Halden]\r\n"Path"="%s"\r\n\r\n' "$key" "$escaped_folder"
    local name file source colour wcolour transp
    while IFS='|' read -r name file source colour wcolour transp; do
      [ -n "$name" ] || continue
      printf '[%s\\Cars\\%s]\r\n' "$key" "$name"
      printf '"Path"="%s\\\\%s"\r\n' "$escaped_folder" "$file"
      printf '"Color"=dword:%08x\r\n"WColor"=dword:%08x\r\n"Transp"=dword:%08x\r\n\r\n' \
        "$((colour))" "$((wcolour))" "$((transp))"
    done <"$root/media/car_list.txt"
  } >"$reg"
  wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
}
