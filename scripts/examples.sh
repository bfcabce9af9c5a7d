#!/usr/bin/env bash
# Runs relvet on the bundled example releases: some pass, some fail on purpose, and the
# reports say why. Usage: scripts/examples.sh [build folder]
set -u
cd "$(dirname "$0")/.."
bin="${1:-build}/bin/relvet"
status=0

echo "== relvet check -r examples"
"$bin" check -r examples || status=1

echo
echo "== relvet sfv -r examples"
"$bin" sfv -r examples || status=1

if "$bin" validate --help >/dev/null 2>&1; then
  echo
  echo "== relvet validate examples/*"
  "$bin" validate examples/* || status=1
fi

echo
echo "(exit status $status: the broken examples are meant to fail)"
