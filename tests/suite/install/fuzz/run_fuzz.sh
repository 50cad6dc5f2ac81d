#!/usr/bin/env bash
# Builds the driver file fuzzer with clang in its own build directory and fuzzes for a bounded time.
# Usage: run_fuzz.sh [seconds]   (default 60). A crash input is left in the build directory as
# install_crash-*; commit it to seeds/ once the fault is mended.
set -euo pipefail
seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
build="${QP_FUZZ_BUILD_DIR:-$root/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQP_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target install_fuzz

corpus="$build/install_corpus"
mkdir -p "$corpus"
"$build/tests/suite/install/fuzz/install_fuzz" \
  -max_total_time="$seconds" -max_len=16384 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$build/install_" "$corpus" "$here/seeds"
