# Sourced by scripts: cross-builds libpng and libjpeg-turbo for Windows from Debian's source
# packages, once, into build/deps/windows (kept between runs).

# halden_fetch_source <source package> <folder>: unpacks Debian's source package into <folder>.
# The security suite may list a version whose files are gone from the mirror; the release
# suite's version is tried next.
halden_fetch_source() {
  local package=$1 folder=$2 codename
  [ -d "$folder" ] && return 0
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  rm -rf "$package"-[0-9]*/
  apt-get source -q "$package" >/dev/null 2>&1 ||
    apt-get source -q "$package/$codename" >/dev/null 2>&1 ||
    { echo "cannot fetch the source package $package" >&2; return 1; }
  mv "$(find . -maxdepth 1 -type d -name "$package-[0-9]*" | head -1)" "$folder"
}

# halden_windows_deps ROOT [ARCH]: the libraries for the Windows build of ARCH (i686, the
# shipped build, by default; x86_64 for the test build of machines that run no 32-bit code).
halden_windows_deps() {
  local root=$1 arch=${2:-i686}
  local prefix=$root/build/deps/windows src=$root/build/deps/src
  [ "$arch" = i686 ] || prefix=$root/build/deps/windows-$arch
  local toolchain=$root/cmake/mingw-w64-$arch.cmake
  # The marker names the target: libraries left from a build for another target are made anew.
  [ -f "$prefix/.done-$arch" ] && return 0
  rm -rf "$prefix" "$src/build-jpeg-$arch" "$src/build-png-$arch"
  mkdir -p "$src" "$prefix"
  (
    cd "$src" || exit 1
    halden_fetch_source libpng1.6 libpng || exit 1
    halden_fetch_source libjpeg-turbo libjpeg || exit 1
    cmake -S libjpeg -B build-jpeg-$arch -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_CROSSCOMPILING_EMULATOR= -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null || exit 1
    cmake --build build-jpeg-$arch -j"$(nproc)" >/dev/null || exit 1
    cmake --install build-jpeg-$arch >/dev/null || exit 1
    cmake -S libpng -B build-png-$arch -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_CROSSCOMPILING_EMULATOR= -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null || exit 1
    cmake --build build-png-$arch -j"$(nproc)" >/dev/null || exit 1
    cmake --install build-png-$arch >/dev/null || exit 1
    touch "$prefix/.done-$arch"
  ) || { echo "building libpng/libjpeg for Windows ($arch) failed" >&2; return 1; }
}
