/*
 * A subclass may pass its own classification through to the GI soldier, and the name is localised
 * text 889.
 */
#include "game/actors/KX_ClientActor_Zozir.h"

#include "engine/text/Tavik_LocalisedText.h"

KX_ClientActor_Zozir::KX_ClientActor_Zozir() : KX_ClientActor_Zozir(kClassification) {}

KX_ClientActor_Zozir::KX_ClientActor_Zozir(uint16_t classification) : KX_ClientActor_GI(classification) {}

const char16_t* KX_ClientActor_Zozir::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }
