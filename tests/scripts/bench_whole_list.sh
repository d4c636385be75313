#!/usr/bin/env bash
# The benchmark binary's whole list, each benchmark for a moment, twice over in a random order: every
# benchmark sets up and tears down its own world, so none fails or crashes for what another one left
# behind (an executor still drawing, a level still loaded, effects still playing), and a repetition
# gives the same run as the first. No figure is judged here: the figures belong to bench/.
# Argument: the benchmark binary.
set -uo pipefail
bench="$1"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# --benchmark_min_time as a plain number of seconds, which every version of the library reads.
# Every repetition is reported, so that an error in any of them shows.
"$bench" --benchmark_min_time=0.0005 --benchmark_repetitions=2 --benchmark_enable_random_interleaving=true \
    >"$out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    tail -n 30 "$out"
    echo "the benchmark binary ended with status $status"
    exit 1
fi
# A machine without EGL cannot start the drawing executor: that benchmark says so and is not a fault.
errors=$(grep 'ERROR OCCURRED' "$out" | grep -v 'EGL or OpenGL' || true)
if [ -n "$errors" ]; then
    echo "$errors"
    exit 1
fi
runs=$(grep -c '^BM_.*_median ' "$out" || true)
if [ "$runs" -eq 0 ]; then
    echo "no benchmark ran"
    exit 1
fi
# A benchmark that finds it did not do its work says so with an error (caught above); one that ends
# without any figure at all is as silent a failure. Every listed benchmark shows its median, bar the
# executor's on a machine without EGL.
missing=""
while IFS= read -r name; do
    if ! grep -qF -- "${name}_median " "$out" && ! grep -F -- "$name" "$out" | grep -q 'EGL or OpenGL'; then
        missing+="$name"$'\n'
    fi
done < <("$bench" --benchmark_list_tests 2>/dev/null | grep '^BM_')
if [ -n "$missing" ]; then
    printf 'these benchmarks gave no figure:\n%s' "$missing"
    exit 1
fi
echo "$runs benchmarks ran twice over in a random order"
