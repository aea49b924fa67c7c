#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts the tray program.
# Without a graphical session it prints the rates with the terminal companion instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release
bin=build/release/bin
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$bin/pelivar" ]; then
    exec "$bin/pelivar" "$@"
fi
echo "No graphical session here: showing the rates in the terminal instead." >&2
exec "$bin/pelivar-rates" "$@"
