#!/usr/bin/env bash
# Builds, tests and starts the Quillpad suite on Debian.
#   ./build.sh run     install what is missing, build, start qpstart in the demo suite directory
#   ./build.sh test    install what is missing, build the normal and the sanitizer flavour,
#                      run every test in both
#   ./build.sh build   just the normal build (build/)
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

packages=(g++ cmake ninja-build libgtest-dev libgmock-dev tmux libncurses-dev ncurses-term clang libclang-rt-14-dev)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

run_tests() {  # dir
  (cd "$1" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
}

case "${1:-}" in
  build)
    install_missing
    configure_and_build build
    ;;
  test)
    install_missing
    configure_and_build build
    run_tests build
    configure_and_build build-asan -DQP_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    ;;
  run)
    install_missing
    configure_and_build build
    cd build/demo
    if [ -x ./qpstart ]; then
      # The font download hands "Copy extend.ps torqspl" to the interpreter named by COMSPEC;
      # the suite ships a small one that understands it.
      [ -n "${COMSPEC:-}" ] || export COMSPEC="$PWD/qpcmd"
      exec ./qpstart
    fi
    echo "The demo suite directory $(pwd) holds:"
    ls -l
    ;;
  *)
    echo "usage: $0 run|test|build" >&2
    exit 2
    ;;
esac
