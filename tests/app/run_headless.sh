#!/usr/bin/env bash
# One headless run of the game on the demo disc, named by its first argument; each exits 0 and its log
# shows what the run should have done. CTest runs each as a test of its own (tests/CMakeLists.txt).
#   run_headless.sh RUN GAME DISC WORK
#   power_off          a few frames that end through the power path
#   front_end_story    the shipped input script through the front end from an empty save folder: the
#                      profile "Ann" created on the on-screen keyboard and stored, single player, a
#                      difficulty, the map-route loading screen, play long enough for the drone launcher
#                      to launch its team, back to the front end, shut down. Its save folder,
#                      WORK/story_save, is kept for level_debug_start.
#   level_debug_start  the debug start of the demo level, which finds the profile front_end_story stored
#                      and shows the level's props made on both halves and the player placed at its start
#   extras             the extras walk (demo/extras_input.txt)
#   multiplayer        the multiplayer lobby into split-screen play (demo/multiplayer_input.txt)
#   turret             the debug start of the demo level, planting the rifle as a turret that unfolds and
#                      fires (demo/turret_input.txt)
#   closing_video      the closing-video page (--menu-page 16) over the profile front_end_story stored: its
#                      212-s video plays to the thanks, then the "easter" video and the credits; and a second
#                      run whose power press comes long into the video ends there
set -euo pipefail
run="${1:?usage: run_headless.sh RUN GAME DISC WORK}"
game="$2"
disc="$3"
work="$4"
script="$(cd "$(dirname "$0")/../.." && pwd)/demo/frontend_input.txt"
story_save="$work/story_save"
# The profiles the runs store go to folders of their own, never the user's.
mkdir -p "$work"
scratch=$(mktemp -d "$work/save.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
save="$scratch"

# The game flow's states in the order they were entered, on one line.
states() { grep -E '^(Core::)?EnterState_|^Finished$' <<<"$1" | tr '\n' ' '; }
expect_states() {
  local actual
  actual=$(states "$1")
  if [ "$actual" != "$2" ]; then
    echo "state sequence: $actual"
    echo "expected:       $2"
    exit 1
  fi
}
story_game="Core::EnterState_InGame EnterState_Initialising EnterState_Connecting EnterState_Loading \
EnterState_Joining EnterState_Playing EnterState_Unloading EnterState_Disconnecting Core::EnterState_FrontEnd "

power_off() {
  output=$("$game" --disc "$disc" --save-dir "$save" --frames 5)
  echo "$output"
  grep -q '^Build timestamp: ' <<<"$output"
  grep -q '^Initial heap size: ' <<<"$output"
  grep -q '^Core::Initialise$' <<<"$output"
  grep -q '^Core::EnterState_FrontEnd$' <<<"$output"
  grep -q '^Console: power off$' <<<"$output"
}

front_end_story() {
  # From an empty save folder, kept when the run ends for the debug start to find the profile in.
  rm -rf "$story_save"
  mkdir -p "$story_save"
  save="$story_save"
  # Through the front end as a player: the script presses the buttons.
  output=$("$game" --disc "$disc" --save-dir "$save" --input "$script" --play-frames 2000 --frames 5000 --headless-null)
  echo "$output"
  expect_states "$output" "Core::EnterState_FrontEnd ${story_game}Finished "
  # The level logic's timer armed the drone launcher in the hall's floor; it broke out, the player came
  # into its head's sweep by the low wall (after shooting the crate) and it launched its team: the lead
  # drone zapped him once he walked out under the waypoint it hovers over. (Whether the plain drones come
  # close enough to blow up before the run ends turns on their flight, which every earlier explosion can
  # shift; it is not asked here.)
  for line in 'Drone launcher 5900 is armed' 'Drone launcher 5900 breaks out of the ground' \
    'Drone launcher 5900 launches team 5901'; do
    if [ "$(grep -c "^$line\$" <<<"$output")" != 1 ]; then
      echo "expected one line: $line"
      exit 1
    fi
  done
  grep -q '^Lead drone 5902 zaps 1000$' <<<"$output"
  # The trigger circuit's starter woke the pill box by the north wall; it rose and broke through once.
  for line in 'Pill box 6010 wakes' 'Pill box 6010 emerges'; do
    if [ "$(grep -c "^$line\$" <<<"$output")" != 1 ]; then
      echo "expected one line: $line"
      exit 1
    fi
  done
  # The same timer switched on the drill probe under the hall's north-west corner: it surfaced, let its
  # two soldiers climb out (each spawned where its figure ended its climb), sank back and hid again, once.
  for line in 'Drill probe 6020 is switched on' 'Drill probe 6020 surfaces' 'Spawner 6021: NPC 6023 respawned' \
    'Spawner 6022: NPC 6024 respawned' 'Drill probe 6020 retreats' 'Drill probe 6020 is dormant again'; do
    if [ "$(grep -c "^$line\$" <<<"$output")" != 1 ]; then
      echo "expected one line: $line"
      exit 1
    fi
  done
  for slot in 0 1; do
    if [ "$(grep -cE "^Drill probe 6020 releases the passenger of slot $slot through spawner 602$((slot + 1)) at " \
      <<<"$output")" != 1 ]; then
      echo "expected the drill probe to release the passenger of slot $slot once"
      exit 1
    fi
  done
  # Beside the train's route the kinds wave made one NPC of each kind with an entity (6050 to 6057) on
  # both halves, and a blow killed each: the soldiers into their 2-s death animation, which their client
  # halves play, the rest at once.
  grep -q '^Cutscene train starts$' <<<"$output"
  kind_guid=6050
  for kind in 'SandR:0' 'Zovadaz soldier:1' 'Daz Ezidiv:2' 'dismounted rider:3' 'flak cannon:5' \
    'heavy armoured Rivu:6' 'attack Virud:7' "traitor general's Virud:8"; do
    name="${kind%:*}"
    lines=("Wave NPC $kind_guid ($name) is made" "Wave NPC $kind_guid of kind ${kind##*:} appears on the client")
    case "$name" in
      'Daz Ezidiv' | 'flak cannon' | *Virud) lines+=("Wave NPC $kind_guid ($name) dies") ;;
      *) lines+=("Wave NPC $kind_guid ($name) dies, gone in 2.00 s" "Wave NPC $kind_guid plays its death on the client") ;;
    esac
    lines+=("Wave NPC $kind_guid ($name) is destroyed")
    for line in "${lines[@]}"; do
      if [ "$(grep -cxF "$line" <<<"$output")" != 1 ]; then
        echo "expected one line: $line"
        exit 1
      fi
    done
    kind_guid=$((kind_guid + 1))
  done
  # The opening cutscene's sound track holds the streaming channels: the level's ambience starts only
  # once the cutscene has ended.
  intro_end=$(grep -nx 'Cutscene demo_intro ends at [0-9.]* s' <<<"$output" | head -n 1 | cut -d: -f1)
  ambience_start=$(grep -n '^Ambience ".*" starts$' <<<"$output" | head -n 1 | cut -d: -f1)
  if [ -z "$intro_end" ] || [ -z "$ambience_start" ] || [ "$ambience_start" -lt "$intro_end" ]; then
    echo "expected the ambience to start after the opening cutscene (lines ${ambience_start:-none}, ${intro_end:-none})"
    exit 1
  fi
  # Both dropships fire at the train once the opening cutscene has given the camera back: a missile from
  # the first rail and one from the second before the blows kill them, and their missiles reach the track
  # (z = -80) rather than blowing up at the dropships (z = -70).
  for npc in '6056 (attack Virud)' "6057 (traitor general's Virud)"; do
    for rail in 0 1; do
      line="Wave NPC $npc launches a missile from rail $rail at the train"
      if [ "$(grep -cxF "$line" <<<"$output")" != 1 ]; then
        echo "expected one line: $line"
        exit 1
      fi
    done
    if [ "$(grep -cE "^Virud missile [0-9]+ from ${npc%% *} explodes at \([-0-9.]+, [-0-9.]+, -(79|80|81)\.[0-9]+\)\$" \
      <<<"$output")" != 2 ]; then
      echo "expected two missiles of ${npc%% *} to blow up at the track"
      exit 1
    fi
  done
  # The player's rifle rounds break the explosive crate ahead: nothing has set it off before they reach it.
  first_hit=$(grep -n -m1 '^Round of weapon 3 from 1000 hits entity 5201 at ' <<<"$output" | cut -d: -f1 || true)
  crate_gone=$(grep -n -m1 '^Prop 5201 is destroyed and explodes$' <<<"$output" | cut -d: -f1 || true)
  if [ -z "$first_hit" ] || [ -z "$crate_gone" ] || [ "$first_hit" -gt "$crate_gone" ]; then
    echo "expected the player's rounds to hit crate 5201 before it explodes"
    exit 1
  fi
  # The grenade launcher picked in the weapon selector lobs one shell, and that shell bursts into bomblets.
  shell=$(grep -m1 -oE '^Grenade launcher of 1000 lobs shell [0-9]+ ' <<<"$output" | grep -oE '[0-9]+ $' | tr -d ' ' || true)
  if [ -z "$shell" ] || [ "$(grep -c '^Grenade launcher of 1000 lobs shell ' <<<"$output")" != 1 ] ||
    ! grep -qE "^Shell $shell from 1000 bursts into 3 bomblets at " <<<"$output"; then
    echo "expected the player's grenade launcher to lob one shell that bursts into three bomblets"
    exit 1
  fi
  # The start-up pages in order, then the profile page, the keyboard, the main menu, single player and
  # difficulty before the game starts. The menus' log lines carry the calendar stamp "[date | time]   ".
  pages=$(grep -E '^(\[[^]]*\]   )?top menu layer change: ' <<<"$output" | sed -E 's/^(\[[^]]*\]   )?top menu layer change: //' | tr '\n' ' ')
  if ! grep -qE '^2 35 19 23 (19 )?4 5 6 ' <<<"$pages"; then
    echo "pages: $pages"
    exit 1
  fi
  # The map-route loading screen loaded its maps for the first level.
  grep -qi '^Opening graphics/frontend/map_01.tpl' <<<"$output"
  grep -q '^Received join response$' <<<"$output"
  grep -q '^Core::Shutdown$' <<<"$output"
  [ "$(stat -c %s "$save/profiles.bin")" = 32384 ]
  tr -d '\000' <"$save/profiles.bin" | grep -qa 'Ann'
}

level_debug_start() {
  if [ ! -s "$story_save/profiles.bin" ]; then
    echo "no profile stored by front_end_story in $story_save"
    exit 1
  fi
  save="$story_save"
  # The debug start of the demo level: it starts from the start-up profile page, which would wait for a
  # player to choose a profile.
  output=$("$game" --disc "$disc" --save-dir "$save" --level 'envs\level_01.wii' --play-frames 30 --frames 5000 \
    --headless-null)
  echo "$output"
  expect_states "$output" "Core::EnterState_FrontEnd ${story_game}Finished "
  grep -q '^Profiles: read 1 from profiles.bin ' <<<"$output"
  grep -q '^Received join response$' <<<"$output"
  # The character boxes answer the engine's extents questions; the shared rest animation is made in play.
  grep -q '^Extents handler: the character boxes$' <<<"$output"
  grep -q '^Animation: the shared rest animation is ready$' <<<"$output"
  # The demo level's waypoint graph loaded with it, reported once.
  [ "$(grep -c '^navigation: 8 waypoints, 20 links$' <<<"$output")" = 1 ]
  # The demo level's props came to life on both halves: the first of each kind is logged once per half.
  for kind in 'static object 7' 'door 19' 'advanced light 17'; do
    for half in server client; do
      if [ "$(grep -c "^Props: $kind made on the $half\$" <<<"$output")" != 1 ]; then
        echo "expected one line: Props: $kind made on the $half"
        exit 1
      fi
    done
  done
  # The heavy machine gun by the start was made on both halves: its server half from its record, its
  # client half from the create message.
  for half in server client; do
    if [ "$(grep -c "^Emplacements: heavy machine gun 32793 made on the $half\$" <<<"$output")" != 1 ]; then
      echo "expected one line: Emplacements: heavy machine gun 32793 made on the $half"
      exit 1
    fi
  done
  # So were the flak cannon in the side room and the hell cannon behind the start.
  for gun in 'flak cannon 32779' 'hell cannon 32825'; do
    for half in server client; do
      if [ "$(grep -c "^Emplacements: $gun made on the $half\$" <<<"$output")" != 1 ]; then
        echo "expected one line: Emplacements: $gun made on the $half"
        exit 1
      fi
    done
  done
  # The Zovadaz launcher in the hall's south-east corner likewise.
  for half in server client; do
    if [ "$(grep -c "^Emplacements: Zovadaz launcher 32821 made on the $half\$" <<<"$output")" != 1 ]; then
      echo "expected one line: Emplacements: Zovadaz launcher 32821 made on the $half"
      exit 1
    fi
  done
  # The level's enemy soldier, an NPC, was made on the server from its record and its client half from
  # the create message the server sent when the client asked.
  for half in server client; do
    if [ "$(grep -c "^Characters: NPC 32769 made on the $half\$" <<<"$output")" != 1 ]; then
      echo "expected one line: Characters: NPC 32769 made on the $half"
      exit 1
    fi
  done
  # The attack dropship that bombards beyond the hall was made on both halves: its server half from its
  # record, its client half from the actor create message.
  for half in server client; do
    if [ "$(grep -c "^Vehicles: attack dropship 32823 made on the $half\$" <<<"$output")" != 1 ]; then
      echo "expected one line: Vehicles: attack dropship 32823 made on the $half"
      exit 1
    fi
  done
  # The templates came from the disc's template file; each soldier's AI block gave it its team, guard zone
  # and patrol route: the showcase soldier and the hall's patroller patrol, the hall's two guards hold the
  # guard zone.
  grep -q '^NPC templates: 9 loaded$' <<<"$output"
  [ "$(grep -c '^NPC 5300 AI: team 5703, guard zone 5700, 3 patrol points$' <<<"$output")" = 1 ]
  [ "$(grep -c '^NPC 5710 AI: team 5703, guard zone 999, 3 patrol points$' <<<"$output")" = 1 ]
  for guard in 5711 5712; do
    [ "$(grep -c "^NPC $guard AI: team 5703, guard zone 5700, 0 patrol points\$" <<<"$output")" = 1 ]
  done
  # The EMP soldier, which its spawner brings in late, is in a team of its own and holds one corner.
  [ "$(grep -c '^NPC 5745 AI: team 5705, guard zone 999, 1 patrol points$' <<<"$output")" = 1 ]
  # The emplacement gunner holds the hall's guard zone, with the heavy machine gun by the start as his post.
  [ "$(grep -c '^NPC 5759 AI: team 5703, guard zone 5700, 0 patrol points$' <<<"$output")" = 1 ]
  # The demo wave made its two soldiers (GUIDs of the run) at the level's start and removed each at its
  # track's end.
  [ "$(grep -c '^Wave NPC 2[0-9]* (SandR) is made$' <<<"$output")" = 2 ]
  [ "$(grep -c '^Wave NPC 2[0-9]* (SandR) is destroyed$' <<<"$output")" = 2 ]
  # The server player's first update placed the local player at the level's start position, once.
  [ "$(grep -c '^Player 1 placed at (0.00, -0.20, 0.00)$' <<<"$output")" = 1 ]
  # The trigger circuit's first round switches the hall's objective marker on, once.
  [ "$(grep -c '^Marker point 5793 is active: objective 1$' <<<"$output")" = 1 ]
  grep -q '^Core::Shutdown$' <<<"$output"
}

extras() {
  # The extras walk from an empty save folder: the profile "Ann", the extras page, the encyclopaedia's
  # sections, the first section's index, the campaign page's four tabs and back out, the prologue from the
  # cinematics, the credits to their end and the main menu; then a game starts so the run ends in play.
  extras_save="$save/extras"
  mkdir -p "$extras_save"
  output=$("$game" --disc "$disc" --save-dir "$extras_save" --input "$(dirname "$script")/extras_input.txt" \
    --play-frames 450 --frames 5000 --headless-null)
  echo "$output"
  pages=$(grep -E '^(\[[^]]*\]   )?top menu layer change: ' <<<"$output" | sed -E 's/^(\[[^]]*\]   )?top menu layer change: //' | tr '\n' ' ')
  if ! grep -qE '^2 35 19 23 (19 )?4 45 55 56 48 47 49 50 51 53 54 48 47 55 56 45 46 45 35 17 35 4 5 6 ' <<<"$pages"; then
    echo "extras pages: $pages"
    exit 1
  fi
  grep -qi '^Opening misc/Pedia.tvkBE' <<<"$output"
  grep -qi '^Opening graphics/pedia/I_BG.tpl' <<<"$output"
  grep -qi '^Opening FMV/ntsc/cutscene/prologue.bik' <<<"$output"
  grep -qi '^Opening misc/Credit.tvkBE' <<<"$output"
  expect_states "$output" "Core::EnterState_FrontEnd ${story_game}Finished "
}

multiplayer() {
  # The multiplayer walk from an empty save folder: the profile "Ann", a second remote joins, multiplayer,
  # two players, the lobby's tabs up to the character tab (its character models loaded), the start box,
  # and the split-screen hall: both players placed, each with a camera; with the first respawn wave each
  # watches his drop pod come down and arrives at one of the hall's two start points, at its south and
  # north ends, far enough apart for each to see the marker over the other's head.
  multiplayer_save="$save/multiplayer"
  mkdir -p "$multiplayer_save"
  output=$("$game" --disc "$disc" --save-dir "$multiplayer_save" --input "$(dirname "$script")/multiplayer_input.txt" \
    --play-frames 450 --frames 5000 --headless-null)
  echo "$output"
  pages=$(grep -E '^(\[[^]]*\]   )?top menu layer change: ' <<<"$output" | sed -E 's/^(\[[^]]*\]   )?top menu layer change: //' | tr '\n' ' ')
  if ! grep -qE '^2 35 19 23 (19 )?4 11 37 38 39 40 25 ' <<<"$pages"; then
    echo "multiplayer pages: $pages"
    exit 1
  fi
  grep -qi '^Opening misc/FEChars.tvkBE' <<<"$output"
  grep -qi '^Opening envs/mp_01.wii' <<<"$output"
  grep -q '^Player 1 placed at ' <<<"$output"
  grep -q '^Player 2 placed at ' <<<"$output"
  grep -q '^Camera 1: mode ' <<<"$output"
  grep -q '^Player 1 watches its drop pod come down at ' <<<"$output"
  grep -q '^Player 2 watches its drop pod come down at ' <<<"$output"
  arrivals=$(grep -E '^Player [12] arrives at \((-1\.50, -0\.10, -8\.50|1\.50, -0\.10, 8\.50)\)$' <<<"$output" |
    sed 's/^Player [12] //' | sort -u | wc -l)
  if [ "$arrivals" != 2 ]; then
    echo "multiplayer arrivals at the two start points: $arrivals"
    exit 1
  fi
  expect_states "$output" "Core::EnterState_FrontEnd EnterState_Initialising EnterState_Connecting EnterState_Connected \
Core::EnterState_InGame EnterState_Loading EnterState_Joining EnterState_Playing EnterState_Unloading \
EnterState_Disconnecting Core::EnterState_FrontEnd Finished "
}

turret() {
  # The turret walk (demo/turret_input.txt) in the debug start of the demo level, from an empty save
  # folder: the player plants the rifle with the bio-chip menu's petal, the server's rifle volume makes the
  # turret from the disc's "Dodeza_Tripod" template, folded; the petal switches it on, the tripod unfolds
  # and the turret fires bursts at the hall's soldiers, and goes on standing until the run ends.
  turret_save="$save/turret"
  mkdir -p "$turret_save"
  output=$("$game" --disc "$disc" --save-dir "$turret_save" --level 'envs\level_01.wii' \
    --input "$(dirname "$script")/turret_input.txt" --play-frames 1000 --frames 3000 --headless-null)
  echo "$output"
  expect_states "$output" "Core::EnterState_FrontEnd ${story_game}Finished "
  planted=$(grep -E '^Rifle volume [0-9]+ plants turret [0-9]+ on its tripod$' <<<"$output")
  if [ "$(wc -l <<<"$planted")" != 1 ] || [ -z "$planted" ]; then
    echo "turret plantings: $planted"
    exit 1
  fi
  turret=$(sed -E 's/^.* plants turret ([0-9]+) .*$/\1/' <<<"$planted")
  [ "$(grep -c "^Turret $turret unfolds\$" <<<"$output")" = 1 ]
  [ "$(grep -c "^Turret $turret folds\$" <<<"$output")" = 0 ]
  grep -qE "^NPC $turret: burst at [0-9]+\$" <<<"$output"
}

closing_video() {
  if [ ! -s "$story_save/profiles.bin" ]; then
    echo "no profile stored by front_end_story in $story_save"
    exit 1
  fi
  # A copy of the stored profile, so that what these runs store never reaches the story's save folder.
  cp "$story_save/profiles.bin" "$save/"
  # The start-up reminder ended early, the logos, then the stored profile chosen on the profile page; the
  # main menu then opens page 16. Nothing more is pressed: the credits end on their own.
  choose="$save/choose_profile.txt"
  printf '%s\n' '*20 -' 'A' '*580 -' '*20 pointer=-0.34,-0.16' 'A pointer=-0.34,-0.16' >"$choose"
  # Left alone (the video alone is 12,720 passes): the thanks, the second video, the credits to their end
  # and the debriefing that follows them after the last level.
  output=$("$game" --disc "$disc" --save-dir "$save" --input "$choose" --menu-page 16 --frames 16000 --headless-null)
  echo "$output"
  grep -q '^Opening menu page 16$' <<<"$output"
  # In order: the closing video, its thanks, the second video, the credits' text.
  order=$(grep -iE '^Opening FMV/ntsc/cutscene/(CS_13_O|easter)\.bik|^Closing video: caption |^Opening misc/Credit\.' \
    <<<"$output" | sed -E 's/ with handle.*$//; s/ shown at .*$//' | tr '\n' '|')
  expected='Opening FMV/ntsc/cutscene/CS_13_O.bik|Closing video: caption "Thank you for playing"|'
  expected+='Opening FMV/ntsc/cutscene/easter.bik|Opening Misc/Credit.tvkBE|'
  if [ "$order" != "$expected" ]; then
    echo "closing video order: $order"
    exit 1
  fi
  # The caption comes in with the first picture after 208.1 s (ten pictures a second).
  grep -q '^Closing video: caption "Thank you for playing" shown at 208\.20 s$' <<<"$output"
  pages=$(grep -E '^(\[[^]]*\]   )?top menu layer change: ' <<<"$output" | sed -E 's/^(\[[^]]*\]   )?top menu layer change: //' | tr '\n' ' ')
  # The main menu, page 16, the front end's initial page while the credits environment loads, the
  # credits, then the debriefing (its base page and the page itself).
  if ! grep -qE ' 4 16 35 17 30 31 ' <<<"$pages"; then
    echo "closing video pages: $pages"
    exit 1
  fi
  grep -q '^Console: power off$' <<<"$output"

  # The power button pressed about 105 s into the video (pass 7,000), long after the 32-bit tick has
  # wrapped: the run ends there, before the thanks.
  output=$("$game" --disc "$disc" --save-dir "$save" --input "$choose" --menu-page 16 --frames 7000 --headless-null)
  echo "$output"
  grep -q '^Opening FMV/ntsc/cutscene/CS_13_O.bik' <<<"$output"
  if grep -qE '^Closing video: caption |^Opening FMV/ntsc/cutscene/easter\.bik' <<<"$output"; then
    echo "expected the run to end inside the closing video"
    exit 1
  fi
  [ "$(tail -n 1 <<<"$output")" = 'Console: power off' ]
}

case "$run" in
  power_off | front_end_story | level_debug_start | extras | multiplayer | turret | closing_video) "$run" ;;
  *)
    echo "run_headless.sh: unknown run '$run'" >&2
    exit 2
    ;;
esac
