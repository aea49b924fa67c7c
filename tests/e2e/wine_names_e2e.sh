#!/usr/bin/env bash
# pelivar-rates.exe under wine64 with the program folder under a Romanian user name, in the
# Western (1252) and the Central European (1250) code page, neither of which has S or T with
# comma below:
#  - under C:\users\Ștefan and C:\users\Ionuț a fetch from the loopback bank stores the day's
#    document, --history stores the yearly documents, and exval.ini is read back (its currencies
#    are the ones shown);
#  - the companion speaks the display language Wine takes from the locale: its caption is
#    English under en_US, Romanian under ro_RO;
#  - under C:\users\Ştefan (cedilla) nothing goes to C:\users\Stefan, another user's folder;
#  - a folder too long for the files it must hold is named as the cause, and nothing is written
#    to any other folder; the tray program says so in a message box at its start (screenshot).
# The folder is the prefix's own setting (the user's shell folders, AppData), put back at the end.
# Usage: wine_names_e2e.sh <pelivar-rates.exe> <Pelivar.exe> [<artefacts folder>]
# WINEPREFIX names a prepared prefix, DISPLAY the X server its windows go to; wine64 runs from
# PATH or /usr/lib/wine.
set -euo pipefail
usage="usage: wine_names_e2e.sh <pelivar-rates.exe> <Pelivar.exe> [artefacts]"
companion=$(realpath "${1:?$usage}")
program=$(realpath "${2:?$usage}")
artefacts=${3:-$(dirname "$companion")/../artefacts/wine-names}
here=$(cd "$(dirname "$0")/../.." && pwd)
: "${WINEPREFIX:?set WINEPREFIX to a prepared Wine prefix}"
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY LC_ALL
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
mkdir -p "$artefacts"

failures=0
fail() { echo "wine-names: FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "wine-names: $*"; }

rates_port=$(grep -aoE 'http://127\.0\.0\.1:[0-9]+/nbrfxrates\.xml' "$companion" | head -n1 |
    sed -E 's/.*:([0-9]+)\/.*/\1/' || true)
if [ -z "$rates_port" ]; then
    note "the program's address is not on 127.0.0.1: skipped"
    exit 0
fi

shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
saved=$("$wine" reg query "$shell_folders" /v AppData 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *AppData *REG_[A-Z_]* *//p')
bank_pid=
program_pid=
cleanup() {
    [ -n "$bank_pid" ] && kill "$bank_pid" 2>/dev/null || true
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    if [ -n "$saved" ]; then
        "$wine" reg add "$shell_folders" /v AppData /t REG_EXPAND_SZ /d "$saved" /f >/dev/null 2>&1 || true
    fi
}
trap cleanup EXIT

# The loopback bank on the built-in address's port; another test may hold it a while.
out=$artefacts/bank.port
for _ in $(seq 60); do
    : >"$out"
    python3 "$here/tests/support/loopback_server.py" --port "$rates_port" >"$out" 2>>"$artefacts/bank.log" &
    bank_pid=$!
    for _ in $(seq 100); do
        [ -s "$out" ] || ! kill -0 "$bank_pid" 2>/dev/null && break
        sleep 0.1
    done
    [ "$(head -n1 "$out")" = "$rates_port" ] && break
    kill "$bank_pid" 2>/dev/null || true
    bank_pid=
    sleep 2
done
[ -n "$bank_pid" ] || { fail "the loopback bank could not listen on port $rates_port"; exit 1; }
# This year's and last year's documents: a range read near New Year covers both.
python3 - "$here/tests/e2e" "$rates_port" <<'PYTHON'
import datetime, sys, urllib.request as r
sys.path.insert(0, sys.argv[1])
import tray_e2e
today = datetime.date.today()
opener = r.build_opener(r.ProxyHandler({}))
for year in (today.year - 1, today.year):
    body = tray_e2e.yearly_document(year, today).encode()
    opener.open(r.Request("http://127.0.0.1:%s/control/year?year=%d&status=200" % (sys.argv[2], year), data=body),
                timeout=10).read()
PYTHON

users=$WINEPREFIX/drive_c/users
# Runs the companion with the program folder under C:\users\$1, in the locale $2; its output and
# status in run_out and run_status.
run() {
    local name=$1 locale=$2
    shift 2
    "$wine" reg add "$shell_folders" /v AppData /t REG_EXPAND_SZ /d "C:\\users\\$name\\AppData\\Roaming" /f \
        >/dev/null 2>&1
    run_status=0
    run_out=$(LANG=$locale "$wine" "$companion" "$@" 2>&1 </dev/null | tr -d '\r') || run_status=$?
    printf '== %s %s %s (status %s)\n%s\n' "$name" "$locale" "$*" "$run_status" "$run_out" >>"$artefacts/runs.txt"
}
: >"$artefacts/runs.txt"

# en_US gives code page 1252, ro_RO 1250.
for locale in en_US.UTF-8 ro_RO.UTF-8; do
    for name in Ștefan Ionuț Ştefan; do
        folder=$users/$name/AppData/Roaming/Pelivar
        rm -rf "$users/$name" "$users/Stefan" "$users/Ionut" "$users/?tefan" "$users/Ionu?"
        mkdir -p "$folder"
        printf '[options]\r\ncurrency=USD,HUF\r\nrefreshtime=0:00:00\r\n' >"$folder/exval.ini"
        run "$name" "$locale" --refresh
        [ "$run_status" = 0 ] || fail "$name, $locale: --refresh ended with status $run_status: $run_out"
        [ -s "$folder/exrate.xml" ] || fail "$name, $locale: no exrate.xml in $folder"
        # The settings' currencies, in their order: exval.ini was read from the folder.
        grep -q '^ *1 USD=' <<<"$run_out" && grep -q '^ *1 HUF=' <<<"$run_out" && ! grep -q EUR <<<"$run_out" ||
            fail "$name, $locale: the rates shown are not exval.ini's currencies: $run_out"
        # The caption in the display language Wine takes from the locale.
        caption='Exchange rates (RON):'
        [ "$locale" = ro_RO.UTF-8 ] && caption='Cursuri de referință (RON):'
        grep -qxF "$caption" <<<"$run_out" || fail "$name, $locale: the caption is not '$caption': $run_out"
        run "$name" "$locale" --history 20
        [ "$run_status" = 0 ] || fail "$name, $locale: --history ended with status $run_status: $run_out"
        ls "$folder"/history/nbrfxrates*.xml >/dev/null 2>&1 ||
            fail "$name, $locale: no yearly document in $folder/history"
        grep -q $'^date\t100 HUF\tUSD$' <<<"$run_out" && grep -qE $'^20[0-9]{2}-[0-9]{2}-[0-9]{2}\t' <<<"$run_out" ||
            fail "$name, $locale: --history shows no rates of exval.ini's currencies: $run_out"
        for other in Stefan Ionut '?tefan' 'Ionu?'; do
            [ ! -e "$users/$other" ] || fail "$name, $locale: C:\\users\\$other was made"
        done
        rm -rf "$users/$name"
    done
done
note "stored and read under Ștefan, Ionuț and Ştefan in code pages 1252 and 1250"

# Too long for its files: 'the folder name cannot be used', and no other folder written to.
long="Ștefan\\$(printf 'x%.0s' $(seq 230))"
default_folder=$users/$(id -un)/AppData/Roaming/Pelivar
before=$(ls -la --time-style=full-iso "$default_folder" 2>/dev/null || true)
# The cause in the display language: English under en_US, Romanian under ro_RO.
for locale in en_US.UTF-8 ro_RO.UTF-8; do
    cause="the folder name cannot be used"
    [ "$locale" = en_US.UTF-8 ] || cause="numele folderului nu poate fi folosit"
    run "$long" "$locale" --refresh
    [ "$run_status" = 1 ] || fail "too long, $locale: --refresh ended with status $run_status"
    grep -qF "$cause: C:\\users\\Ștefan\\xxx" <<<"$run_out" ||
        fail "too long, $locale: the cause is not named: $run_out"
    run "$long" "$locale" --offline
    grep -qF "$cause" <<<"$run_out" ||
        fail "too long, $locale: --offline does not name the cause: $run_out"
done
# The tray program names it in a message box at its start.
if [ -n "${DISPLAY:-}" ]; then
    LANG=ro_RO.UTF-8 "$wine" "$program" >"$artefacts/pelivar.log" 2>&1 &
    program_pid=$!
    message_box() { xwininfo -root -tree | grep -E '"Pelivar": \("pelivar.exe" "pelivar.exe"\) +[0-9]{3,}x[0-9]{2,}'; }
    shown=0
    for _ in $(seq 200); do
        message_box >/dev/null && shown=1 && break
        sleep 0.1
    done
    if [ "$shown" = 1 ]; then
        sleep 0.5  # drawn
        import -window root "$artefacts/folder-too-long.png"
    else
        fail "too long: the tray program showed no message box"
    fi
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
fi
[ ! -e "$users/Ștefan" ] || fail "too long: a folder was made under C:\\users\\Ștefan"
[ "$before" = "$(ls -la --time-style=full-iso "$default_folder" 2>/dev/null || true)" ] ||
    fail "too long: the default folder $default_folder changed"
note "a folder too long for its files is named as the cause"

if [ "$failures" -gt 0 ]; then
    echo "wine-names: $failures failure(s); the runs in $artefacts/runs.txt" >&2
    exit 1
fi
note "passed"
