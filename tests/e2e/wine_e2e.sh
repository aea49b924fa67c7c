#!/usr/bin/env bash
# The Windows tray program end to end under wine64, on Xvfb with the trayer tray host:
#  - the icon is embedded in the tray (and how long that took from the start),
#  - a left click shows the pop-up above the pointer, 10 pixels up, on the screen, with the rates,
#    and it slides down to the click's height and goes,
#  - the menu's History ("h") opens the history window with a chart per currency, drawn from
#    the stored yearly documents;
#  - a right click opens the menu, also with the pop-up sliding over the icon; Exit ("e") ends the program, the icon goes and exval.ini
#    holds "currency" and "refreshtime";
#  - against a bank that takes the connection and says nothing (when the program's address is
#    on 127.0.0.1), a click with a fetch due shows the stored rates at once, the menu opens, and
#    Exit ends the fetch and the program, with the settings written and no temporary file left;
#    so it does while the History window waits for a yearly document the bank holds up;
#  - taskkill without /F ends the program with its settings written, and a new start shows an icon;
#  - started while no tray is there, the program docks its icon once a tray appears, and a
#    second start shows the running program's pop-up and ends with status 0;
#  - pelivar-rates.exe --offline prints what the Linux companion prints for the project's
#    fixtures and the bank's documents (when a Linux companion is given).
# Usage: wine_e2e.sh <Pelivar.exe> <pelivar-rates.exe> [<Linux pelivar-rates>] [<artefacts folder>]
# WINEPREFIX names a prepared prefix; wine64 and wineserver run from PATH or /usr/lib/wine.
set -euo pipefail
program=$(realpath "${1:?usage: wine_e2e.sh <Pelivar.exe> <pelivar-rates.exe> [<Linux pelivar-rates>] [artefacts]}")
companion=$(realpath "${2:?the Windows pelivar-rates.exe}")
linux_companion=${3:-}
artefacts=${4:-$(dirname "$program")/../artefacts/wine-e2e}
here=$(cd "$(dirname "$0")/../.." && pwd)
: "${WINEPREFIX:?set WINEPREFIX to a prepared Wine prefix}"
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
mkdir -p "$artefacts"

failures=0
fail() { echo "wine-e2e: FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "wine-e2e: $*"; }
now_ms() { date +%s%3N; }
# Polls a command until it succeeds or the time (seconds) is up.
wait_for() {
    local seconds=$1
    shift
    local deadline=$(($(now_ms) + seconds * 1000))
    until "$@"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# A display of our own.
display=
for n in $(seq 90 140); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "wine-e2e: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
wait_for 20 xdpyinfo >/dev/null 2>&1 || { echo "wine-e2e: Xvfb did not start" >&2; exit 1; }
has_tray() { xwininfo -root -tree | grep -q '"panel": ("panel" "trayer")'; }
start_tray() {
    trayer --edge bottom --align right --height 32 --SetDockType true --transparent false >/dev/null 2>&1 &
    trayer_pid=$!
    pids+=($trayer_pid)
    wait_for 20 has_tray || { echo "wine-e2e: trayer did not start" >&2; exit 1; }
}
start_tray

# The program's folder in the prefix, with a stored document dated after today: no fetch.
appdata=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming
folder=$appdata/Pelivar
rm -rf "$folder"
mkdir -p "$folder"
cat >"$folder/exrate.xml" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<DataSet xmlns="http://www.bnr.ro/xsd">
  <Header><Publisher>National Bank of Romania</Publisher><PublishingDate>2099-01-01</PublishingDate></Header>
  <Body>
    <Subject>Reference rates</Subject>
    <OrigCurrency>RON</OrigCurrency>
    <Cube date="2099-01-01">
      <Rate currency="EUR">4.9771</Rate>
      <Rate currency="HUF" multiplier="100">1.2345</Rate>
      <Rate currency="USD">4.6123</Rate>
    </Cube>
  </Body>
</DataSet>
EOF
printf '[options]\r\ncurrency=EUR,USD,HUF\r\nrefreshtime=0:00:00\r\n' >"$folder/exval.ini"
# This year's and last year's documents, as the Linux end-to-end test writes them.
mkdir -p "$folder/history"
python3 - "$here/tests/e2e" "$folder/history" <<'PYTHON'
import datetime, os, sys
sys.path.insert(0, sys.argv[1])
import tray_e2e
today = datetime.date.today()
for year in (today.year - 1, today.year):
    with open(os.path.join(sys.argv[2], "nbrfxrates%d.xml" % year), "w") as f:
        f.write(tray_e2e.yearly_document(year, today))
PYTHON

# The tray icon: a window of explorer.exe (Wine's tray) embedded in trayer's panel.
icon_geometry() {
    xwininfo -root -tree | sed -n '/"panel": ("panel" "trayer")/,/"trayer": ("trayer"/p' |
        grep '("explorer.exe" "explorer.exe")' | grep -v ' 1x1+' | head -n1 |
        sed -E 's/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/'
}
has_icon() { [ -n "$(icon_geometry)" ]; }
# Starts the program in the background; program_pid names it.
start_program() {
    "$wine" "$program" >>"$artefacts/pelivar.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
}
# Rests the pointer on the middle of the icon (clicks closer together than 0.7 s would arrive as
# a double click).
point_at_icon() {
    read -r icon_w icon_h icon_x icon_y <<<"$(icon_geometry)"
    xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2))
    sleep 0.7
}

started=$(now_ms)
: >"$artefacts/pelivar.log"
start_program
if ! wait_for 60 has_icon; then
    fail "the icon did not appear in the tray"
    exit 1
fi
note "icon in the tray $(($(now_ms) - started)) ms after the start"
read -r icon_w icon_h icon_x icon_y <<<"$(icon_geometry)"
click_x=$((icon_x + icon_w / 2))
click_y=$((icon_y + icon_h / 2))

# The pop-up's window text is its rates, which a screen reader reads.
popup_id() { xwininfo -root -tree | grep -E '"(Exchange rates \(RON\):|Nu sunt date)[^"]*": \("pelivar.exe"' | awk '{print $1}' | head -n1; }
popup_state() { xwininfo -id "$(popup_id)" 2>/dev/null | awk -F': *' '/Map State/ {print $2}'; }
popup_shown() { [ "$(popup_state)" = IsViewable ]; }
popup_hidden() { [ "$(popup_state)" = IsUnMapped ]; }
popup_value() { xwininfo -id "$(popup_id)" | awk -F': *' -v key="$1" '$1 ~ key {print $2}' | head -n1; }

# The screen into a file; the number of colours in a part of it.
colours_in() { convert "$1" -crop "$2" +repage -format %k info:; }
# Whether the pop-up at the geometry shows its text, with the screen into the file.
popup_drawn() {
    import -window root "$1"
    [ "$(colours_in "$1" "$2")" -gt 8 ]
}

# Left click: the pop-up above the pointer.
popup_geometry=
xdotool mousemove "$click_x" "$click_y"
wait_for 5 sh -c "xdotool getmouselocation | grep -q 'x:$click_x y:$click_y '" || true
xdotool click 1
if wait_for 20 popup_shown; then
    left=$(popup_value "Absolute upper-left X")
    top=$(popup_value "Absolute upper-left Y")
    width=$(popup_value "Width")
    height=$(popup_value "Height")
    note "pop-up ${width}x${height} at $left,$top for a click at $click_x,$click_y"
    # Centred on the click where it fits, else moved sideways: on the screen, over the click.
    [ "$left" -ge 0 ] && [ $((left + width)) -le 1024 ] || fail "pop-up from x $left to $((left + width)) is not on the 1024 px screen"
    [ "$left" -le "$click_x" ] && [ "$click_x" -lt $((left + width)) ] || fail "pop-up from x $left to $((left + width)) is not over the click at x $click_x"
    [ "$top" -eq $((click_y - height - 10)) ] || fail "pop-up top $top, expected $((click_y - height - 10))"
    popup_geometry="${width}x${height}+${left}+${top}"
    wait_for 3 popup_drawn "$artefacts/popup.png" "$popup_geometry" ||
        fail "the pop-up shows only $(colours_in "$artefacts/popup.png" "$popup_geometry") colours: no text drawn"
    # Five seconds' hold, then one pixel per step down to the click's height, then gone.
    if wait_for 30 popup_hidden; then
        slid_top=$(popup_value "Absolute upper-left Y")
        [ "$slid_top" -eq "$click_y" ] || fail "the slide ended at $slid_top, expected $click_y"
    else
        fail "the pop-up did not go away"
    fi
else
    fail "no pop-up after a left click"
fi

# Right click: the menu, a window of its own.
menu_windows() {
    xwininfo -root -tree | grep '(has no name): ("pelivar.exe" "pelivar.exe")' | grep -v ' 1x1+' |
        awk '{print $1}' | while read -r id; do
            xwininfo -id "$id" | grep -q 'IsViewable' && echo "$id"
        done
}
has_menu() { [ -n "$(menu_windows)" ]; }

# Sliding down to the icon, the pop-up comes to lie over it: a right click there then opens the
# menu as on the bare icon.
over_click() {
    local top height
    top=$(popup_value "Absolute upper-left Y") && height=$(popup_value Height) &&
        [ "$top" -lt "$click_y" ] && [ $((top + height)) -gt "$click_y" ] && popup_shown
}
point_at_icon
xdotool click 1
if wait_for 20 popup_shown && wait_for 20 over_click; then
    xdotool click 3
    if wait_for 5 has_menu; then
        import -window root "$artefacts/menu-during-slide.png"
        popup_hidden || fail "the pop-up stayed up with the menu opened during its slide"
        xdotool key Escape
        menu_gone() { ! has_menu; }
        wait_for 10 menu_gone || fail "the menu opened during the slide stayed after Escape"
    else
        fail "no menu after a right click on the icon with the pop-up sliding over it"
    fi
else
    fail "the pop-up did not come to lie over the icon as it slid"
fi

# History: the window with one chart per currency, worked with the keyboard and closed by Esc.
history_id() { xwininfo -root -tree | grep '"Pelivar - History": ("pelivar.exe"' | awk '{print $1}' | head -n1; }
history_shown() { [ -n "$(history_id)" ] && xwininfo -id "$(history_id)" | grep -q IsViewable; }
# Pixels of the charts' line colour (0, 90, 170) in the window.
series_pixels() {
    local id=$1 geometry
    geometry=$(xwininfo -id "$id" | awk -F': *' '/Width/ {w=$2} /Height/ {h=$2} /Absolute upper-left X/ {x=$2}
        /Absolute upper-left Y/ {y=$2} END {print w "x" h "+" x "+" y}')
    import -window root "$artefacts/history.png"
    convert "$artefacts/history.png" -crop "$geometry" +repage -depth 8 txt:- | grep -c '#005AAA' || true
}
charts_drawn() { [ "$(series_pixels "$(history_id)")" -gt 600 ]; }
sleep 0.7  # clicks closer together arrive as a double click
xdotool click 3
if wait_for 20 has_menu; then
    xdotool key h
    if wait_for 20 history_shown; then
        wait_for 20 charts_drawn || fail "the history window shows no charts: $artefacts/history.png"
        note "history window $(xwininfo -id "$(history_id)" | awk -F': *' '/Width/ {w=$2} /Height/ {print w "x" $2}'), $(series_pixels "$(history_id)") chart pixels"
        cp "$artefacts/history.png" "$artefacts/history-96dpi.png"
        # The keyboard alone: Tab twice from the chosen "1 month" to "1 year", Space presses it
        # (the chosen button, in the charts' colour, moves right); Esc closes the window.
        chosen_x() {
            local id=$1 geometry
            geometry=$(xwininfo -id "$id" | awk -F': *' '/Width/ {w=$2} /Absolute upper-left X/ {x=$2}
                /Absolute upper-left Y/ {y=$2} END {print w "x16+" x "+" y + 9}')
            import -window root "$artefacts/history-keys.png"
            convert "$artefacts/history-keys.png" -crop "$geometry" +repage -depth 8 txt:- |
                awk -F'[,:]' '/#005AAA/ {sum += $1; n++} END {print n ? int(sum / n) : -1}'
        }
        month_x=$(chosen_x "$(history_id)")
        # With no window manager nothing hands the new window the keyboard: the test does, as a
        # window manager would (the pointer stays where it is).
        xdotool windowfocus --sync "$(history_id)" 2>/dev/null || true
        xdotool key Tab Tab space
        year_chosen() { [ "$(chosen_x "$(history_id)")" -gt $((month_x + 40)) ]; }
        wait_for 20 year_chosen || fail "Tab, Tab, Space did not choose 1 year: $artefacts/history-keys.png"
        xdotool key Escape
        history_gone() { ! history_shown; }
        wait_for 20 history_gone || fail "Esc did not close the History window"
    else
        fail "no history window after the menu's History"
    fi
else
    fail "no menu after a right click"
fi

sleep 0.7
xdotool click 3
if wait_for 20 has_menu; then
    import -window root "$artefacts/menu.png"
    xdotool key e
else
    fail "no menu after a right click"
    kill "$program_pid" 2>/dev/null || true
fi

# Exit: the program ends, the icon goes, the settings are written.
exited() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_for 20 exited || fail "the program did not end after Exit"
no_icon() { ! has_icon; }
# Right-clicks the icon and chooses Exit; notes how long after the key the icon went and the
# program ended. $1 says when, for the messages.
exit_by_menu() {
    local when=$1 pressed icon_gone
    point_at_icon
    xdotool click 3
    wait_for 20 has_menu || { fail "no menu after a right click $when"; return; }
    pressed=$(now_ms)
    xdotool key e
    wait_for 15 no_icon || true
    icon_gone=$(($(now_ms) - pressed))
    wait_for 15 exited || fail "the program did not end after Exit $when"
    note "Exit $when: the icon went $icon_gone ms and the program ended $(($(now_ms) - pressed)) ms after the key"
}
wait_for 10 no_icon || fail "the icon stayed in the tray"
ini=$(tr -d '\r' <"$folder/exval.ini")
grep -qx 'currency=EUR,USD,HUF' <<<"$ini" || fail "exval.ini lacks currency=EUR,USD,HUF: $ini"
grep -qE '^refreshtime=.+' <<<"$ini" || fail "exval.ini lacks refreshtime: $ini"

# A stalled bank. The stored document is dated long ago and the refresh time has passed, so a
# click makes a fetch due; the bank, on the port of the program's built-in address, takes the
# connection and answers nothing. The click shows the stored rates at once, the menu opens, and
# Exit ends the fetch and the program within about a second.
rates_port=$(grep -aoE 'http://127\.0\.0\.1:[0-9]+/nbrfxrates\.xml' "$program" | head -n1 | sed -E 's/.*:([0-9]+)\/.*/\1/' || true)
# The server's control paths; the answer's text on standard output.
bank() {
    python3 -c 'import sys, urllib.request as r
print(r.build_opener(r.ProxyHandler({})).open(sys.argv[1], timeout=10).read().decode().strip())' \
        "http://127.0.0.1:$rates_port/control/$1"
}
proxy_control() {
    python3 -c 'import sys, urllib.request as r
print(r.build_opener(r.ProxyHandler({})).open(sys.argv[1], timeout=10).read().decode().strip())' \
        "http://127.0.0.1:$PELIVAR_PROXY_PORT/control/$1"
}
# The user's Internet settings with a fixed proxy, in the connection's record that WinHTTP reads;
# none when the proxy is "".
proxy_settings() {
    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections'
    if [ -z "$1" ]; then
        "$wine" reg delete "$key" /v DefaultConnectionSettings /f >/dev/null 2>&1 || true
        return
    fi
    local record
    record=$(python3 -c 'import struct, sys; p = sys.argv[1].encode()
print((struct.pack("<IIII", 0x46, 1, 3, len(p)) + p + bytes(40)).hex())' "$1")
    "$wine" reg add "$key" /v DefaultConnectionSettings /t REG_BINARY /d "$record" /f >/dev/null 2>&1
}
# Starts the loopback bank on that port; another test run on this machine may hold it a while.
start_bank() {
    local out=$artefacts/bank.port deadline=$(($(now_ms) + 120000))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        : >"$out"
        python3 "$here/tests/support/loopback_server.py" --port "$rates_port" >"$out" 2>>"$artefacts/bank.log" &
        bank_pid=$!
        pids+=($bank_pid)
        # Its first line is the port once it listens; it ends at once when it cannot.
        wait_for 10 sh -c "[ -s '$out' ] || ! kill -0 $bank_pid 2>/dev/null" || true
        [ "$(head -n1 "$out")" = "$rates_port" ] && return 0
        kill "$bank_pid" 2>/dev/null || true
        sleep 0.5
    done
    return 1
}
leftovers() { find "$folder" -maxdepth 1 -name 'exrate.xml.*'; }
if [ -z "$rates_port" ]; then
    note "the program's address is not on 127.0.0.1: the stalled bank is left out"
elif ! start_bank; then
    fail "the loopback bank could not listen on port $rates_port"
else
    bank 'mode?name=silent&seconds=120' >/dev/null
    sed 's/2099-01-01/2001-01-02/g' "$folder/exrate.xml" >"$folder/exrate.xml.new"
    mv "$folder/exrate.xml.new" "$folder/exrate.xml"
    rm -f "$folder/refresh.ini"
    printf '[options]\r\ncurrency=EUR,USD,HUF\r\nrefreshtime=0:00:00\r\n' >"$folder/exval.ini"
    # Dated long ago, so that a newer one shows it was written at Exit.
    touch -d 2001-01-02 "$folder/exval.ini"
    start_program
    if wait_for 60 has_icon; then
        point_at_icon
        xdotool click 1
        fetching() { [ "$(bank count)" = 1 ] && [ -n "$(leftovers)" ]; }
        if wait_for 20 popup_shown; then
            # The fetch's temporary file is there with the pop-up up: it came while the bank kept
            # silent (a click that waited would show it only once the fetch had given up).
            wait_for 20 fetching || fail "no fetch under way after the click ($(bank count) requests)"
            popup_shown || fail "the pop-up is not up while the fetch runs"
            stalled_geometry="$(popup_value Width)x$(popup_value Height)+$(popup_value "Absolute upper-left X")+$(popup_value "Absolute upper-left Y")"
            shot=$artefacts/stalled-bank-popup.png
            wait_for 3 popup_drawn "$shot" "$stalled_geometry" || fail "the pop-up shows no text while the fetch runs: $shot"
            # The stored rates: the same lines as the first pop-up's, the date line aside.
            if [ "${stalled_geometry%%+*}" != "${popup_geometry%%+*}" ]; then
                fail "the pop-up is $stalled_geometry while the bank stalls, $popup_geometry with the same rates before"
            else
                convert "$artefacts/popup.png" -crop "$popup_geometry" +repage "$artefacts/popup-before.png"
                convert "$shot" -crop "$stalled_geometry" +repage "$artefacts/popup-stalled.png"
                changed=$(compare "$artefacts/popup-before.png" "$artefacts/popup-stalled.png" -compose src \
                    -highlight-color white -lowlight-color black png:- 2>/dev/null | convert - -format %@ info: || true)
                note "the pop-up while the bank stalls is $stalled_geometry; it differs from the first one in $changed"
                read -r changed_h changed_y <<<"$(sed -E 's/^[0-9]+x([0-9]+)\+[0-9]+\+([0-9]+)$/\1 \2/' <<<"$changed")"
                popup_h=${popup_geometry#*x}
                popup_h=${popup_h%%+*}
                # Heading, three rates, an empty line, the date, the maker's name: only the date
                # line differs, below the middle and above the name in the bottom sixth.
                [ -n "$changed_y" ] && [ "$changed_h" -lt $((popup_h / 6)) ] &&
                    [ "$changed_y" -ge $((popup_h * 3 / 6)) ] && [ $((changed_y + changed_h)) -le $((popup_h * 5 / 6)) ] ||
                    fail "the pop-up while the bank stalls is not the stored rates with their own date: $changed in $popup_geometry"
            fi
        else
            fail "no pop-up after a left click while the bank stalls"
        fi
        [ -n "$(leftovers)" ] || fail "the fetch ended before Exit was chosen"
        exit_by_menu "during the stalled fetch"
        kill "$program_pid" 2>/dev/null || true
        wait_for 10 no_icon || fail "the icon stayed in the tray after Exit during a fetch"
        [ -z "$(leftovers)" ] || fail "temporary files stayed: $(leftovers | tr '\n' ' ')"
        grep -q 'Cube date="2001-01-02"' "$folder/exrate.xml" || fail "the stored document changed"
        [ -n "$(find "$folder/exval.ini" -newermt 2001-01-03)" ] || fail "exval.ini was not written at Exit"
        tr -d '\r' <"$folder/exval.ini" | grep -qx 'currency=EUR,USD,HUF' || fail "exval.ini: $(cat "$folder/exval.ini")"
    else
        fail "the icon did not appear in the tray with the bank stalled"
    fi

    # Exit while the History window waits for this year's document, which the bank holds up:
    # the program ends within about a second, as with the daily fetch.
    year=$(date +%Y)
    bank reset >/dev/null
    bank "yearmode?year=$year&name=silent&seconds=120" >/dev/null
    sed 's/2001-01-02/2099-01-01/g' "$folder/exrate.xml" >"$folder/exrate.xml.new"
    mv "$folder/exrate.xml.new" "$folder/exrate.xml"
    mv "$folder/history/nbrfxrates$year.xml" "$artefacts/nbrfxrates$year.xml"
    history_leftovers() { find "$folder/history" -name "nbrfxrates$year.xml*"; }
    year_asked() { bank paths | grep -q "nbrfxrates$year\.xml"; }
    start_program
    if wait_for 60 has_icon; then
        point_at_icon
        xdotool click 3
        if wait_for 20 has_menu && xdotool key h && wait_for 20 history_shown; then
            wait_for 20 year_asked || fail "the History window did not ask for $year's document"
            sleep 1
            import -window root "$artefacts/history-stalled.png"
            # Wine without a window manager waits up to 2 s for a closed frame window to be
            # withdrawn: compare with the Exit at 144 dpi below, with no fetch under way.
            exit_by_menu "during the stalled History fetch"
        else
            fail "no History window while the bank stalls"
        fi
        kill "$program_pid" 2>/dev/null || true
        wait_for 10 no_icon || fail "the icon stayed in the tray after Exit during a History fetch"
        [ -z "$(history_leftovers)" ] || fail "files for $year stayed: $(history_leftovers | tr '\n' ' ')"
    else
        fail "the icon did not appear in the tray for the stalled History fetch"
    fi
    mv "$artefacts/nbrfxrates$year.xml" "$folder/history/nbrfxrates$year.xml"

    # The right click of a new day opens the menu at once with the stored rates and fetches
    # beside it; the bank answers 2 s late. TrackPopupMenu keeps the rows it opened with: the
    # menu is still open 3 s after the click, in the same place, and the next opening has the new
    # rates; the keyboard reaches the EUR row, whose choice copies its rate in Romanian form.
    bank reset >/dev/null
    today=$(date +%Y-%m-%d)
    sed 's/2099-01-01/2001-01-02/g' "$folder/exrate.xml" >"$folder/exrate.xml.new"
    mv "$folder/exrate.xml.new" "$folder/exrate.xml"
    rm -f "$folder/refresh.ini"
    sed "s/2001-01-02/$today/g; s/4\.9771/5.0960/" "$folder/exrate.xml" >"$artefacts/fresh.xml"
    python3 -c 'import sys, urllib.request as r
r.build_opener(r.ProxyHandler({})).open(r.Request(sys.argv[1], data=open(sys.argv[2], "rb").read()), timeout=10).read()' \
        "http://127.0.0.1:$rates_port/control/body?after=2" "$artefacts/fresh.xml"
    menu_geometry() { xwininfo -id "$1" | awk -F': *' '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
        /Width/ {w=$2} /Height/ {h=$2} END {print w "x" h "+" x "+" y}'; }
    fetched() { grep -q "Cube date=\"$today\"" "$folder/exrate.xml" 2>/dev/null; }
    start_program
    if wait_for 60 has_icon; then
        point_at_icon
        xdotool click 3
        clicked=$(now_ms)
        if wait_for 2 has_menu; then
            menu=$(menu_windows | head -n1)
            opened=$(menu_geometry "$menu")
            wait_for 10 fetched || fail "the fetch the right click started stored nothing"
            sleep "$(awk -v left=$((clicked + 3000 - $(now_ms))) 'BEGIN {print (left > 0 ? left / 1000 : 0)}')"
            import -window root "$artefacts/menu-during-fetch.png"
            [ "$(menu_windows | head -n1)" = "$menu" ] || fail "the menu closed when the fetch ended"
            now=$(menu_geometry "$menu")
            [ "$now" = "$opened" ] || fail "the open menu moved or changed: $opened, then $now"
            read -r mw mh mx my <<<"$(sed -E 's/[x+]/ /g' <<<"$now")"
            [ "$mx" -ge 0 ] && [ "$my" -ge 0 ] && [ $((mx + mw)) -le 1024 ] && [ $((my + mh)) -le 768 ] ||
                fail "the menu $now is not wholly on the 1024x768 screen"
            xdotool key Escape
            no_menu() { ! has_menu; }
            wait_for 10 no_menu || fail "the menu stayed after Escape"
            point_at_icon
            xdotool click 3
            if wait_for 10 has_menu; then
                import -window root "$artefacts/menu-after-fetch.png"
                xdotool key Down Down Return
                copied() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "5,0960" ]; }
                wait_for 10 copied || fail "the EUR row copied '$(xclip -selection clipboard -o 2>/dev/null)', not 5,0960"
            else
                fail "no menu after the fetch"
            fi
        else
            fail "no menu within 2 s of a right click with a fetch due"
        fi
        sleep 0.7

        # Refresh against a bank answering 503, then against one that refuses the connection: the
        # box keeps its written words, names the cause below them and has the error icon.
        # The box is the viewable window captioned with the title (the program's own window of
        # that name is 1x1).
        box_id() { xwininfo -root -tree | grep '"Pelivar": ("pelivar.exe"' | grep -v ' 1x1+' | awk '{print $1}' |
            while read -r id; do xwininfo -id "$id" | grep -q IsViewable && echo "$id"; done | head -n1; }
        has_box() { [ -n "$(box_id)" ]; }
        # Between them, through a proxy of the Internet settings that asks for a password.
        for answer in status proxy refused; do
            if [ "$answer" = status ]; then
                bank 'mode?name=status&code=503' >/dev/null
            elif [ "$answer" = proxy ]; then
                [ -n "${PELIVAR_PROXY_PORT:-}" ] || continue
                proxy_settings "127.0.0.1:$PELIVAR_PROXY_PORT"
                proxy_control 'mode?name=auth&schemes=Basic' >/dev/null
            else
                proxy_settings ""
                kill "$bank_pid" 2>/dev/null || true
            fi
            point_at_icon
            xdotool click 3
            if wait_for 10 has_menu && xdotool key r && wait_for 20 has_box; then
                sleep 0.5
                box=$(menu_geometry "$(box_id)")
                import -window root -crop "$box" +repage "$artefacts/refresh-$answer.png"
                # OK, centred at the bottom: without a window manager the box may lack the keyboard.
                read -r bw bh bx by <<<"$(sed -E 's/[x+]/ /g' <<<"$box")"
                xdotool mousemove $((bx + bw / 2)) $((by + bh - 22)) click 1
                box_gone() { ! has_box; }
                wait_for 10 box_gone || fail "the Refresh box ($answer) stayed after Enter"
            else
                fail "no Refresh box against a bank that answers $answer"
            fi
        done
        exit_by_menu "after the fetch the menu started"
    else
        fail "the icon did not appear in the tray for the menu's fetch"
    fi

    # A first start, nothing stored: its first right click opens a menu at once, which says that
    # it fetches, and stays open 3 s while the bank takes 2 s.
    if start_bank; then
        python3 -c 'import sys, urllib.request as r
r.build_opener(r.ProxyHandler({})).open(r.Request(sys.argv[1], data=open(sys.argv[2], "rb").read()), timeout=10).read()' \
            "http://127.0.0.1:$rates_port/control/body?after=2" "$artefacts/fresh.xml"
        rm -f "$folder/exrate.xml" "$folder/refresh.ini"
        start_program
        if wait_for 60 has_icon; then
            point_at_icon
            xdotool click 3
            if wait_for 2 has_menu; then
                import -window root "$artefacts/menu-first-start.png"
                sleep 3
                has_menu || fail "the first start's menu closed while its fetch ran"
                xdotool key Escape
            else
                fail "no menu within 2 s of a first start's first right click"
            fi
            wait_for 10 fetched || fail "the first start's fetch stored nothing"
            exit_by_menu "after a first start's fetch"
        else
            fail "the icon did not appear in the tray for a first start"
        fi
    else
        fail "the loopback bank could not listen again on port $rates_port"
    fi
    kill "$bank_pid" 2>/dev/null || true
fi

# At 144 dpi the History window is drawn one and a half times as large as at 96, like the rest of
# the program, and still opens inside the screen (its charts scroll where they do not fit).
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
printf '[options]\r\ncurrency=EUR,USD,HUF\r\nrefreshtime=0:00:00\r\n' >"$folder/exval.ini"
start_program
if wait_for 60 has_icon; then
    point_at_icon
    xdotool click 3
    if wait_for 20 has_menu; then
        xdotool key h
        if wait_for 20 history_shown && wait_for 20 charts_drawn; then
            cp "$artefacts/history.png" "$artefacts/history-144dpi.png"
            read -r hx hy hw hh <<<"$(xwininfo -id "$(history_id)" | awk -F': *' '/Absolute upper-left X/ {x=$2}
                /Absolute upper-left Y/ {y=$2} /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}')"
            note "history window at 144 dpi: ${hw}x${hh} at $hx,$hy"
            [ "$hx" -ge 0 ] && [ "$hy" -ge 0 ] && [ $((hx + hw)) -le 1024 ] && [ $((hy + hh)) -le 768 ] ||
                fail "the history window at 144 dpi (${hw}x${hh} at $hx,$hy) is not on the 1024x768 screen"
            # 680 pixels wide at 96 dpi: one and a half times that where the screen has room.
            [ "$hw" -ge 1000 ] || fail "the history window at 144 dpi is ${hw} px wide, as at 96 dpi"
        else
            fail "no history window with charts at 144 dpi: $artefacts/history.png"
        fi
    else
        fail "no menu after a right click at 144 dpi"
    fi
    exit_by_menu "with the History window open and no fetch"
else
    fail "the icon did not appear in the tray at 144 dpi"
fi
wait_for 20 exited || { fail "the program did not end"; kill "$program_pid" 2>/dev/null || true; }
"$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true

# taskkill without /F (as Restart Manager does) sends WM_CLOSE: the program ends as Exit ends it,
# with its settings written, and a new start is not turned away by the one that was closed.
printf '[options]\r\ncurrency=EUR,USD,HUF\r\nrefreshtime=0:00:00\r\n' >"$folder/exval.ini"
touch -d 2001-01-02 "$folder/exval.ini"
start_program
if wait_for 60 has_icon; then
    "$wine" taskkill /im Pelivar.exe >>"$artefacts/taskkill.log" 2>&1 || fail "taskkill failed: $(cat "$artefacts/taskkill.log")"
    wait_for 20 exited || { fail "the program did not end after taskkill"; kill "$program_pid" 2>/dev/null || true; }
    wait_for 10 no_icon || fail "the icon stayed in the tray after taskkill"
    [ -n "$(find "$folder/exval.ini" -newermt 2001-01-03)" ] || fail "exval.ini was not written at taskkill"
    tr -d '\r' <"$folder/exval.ini" | grep -qx 'currency=EUR,USD,HUF' || fail "exval.ini after taskkill: $(cat "$folder/exval.ini")"
    start_program
    if wait_for 60 has_icon; then
        import -window root "$artefacts/after-taskkill.png"
        exit_by_menu "after a taskkill"
    else
        fail "no icon on the start after a taskkill"
        kill "$program_pid" 2>/dev/null || true
    fi
else
    fail "the icon did not appear in the tray before taskkill"
fi

# Started before any tray: the icon comes once a tray appears.
kill "$trayer_pid" 2>/dev/null || true
no_tray() { ! has_tray; }
wait_for 10 no_tray || fail "trayer did not go"
start_program
# Any window of the program: the pop-up is named by its rates only once they are read.
program_up() { xwininfo -root -tree | grep -q '("pelivar.exe" "pelivar.exe")'; }
wait_for 60 program_up || fail "the program did not start without a tray"
# Where the shell took no icon, the rates show in a window of their own after three seconds;
# Wine's shell keeps the icon in a tray window of its own when there is no X tray.
no_tray_window() {
    local window
    for window in $(xwininfo -root -tree | grep '"Pelivar": ("pelivar.exe"' | awk '{print $1}'); do
        xwininfo -id "$window" | awk -F': *' '/Map State/ {viewable = $2 == "IsViewable"} /^ *Width/ {wide = $2 > 200}
                                              END {exit !(viewable && wide)}' && return 0
    done
    return 1
}
if wait_for 8 no_tray_window; then
    note "no tray: the window with the rates is shown"
else
    note "no tray: Wine's shell took the icon all the same, so no window"
fi
import -window root "$artefacts/no-tray.png"
start_tray
if wait_for 30 has_icon; then
    # A second start asks the running program to show itself, the pop-up by its icon, and ends
    # with status 0.
    second_status=0
    "$wine" "$program" >>"$artefacts/pelivar.log" 2>&1 || second_status=$?
    [ "$second_status" = 0 ] || fail "the second start ended with status $second_status"
    if wait_for 10 popup_shown; then
        import -window root "$artefacts/second-start.png"
        # A click on the rates slides it away at once, before the menu is used.
        xdotool mousemove $(($(popup_value "Absolute upper-left X") + 20)) $(($(popup_value "Absolute upper-left Y") + 10))
        xdotool click 1
        wait_for 15 popup_hidden || fail "the pop-up the second start showed did not go"
    else
        fail "the second start did not show the pop-up"
    fi
    point_at_icon
    xdotool click 3
    wait_for 20 has_menu && xdotool key e
else
    fail "the icon did not come to a tray started after the program"
fi
wait_for 20 exited || { fail "the program did not end"; kill "$program_pid" 2>/dev/null || true; }

# The companion prints the same text as on Linux, line ends aside.
if [ -n "$linux_companion" ] && [ -x "$linux_companion" ]; then
    documents=("$here"/tests/fixtures/*.xml)
    if [ -d "$here/../shared/fixtures/bnr" ]; then
        documents+=("$here"/../shared/fixtures/bnr/*.xml)
    fi
    linux_home=$(mktemp -d)
    mkdir -p "$linux_home/Pelivar"
    settings='[options]\r\ncurrency=EUR,USD,HUF,GBP,JPY,XAU,BGN\r\nrefreshtime=0:00:00\r\n'
    printf "$settings" >"$folder/exval.ini"
    printf "$settings" >"$linux_home/Pelivar/exval.ini"
    compared=0
    differing=0
    for document in "${documents[@]}"; do
        cp "$document" "$folder/exrate.xml"
        cp "$document" "$linux_home/Pelivar/exrate.xml"
        windows_text=$("$wine" "$companion" --offline 2>/dev/null | tr -d '\r') || true
        linux_text=$(XDG_CONFIG_HOME=$linux_home LC_ALL=C "$linux_companion" --offline 2>/dev/null) || true
        if [ "$windows_text" != "$linux_text" ]; then
            differing=$((differing + 1))
            fail "pelivar-rates --offline differs for $(basename "$document"):"$'\n'"$windows_text"$'\n'"--- Linux:"$'\n'"$linux_text"
        fi
        compared=$((compared + 1))
    done
    rm -rf "$linux_home"
    note "pelivar-rates.exe --offline matched the Linux companion on $((compared - differing)) of $compared documents"
else
    note "no Linux companion given: the --offline comparison is skipped"
fi

if [ "$failures" -gt 0 ]; then
    echo "wine-e2e: $failures failure(s); screenshots in $artefacts" >&2
    exit 1
fi
note "passed"
