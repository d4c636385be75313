#include "game/actors/KX_ClientActor_GI.h"

KX_ClientActor_GI::KX_ClientActor_GI() : KX_ClientActor_GI(kClassification) {}

KX_ClientActor_GI::KX_ClientActor_GI(uint16_t classification) : KX_ClientActor_Human(classification) {}

void KX_ClientActor_GI::SetupAttachments() {}
