#include "game/actors/KX_ClientActor_Dazidi.h"

KX_ClientActor_Dazidi::KX_ClientActor_Dazidi() : KX_ClientActor_Dazidi(kClassification) {}

KX_ClientActor_Dazidi::KX_ClientActor_Dazidi(uint16_t classification) : KX_ClientActor_GI(classification) {}
