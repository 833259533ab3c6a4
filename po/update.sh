#!/usr/bin/env bash
# The translators' one command: writes po/discplan.pot afresh from the sources listed in
# po/POTFILES and merges it into every catalogue of po/LINGUAS (a new language gets its file).
# Changed or new texts come out untranslated or fuzzy; ./test fails until they are done.
# Then it records the msgid each translation was made for (po/translated/), first marking fuzzy
# any translation whose msgid was changed without msgmerge noticing (po/check-translations.pl).
set -euo pipefail
po=$(cd "$(dirname "$0")" && pwd)
"$po/make-template.sh" >"$po/discplan.pot.new"
# The creation date alone does not make a new template.
if [ -f "$po/discplan.pot" ] &&
    diff -q <(grep -v '^"POT-Creation-Date:' "$po/discplan.pot") \
        <(grep -v '^"POT-Creation-Date:' "$po/discplan.pot.new") >/dev/null; then
    rm "$po/discplan.pot.new"
else
    mv "$po/discplan.pot.new" "$po/discplan.pot"
fi
while read -r lang; do
    [ -n "$lang" ] || continue
    if [ -f "$po/$lang.po" ]; then
        msgmerge --quiet --update --backup=none --previous --add-location=file --sort-by-file \
            "$po/$lang.po" "$po/discplan.pot"
    else
        msginit --no-translator --locale="$lang.UTF-8" --input="$po/discplan.pot" \
            --output-file="$po/$lang.po"
    fi
done <"$po/LINGUAS"
perl "$po/check-translations.pl" --record
