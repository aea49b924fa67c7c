#!/usr/bin/env bash
# Opening the History window to its first full paint with five years of yearly documents
# stored (about 1,300 fixings x 5 chosen currencies), on Qt's offscreen platform, Release.
#   bench/run-history-window.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# The memory benchmark's build: the same options, with the tray program (build/bench has none).
cmake -S . -B build/bench-memory -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=ON >/dev/null
cmake --build build/bench-memory --target pelivar_bench_history_window >/dev/null
# The offscreen platform's notes (no raise(), no runtime folder) are left out.
QT_QPA_PLATFORM=offscreen build/bench-memory/bin/pelivar_bench_history_window "$@" 2> >(grep -v 'raise()\|XDG_RUNTIME_DIR' >&2)
