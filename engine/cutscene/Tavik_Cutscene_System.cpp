#include "engine/cutscene/Tavik_Cutscene_System.h"

void Tavik_Cutscene_System::Initialise() {}
void Tavik_Cutscene_System::Shutdown() {}
void Tavik_Cutscene_System::Reset() {}
