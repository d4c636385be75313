// The game's side of the engine's program run: the game's start-up, main loop and shutdown.
#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_Core.h"

#include "game/core/KX_Core.h"

void Tavik_Core::Project_EarlyInitialise() { TAVIK_TRACED(KX_Core::EarlyInitialise()); }

void Tavik_Core::Project_LateInitialise() { TAVIK_TRACED(KX_Core::LateInitialise()); }

bool Tavik_Core::Project_MainLoop() { return KX_Core::MainLoop(); }

void Tavik_Core::Project_Shutdown() { TAVIK_TRACED(KX_Core::Shutdown()); }
