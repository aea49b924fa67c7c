#!/usr/bin/env bash
# Installs the Debian packages that building (with --packages, packing the release; with --tests,
# testing, which packs it too; with --fuzz, fuzzing with clang) needs.
# As root it installs what is missing with apt; otherwise it prints the one line to run.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config qt6-base-dev libcurl4-openssl-dev libpugixml-dev
       ca-certificates fonts-dejavu-core librsvg2-bin python3)
tests=(libgtest-dev googletest libbenchmark-dev libxtst-dev faketime xvfb xdotool x11-utils trayer xclip
       imagemagick locales openssl time
       dbus-daemon dbus-bin sway waybar xwayland grim qt6-wayland libwayland-dev libwayland-bin wayland-protocols
       at-spi2-core python3-pyatspi
       plasma-wayland-protocols clang-format clang-tidy)
# libFuzzer comes with clang (scripts/fuzz.sh).
fuzz=(clang libclang-rt-14-dev)
# StatusNotifier tray hosts for the end-to-end tests; without recommends they stay small: GNOME
# Shell with its AppIndicator extension (about 150 packages), KDE Plasma's KWin, kded5 and
# plasmashell with its desktop shell package (about 360); gdbus and gsettings drive both. GNOME's
# notification server (org.gnome.Shell.Notifications) is a gjs script, which recommends alone bring.
tray_hosts=(xfce4-panel gnome-shell gnome-shell-extension-appindicator libglib2.0-bin gjs
            kwin-wayland plasma-workspace plasma-desktop-data kded5 qtwayland5)
# The Windows cross-build (icoutils packs the program's icon) and Wine; installed without
# recommends (never wine32).
windows=(g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix icoutils wine64)
# Packing the release (scripts/package.sh): the Debian package tools (desktop-file-validate among
# them), ImageMagick, and the MSI builder (without recommends). The Windows programs are built
# with the compilers of the Windows list; Wine is not needed.
packaging=(dpkg-dev file lintian imagemagick desktop-file-utils)
packaging_norec=(msitools wixl)
cross=($(printf '%s\n' "${windows[@]}" | grep -v '^wine'))
# Locales the time-of-day tests read and write under; ro_RO gives Wine code page 1250.
test_locales=(en_US.UTF-8 de_DE.UTF-8 fi_FI.UTF-8 el_GR.UTF-8 zh_TW.UTF-8 ro_RO.UTF-8)

want_tests=0
want_packages=0
want_fuzz=0
for arg in "$@"; do
    case "$arg" in
        --tests) want_tests=1; want_packages=1 ;;
        --packages) want_packages=1 ;;
        --fuzz) want_fuzz=1 ;;
        *) echo "usage: $0 [--tests | --packages | --fuzz]" >&2; exit 2 ;;
    esac
done

missing() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
    done
}

need=($(missing "${build[@]}"))
need_norec=()
if [ "$want_packages" = 1 ]; then
    need+=($(missing "${packaging[@]}"))
    need_norec+=($(missing "${packaging_norec[@]}" "${cross[@]}"))
fi
if [ "$want_fuzz" = 1 ]; then
    need+=($(missing "${fuzz[@]}"))
fi
if [ "$want_tests" = 1 ]; then
    need+=($(missing "${tests[@]}"))
    need_norec+=($(missing "${windows[@]}" "${tray_hosts[@]}"))
fi

if [ ${#need[@]} -gt 0 ] || [ ${#need_norec[@]} -gt 0 ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "Missing packages. Install them with:" >&2
        line="sudo apt-get update"
        [ ${#need[@]} -gt 0 ] && line+=" && sudo apt-get install -y ${need[*]}"
        [ ${#need_norec[@]} -gt 0 ] && line+=" && sudo apt-get install -y --no-install-recommends ${need_norec[*]}"
        echo "  $line" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    [ ${#need[@]} -gt 0 ] && apt-get install -y -qq "${need[@]}" >/dev/null
    [ ${#need_norec[@]} -gt 0 ] && apt-get install -y -qq --no-install-recommends "${need_norec[@]}" >/dev/null
fi

if [ "$want_tests" = 1 ] && [ "$(id -u)" = 0 ]; then
    generate=0
    for loc in "${test_locales[@]}"; do
        norm=$(echo "${loc%%.*}.utf8")
        if ! locale -a 2>/dev/null | grep -qx "$norm"; then
            sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
            grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" >> /etc/locale.gen
            generate=1
        fi
    done
    [ "$generate" = 1 ] && locale-gen >/dev/null
fi
exit 0
