#!/usr/bin/env bash
# Checks that the desktop entry's StartupWMClass is the X11 class the program really gives its
# window, so that a desktop puts the running window under the entry's icon.
# Exit status 77 (skipped) without xvfb-run, xwininfo or xprop.
#
#   packaging/check-window-class.sh PROGRAM DESKTOP_ENTRY
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$1
desktop=$2
for tool in xvfb-run xwininfo xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is missing" >&2
        exit 77
    fi
done

wanted=$(sed -n 's/^StartupWMClass=//p' "$desktop")
# WM_CLASS(STRING) = "instance", "class"
# shellcheck disable=SC2016  # expanded by the inner shell
class=$("$root/scripts/with-window.sh" "$program" sh -c 'xprop -id "$DISCPLAN_WINDOW" WM_CLASS' |
    sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
if [ -z "$wanted" ] || [ "$class" != "$wanted" ]; then
    echo "FAIL: the window's class is '$class', the desktop entry's StartupWMClass '$wanted'" >&2
    exit 1
fi
echo "window class '$class' matches the desktop entry"
