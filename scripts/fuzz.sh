#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
#   scripts/fuzz.sh           a minute each
#   scripts/fuzz.sh 3600      an hour each
# A crash leaves its input in build/fuzz/findings/; turn it into a regular test case (a file
# among the seeds, which the test build replays).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --fuzz
seconds=${1:-60}
build=build/fuzz

CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELIVAR_FUZZ=ON \
    -DPELIVAR_GUI=OFF >/dev/null
cmake --build "$build" --target fuzz_read_rates fuzz_profile_file

mkdir -p "$build/findings" "$build/corpus/read_rates" "$build/corpus/profile"
# Seeds: the project's own documents and settings files, and the bank's documents when present.
cp tests/fixtures/*.xml "$build/corpus/read_rates/"
cp tests/fuzz/seeds/profile/* "$build/corpus/profile/"
if [ -d ../shared/fixtures/bnr ]; then cp ../shared/fixtures/bnr/*.xml "$build/corpus/read_rates/"; fi

# Each input is written to a real file; on a memory file system the flushes cost nothing.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=$(mktemp -d /dev/shm/pelivar-fuzz.XXXXXX)
    export TMPDIR
    trap 'rm -rf "$TMPDIR"' EXIT
fi

run() {
    local target=$1 corpus=$2
    echo "fuzzing $target for ${seconds}s"
    "$build/bin/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$target-" -print_final_stats=1 "$build/corpus/$corpus" \
        2>"$build/$target.log" || { tail -n 40 "$build/$target.log"; return 1; }
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$target.log" | tail -n 2
}
run fuzz_read_rates read_rates
run fuzz_profile_file profile
