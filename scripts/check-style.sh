#!/usr/bin/env bash
# The style checks CI runs: clang-format over lib/, cmd/ and tagsift/, and the naming rule of
# .clang-tidy over the whole tree, warnings as errors. Needs a configured build directory with
# compile_commands.json (scripts/test.sh makes one). Exits 1 on the first kind of slip found.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

mapfile -t sources < <(find lib cmd tagsift -name '*.cpp' -o -name '*.hpp' | sort)
echo "clang-format: ${#sources[@]} files" >&2
clang-format-14 --dry-run --Werror "${sources[@]}"

# Debian 12's clang-tidy 14 cannot read libstdc++ 12's <expected>; 16 can, once told that
# concepts are there. Compiler warnings stay warnings; a naming slip is an error (.clang-tidy).
echo "clang-tidy naming rule: $(nproc) jobs" >&2
log=$(mktemp /tmp/relvet-clang-tidy.XXXXXX.log)
run-clang-tidy-16 -p "$build" -quiet -j "$(nproc)" \
  -checks='-*,readability-identifier-naming' \
  -extra-arg=-std=c++2b -extra-arg=-D__cpp_concepts=202002L -extra-arg=-Wno-macro-redefined \
  -extra-arg=-Wno-unknown-warning-option \
  "$(pwd)/(cmd|lib|tagsift|tests|bench)/" >"$log" 2>&1 || {
  grep -aE 'error:|warning:' "$log" | sort -u >&2 || true
  echo "clang-tidy: naming rule broken (whole log: $log)" >&2
  exit 1
}
rm -f "$log"
echo "style checks passed" >&2
