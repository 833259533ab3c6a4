#!/usr/bin/env bash
# The longer fuzz run: each target (every one the fuzz build makes, or those named) runs for
# SECONDS.
#   fuzz/run-long.sh 3600                   one hour per target
#   fuzz/run-long.sh 600 fuzz_recalculation
# What a run learns stays in <build>/fuzz/corpus-long/<corpus>/ for the next run (the committed
# seeds are read, never written); an input that fails lands in <build>/fuzz/artifacts/<corpus>/
# and replays with: <build>/fuzz/<target> <that file>.
# The build is build/fuzz (the fuzz preset) unless BUILD_DIR names another fuzz build.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run-long.sh SECONDS [fuzz_conversions|fuzz_extended|fuzz_recalculation|fuzz_jpeg|fuzz_media]...}
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_conversions fuzz_extended fuzz_recalculation fuzz_jpeg fuzz_media)
fi
build=${BUILD_DIR:-build/fuzz}

if [ ! -f "$build/build.ninja" ] && [ "$build" = build/fuzz ]; then
  cmake --preset fuzz >/dev/null
fi
cmake --build "$build" -j2 --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  corpus=${target#fuzz_}
  mkdir -p "$build/fuzz/corpus-long/$corpus" "$build/fuzz/artifacts/$corpus"
  echo "=== $target for $seconds s ===" >&2
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$corpus/" \
    "$build/fuzz/corpus-long/$corpus" "fuzz/corpus/$corpus" || status=1
done
exit $status
