#include "engine/sound/Tavik_Phonon_System.h"

bool Tavik_Phonon_System::s_bDisablePhonons = false;
