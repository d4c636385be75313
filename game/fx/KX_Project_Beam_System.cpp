// The game's half of the beams: its template table gets its tile handles at start-up.
#include "engine/fx/Tavik_Beam_System.h"
#include "game/fx/KX_BeamTemplates.h"

void Tavik_Beam_System::Project_Initialise() {
    SetupTemplates(KX_BeamTemplates::s_axTemplates, KX_BeamTemplates::kNumTemplates);
}
void Tavik_Beam_System::Project_Reset() {}
void Tavik_Beam_System::Project_Shutdown() {}
