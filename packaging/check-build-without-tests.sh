#!/usr/bin/env bash
# A packager's build: configures the project with -DBUILD_TESTING=OFF while CMake is kept from
# finding the test libraries, builds it, installs it into a scratch folder and checks what
# lands there. It proves that the run/build packages alone build and install the programs.
#
#   packaging/check-build-without-tests.sh SOURCE_DIR WORK_DIR GENERATOR C_COMPILER \
#       CXX_COMPILER [COMPILER_LAUNCHER]
set -euo pipefail
src=$1
work=$2
generator=$3
cc=$4
cxx=$5
launcher=${6:-}
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
config=(-S "$src" -B "$work/build" -G "$generator" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF
    # As if the test packages were not installed.
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    # The README's Release build is warning-free: a warning fails this check.
    -DDISCPLAN_WERROR=ON)
if [ -n "$launcher" ]; then
    config+=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
fi
cmake "${config[@]}"
# Not even looked for: no trace of them in the cache.
if grep -E '^(GTest|GTEST|GMock|GMOCK|benchmark|Qt6Test)[A-Za-z_]*:' "$work/build/CMakeCache.txt"; then
    fail "the configuration looked for a test library"
fi
cmake --build "$work/build" -j 2
DESTDIR="$work/root" cmake --install "$work/build" --prefix /usr >/dev/null

prefix=$work/root/usr
for file in bin/discplan bin/discplan-calc bin/rangesum \
    share/applications/com.example.Discplan.desktop \
    share/metainfo/com.example.Discplan.metainfo.xml \
    share/icons/hicolor/256x256/apps/com.example.Discplan.png \
    share/icons/hicolor/scalable/apps/com.example.Discplan.svg \
    share/locale/de/LC_MESSAGES/discplan.mo \
    share/doc/discplan/copyright; do
    [ -f "$prefix/$file" ] || fail "not installed: /usr/$file"
done
# No test program or library came along.
extra=$(find "$prefix" -type f \( -name '*test*' -o -name '*bench*' -o -name '*.a' \) -print)
[ -z "$extra" ] || fail "installed but not wanted: $extra"

# The installed programs run. Their whole output is read first: a grep -q that stopped
# reading early would end the program with SIGPIPE, and pipefail would count that as failure.
said=$(LANGUAGE= LC_ALL=C "$prefix/bin/discplan-calc" --media DVD)
grep -qx 'Bitrate needs to be 6548 kilobits/second.' <<<"$said" ||
    fail "the installed discplan-calc gives another DVD bitrate"
# It finds its catalogues where they were installed, beside it.
said=$(LANGUAGE= LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 "$prefix/bin/discplan-calc" --media DVD)
grep -qx 'Nötige Bitrate: 6548 Kilobit/Sekunde.' <<<"$said" ||
    fail "the installed discplan-calc does not speak German under LANG=de_DE.UTF-8"
said=$(printf '1 10 3\n' | "$prefix/bin/rangesum")
grep -q 'The answer is: 55' <<<"$said" ||
    fail "the installed rangesum gives another sum of 1 to 10"

[ "$failures" -eq 0 ] || exit 1
rm -rf "$work"
echo "built and installed with -DBUILD_TESTING=OFF and no test library"
