#!/usr/bin/env bash
# Runs the game headless for a few frames: it must end through the power path with status 0 and log
# its start-up and the front end.
set -euo pipefail
output=$("$1" --disc "$2" --frames 5)
status=$?
echo "$output"
[ "$status" -eq 0 ]
grep -q '^Build timestamp: ' <<<"$output"
grep -q '^Initial heap size: ' <<<"$output"
grep -q '^Core::Initialise$' <<<"$output"
grep -q '^Core::EnterState_FrontEnd$' <<<"$output"
grep -q '^Console: power off$' <<<"$output"
