// The console half of the beams. Drawing the strips is not built yet: the beams live, move and fade,
// but nothing is drawn.
#include "engine/fx/Tavik_Beam_System.h"

void Tavik_Beam_System::Platform_RenderStart() {}
void Tavik_Beam_System::Platform_Render() {}
void Tavik_Beam_System::Platform_RenderEnd() {}
