#include "game/core/KX_Rumble_System.h"

void KX_Rumble_System::Initialise() {}
void KX_Rumble_System::Update() {}
