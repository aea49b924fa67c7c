#!/usr/bin/env bash
# Checks the Debian package the way a user and Debian's tools meet it: its control fields and
# contents, lintian, apt's view of its dependencies, and an install into a throw-away root
# (never into this machine's /usr), a run of pelivar-rates from there, a removal and a purge.
#   tests/package/check-deb.sh dist/pelivar_<version>-1_amd64.deb <version>
set -euo pipefail
deb=$(realpath "${1:?usage: check-deb.sh DEB VERSION}")
version=${2:?usage: check-deb.sh DEB VERSION}
failed=0
fail() { echo "check-deb: $*" >&2; failed=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Control fields; the dependencies come from dpkg-shlibdeps, so each library the programs load
# must be named by its package.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pelivar ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version-1" ] || fail "Version is '$(field Version)', not $version-1"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
grep -qE '^[^<]+ <[^@>]+@[^>]+>$' <<<"$(field Maintainer)" || fail "Maintainer '$(field Maintainer)' is no name and address"
depends=$(field Depends | tr ',' '\n' | awk '{print $1}')
dpkg-deb -x "$deb" "$work/contents"
for program in pelivar pelivar-rates; do
    # libcurl.so.4 is loaded at the first fetch rather than linked.
    for library in $(objdump -p "$work/contents/usr/bin/$program" | awk '$1 == "NEEDED" {print $2}') libcurl.so.4; do
        # awk reads to the end: leaving early would end ldconfig by SIGPIPE, a failure under pipefail.
        path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64/ && !found {print $NF; found = 1}')
        owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path")
        owner=${owner%%:*}
        grep -qxF "$owner" <<<"$depends" || fail "$program needs $library from $owner, which Depends does not name"
    done
done

# The files, their modes and owners.
expected="/etc/xdg/autostart/pelivar.desktop
/usr/bin/pelivar
/usr/bin/pelivar-rates
/usr/share/applications/pelivar.desktop
/usr/share/doc/pelivar/changelog.Debian.gz
/usr/share/doc/pelivar/copyright
$(for size in 16 22 24 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${size}x$size/apps/pelivar.png"; done)
/usr/share/icons/hicolor/scalable/apps/pelivar.svg
/usr/share/man/man1/pelivar-rates.1.gz
/usr/share/man/man1/pelivar.1.gz
/usr/share/man/ro/man1/pelivar-rates.1.gz
/usr/share/man/ro/man1/pelivar.1.gz"
listing=$(dpkg-deb -c "$deb")
actual=$(awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' <<<"$listing" | sort)
[ "$actual" = "$(sort <<<"$expected")" ] || fail "contents differ from the expected list:
$(diff <(sort <<<"$expected") <(echo "$actual") || true)"
awk '$2 != "root/root" {print "check-deb: " $6 " belongs to " $2; bad=1} END {exit bad}' <<<"$listing" >&2 || failed=1
awk '$1 !~ /^d/ && !(($6 ~ /\/usr\/bin\// && $1 == "-rwxr-xr-x") || ($6 !~ /\/usr\/bin\// && $1 == "-rw-r--r--")) \
     {print "check-deb: " $6 " has mode " $1; bad=1} END {exit bad}' <<<"$listing" >&2 || failed=1
dpkg-deb --ctrl-tarfile "$deb" | tar -x -O ./conffiles >"$work/conffiles"
[ "$(cat "$work/conffiles")" = /etc/xdg/autostart/pelivar.desktop ] || fail "conffiles: $(cat "$work/conffiles")"
grep -qx 'Exec=pelivar' "$work/contents/etc/xdg/autostart/pelivar.desktop" || fail "the autostart entry does not start pelivar"
# A removed program's autostart entry (a conffile, until the purge) must not start anything.
grep -qx 'TryExec=pelivar' "$work/contents/etc/xdg/autostart/pelivar.desktop" || fail "the autostart entry has no TryExec"
# GNOME needs the AppIndicator extension to show the icon; only suggested, as it brings GNOME Shell.
[ "$(field Suggests)" = gnome-shell-extension-appindicator ] || fail "Suggests is '$(field Suggests)'"
[ -z "$(field Recommends)" ] || fail "Recommends is '$(field Recommends)'"

# The manual pages, English and Romanian, format without warnings and have a name line for
# whatis, and the companion's pages name every option its --help names.
man_pages=$work/contents/usr/share/man
for page in "$man_pages"/man1/*.1.gz "$man_pages"/ro/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || true
    [ -z "$warnings" ] || fail "${page#"$man_pages"/}: $warnings"
    lexgrog "$page" >/dev/null || fail "${page#"$man_pages"/}: no name line lexgrog can read"
done
options=$("$work/contents/usr/bin/pelivar-rates" --help | grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u)
for language in en ro; do
    for program in pelivar pelivar-rates; do
        # As a Romanian user asks for it: man finds the page in the installed tree by language.
        shown=$(MANPATH=$man_pages LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -L "$language" "$program" 2>"$work/man.err") ||
            fail "man -L $language $program: $(cat "$work/man.err")"
        [ ! -s "$work/man.err" ] || fail "man -L $language $program: $(cat "$work/man.err")"
        heading=$(sed -n 3p <<<"$shown")
        case $language in
            en) [ "$heading" = NAME ] || fail "man -L en $program shows '$heading' where NAME heads the page" ;;
            ro) [ "$heading" = NUME ] || fail "man -L ro $program shows '$heading' where NUME heads the Romanian page" ;;
        esac
        [ "$program" = pelivar-rates ] || continue
        for option in $options; do
            grep -q -- "$option" <<<"$shown" || fail "pelivar-rates(1) ($language) does not describe $option"
        done
    done
done

# Both desktop entries are valid and carry the Romanian name and comment.
for entry in "$work/contents/usr/share/applications/pelivar.desktop" "$work/contents/etc/xdg/autostart/pelivar.desktop"; do
    # Hints and warnings too: a clean entry says nothing.
    validation=$(desktop-file-validate "$entry" 2>&1) || validation="exit status $?: $validation"
    [ -z "$validation" ] || fail "desktop-file-validate ${entry#"$work"/contents}: $validation"
    for key in 'Name\[ro\]' 'GenericName\[ro\]' 'Comment\[ro\]'; do
        grep -q "^$key=." "$entry" || fail "${entry#"$work"/contents} has no ${key//\\/}"
    done
done

# Romanian writes s and t with a comma below (U+0219, U+021B and their capitals); the cedilla
# forms (U+015E, U+015F, U+0162, U+0163) are another language's letters.
for file in "$man_pages"/ro/man1/*.1.gz "$work/contents/usr/share/applications/pelivar.desktop"; do
    cedillas=$(zcat -f "$file" | LC_ALL=C.UTF-8 grep -nP '[\x{015E}\x{015F}\x{0162}\x{0163}]' || true)
    [ -z "$cedillas" ] || fail "${file#"$work"/contents} has s or t with a cedilla: $cedillas"
done

lintian_out=$(lintian --fail-on error "$deb" 2>/dev/null) || fail "lintian reports errors:
$lintian_out"
[ -z "$lintian_out" ] || echo "check-deb: lintian: $(tr '\n' ' ' <<<"$lintian_out")"

# apt, as the README's "apt install ./pelivar_...deb" uses it, finds every dependency on this machine.
apt_out=$(apt-get install -s "$deb" 2>&1) || true
grep -q '^Inst pelivar ' <<<"$apt_out" || fail "apt-get cannot install the package: $(tail -n 3 <<<"$apt_out")"

# Installed into a throw-away root with its own package database; its dependencies are this
# machine's, which the root's database does not know.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --log="$work/dpkg.log" "$@" >"$work/dpkg.out" 2>&1 || { cat "$work/dpkg.out" >&2; return 1; }; }
dpkg_root --force-depends -i "$deb" || fail "dpkg could not install the package"
reported=$(XDG_CONFIG_HOME=$work/config "$root/usr/bin/pelivar-rates" --version) || true
[ "$reported" = "pelivar-rates $version" ] || fail "the installed pelivar-rates --version says '$reported'"
[ -x "$root/usr/bin/pelivar" ] || fail "the tray program is not installed"

# A user's program folder in the root, which neither removal nor purge may touch.
settings=$root/home/user/.config/Pelivar/exval.ini
mkdir -p "$(dirname "$settings")"
printf '[options]\ncurrency=EUR\n' >"$settings"
dpkg_root -r pelivar || fail "dpkg could not remove the package"
[ ! -e "$root/usr/bin/pelivar" ] && [ ! -e "$root/usr/bin/pelivar-rates" ] || fail "the programs stay after removal"
[ -f "$root/etc/xdg/autostart/pelivar.desktop" ] || fail "removal (not purge) took the conffile"
dpkg_root -P pelivar || fail "dpkg could not purge the package"
left=$(cd "$root" && find . -path ./var -prune -o -path ./home -prune -o -type f -print)
[ -z "$left" ] || fail "files left after purge: $left"
[ "$(cat "$settings")" = $'[options]\ncurrency=EUR' ] || fail "the user's settings changed"

[ "$failed" = 0 ] && echo "check-deb: $(basename "$deb") $(stat -c %s "$deb") bytes: fields, contents, lintian, install, removal and purge as expected"
exit $failed
