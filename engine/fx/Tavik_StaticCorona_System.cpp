#include "engine/fx/Tavik_StaticCorona_System.h"

void Tavik_StaticCorona_System::Initialise() {}
void Tavik_StaticCorona_System::Shutdown() {}
void Tavik_StaticCorona_System::Reset() {}
