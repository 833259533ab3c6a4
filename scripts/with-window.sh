#!/usr/bin/env bash
# Starts Discplan on a virtual X display of its own, waits until its main window is shown, runs
# COMMAND with DISPLAY set and the window's X id in DISCPLAN_WINDOW, then ends Discplan.
# The status is COMMAND's; 3 when the window never showed.
#
#   scripts/with-window.sh PROGRAM COMMAND [ARG]...
#
# Needs xvfb-run (xvfb, xauth) and xwininfo (x11-utils).
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 PROGRAM COMMAND [ARG]..." >&2
    exit 2
fi

# Inside the virtual display.
if [ "${1:-}" = --inside ]; then
    shift
    program=$1
    shift
    # On the X display, whatever platform the caller's environment asks Qt for.
    QT_QPA_PLATFORM=xcb "$program" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
    # The main window is the top-level window whose title starts with the program's name.
    window=
    deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ]; do
        # Each listing is read whole before it is searched: an early-exiting reader would end
        # xwininfo with SIGPIPE, which pipefail and set -e would take for a failure.
        tree=$(xwininfo -root -children 2>/dev/null || true)
        window=$(awk '$2 ~ /^"Discplan/ && $0 ~ /\)  [0-9]+x[0-9]+/ { print $1; exit }' <<<"$tree")
        if [ -n "$window" ]; then
            state=$(xwininfo -id "$window" 2>/dev/null || true)
            if grep -q 'Map State: IsViewable' <<<"$state"; then
                break
            fi
        fi
        window=
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "$0: the Discplan window did not show" >&2
        exit 3
    fi
    # Let the first paint land before anyone looks at the window.
    sleep 1
    DISCPLAN_WINDOW=$window "$@"
    exit
fi

# Qt wants a runtime folder of the user's own.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$@"
