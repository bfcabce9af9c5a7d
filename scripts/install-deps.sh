#!/usr/bin/env bash
# Installs every Debian 12 package relvet needs to build, test, fuzz and benchmark.
# Safe to run again: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential g++ cmake pkg-config git python3 python3-yaml
  libisal-dev libre2-dev libfmt-dev nlohmann-json3-dev libyaml-dev
  libutf8proc-dev libgoogle-perftools-dev libcurl4-openssl-dev libssl-dev libarchive-dev libsqlite3-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang-16 libclang-rt-16-dev clang-format-14 clang-tidy-16
  rhash cksfv 7zip unzip zip
  zsh fish
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
