#include "engine/sound/Tavik_MetaMusic_System.h"

void Tavik_MetaMusic_System::StopTrack(bool /*immediately*/) {}
