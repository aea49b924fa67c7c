#!/usr/bin/env bash
# Fetches a 5 MB rates document from the loopback test server through the program's own
# fetch (DownloadFile) and with `curl -s -o`, in the same run, and prints the medians, their
# ratio and how far the program's peak resident size grew while the body streamed to disk.
#   bench/run-fetch.sh [count]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-15}
build=build/bench-fetch
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELIVAR_BENCH=ON -DPELIVAR_GUI=OFF >/dev/null
cmake --build "$build" --target pelivar_bench_fetch >/dev/null

work=$(mktemp -d)
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
"$python" tests/support/loopback_server.py >"$work/port" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
url="http://127.0.0.1:$(head -n1 "$work/port")/mode/large"
curl -s -o /dev/null "$url"  # the server builds the document once; keep that out of the figures

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }

echo "== pelivar: $count transfers, then $count DownloadFile calls, of $url"
"$build/bin/pelivar_bench_fetch" "$url" "$count" "$work" | tee "$work/program"
program=$(sed -n 's/^fetch [0-9]*: \([0-9.]*\) ms$/\1/p' "$work/program" | median)
stream=$(sed -n 's/^stream [0-9]*: \([0-9.]*\) ms$/\1/p' "$work/program" | median)

echo "== curl -s -o, $count fetches"
for i in $(seq "$count"); do
    start=$(date +%s%N)
    curl -s -o "$work/curl.xml" "$url"
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 ))" | awk '{ printf "%.2f\n", $1 / 1000 }'
done >"$work/curl"
curl_median=$(median <"$work/curl")
echo "body: $(stat -c %s "$work/curl.xml") bytes"

echo "== summary"
echo "median transfer to disk: $stream ms"
echo "median DownloadFile: $program ms (transfer, document check, swap)"
echo "median curl -s -o:   $curl_median ms (process start included)"
awk -v a="$stream" -v b="$curl_median" 'BEGIN { printf "ratio transfer / curl: %.2f\n", a / b }'
awk -v a="$program" -v b="$curl_median" 'BEGIN { printf "ratio DownloadFile / curl: %.2f\n", a / b }'
grep '^peak RSS' "$work/program"
