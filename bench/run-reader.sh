#!/usr/bin/env bash
# Builds Release and prints the medians of reading the stored document into the pop-up caption
# (ReadRates, RatesCaption) and of the bare document load, for the bank's daily document and a
# 20,000-entry one. Extra arguments go to Google Benchmark.
#   bench/run-reader.sh [--benchmark_filter=...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=OFF >/dev/null
cmake --build "$build" --target pelivar_bench_reader >/dev/null
"$build/bin/pelivar_bench_reader" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_filter="${PELIVAR_BENCH_FILTER:-.}" "$@" 2>&1 | grep -E '^(Benchmark|-+$|.*_median)'
