#!/usr/bin/env bash
# Writes the message template of every file listed in po/POTFILES to standard output.
# Locations name the file only, so moving a line does not change the template.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(grep -v -e '^#' -e '^$' po/POTFILES)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
common=(--from-code=UTF-8 --add-location=file --sort-by-file --package-name=Discplan
        --package-version="$(sed -n 's/^project(Discplan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
        --msgid-bugs-address=discplan@example.com --copyright-holder="Tollmere Software"
        --add-comments=TRANSLATORS: -o "$out")
first=1
add() {
    if [ "$first" = 1 ]; then
        first=0
        xgettext "${common[@]}" "$@"
        sed -i 's/charset=CHARSET/charset=UTF-8/' "$out"
    else
        xgettext "${common[@]}" -j "$@"
    fi
}
for f in "${files[@]}"; do
    case "$f" in
        *.ui) add --its=po/qt-designer.its "$f" ;;
        # Name is the product's name and stays as it is.
        *.desktop) add -L Desktop --keyword= --keyword=GenericName --keyword=Comment --keyword=Keywords "$f" ;;
        *.metainfo.xml) add "$f" ;;
        *.cpp | *.h)
            # Qt's tr() and translate() in the windows; Tr(), TrNoop() and TrPlural() (singular,
            # plural), and the messages Say() and SayPlural() everywhere else. %1 ... %9 are their
            # placeholders.
            add -L C++ --qt --keyword= --keyword=tr:1 --keyword=translate:2 --keyword=QT_TRANSLATE_NOOP:2 \
                --keyword=Tr:1 --keyword=TrNoop:1 --keyword=TrPlural:1,2 --keyword=Say:1 \
                --keyword=SayPlural:1,2 --flag=tr:1:qt-format \
                --flag=translate:2:qt-format --flag=QT_TRANSLATE_NOOP:2:qt-format --flag=Tr:1:qt-format \
                --flag=TrNoop:1:qt-format --flag=TrPlural:1:qt-format --flag=TrPlural:2:qt-format \
                --flag=Say:1:qt-format --flag=SayPlural:1:qt-format --flag=SayPlural:2:qt-format "$f" ;;
        *) echo "make-template.sh: no extractor for $f" >&2; exit 1 ;;
    esac
done
cat "$out"
