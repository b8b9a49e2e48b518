# Sourced by scripts/run and scripts/test: installs what the build and the tests need.
# Idempotent: packages already present are not installed again.
# The packages of Wine depend on the road this machine takes (windows-arch.sh).
source "$(dirname "${BASH_SOURCE[0]}")/windows-arch.sh"

HALDEN_PACKAGES=(
  cmake make git dpkg-dev binutils
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-i686
  libz-mingw-w64-dev
  zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev fonts-dejavu-core libstb-dev libassimp-dev
  libgtest-dev libgmock-dev googletest
  clang libclang-rt-14-dev
  wine wine64 xvfb xauth x11-utils libgl1-mesa-dri xdotool imagemagick
  torcs-data nsis sox lame
)
# The 32-bit road runs the shipped programs with Wine's 32-bit half.
HALDEN_PACKAGES_I686=(wine32:i386)
# The x86-64 road builds the same sources for x86-64 and runs them with Wine's 64-bit half.
HALDEN_PACKAGES_X86_64=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)

halden_package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

halden_missing_packages() {
  local missing=() p wanted=("${HALDEN_PACKAGES[@]}")
  if [ "$HALDEN_TEST_ARCH" = x86_64 ]; then
    wanted+=("${HALDEN_PACKAGES_X86_64[@]}")
  else
    wanted+=("${HALDEN_PACKAGES_I686[@]}")
  fi
  for p in "${wanted[@]}"; do
    halden_package_installed "$p" || missing+=("$p")
  done
  echo "${missing[@]}"
}

halden_setup() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # The road is found by running a 32-bit probe program, which binutils assembles.
  if ! command -v as >/dev/null || ! command -v ld >/dev/null; then
    $sudo apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q binutils >/dev/null
  fi
  halden_choose_windows_arch || return 1
  local missing
  if [ "$HALDEN_TEST_ARCH" = i686 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  # Debian's `wine` starts Wine's 32-bit half whenever it is installed. Where no 32-bit code
  # runs, that half only fails ("Exec format error"): it goes, so that `wine` is the 64-bit one.
  if [ "$HALDEN_RUNS_32BIT" = 0 ] && halden_package_installed wine32:i386; then
    echo "== removing wine32:i386, which cannot run on this machine"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -q wine32:i386 >/dev/null || return 1
  fi
  missing=$(halden_missing_packages)
  # Source packages (libpng, libjpeg-turbo) come from the same mirror as the binaries.
  if [ ! -f /etc/apt/sources.list.d/halden-src.sources ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee /etc/apt/sources.list.d/halden-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        $sudo tee /etc/apt/sources.list.d/halden-src.list >/dev/null
      $sudo touch /etc/apt/sources.list.d/halden-src.sources
    fi
    missing="$missing update-needed"
  fi
  if [ -n "$missing" ]; then
    echo "== installing: $missing"
    $sudo apt-get update -q >/dev/null
    missing=$(halden_missing_packages)
    if [ -n "$missing" ]; then
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing >/dev/null || {
        echo "cannot install: $missing" >&2
        return 1
      }
    fi
  fi
}
