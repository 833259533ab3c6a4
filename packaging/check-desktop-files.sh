#!/usr/bin/env bash
# Checks the desktop entry and the AppStream metainfo: both validate without a single remark,
# and the metainfo's newest release and the Debian changelog's are this version. Given the
# built files (their translations merged in), it checks those, and that every language of
# po/LINGUAS is in them.
#
#   packaging/check-desktop-files.sh VERSION [DESKTOP METAINFO]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$1
desktop=${2:-$root/assets/com.example.Discplan.desktop}
metainfo=${3:-$root/assets/com.example.Discplan.metainfo.xml}
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# desktop-file-validate passes hints with status 0: any output at all is a remark.
said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$said" ] || fail "desktop-file-validate: $said"

# Every remark down to the pedantic ones, but one: the component id keeps the capital of the
# application id that names the desktop entry, the icons and this file.
said=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) ||
    fail "appstreamcli validate failed"
remarks=$(grep -E '^[EWIP]: ' <<<"$said" | grep -v ' cid-contains-uppercase-letter ' || true)
[ -z "$remarks" ] || fail "appstreamcli validate:
$said"

newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "metainfo's newest release is '$newest', not $version"
newest=$(head -n 1 "$root/packaging/changelog" | sed -n 's/^discplan (\([^)]*\)).*/\1/p')
[ "$newest" = "$version" ] || fail "changelog's newest entry is '$newest', not $version"

if [ $# -ge 3 ]; then
    while read -r lang; do
        case "$lang" in '' | '#'*) continue ;; esac
        for key in GenericName Comment Keywords; do
            grep -q "^$key\[$lang\]=" "$desktop" || fail "the desktop entry lacks $key[$lang]"
        done
        grep -q "<summary xml:lang=\"$lang\">" "$metainfo" || fail "the metainfo lacks the $lang summary"
        grep -q "<p xml:lang=\"$lang\">" "$metainfo" || fail "the metainfo lacks the $lang description"
    done <"$root/po/LINGUAS"
fi

[ "$failures" -eq 0 ] || exit 1
echo "desktop entry and metainfo: no remarks"
