#!/usr/bin/env bash
# Builds, tests and starts the Quillpad suite on Debian.
#   ./build.sh run     install what is missing, build what running needs (the programs and the
#                      suite's files), start qpstart in the demo suite directory build/demo
#   ./build.sh test    install what is missing, build the normal and the sanitizer flavour with
#                      warnings as errors, run every test in both
#   ./build.sh build   just the normal build (build/)
#   ./build.sh ci      what CI runs (.ci/run): the test command, then every build type with g++ and
#                      with clang++ (warnings as errors), every test in the g++ Release and the
#                      clang++ Debug build
# Each command installs only the Debian packages it needs. QP_JOBS sets the parallel jobs
# (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
jobs=${QP_JOBS:-$(nproc)}

# What each command needs: the compiler, CMake, Ninja, GoogleTest (the tests are part of every
# build) and ncurses (the programs read the terminal's description through its terminfo calls) to
# build; tmux for the end-to-end tests, ncurses-term for the terminfo entries the key decoder test
# reads, locales for the ISO-8859-1 locale the terminal tests make, and CUPS (the scheduler, lp
# and lpr) for the printing tests, which start a scheduler of their own; clang with its runtime
# (libFuzzer) for CI.
build_packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libncurses-dev)
test_packages=("${build_packages[@]}" tmux ncurses-term locales cups cups-client cups-bsd)
ci_packages=("${test_packages[@]}" clang)

sudo_cmd() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

updated=0
install_missing() {  # packages...
  local missing=()
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ $updated -eq 0 ]; then
    sudo_cmd apt-get update -qq
    updated=1
  fi
  sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# The runtime package (sanitizers, libFuzzer) of the clang that is installed: libclang-rt-N-dev,
# or libclang-common-N-dev on releases that keep the runtime there.
install_clang_runtime() {
  local major
  major=$(clang -dumpversion | cut -d. -f1)
  local package=libclang-rt-$major-dev
  if ! installed "$package" && ! apt-cache show "$package" >/dev/null 2>&1; then
    package=libclang-common-$major-dev
  fi
  install_missing "$package"
}

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

build() {  # dir, targets... (none: everything)
  local dir=$1; shift
  cmake --build "$dir" -j "$jobs" ${1:+--target "$@"}
}

configure_and_build() {  # dir, extra cmake args...
  configure "$@"
  build "$1"
}

run_tests() {  # dir
  (cd "$1" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

test_both_flavours() {
  configure_and_build build -DQP_WERROR=ON
  run_tests build
  configure_and_build build-asan -DQP_WERROR=ON -DQP_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
}

case "${1:-}" in
  build)
    install_missing "${build_packages[@]}"
    configure_and_build build
    ;;
  test)
    install_missing "${test_packages[@]}"
    test_both_flavours
    ;;
  ci)
    install_missing "${ci_packages[@]}"
    install_clang_runtime
    test_both_flavours
    # Every build type with both compilers, warnings as errors. A Release build and a clang build
    # run every test as well; the others are built only (g++ RelWithDebInfo is build/ above).
    for compiler in g++ clang++; do
      cc=gcc
      [ "$compiler" = clang++ ] && cc=clang
      for type in Debug Release RelWithDebInfo MinSizeRel; do
        [ "$compiler-$type" = g++-RelWithDebInfo ] && continue
        dir=build-ci/$compiler-$type
        echo "== $compiler $type"
        CC=$cc CXX=$compiler configure_and_build "$dir" -DQP_WERROR=ON -DCMAKE_BUILD_TYPE="$type"
        case "$compiler-$type" in
          g++-Release | clang++-Debug) run_tests "$dir" ;;
        esac
      done
    done
    ;;
  run)
    install_missing "${build_packages[@]}"
    # A first run configures build/ with the test command's flags (warnings as errors), so that
    # ./build.sh test then reuses what it built; a build/ configured before keeps its flags.
    if [ -f build/CMakeCache.txt ]; then configure build; else configure build -DQP_WERROR=ON; fi
    if ! build build suite; then
      # A compiler newer than the tested ones may warn where they do not: that never stops a run.
      grep -q '^QP_WERROR:BOOL=ON$' build/CMakeCache.txt || exit 1
      echo "build.sh: building again with warnings reported, not treated as errors" >&2
      configure build -DQP_WERROR=OFF
      build build suite
    fi
    cd build/demo
    if [ ! -x ./qpstart ]; then
      echo "build.sh: the demo suite directory $PWD has no qpstart" >&2
      exit 1
    fi
    # The font download hands "Copy extend.ps torqspl" to the interpreter named by COMSPEC; the
    # suite ships a small one that understands it.
    [ -n "${COMSPEC:-}" ] || export COMSPEC="$PWD/qpcmd"
    exec ./qpstart
    ;;
  *)
    echo "usage: $0 run|test|build|ci" >&2
    exit 2
    ;;
esac
