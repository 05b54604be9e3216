#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (60 seconds unless given), on a
# working copy of its seed corpus:
#   fuzz/run.sh [SECONDS] [TARGET...]      TARGET: keys, options, readings, logs, profile, zone (all by default)
# An input that crashes or breaks a rule lands in build-fuzz/ as crash-*; replay one with
#   build-fuzz/fuzz/telvanix_readings_fuzz build-fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(keys options readings logs profile zone)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTELVANIX_FUZZ=ON -DTELVANIX_TESTS=OFF >/dev/null
for target in "${targets[@]}"; do
  case $target in
    keys) binary=telvanix_fuzz corpus=corpus
          # Key streams of any length up to 1024 from the start: the deeper screens need long ones.
          flags=(-max_len=1024 -len_control=0 -dict="$PWD/fuzz/keys.dict") ;;
    options) binary=telvanix_options_fuzz corpus=options_corpus flags=(-max_len=512 -dict="$PWD/fuzz/options.dict") ;;
    readings) binary=telvanix_readings_fuzz corpus=readings_corpus flags=(-max_len=4096 -dict="$PWD/fuzz/readings.dict") ;;
    # Seeds: the project's own station logs, each behind the byte that picks the profile it is read through.
    logs) binary=telvanix_log_fuzz corpus=log_corpus flags=(-max_len=4096)
          mkdir -p build-fuzz/logs "build-fuzz/$corpus"
          python3 tests/fixtures/make_logs.py build-fuzz/logs
          for seed in 0:wide_units.csv 1:semicolon.csv 2:long.csv 3:2025-03-09.csv; do
            { printf "\\x0${seed%%:*}"; cat "build-fuzz/logs/${seed#*:}"; } > "build-fuzz/$corpus/${seed#*:}"
          done
          printf '\x04T,Tx,S,Q,E,O,P\nTS,,,,,,kW\n,,,,,,Avg\n2026-03-05 06:00:00,main,1,G,0,-360,1.0\n' \
            > "build-fuzz/$corpus/own_clock.csv"
          printf '\x050,1.0\n60,1.1\n3600,0.9\n' > "build-fuzz/$corpus/elapsed.csv" ;;
    # Seeds: the project's example profiles beside the ones kept in the corpus.
    profile) binary=telvanix_profile_fuzz corpus=profile_corpus flags=(-max_len=4096)
             mkdir -p "build-fuzz/$corpus"
             cp doc/profiles/*.toml tests/fixtures/logs/*.toml "build-fuzz/$corpus/" ;;
    # Seeds: a zone of the system's database beside the ones kept in the corpus.
    zone) binary=telvanix_zone_fuzz corpus=zone_corpus flags=(-max_len=4096)
          mkdir -p "build-fuzz/$corpus"
          cp /usr/share/zoneinfo/America/Chicago "build-fuzz/$corpus/chicago" ;;
    *) echo "fuzz/run.sh: unknown target $target (keys, options, readings, logs, profile, zone)" >&2; exit 2 ;;
  esac
  cmake --build build-fuzz --target "$binary"
  mkdir -p "build-fuzz/$corpus"
  if [ -d "fuzz/$corpus" ]; then cp -n fuzz/"$corpus"/* "build-fuzz/$corpus/"; fi
  echo "== $target: $seconds s"
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/fuzz/$binary" -max_total_time="$seconds" -timeout=10 "${flags[@]}" \
    -artifact_prefix="$PWD/build-fuzz/" -print_final_stats=1 "$PWD/build-fuzz/$corpus"
done
