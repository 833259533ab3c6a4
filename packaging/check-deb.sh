#!/usr/bin/env bash
# Builds the Debian package from a build folder whose programs are built (cpack -G DEB) and
# checks it without installing it: the control fields, the file list, the desktop files as
# installed, and lintian. Exit status 77 (skipped) without dpkg-deb or cpack.
#
#   packaging/check-deb.sh BUILD_DIR WORK_DIR VERSION
set -euo pipefail
build=$1
work=$2
version=$3
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps file lintian desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is missing" >&2
        exit 77
    fi
done
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
deb=$work/discplan_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    echo "FAIL: no $deb; cpack made: $(ls "$work")" >&2
    exit 1
fi

# Control fields.
info=$(dpkg-deb -I "$deb")
echo "$info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = discplan ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends is '$(field Recommends)'"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
for dep in fonts-liberation libdvdnav4 libdvdread8 libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libavformat59 \
    libavcodec59 libavutil57 libstdc++6 libc6; do
    grep -Fqx "$dep" <<<"$names" || fail "Depends lacks $dep: $depends"
done

# The file list: every file that must be there, and nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort >"$work/files"
cat >"$work/wanted" <<LIST
/usr/bin/discplan
/usr/bin/discplan-calc
/usr/bin/rangesum
/usr/lib/discplan/modules/libdiscplan-media.so
/usr/share/lintian/overrides/discplan
/usr/share/applications/com.example.Discplan.desktop
/usr/share/doc/discplan/changelog.gz
/usr/share/doc/discplan/copyright
/usr/share/icons/hicolor/128x128/apps/com.example.Discplan.png
/usr/share/icons/hicolor/256x256/apps/com.example.Discplan.png
/usr/share/icons/hicolor/32x32/apps/com.example.Discplan.png
/usr/share/icons/hicolor/48x48/apps/com.example.Discplan.png
/usr/share/icons/hicolor/64x64/apps/com.example.Discplan.png
/usr/share/icons/hicolor/scalable/apps/com.example.Discplan.svg
$(sed -n 's|^\([^#].*\)$|/usr/share/locale/\1/LC_MESSAGES/discplan.mo|p' "$root/po/LINGUAS")
/usr/share/man/man1/discplan-calc.1.gz
/usr/share/man/man1/discplan.1.gz
/usr/share/man/man1/rangesum.1.gz
/usr/share/metainfo/com.example.Discplan.metainfo.xml
/usr/share/bash-completion/completions/discplan-calc
LIST
sort -o "$work/wanted" "$work/wanted"
missing=$(comm -13 "$work/files" "$work/wanted")
extra=$(comm -23 "$work/files" "$work/wanted")
[ -z "$missing" ] || fail "missing from the package:
$missing"
[ -z "$extra" ] || fail "not expected in the package:
$extra"

# The desktop files as they are installed, with the icons beside them.
dpkg-deb -x "$deb" "$work/root"
said=$(desktop-file-validate "$work/root/usr/share/applications/com.example.Discplan.desktop" 2>&1) ||
    fail "desktop-file-validate failed"
[ -z "$said" ] || fail "desktop-file-validate: $said"
said=$(appstreamcli validate-tree --no-net --no-color "$work/root" 2>&1) ||
    fail "appstreamcli validate-tree: $said"
grep -E '^ *[EWI]: ' <<<"$said" && fail "appstreamcli validate-tree: $said"

# The packed programs, stripped, still run: the calculator from the command line, and the window
# on a virtual display when there is one to be had.
# (The output is read whole first, so no early-exiting grep can end the program with SIGPIPE.)
said=$("$work/root/usr/bin/discplan-calc" --media DVD)
grep -qx 'Bitrate needs to be 6548 kilobits/second.' <<<"$said" ||
    fail "the packed discplan-calc gives another DVD bitrate"
if command -v xvfb-run >/dev/null && command -v xwininfo >/dev/null; then
    "$(dirname "$0")/../scripts/with-window.sh" "$work/root/usr/bin/discplan" true ||
        fail "the packed discplan shows no window"
fi

# lintian, every remark down to the pedantic ones. Its checks of the archive (the source
# package, the .changes upload) have nothing to look at here: it is given the .deb alone.
# shellcheck disable=SC2054  # the commas separate lintian's levels
lintian_options=(--fail-on error,warning,info,pedantic --display-info --pedantic
    --tag-display-limit 0)
lintian "${lintian_options[@]}" "$deb" || fail "lintian"

[ "$failures" -eq 0 ] || exit 1
echo "package $deb: contents and control fields as expected, lintian clean"
