#!/usr/bin/env bash
# Builds Discplan and saves a picture of its main window, as it opens, to docs/screenshot.png
# (or to the file given), in English or in the language of the locale given. The window is
# shown on a virtual display, so the picture is the same whatever desktop runs this.
#
#   scripts/screenshot.sh [FILE.png [LOCALE]]      e.g. docs/screenshot-de.png de_DE.UTF-8
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
# The caller's own language settings do not leak into the picture.
unset LANGUAGE LC_ALL LC_MESSAGES LC_NUMERIC
export LANG=${2:-C.UTF-8}
source scripts/deps.sh
discplan_install_deps run

cmake --preset default >/dev/null
cmake --build --preset default --target discplan discplan_catalogues >&2
mkdir -p "$(dirname "$out")"
# No dates or comments in the file, so a new picture of the same window changes nothing.
# shellcheck disable=SC2016  # expanded by the inner shell
scripts/with-window.sh build/default/app/discplan sh -c '
    import -window "$DISCPLAN_WINDOW" -strip -define png:exclude-chunk=date,time "PNG24:$1"
' _ "$out"
echo "screenshot saved to $out"
