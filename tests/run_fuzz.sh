#!/usr/bin/env bash
# Builds every fuzz target with clang in a build directory of its own and fuzzes each for a bounded
# time. Usage: tests/run_fuzz.sh [seconds per target]   (default 60). A crash input is left in the
# build directory as <target>_crash-*; commit it to the target's seeds/ once the fault is mended.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QP_FUZZ_BUILD_DIR:-$root/build-fuzz}"

# target, its folder (seeds/ inside), longest input
fuzzers=(
  "printer_files_fuzz tests/printer_files/fuzz 8192"
  "key_decoder_fuzz tests/platform/fuzz 512"
  "install_fuzz tests/suite/install/fuzz 16384"
  "formset_reader_fuzz tests/suite/manager/fuzz/formset 16384"
  "restore_stream_fuzz tests/suite/manager/fuzz/restore 16384"
)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQP_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for f in "${fuzzers[@]}"; do targets+=("${f%% *}"); done
cmake --build "$build" --target "${targets[@]}"

for f in "${fuzzers[@]}"; do
  read -r target folder longest <<<"$f"
  corpus="$build/${target}_corpus"
  mkdir -p "$corpus"
  "$build/$folder/$target" \
    -max_total_time="$seconds" -max_len="$longest" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/${target}_" "$corpus" "$root/$folder/seeds"
done
