#!/usr/bin/env bash
# Builds everything and runs every test: unit and scenario tests, and the end-to-end tests in tmux.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
