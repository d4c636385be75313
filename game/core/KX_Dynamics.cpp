#include "game/core/KX_Dynamics.h"

void KX_Dynamics::Initialise() {}
void KX_Dynamics::Shutdown() {}
void KX_Dynamics::Update() {}
