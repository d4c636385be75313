#!/usr/bin/env bash
# Runs the game headless on the demo disc twice: a few frames that end through the power path, and a
# story game on the demo level that plays, returns to the front end and shuts down. Both exit 0.
set -euo pipefail
game="$1"
disc="$2"
# The profiles the runs store go to a folder of their own, never the user's.
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT

output=$("$game" --disc "$disc" --save-dir "$save" --frames 5)
echo "$output"
grep -q '^Build timestamp: ' <<<"$output"
grep -q '^Initial heap size: ' <<<"$output"
grep -q '^Core::Initialise$' <<<"$output"
grep -q '^Core::EnterState_FrontEnd$' <<<"$output"
grep -q '^Console: power off$' <<<"$output"

output=$("$game" --disc "$disc" --save-dir "$save" --level 'envs\level_01.wii' --play-frames 30 --frames 5000)
echo "$output"
states=$(grep -E '^(Core::)?EnterState_|^Finished$' <<<"$output" | tr '\n' ' ')
expected="Core::EnterState_FrontEnd Core::EnterState_InGame EnterState_Initialising EnterState_Connecting \
EnterState_Loading EnterState_Joining EnterState_Playing EnterState_Unloading EnterState_Disconnecting \
Core::EnterState_FrontEnd Finished "
if [ "$states" != "$expected" ]; then
  echo "state sequence: $states"
  echo "expected:       $expected"
  exit 1
fi
grep -q '^Received join response$' <<<"$output"
# The demo level's waypoint graph loaded with it, reported once.
[ "$(grep -c '^navigation: 8 waypoints, 20 links$' <<<"$output")" = 1 ]
grep -q '^Core::Shutdown$' <<<"$output"
# The front end made the first profile and stored it.
grep -q '^Profile page: a default profile for slot 0, stored$' <<<"$output"
[ "$(stat -c %s "$save/profiles.bin")" = 32384 ]
