#!/usr/bin/env bash
# po/check-potfiles.pl on a scratch tree: each unlisted file that marks texts is named, and so
# is a listed file that is gone; files that mark nothing, or are not the programs', pass.
set -euo pipefail
script=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/po" "$root/lib" "$root/ui" "$root/assets" "$root/tests/lib"
printf '# listed\nlib/Listed.cpp\nlib/Gone.cpp\n' >"$root/po/POTFILES"
echo 'auto a = text::Tr("listed");' >"$root/lib/Listed.cpp"
# Faults: a call over two lines, a note for translators, a window text, the desktop entry.
printf 'auto n = text::TrPlural(\n    "%%1 disc", "%%1 discs", count);\n' >"$root/lib/Plural.cpp"
printf '// TRANSLATORS: the folder name stays as it is.\nconst char *k = "x";\n' >"$root/lib/Noted.h"
echo '<ui><widget><property name="text"><string>Start</string></property></widget></ui>' >"$root/ui/Window.ui"
printf '[Desktop Entry]\nName=X\nComment=Y\n' >"$root/assets/x.desktop"
# Passes: no literal, only kept strings, a word that merely ends in "tr", a test's text.
echo 'std::string Tr(const char *msgid); auto s = Tr(name); auto t = Attr("x");' >"$root/lib/Hooks.h"
echo '<ui><string notr="true">DVD</string></ui>' >"$root/ui/Kept.ui"
echo 'auto a = text::Tr("a test");' >"$root/tests/lib/Test.cpp"

failures=0
if said=$(perl "$script" "$root" 2>&1); then
    echo "FAIL: the faulty tree passed" >&2
    failures=1
fi
expected="FAIL: assets/x.desktop marks texts for translation but is not in po/POTFILES
FAIL: lib/Noted.h marks texts for translation but is not in po/POTFILES
FAIL: lib/Plural.cpp marks texts for translation but is not in po/POTFILES
FAIL: ui/Window.ui marks texts for translation but is not in po/POTFILES
FAIL: po/POTFILES lists lib/Gone.cpp, which does not exist"
if [ "$said" != "$expected" ]; then
    echo "FAIL: the check said:" >&2
    echo "$said" >&2
    echo "instead of:" >&2
    echo "$expected" >&2
    failures=1
fi

# Listed, the tree passes.
printf 'lib/Listed.cpp\nlib/Plural.cpp\nlib/Noted.h\nui/Window.ui\nassets/x.desktop\n' >"$root/po/POTFILES"
perl "$script" "$root" || failures=1
[ "$failures" -eq 0 ] || exit 1
