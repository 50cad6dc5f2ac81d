#!/usr/bin/env bash
# Builds the printer files fuzzer with clang in its own build directory and fuzzes for a bounded
# time. Usage: run_fuzz.sh [seconds]   (default 60). A crash input is left in the build directory as
# printer_files_crash-*; commit it to seeds/ once the fault is mended.
set -euo pipefail
seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${QP_FUZZ_BUILD_DIR:-$root/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQP_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target printer_files_fuzz

corpus="$build/printer_files_corpus"
mkdir -p "$corpus"
"$build/tests/printer_files/fuzz/printer_files_fuzz" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$build/printer_files_" "$corpus" "$here/seeds"
