/*
 * Draws the hurt voice at random from ids 1800 to 1802.
 */
#include "game/actors/KX_ClientActor_Sounds_SandR.h"

Tavik_Sound_ID KX_ClientActor_Sounds_SandR::GetHurtSID() { return 1800 + DrawBelow(3); }
