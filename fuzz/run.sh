#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (60 seconds unless given), on a
# working copy of the seed corpus. An input that crashes or breaks a rule lands in build-fuzz/ as
# crash-*; replay one with  build-fuzz/fuzz/telvanix_fuzz build-fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTELVANIX_FUZZ=ON -DTELVANIX_TESTS=OFF >/dev/null
cmake --build build-fuzz --target telvanix_fuzz
mkdir -p build-fuzz/corpus
cp -n fuzz/corpus/* build-fuzz/corpus/
# Key streams of any length up to 1024 from the start: the deeper screens need long ones.
ASAN_OPTIONS=detect_leaks=1 build-fuzz/fuzz/telvanix_fuzz -max_total_time="$seconds" -timeout=10 \
  -max_len=1024 -len_control=0 \
  -dict="$PWD/fuzz/keys.dict" -artifact_prefix="$PWD/build-fuzz/" -print_final_stats=1 \
  "$PWD/build-fuzz/corpus"

# The log reader, with the project's own station logs as seeds, each behind the byte that picks the
# profile it is read through.
cmake --build build-fuzz --target telvanix_log_fuzz
mkdir -p build-fuzz/logs build-fuzz/log-corpus
python3 tests/fixtures/make_logs.py build-fuzz/logs
for seed in 0:wide_units.csv 1:semicolon.csv 2:long.csv 3:2025-03-09.csv; do
  { printf "\\x0${seed%%:*}"; cat "build-fuzz/logs/${seed#*:}"; } > "build-fuzz/log-corpus/${seed#*:}"
done
ASAN_OPTIONS=detect_leaks=1 build-fuzz/fuzz/telvanix_log_fuzz -max_total_time="$seconds" -timeout=10 \
  -max_len=4096 -artifact_prefix="$PWD/build-fuzz/log-" -print_final_stats=1 "$PWD/build-fuzz/log-corpus"
