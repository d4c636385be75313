#!/usr/bin/env bash
# Plays ./run twice on one save folder of the user's, as a new user trying it again would: the first run
# creates the profile "Ann" through the front end, the second finds it stored and chooses it, and both
# reach play on the demo level and end with status 0. A run whose play never started would end with 1.
# Argument: the build folder holding the game and the demo disc (./run plays them without building).
set -euo pipefail
build_dir="$1"
repository="$(cd "$(dirname "$0")/../.." && pwd)"
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT

for run in first second; do
  status=0
  output=$(TOLVO_RUN_BUILD_DIR="$build_dir" "$repository/run" --save-dir "$save" --headless-null \
    --play-frames 30 2>&1) || status=$?
  if [ "$status" != 0 ] || ! grep -q '^EnterState_Playing$' <<<"$output" ||
    ! grep -q '^Ending the game after 30 passes of play$' <<<"$output"; then
    echo "$output"
    echo "the $run run did not play (status $status)"
    exit 1
  fi
done
# One profile, made by the first run and chosen by the second, and the save banner beside it (its
# pictures come from the demo disc).
[ "$(stat -c %s "$save/profiles.bin")" = 32384 ]
tr -d '\000' <"$save/profiles.bin" | grep -qa 'Ann'
[ -s "$save/banner.bin" ]
echo "both runs played"
