#include "game/actors/KX_ClientActor_Zoru.h"

KX_ClientActor_Zoru::KX_ClientActor_Zoru() : KX_ClientActor_Zoru(kClassification) {}

KX_ClientActor_Zoru::KX_ClientActor_Zoru(uint16_t classification) : KX_ClientActor_GI(classification) {}
