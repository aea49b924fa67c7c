#!/usr/bin/env bash
# One table of the figures users feel, each measured in this run next to its reference.
# Runs the other bench scripts (Release builds) and prints a Markdown table for docs/PERFORMANCE.md.
#   bench/report.sh                  (about ten minutes on a fresh clone, most of it building)
#   PELIVAR_BENCH_IDLE_SECONDS=300 bench/report.sh
# The loopback bank of run-gui.sh listens on a fixed port: as root the report runs in a network
# namespace of its own, so that another run or a test on this machine cannot answer for it.
# When a step fails its logs stay, and the report says where.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ] && [ -z "${PELIVAR_BENCH_NETNS:-}" ] && unshare -n true 2>/dev/null; then
    exec env PELIVAR_BENCH_NETNS=1 unshare -n bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
export PELIVAR_BENCH_IDLE_SECONDS=${PELIVAR_BENCH_IDLE_SECONDS:-60}
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
logs=$(mktemp -d)
trap 'status=$?; if [ $status = 0 ]; then rm -rf "$logs"; else echo "report: failed; the logs are in $logs" >&2; fi' EXIT

field() { sed -n "s/$2/\\1/p" "$logs/$1" | head -n 1; }
document=../shared/fixtures/bnr/daily_2024-09-23_38rates_crlf.xml
[ -f "$document" ] || document=tests/fixtures/three-rates.xml

echo "measuring the reader..." >&2
PELIVAR_BENCH_FILTER='RatesCaption/daily' bench/run-reader.sh >"$logs/reader" 2>&1
"$python" bench/reference_reader.py "$document" >"$logs/python"
echo "measuring a 5 MB fetch..." >&2
bench/run-fetch.sh 11 >"$logs/fetch" 2>&1
echo "measuring the tray program's idle memory beside a bare Qt tray program..." >&2
bench/run-memory.sh >"$logs/memory" 2>&1
echo "measuring the History window (20 years stored)..." >&2
bench/run-history-window.sh >"$logs/history_window" 2>&1
echo "measuring --history over 100 years, 5 and 38 currencies..." >&2
bench/run-history-scale.sh >"$logs/history_scale" 2>&1
echo "measuring the tray program under Xvfb (about $((PELIVAR_BENCH_IDLE_SECONDS + 40)) s)..." >&2
bench/run-gui.sh >"$logs/gui" 2>&1

echo "building the programs for their sizes..." >&2
cmake --preset release >/dev/null
cmake --build --preset release --target pelivar pelivar-rates >/dev/null
stripped_kib() {
    [ -f "$1" ] || { echo "n/a"; return; }
    local copy="$logs/$(basename "$1")"
    cp "$1" "$copy" && "${2:-strip}" "$copy" && echo "$(stat -c %s "$copy") B"
}
linux_tray=$(stripped_kib build/release/bin/pelivar)
linux_cli=$(stripped_kib build/release/bin/pelivar-rates)
windows_tray=n/a
windows_cli=n/a
if command -v i686-w64-mingw32-g++-win32 >/dev/null && [ -f cmake/mingw-i686.cmake ]; then
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 --target pelivar pelivar-rates >/dev/null
    windows_tray=$(stripped_kib build/win32/bin/Pelivar.exe i686-w64-mingw32-strip)
    windows_cli=$(stripped_kib build/win32/bin/pelivar-rates.exe i686-w64-mingw32-strip)
fi

reader=$(field reader '^RatesCaption\/daily_median *\([0-9.]* us\).*')
python_us="$(cat "$logs/python") us"
click=$(field gui '^left click to pop-up mapped (X events).*again while shown: median \([0-9.]* ms\).*')
click_first=$(field gui '^left click to pop-up mapped (X events), first: \([0-9.]* ms\);.*')
click_bare=$(field gui '^bare Xlib pop-up.*again: median \([0-9.]* ms\).*')
click_bare_qt=$(field gui '^bare Qt tray, click.*again: median \([0-9.]* ms\).*')
ratio_click=$(field gui '^click to pop-up ratio: \(.*\)$')
ratio_click_qt=$(field gui '^click to pop-up ratio to the bare Qt tray: \(.*\)$')
click_due=$(field gui '^left click to pop-up mapped with a fetch due.*then: median \([0-9.]* ms\).*')
start=$(field gui '^start to icon in the tray (X events): median \([0-9.]* ms\).*')
start_bare=$(field gui '^bare Qt tray, start to icon (X events): median \([0-9.]* ms\).*')
ratio_start=$(field gui '^start to icon ratio: \(.*\)$')
wakeups=$(field gui '^idle, pop-up hidden, [0-9]* s: \([0-9.]*\) context switches per minute.*')
tick=$(field gui '^slide overall: .*, \([0-9.]* ms\) per tick')
fetch=$(field fetch '^median DownloadFile: \([0-9.]* ms\).*')
stream=$(field fetch '^median transfer to disk: \([0-9.]* ms\)')
curl=$(field fetch '^median curl -s -o: *\([0-9.]* ms\).*')
growth=$(field fetch '^peak RSS growth while streaming: \(.*\)$')
growth_library=$(field fetch '^peak RSS growth from loading the HTTP library: \(.*\)$')
ratio_fetch=$(field fetch '^ratio transfer \/ curl: \(.*\)$')
rss_pelivar=$(field memory '^pelivar *idle resident memory: median \([0-9.]* MiB\).*')
rss_bare=$(field memory '^bare Qt tray *idle resident memory: median \([0-9.]* MiB\).*')
ratio_memory=$(field memory '^ratio: \(.*\)$')
history_median() { field history_window "^BM_$1\\/[^ ]*_median *\\([0-9.]* ms\\).*"; }
history_years=$(history_median OpenFiveYears)
history_month=$(history_median OpenOneMonth)
history_all=$(history_median OpenFiveYearsAll)
history_repaint=$(history_median RepaintFiveYearsAll)
history_hover=$(history_median HoverFiveYearsAll)
history_wheel=$(history_median WheelFiveYearsAll)
scale_five=$(field history_scale '^5 currencies: \(.*\)$')
scale_all=$(field history_scale '^38 currencies: \(.*\)$')
ratio_scale=$(field history_scale '^time per value, 38 \/ 5 currencies: \(.*\)$')
growth_check=$(field fetch "^peak RSS growth with DownloadFile's document check: \\(.*\\)$")

cat <<TABLE
Measured $(date -u +%Y-%m-%d) on $(uname -m), $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1), load $(cut -d' ' -f1 /proc/loadavg).

| What users feel | Pelivar | Reference |
|---|---|---|
| Click to text: \`ReadRates\` + caption, bank's daily document (median) | ${reader/us/µs} | Python ElementTree, same text: ${python_us/us/µs} |
| Left click to pop-up mapped, no fetch (median, X events) | $click (first: $click_first; a fetch due: $click_due) | bare Xlib pop-up: $click_bare, ratio $ratio_click; bare Qt 6 tray: $click_bare_qt, ratio $ratio_click_qt; goal 1.2 |
| Start to icon in the tray (median, X events) | $start | bare Qt 6 tray: $start_bare; ratio $ratio_start, goal 1.15 |
| History window, 20 years stored, five years shown (~1,300 fixings a chart): opening to the end of the first paint, 38 currencies (median) | $history_all (5 currencies: $history_years; 1 month: $history_month) | goal: 50 ms |
| History window open, five years x 38 currencies: repaint / hover / wheel notch, each to the end of its paint (median) | $history_repaint / $history_hover / $history_wheel | goal: 4 ms hover, 8 ms notch |
| Slide tick | $tick | 10 ms |
| Resident memory, idle (side by side) | $rss_pelivar | bare Qt 6 tray program (bench/BareTray.cpp): $rss_bare; ratio $ratio_memory, goal 1.15 |
| Wake-ups per minute, idle, pop-up hidden | $wakeups | none besides the 10-minute timer |
| 5 MB fetch to disk (median) | $stream transfer, $fetch with the document check | \`curl -s -o\`: $curl; ratio $ratio_fetch, goal 1.1 |
| Memory growth during a 5 MB fetch | $growth streaming; $growth_check with the document check; $growth_library once, loading the HTTP library at the first fetch | goal: under 2 MB |
| \`pelivar-rates --offline --history 36525\`, 101 yearly documents, 38 currencies chosen | $scale_all | 5 chosen: $scale_five; time per value ratio $ratio_scale, goal 1.5; peak memory goal 10 MiB |
| Stripped size, Linux x86_64: \`pelivar\` / \`pelivar-rates\` | $linux_tray / $linux_cli | |
| Stripped size, Windows i686: \`Pelivar.exe\` / \`pelivar-rates.exe\` | $windows_tray / $windows_cli | goal: 300,000 B / 160,000 B |
TABLE
