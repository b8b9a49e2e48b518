# Sourced by scripts: installs the system into the Wine prefix in $WINEPREFIX the way a Windows
# user does, with the setup program, silently. The one installation road of every script and of
# the end-to-end tests.

# The setup program's default folder for a 32-bit program on 64-bit Windows (our prefixes are).
HALDEN_INSTALL_WINDOWS_FOLDER='C:\Program Files (x86)\Orvanta 3D Halden'

# halden_install SETUP [WINDOWS_FOLDER]: runs SETUP ("Orvanta 3D Halden Setup.exe") with /S and
# /D=WINDOWS_FOLDER; sets HALDEN_INSTALL_FOLDER to the folder as a path of this machine.
halden_install() {
  local setup=$1 folder=${2:-$HALDEN_INSTALL_WINDOWS_FOLDER}
  if [ ! -f "$setup" ]; then
    echo "no setup program at $setup" >&2
    return 1
  fi
  # The setup program must be the last thing of the command line with /D.
  wine "$setup" /S "/D=$folder" </dev/null >/dev/null 2>&1
  local status=$?
  HALDEN_INSTALL_FOLDER=$(winepath -u "$folder" 2>/dev/null)
  HALDEN_INSTALL_FOLDER=${HALDEN_INSTALL_FOLDER%/}
  if [ $status -ne 0 ] || [ ! -f "$HALDEN_INSTALL_FOLDER/Orvanta 3D Halden.exe" ]; then
    echo "the setup program did not install into $folder (exit code $status)" >&2
    return 1
  fi
}
