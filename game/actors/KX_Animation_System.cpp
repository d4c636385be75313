#include "game/actors/KX_Animation_System.h"

void KX_Animation_System::Initialise() {}
void KX_Animation_System::Shutdown() {}
