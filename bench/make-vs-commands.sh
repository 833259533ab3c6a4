#!/bin/sh
# Times discplan-calc --make against the commands discplan-calc --ffmpeg prints for the same
# set, run by sh: three noisy clips (6, 10 and 14 seconds, PAL DVD size) onto two 12 MB DVDs,
# the two ways alternately, each from an empty folder (the commands' time includes printing
# them, as --make's includes planning). Prints each run's wall and processor time, the
# medians, and what --make costs beyond the commands (its runner, its progress, and any second
# pass it ran again to make a disc fit, counted as "mends").
#
#   bench/make-vs-commands.sh [runs]      (default 3 runs of each)
#
# DISCPLAN_CALC names discplan-calc (default: the one of the default build), WORK the folder
# the clips and discs are made in (default: a new one under /tmp, removed at the end).

set -eu

runs=${1:-3}
case $runs in
'' | *[!0-9]*)
    echo "usage: $0 [runs]" >&2
    exit 2
    ;;
esac
here=$(cd -- "$(dirname -- "$0")" && pwd)
calc=${DISCPLAN_CALC:-$here/../build/default/app/discplan-calc}
if [ ! -x "$calc" ]; then
    echo "$0: no discplan-calc at '$calc'; build it or set DISCPLAN_CALC" >&2
    exit 2
fi
for tool in ffmpeg dvdauthor genisoimage; do
    command -v "$tool" >/dev/null || {
        echo "$0: $tool is needed" >&2
        exit 2
    }
done
if [ -n "${WORK:-}" ]; then
    work=$WORK
    mkdir -p -- "$work"
else
    work=$(mktemp -d /tmp/make-vs-commands.XXXXXX)
    trap 'rm -rf -- "$work"' EXIT
fi
cd -- "$work"

for i in 1 2 3; do
    seconds=$((4 * i + 2))
    [ -f "clip$i.mkv" ] ||
        ffmpeg -nostdin -v error \
            -f lavfi -i "testsrc2=size=720x576:rate=25:duration=$seconds,noise=alls=30:allf=t+u" \
            -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
            -c:v libx264 -preset ultrafast -c:a pcm_s16le -f matroska "file:clip$i.mkv"
done
set -- --media DVD --size 12 --unit MB --free 0 --discs 2 --set clip1.mkv clip2.mkv clip3.mkv

now() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e9 }'; }

# Runs a command with its output to `log`; sets took (wall, ns) and cpu (user and system of it
# and its children, ns; 0 without GNU time). The wall time counts whatever else the machine
# does; the processor time much less so.
timed() {
    log=$1
    shift
    start=$(now)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%U %S' -o cpu.txt "$@" >"$log" 2>&1
        cpu=$(awk '{ printf "%.0f", ($1 + $2) * 1e9 }' cpu.txt)
    else
        "$@" >"$log" 2>&1
        cpu=0
    fi
    took=$(($(now) - start))
}

# Each takes the plan's options.
time_make() {
    timed make.log "$calc" "$@" --make made
    make_times="$make_times $took"
    make_cpu="$make_cpu $cpu"
    run_mends=$(grep -c 'again at' make.log || true)
    mends=$((mends + run_mends))
    echo "run $run: --make        $(seconds "$took") s, processor $(seconds "$cpu") s ($run_mends mends)"
}

time_commands() {
    # The plan counts on both sides: --make reads the clips too. ($0 and $@ are the inner sh's.)
    # shellcheck disable=SC2016
    timed commands.log sh -c '"$0" "$@" --ffmpeg --output commands >commands.sh && sh commands.sh' \
        "$calc" "$@"
    commands_times="$commands_times $took"
    commands_cpu="$commands_cpu $cpu"
    echo "run $run: the commands  $(seconds "$took") s, processor $(seconds "$cpu") s"
}

make_cpu=
commands_cpu=
make_times=
commands_times=
mends=0
run=1
while [ "$run" -le "$runs" ]; do
    rm -rf -- made commands commands.sh
    # Each goes first every other run, so that neither gains from the other's warm caches.
    if [ $((run % 2)) -eq 1 ]; then
        time_make "$@"
        time_commands "$@"
    else
        time_commands "$@"
        time_make "$@"
    fi
    for iso in commands/disc-1.iso commands/disc-2.iso made/disc-1.iso made/disc-2.iso; do
        [ -s "$iso" ] || {
            echo "$0: no $iso" >&2
            exit 1
        }
    done
    run=$((run + 1))
done

median() {
    echo "$1" | tr -s ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END {
        printf "%.0f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# "--make 11.01 s, the commands 8.86 s: +24.3 %"
compare() {
    m=$(median "$1")
    c=$(median "$2")
    echo "--make $(seconds "$m") s, the commands $(seconds "$c") s:" \
        "$(awk -v m="$m" -v c="$c" 'BEGIN { printf "%+.1f %%", (m / c - 1) * 100 }')"
}
echo "median of $runs, wall: $(compare "$make_times" "$commands_times")"
if [ -x /usr/bin/time ]; then
    echo "median of $runs, processor: $(compare "$make_cpu" "$commands_cpu")"
fi
echo "--make ran $mends second passes again to make a disc fit"
