#!/usr/bin/env bash
# Checks scripts/deps.sh against stand-ins for apt-get, apt, sudo, dpkg-query, id and clang
# that record how they were called: nothing may reach apt when nothing is missing, and what
# is missing is installed by name, each list on its own.
#
#   packaging/check-deps.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Stand-ins. dpkg-query reports every package installed except those in $work/missing;
# id -u prints $work/uid; clang -dumpversion prints $work/clang-version.
mkdir "$work/bin" "$work/db"
for tool in apt-get apt aptitude sudo; do
    cat >"$work/bin/$tool" <<EOF
#!/bin/sh
echo "$tool \$*" >>"$work/calls"
EOF
done
cat >"$work/db/dpkg-query" <<EOF
#!/bin/sh
for p; do :; done
if grep -qx -- "\$p" "$work/missing" 2>/dev/null; then
    echo "dpkg-query: no packages found matching \$p" >&2
    exit 1
fi
echo "install ok installed"
EOF
cat >"$work/bin/id" <<EOF
#!/bin/sh
cat "$work/uid"
EOF
cat >"$work/bin/clang" <<EOF
#!/bin/sh
[ "\$1" = -dumpversion ] && cat "$work/clang-version"
EOF
chmod +x "$work/bin/"* "$work/db/"*

# Runs discplan_install_deps with the lists given, as user $uid with the packages of $missing
# (blank-separated) not installed; leaves the status in $status, the calls of apt in $calls and
# what was printed in $said.
install_with() {
    local uid=$1 missing=$2
    shift 2
    echo "$uid" >"$work/uid"
    tr ' ' '\n' <<<"$missing" | sed '/^$/d' >"$work/missing"
    : >"$work/calls"
    status=0
    (
        PATH="$work/db:$work/bin:$PATH"
        # shellcheck source=../scripts/deps.sh
        source "$root/scripts/deps.sh"
        discplan_install_deps "$@"
    ) >"$work/said" 2>&1 || status=$?
    calls=$(cat "$work/calls")
    said=$(cat "$work/said")
}

expect() {  # expect CASE STATUS CALLS: the status and the exact apt calls
    local case=$1 want_status=$2 want_calls=$3
    [ "$status" -eq "$want_status" ] || fail "$case: status $status, expected $want_status ($said)"
    [ "$calls" = "$want_calls" ] || fail "$case: apt calls
$calls
expected
$want_calls"
}

echo 17.0.6 >"$work/clang-version"
lock="-o DPkg::Lock::Timeout=300"

# Everything present: no apt, and not a word printed, whoever runs it.
for uid in 0 1000; do
    for lists in "" "run" "run test" "fuzz"; do
        # shellcheck disable=SC2086  # the lists are words
        install_with "$uid" "" $lists
        expect "all present, uid $uid, lists '$lists'" 0 ""
        [ -z "$said" ] || fail "all present, uid $uid, lists '$lists': printed '$said'"
    done
done

# Missing packages are installed by name, only those of the lists asked for.
install_with 0 "lintian file" run test
expect "two test packages missing" 0 "apt-get $lock update -qq
apt-get $lock install -y -qq --no-install-recommends file lintian"
install_with 0 "lintian" run
expect "a test package missing, ./run's list" 0 ""
install_with 0 "lintian"
expect "a test package missing, the default list" 0 ""
install_with 0 "cmake"
expect "a run package missing, the default list" 0 "apt-get $lock update -qq
apt-get $lock install -y -qq --no-install-recommends cmake"

# clang's compiler-rt follows the version of the clang that is there.
install_with 0 "libclang-rt-17-dev" fuzz
expect "compiler-rt of clang 17 missing" 0 "apt-get $lock update -qq
apt-get $lock install -y -qq --no-install-recommends libclang-rt-17-dev"
echo 14.0.6 >"$work/clang-version"
install_with 0 "libclang-rt-17-dev" fuzz
expect "compiler-rt of another clang missing" 0 ""

# Not root: the exact command is printed and nothing is run.
install_with 1000 "lintian" run test
expect "missing, not root" 1 ""
grep -q 'sudo apt-get install -y --no-install-recommends lintian$' <<<"$said" ||
    fail "missing, not root: no install command printed ($said)"

# A list that does not exist is an error, never an install of nothing.
install_with 0 "" run nosuchlist
expect "unknown list" 1 ""

# The real package database: once ./test's packages are in, it calls no apt either.
real_missing=$(
    # shellcheck source=../scripts/deps.sh
    source "$root/scripts/deps.sh"
    discplan_packages run test
    discplan_missing_packages "${DISCPLAN_WANTED[@]}"
)
if [ -n "$real_missing" ]; then
    echo "note: not installed here, real database case left out: $real_missing" >&2
else
    echo 0 >"$work/uid"
    : >"$work/calls"
    (
        PATH="$work/bin:$PATH"
        # shellcheck source=../scripts/deps.sh
        source "$root/scripts/deps.sh"
        discplan_install_deps run test
    ) || fail "real database: status $?"
    [ ! -s "$work/calls" ] || fail "real database: apt called: $(cat "$work/calls")"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "deps.sh: all cases pass"
