# Sourced by scripts: configure and build the native, sanitizer, fuzz and Windows trees.
source "$(dirname "${BASH_SOURCE[0]}")/windows-arch.sh"

# halden_configure_build ROOT NAME [CMAKE ARGUMENT...]: configures build/NAME and builds it
# (only the targets of HALDEN_BUILD_TARGETS when that is set).
# Configures a tree (every time: an existing tree takes up changed settings and folders; it costs
# well under a second) and builds it. The build of the Windows tree checks the generated content
# it embeds, so a tree configured before its content still fails without it.
halden_configure_build() {
  local root=$1 name=$2
  shift 2
  local dir=$root/build/$name
  # A tree configured for another toolchain (the Windows tree was once 64-bit) is made anew.
  local arg toolchain=""
  for arg in "$@"; do
    case $arg in -DCMAKE_TOOLCHAIN_FILE=*) toolchain=${arg#-DCMAKE_TOOLCHAIN_FILE=} ;; esac
  done
  if [ -n "$toolchain" ] && [ -f "$dir/CMakeCache.txt" ] && [ "$(halden_tree_toolchain "$dir")" != "$toolchain" ]; then
    echo "== $name: configured for another toolchain; configuring anew"
    rm -rf "$dir"
  fi
  cmake -S "$root" -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$root/build/$name-configure.log" 2>&1 ||
    { cat "$root/build/$name-configure.log" >&2; return 1; }
  local targets=()
  [ -z "${HALDEN_BUILD_TARGETS:-}" ] || read -r -a targets <<<"--target $HALDEN_BUILD_TARGETS"
  cmake --build "$dir" -j"$(halden_build_jobs)" "${targets[@]}" >"$root/build/$name-build.log" 2>&1 ||
    { grep -E 'error|Error' -A5 "$root/build/$name-build.log" | head -60 >&2; return 1; }
}

# Parallel build jobs: the machine's cores, at most 8 (other builds may share the machine).
halden_build_jobs() {
  local cores
  cores=$(nproc)
  echo $((cores < 8 ? cores : 8))
}

halden_build_all() {
  local root=$1
  halden_build_programs "$root" || return 1
  echo "== sanitizer build"
  halden_configure_build "$root" sanitize -DHALDEN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug || return 1
  echo "== fuzz build"
  halden_configure_build "$root" fuzz -DHALDEN_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || return 1
}

# The programs and their content only: the native tree (content generators), the Windows tree of
# the shipped 32-bit files and, on the x86-64 road (windows-arch.sh), the Windows tree of the
# x86-64 build that runs here. On that road the 32-bit tree builds only what is shipped and what
# checks it: its programs do not run here.
halden_build_programs() {
  local root=$1
  mkdir -p "$root/build"
  halden_choose_windows_arch || return 1
  echo "== native build (content)"
  halden_configure_build "$root" native || return 1
  echo "== Windows dependencies"
  halden_windows_deps "$root" i686 || return 1
  echo "== Windows build (i686, shipped)"
  local shipped_only=""
  [ "$HALDEN_TEST_ARCH" = x86_64 ] && shipped_only="saver configurator bass_dll screensaver_launcher setup pe_foreign_import"
  HALDEN_BUILD_TARGETS=$shipped_only halden_configure_build "$root" windows \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" -DCMAKE_BUILD_TYPE=Release || return 1
  [ "$HALDEN_TEST_ARCH" = x86_64 ] || return 0
  echo "== Windows dependencies (x86-64)"
  halden_windows_deps "$root" x86_64 || return 1
  echo "== Windows build (x86-64, for the tests of this machine)"
  halden_configure_build "$root" windows-x86_64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release || return 1
}
