#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts the tray program.
# Without a graphical session it prints the rates with the terminal companion instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
bin=build/release/bin

# A first run (no stored document, no folder of its own in the settings) fetches the rates at
# once rather than waiting for the daily refresh time, so a newcomer sees rates.
folder="${XDG_CONFIG_HOME:-${HOME:-}/.config}/Pelivar"
first_run=
if [ ! -e "$folder/exrate.xml" ] && ! grep -qis '^[[:space:]]*path[[:space:]]*=' "$folder/exval.ini"; then
    first_run=1
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$bin/pelivar" ]; then
    if [ -n "$first_run" ]; then
        echo "First run: fetching the rates now." >&2
        "$bin/pelivar-rates" --refresh >/dev/null || true
    fi
    exec "$bin/pelivar" "$@"
fi
echo "No graphical session here: showing the rates in the terminal instead." >&2
if [ -n "$first_run" ] && [ $# -eq 0 ]; then
    exec "$bin/pelivar-rates" --refresh
fi
exec "$bin/pelivar-rates" "$@"
