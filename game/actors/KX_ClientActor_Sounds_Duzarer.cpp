/*
 * Draws the hurt voice at random from ids 1803 and 1804.
 */
#include "game/actors/KX_ClientActor_Sounds_Duzarer.h"

Tavik_Sound_ID KX_ClientActor_Sounds_Duzarer::GetHurtSID() { return 1803 + DrawBelow(2); }
