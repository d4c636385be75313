#include "game/sound/KX_Sound_EQ.h"

void KX_Sound_EQ::Initialise() {}
void KX_Sound_EQ::Shutdown() {}
void KX_Sound_EQ::Update() {}
bool KX_Sound_EQ::BeginEQEffect(KX_EQ_EFFECT_TYPE /*eType*/, const Tavik_Vector_3& /*xPosition*/) { return false; }
