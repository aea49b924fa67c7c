#!/usr/bin/env bash
# The History window with twenty years of yearly documents stored, on Qt's offscreen platform,
# Release: opening to the end of the first paint event (five years shown, about 1,300 fixings a
# chart, 5 or 38 currencies chosen; one month), then a repaint, a hover and a wheel notch of the
# open window (bench/HistoryWindowBench.cpp).
#   bench/run-history-window.sh [--benchmark_filter=...]
set -euo pipefail
cd "$(dirname "$0")/.."
# The memory benchmark's build: the same options, with the tray program (build/bench has none).
cmake -S . -B build/bench-memory -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=ON >/dev/null
cmake --build build/bench-memory --target pelivar_bench_history_window >/dev/null
# The offscreen platform's notes (no raise(), no runtime folder) are left out.
QT_QPA_PLATFORM=offscreen build/bench-memory/bin/pelivar_bench_history_window "$@" 2> >(grep -v 'raise()\|XDG_RUNTIME_DIR' >&2)
