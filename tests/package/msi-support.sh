# Sourced by the installer's checks under wine64 (WINEPREFIX set): the Wine tools and what the
# installed programs' entries say.
source tests/support/find-tool.sh
wine=$(find_tool wine64) || { echo "$0: wine64 is missing (scripts/setup.sh --tests)" >&2; exit 1; }
wineserver=$(find_tool wineserver64 wineserver) || { echo "$0: wineserver is missing" >&2; exit 1; }

uninstall_keys=('HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
                'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall')
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

reg_query() { "$wine" reg query "$@" 2>/dev/null | tr -d '\r'; }
# One line per installed Pelivar: its uninstall key and version.
installed() {
    local key
    for key in "${uninstall_keys[@]}"; do
        reg_query "$key" /s | awk '/^HKEY_/ {key = $0}
            $1 == "DisplayName" && $3 == "Pelivar" {name[key] = 1}
            $1 == "DisplayVersion" {shown[key] = $3}
            END {for (k in name) print k, shown[k]}'
    done
}
# The product code of the installed Pelivar, for msiexec /x.
installed_product() { installed | sed 's/ .*//; s/.*\\//'; }
seconds_since() { echo "$(date +%s.%N) $1" | awk '{printf "%.1f", $1 - $2}'; }
