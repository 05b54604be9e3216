#!/usr/bin/env bash
# Builds everything and runs every test: unit and scenario tests, and the end-to-end tests in tmux.
# TELVANIX_WERROR=ON (as CI sets it) makes every compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVANIX_TESTS=ON -DTELVANIX_WERROR="${TELVANIX_WERROR:-OFF}"
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
