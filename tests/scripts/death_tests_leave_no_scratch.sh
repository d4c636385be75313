#!/usr/bin/env bash
# A death test's child runs its test again from the start and dies in it, so the scratch folders its
# fixture made are never removed by their owners: the test programs remove them after each test. Runs
# the death tests that write a scratch disc in a temporary folder of their own and checks that nothing
# of theirs is left in it. The program removes its whole run folder as it ends, which would hide children's
# folders that the clean-up after each test missed; it names what it finds there first, so that is checked
# too.
# Arguments: the test program, then its GoogleTest filter.
set -uo pipefail
program="$1"
filter="$2"
tmp=$(mktemp -d)
out="$tmp.log"
trap 'rm -rf "$tmp" "$out"' EXIT
TMPDIR="$tmp" "$program" --gtest_filter="$filter" --gtest_brief=1 >"$out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    tail -n 30 "$out"
    echo "the tests failed (status $status)"
    exit 1
fi
if ! grep -q "PASSED" "$out"; then
    echo "no test ran for '$filter'"
    exit 1
fi
if grep -q "left in the run's scratch folder by death tests' children after the last test" "$out"; then
    grep "left in the run's scratch folder by death tests' children after the last test" "$out"
    exit 1
fi
left=$(find "$tmp" -mindepth 1 | head -20)
if [ -n "$left" ]; then
    echo "left behind in the temporary folder:"
    echo "$left"
    exit 1
fi
echo "nothing left behind"
