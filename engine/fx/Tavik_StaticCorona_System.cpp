#include "engine/fx/Tavik_StaticCorona_System.h"

#include "engine/fx/Tavik_Corona_System.h"

void Tavik_StaticCorona_System::Initialise() {}
void Tavik_StaticCorona_System::Shutdown() {}
// Coronas live for one level: the pool is emptied between levels.
void Tavik_StaticCorona_System::Reset() { Tavik_Corona_System::s_xHandler.Reset(); }
