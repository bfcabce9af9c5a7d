#!/usr/bin/env bash
# Builds relvet twice (Release with warnings as errors, and Debug with AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs the whole test suite on both; after the first, the style
# checks (formatting, the naming rule) fail the run as a failing test does.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRELVET_WERROR=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
scripts/check-style.sh build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRELVET_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
