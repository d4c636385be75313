// The demo level's small trigger circuit. A one-shot timeline fires on the first frame of play: it
// plays the level's opening video through a video trigger and sends two trigger messages through a
// proxy into a counter; at its threshold the counter resets itself and sets an input of an AND gate
// whose other input is already true; the gate's true set fires a sequential splitter and clears that
// input again. The splitter's outputs fire once each, in turn: the first starts a looping timeline that
// ticks every quarter second, each second tick of which runs the circuit again, and switches the hall's
// objective marker on; the second retimes the tick to half a second; the third stops the ticker, opens
// the props' door and orders the soldier to a point (0x800A). The counter, the gate
// and the splitter report each set they send in the log: three short rounds, the first on the first
// frame of play. At 7.5 s, after the opening video and cutscene, the starter sends every player a scripted line of
// the Dazidi chip (sound 20001), under which the rest of the sound ducks.
#pragma once

#include "tools/lib/ChunkWriter.h"

namespace tools {

// The circuit's entity records (in the level file and in the entity file that a restart reloads).
void AddDemoTriggerCircuit(ChunkWriter& chunks);
// The static-message set that wires it (set 0 of the level); the opening cutscene's blocks and then the
// level logic's, the EMP soldier's and the media entities' follow the circuit's own.
void AddDemoTriggerMessages(ChunkWriter& chunks);
// Where the level logic's blocks start in set 0.
uint16_t DemoLevelLogicFirstBlock();
// The first block of the EMP soldier's time trigger, after the level logic's.
uint16_t DemoEmpFirstBlock();
// Where the media entities' blocks start in set 0 (after the EMP soldier's).
uint16_t DemoMediaFirstBlock();
// Where the demo waves' blocks start in set 0 (after the media entities').
uint16_t DemoWaveFirstBlock();

}  // namespace tools
