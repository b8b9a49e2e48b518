# Sourced by scripts/run and scripts/test: installs what the build and the tests need.
# Idempotent: packages already present are not installed again.

HALDEN_PACKAGES=(
  cmake make git dpkg-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-i686
  libz-mingw-w64-dev
  zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev fonts-dejavu-core libstb-dev libassimp-dev
  libgtest-dev libgmock-dev googletest
  clang libclang-rt-14-dev
  wine wine64 wine32:i386 xvfb xauth x11-utils libgl1-mesa-dri xdotool imagemagick
  torcs-data nsis sox lame
)

halden_missing_packages() {
  local missing=() p
  for p in "${HALDEN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

halden_setup() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local missing
  # Our Windows programs are 32-bit: Wine runs them with its 32-bit half (wine32:i386).
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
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
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing >/dev/null
    fi
  fi
}
