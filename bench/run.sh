#!/usr/bin/env bash
# Builds the program for speed and runs the benchmark beside less and dialog.
# Arguments go to bench.py (for example --runs 9, --json FILE, --markdown FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v dialog >/dev/null || ! command -v less >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && $sudo apt-get install -y -qq dialog less >/dev/null
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVANIX_TESTS=OFF >/dev/null
cmake --build build-bench --target telvanix >/dev/null
exec python3 bench/bench.py "$@" build-bench/telvanix
