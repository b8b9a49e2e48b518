# Sourced by scripts: which build of the Windows programs this machine runs its tests on.
#
# What we ship is 32-bit (i686): every machine builds those files and checks them. Running them
# needs a kernel that runs 32-bit x86 code, which some machines do not have. There the Windows
# tests, the end-to-end tests and the short runs use an x86-64 build of the same sources (a
# second Windows tree, for tests only) under Wine's 64-bit half.
#
#   HALDEN_WINDOWS_ARCH=x86_64   take the x86-64 road on a machine that could run 32-bit code
#   HALDEN_WINDOWS_ARCH=i686     insist on the 32-bit road (fails where it cannot run)

# halden_runs_32bit_code: whether this machine runs a 32-bit x86 program. Tried, not guessed:
# a tiny i386 Linux program that exits with 42 is assembled and started, and so is its x86-64
# twin, made and run the same way. Only a 32-bit probe that fails where its twin runs says that
# the machine runs no 32-bit code; where the twin fails too (a temporary folder mounted noexec,
# say) the probe itself could not run, and that says nothing about the machine.
#   0  the machine runs 32-bit code
#   1  it runs no 32-bit code
#   2  it could not be probed (the reason is printed on stderr)
halden_runs_32bit_code() {
  local work status32 status64
  work=$(mktemp -d 2>/dev/null) || {
    echo "cannot make a temporary folder for the probe programs" >&2
    return 2
  }
  printf '.globl _start\n_start:\n  movl $1, %%eax\n  movl $42, %%ebx\n  int $0x80\n' >"$work/exit42-i386.s"
  printf '.globl _start\n_start:\n  movl $60, %%eax\n  movl $42, %%edi\n  syscall\n' >"$work/exit42-x86_64.s"
  if ! as --32 -o "$work/exit42-i386.o" "$work/exit42-i386.s" 2>/dev/null ||
    ! ld -m elf_i386 -o "$work/exit42-i386" "$work/exit42-i386.o" 2>/dev/null ||
    ! as --64 -o "$work/exit42-x86_64.o" "$work/exit42-x86_64.s" 2>/dev/null ||
    ! ld -m elf_x86_64 -o "$work/exit42-x86_64" "$work/exit42-x86_64.o" 2>/dev/null; then
    rm -rf "$work"
    echo "cannot assemble the probe programs (binutils with i386 and x86-64 support is needed)" >&2
    return 2
  fi
  "$work/exit42-i386" 2>/dev/null
  status32=$?
  "$work/exit42-x86_64" 2>/dev/null
  status64=$?
  rm -rf "$work"
  [ $status32 -eq 42 ] && return 0
  [ $status64 -eq 42 ] && return 1
  echo "the probe programs could not run in $(dirname "$work") (the 32-bit one ended with $status32, its x86-64 twin with $status64)" >&2
  return 2
}

# halden_choose_windows_arch: sets and exports HALDEN_TEST_ARCH (i686 or x86_64), the build
# whose programs run here, and HALDEN_RUNS_32BIT (1 or 0). Says which in one line. Where the
# machine could not be probed it says so and fails, having decided (and so removed) nothing.
halden_choose_windows_arch() {
  # Chosen once a run: the scripts that a script starts take its choice.
  [ -n "${HALDEN_TEST_ARCH:-}" ] && [ -n "${HALDEN_RUNS_32BIT:-}" ] && return 0
  local runs32=0 probe reason
  reason=$(halden_runs_32bit_code 2>&1 >/dev/null)
  probe=$?
  if [ $probe -eq 2 ]; then
    echo "this machine could not be probed for 32-bit code, so nothing is installed or removed: $reason" >&2
    return 1
  fi
  [ $probe -eq 0 ] && runs32=1
  export HALDEN_RUNS_32BIT=$runs32
  case "${HALDEN_WINDOWS_ARCH:-}" in
    x86_64)
      export HALDEN_TEST_ARCH=x86_64
      echo "== HALDEN_WINDOWS_ARCH=x86_64: the Windows tests run an x86-64 build of the same sources; the shipped 32-bit files are built and checked, not run"
      ;;
    i686 | "")
      if [ $runs32 -eq 1 ]; then
        export HALDEN_TEST_ARCH=i686
        echo "== this machine runs 32-bit code: the Windows tests run the shipped 32-bit (i686) build"
      elif [ "${HALDEN_WINDOWS_ARCH:-}" = i686 ]; then
        echo "HALDEN_WINDOWS_ARCH=i686, but this machine runs no 32-bit code" >&2
        return 1
      else
        export HALDEN_TEST_ARCH=x86_64
        echo "== this machine runs no 32-bit code: the Windows tests run an x86-64 build of the same sources; the shipped 32-bit files are built and checked, not run"
      fi
      ;;
    *)
      echo "HALDEN_WINDOWS_ARCH must be i686 or x86_64, not '$HALDEN_WINDOWS_ARCH'" >&2
      return 1
      ;;
  esac
}

# halden_windows_tree ROOT: the Windows build tree whose programs run here.
halden_windows_tree() {
  if [ "${HALDEN_TEST_ARCH:-i686}" = x86_64 ]; then
    echo "$1/build/windows-x86_64"
  else
    echo "$1/build/windows"
  fi
}

# halden_tree_arch TREE: the build (i686 or x86_64) of a configured Windows build tree, from the
# toolchain it was configured with.
halden_tree_arch() {
  case $(halden_tree_toolchain "$1") in
    *mingw-w64-x86_64.cmake) echo x86_64 ;;
    *mingw-w64-i686.cmake) echo i686 ;;
    *) echo "$1 is not a configured Windows build tree" >&2; return 1 ;;
  esac
}

# halden_tree_toolchain TREE: the toolchain file a build tree was configured with (empty for a
# native tree or one not configured yet).
halden_tree_toolchain() {
  sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null
}
