#!/usr/bin/env bash
# The order sweep fails whenever what it checks fails: a run that fails, a program that is not there, a
# seed or range it cannot run as written; and passes, naming no failure, when every run passes. It runs a
# stand-in test program in a build folder of its own that notes each run's arguments and fails the seed
# it is told to.
# Argument: the sweep (scripts/sweep-test-orders).
set -uo pipefail
sweep="$1"
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
mkdir -p "$build/tests"
cat > "$build/tests/test_stand_in" <<'EOF'
#!/usr/bin/env bash
echo "$*" >> "$STAND_IN_CALLS"
for argument in "$@"; do
  if [ "$argument" = "--gtest_random_seed=${STAND_IN_FAILING_SEED:-none}" ]; then
    echo "[  FAILED  ] Stand.InFails (0 ms)"
    exit 1
  fi
done
echo "[  PASSED  ] 1 test."
EOF
chmod +x "$build/tests/test_stand_in"
export STAND_IN_CALLS="$build/calls"

failures=0
# expect STATUS TEXT [ARGUMENT...]: the sweep's exit status is STATUS and its output holds TEXT.
expect() {
  local status="$1" text="$2"
  shift 2
  rm -f "$STAND_IN_CALLS"
  output=$("$sweep" -j 2 "$@" 2>&1)
  actual=$?
  if [ "$actual" != "$status" ] || ! grep -qF -- "$text" <<<"$output"; then
    echo "sweep-test-orders $*: status $actual, expected $status with \"$text\"; its output:"
    echo "$output"
    failures=$((failures + 1))
  fi
}
calls() { sort "$STAND_IN_CALLS" 2>/dev/null | tr '\n' '|'; }

# Every run passes: each seed reaches the program as given, the twice-run ones with a repeat.
expect 0 "every run passed" -s "1-2 7" -r "3" "$build"
want="--gtest_shuffle --gtest_random_seed=1|--gtest_shuffle --gtest_random_seed=2|"
want+="--gtest_shuffle --gtest_random_seed=3 --gtest_repeat=2|--gtest_shuffle --gtest_random_seed=7|"
if [ "$(calls)" != "$want" ]; then
  echo "the passing sweep ran: $(calls)"
  failures=$((failures + 1))
fi

# A failing run is named with its failing test, whichever kind of run it is.
STAND_IN_FAILING_SEED=2 expect 1 "test_stand_in, order, seed 2: status 1; Stand.InFails" -s "1-3" -r "" "$build"
STAND_IN_FAILING_SEED=4 expect 1 "test_stand_in, twice, seed 4: status 1" -s "1" -r "4" "$build"
# A program named that is not there.
expect 1 "test_missing, order, seed 1" -s "1" -r "" "$build" test_missing

# Seeds and ranges it cannot run as written stop it before any run.
for seeds in "1-3 x7" "0" "5-2" "100000" "99999-100000" "-3" "2,3"; do
  expect 2 "is not a seed" -s "$seeds" "$build"
  expect 2 "is not a seed" -s "1" -r "$seeds" "$build"
  if [ -e "$STAND_IN_CALLS" ]; then
    echo "the sweep ran the program with the seeds '$seeds'"
    failures=$((failures + 1))
  fi
done
expect 2 "no seeds to run" -s "" -r "" "$build"
expect 2 "-j takes a count" -j 0 "$build"
expect 2 "no build folder" "$build/none"
expect 2 "usage:"

if [ "$failures" != 0 ]; then
  echo "$failures cases failed"
  exit 1
fi
echo "every case held"
