# Sourced by scripts: installs the system into the Wine prefix in $WINEPREFIX the way a Windows
# user does, with the setup program, silently. The one installation road of every script and of
# the end-to-end tests.

# halden_default_install_folder: the setup program's default folder in our (64-bit) prefixes:
# "Program Files (x86)" for the shipped 32-bit programs, "Program Files" for the x86-64 build of
# the x86-64 road (HALDEN_TEST_ARCH, see windows-arch.sh).
halden_default_install_folder() {
  if [ "${HALDEN_TEST_ARCH:-i686}" = x86_64 ]; then
    echo 'C:\Program Files\Orvanta 3D Halden'
  else
    echo 'C:\Program Files (x86)\Orvanta 3D Halden'
  fi
}

# halden_run_setup SETUP [WINDOWS_FOLDER]: runs SETUP ("Orvanta 3D Halden Setup.exe") silently,
# into WINDOWS_FOLDER when given; its exit code. The setup program takes "/D=" as the last
# thing of its command line, as it stands and without quotation marks, blanks included: its
# words are passed as words of their own, so that Wine does not put the folder in quotes.
halden_run_setup() {
  local setup=$1 arguments=(/S)
  if [ -n "${2:-}" ]; then
    local words
    read -r -a words <<<"/D=$2"
    arguments+=("${words[@]}")
  fi
  wine "$setup" "${arguments[@]}" </dev/null >/dev/null 2>&1
}

# halden_install SETUP [WINDOWS_FOLDER]: installs with SETUP into WINDOWS_FOLDER (the setup
# program's default folder when not given); sets HALDEN_INSTALL_FOLDER to the folder as a path of
# this machine.
halden_install() {
  local setup=$1 folder=${2:-$(halden_default_install_folder)}
  if [ ! -f "$setup" ]; then
    echo "no setup program at $setup" >&2
    return 1
  fi
  halden_run_setup "$setup" "$folder"
  local status=$?
  HALDEN_INSTALL_FOLDER=$(winepath -u "$folder" 2>/dev/null)
  HALDEN_INSTALL_FOLDER=${HALDEN_INSTALL_FOLDER%/}
  if [ $status -ne 0 ] || [ ! -f "$HALDEN_INSTALL_FOLDER/Orvanta 3D Halden.exe" ]; then
    echo "the setup program did not install into $folder (exit code $status)" >&2
    return 1
  fi
}
