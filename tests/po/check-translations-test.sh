#!/usr/bin/env bash
# po/check-translations.pl on a scratch copy of tests/po/translations: the check names each
# fault and nothing else; --record (what po/update.sh runs) marks the translation made for
# another msgid fuzzy, with that msgid as its previous one, and records the rest, after which
# the check passes and the catalogue still compiles.
set -euo pipefail
script=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$here/translations/." "$scratch/"
failures=0
expect() {  # expect WHAT TEXT PATTERN: PATTERN (grep -E) must be found in TEXT
    if ! grep -qE -- "$3" <<<"$2"; then
        echo "FAIL: $1: no match for $3 in:" >&2
        echo "$2" >&2
        failures=$((failures + 1))
    fi
}
refuse() {  # refuse WHAT TEXT PATTERN: PATTERN must not be found in TEXT
    if grep -qE -- "$3" <<<"$2"; then
        echo "FAIL: $1: unexpected $3 in:" >&2
        echo "$2" >&2
        failures=$((failures + 1))
    fi
}

if said=$(perl "$script" "$scratch" 2>&1); then
    echo "FAIL: the faulty catalogue passed" >&2
    failures=$((failures + 1))
fi
expect check "$said" 'translation of "Open the disc image" was made for "Open the disc": mark it fuzzy'
expect check "$said" 'translation of "Close" is not recorded'
expect check "$said" 'records "Eject" as translated, but .* has no such translation'
[ "$(grep -c FAIL <<<"$said")" = 3 ] || { echo "FAIL: not three faults: $said" >&2; failures=$((failures + 1)); }
refuse check "$said" '"(Stop|Halt|Starting…|Stopping…|%1 disc.*|menu.*)"'

perl "$script" --record "$scratch" 2>/dev/null
marked=$(msgattrib --only-fuzzy --no-obsolete "$scratch/xx.po")
expect record "$marked" '^#\| msgid "Open the disc"$'
expect record "$marked" '^msgid "Open the disc image"$'
expect record "$marked" '^#, fuzzy, qt-format$'
refuse record "$marked" '"Close"'
msgfmt --check --output-file=/dev/null "$scratch/xx.po" || { echo "FAIL: the marked catalogue does not compile" >&2; failures=$((failures + 1)); }
recorded=$(cat "$scratch/translated/xx.txt")
expect record "$recorded" $'\tClose$'
refuse record "$recorded" $'\t(Eject|Open the disc|Open the disc image|Starting…)$'
said=$(perl "$script" "$scratch" 2>&1) || { echo "FAIL: after --record: $said" >&2; failures=$((failures + 1)); }

# A second --record changes nothing.
cp "$scratch/xx.po" "$scratch/xx.po.before"
perl "$script" --record "$scratch"
cmp -s "$scratch/xx.po" "$scratch/xx.po.before" || { echo "FAIL: a second --record changed xx.po" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "check-translations.pl finds each fault and --record mends what it can"
