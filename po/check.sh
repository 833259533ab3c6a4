#!/usr/bin/env bash
# Fails when po/discplan.pot is not what the sources give (run po/update.sh), or when a
# catalogue of po/LINGUAS lacks a text of the template, has one untranslated or fuzzy, or
# does not compile cleanly (placeholders and the like, msgfmt --check).
set -euo pipefail
po=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
"$po/make-template.sh" >"$fresh"
diff -u <(grep -v '^"POT-Creation-Date:' "$po/discplan.pot") <(grep -v '^"POT-Creation-Date:' "$fresh") >&2 ||
    fail "po/discplan.pot is out of date with the sources: run po/update.sh"
while read -r lang; do
    [ -n "$lang" ] || continue
    file=$po/$lang.po
    [ -f "$file" ] || { fail "$lang is in po/LINGUAS but po/$lang.po is missing"; continue; }
    msgcmp "$file" "$po/discplan.pot" >&2 || fail "po/$lang.po lacks texts of the template"
    said=$(msgattrib --only-fuzzy --no-obsolete "$file")
    [ -z "$said" ] || fail "po/$lang.po has fuzzy entries:
$said"
    said=$(msgattrib --untranslated --no-obsolete "$file")
    [ -z "$said" ] || fail "po/$lang.po has untranslated entries:
$said"
    msgfmt --check --output-file=/dev/null "$file" || fail "po/$lang.po does not compile cleanly"
done <"$po/LINGUAS"
[ "$failures" -eq 0 ] || exit 1
echo "template up to date; catalogues complete"
