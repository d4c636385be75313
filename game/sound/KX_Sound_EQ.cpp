#include "game/sound/KX_Sound_EQ.h"

void KX_Sound_EQ::Initialise() {}
void KX_Sound_EQ::Shutdown() {}
void KX_Sound_EQ::Update() {}
