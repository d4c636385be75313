#include "game/actors/KX_ClientActor_Zozir.h"

KX_ClientActor_Zozir::KX_ClientActor_Zozir() : KX_ClientActor_Zozir(kClassification) {}

KX_ClientActor_Zozir::KX_ClientActor_Zozir(uint16_t classification) : KX_ClientActor_GI(classification) {}
