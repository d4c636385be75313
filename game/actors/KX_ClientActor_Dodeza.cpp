/*
 * Supplies a localised class name through the class's text number and leaves the remaining
 * behaviour to the GI base.
 */
#include "game/actors/KX_ClientActor_Dodeza.h"

#include "engine/text/Tavik_LocalisedText.h"

KX_ClientActor_Dodeza::KX_ClientActor_Dodeza() : KX_ClientActor_Dodeza(kClassification) {}

KX_ClientActor_Dodeza::KX_ClientActor_Dodeza(uint16_t classification) : KX_ClientActor_GI(classification) {}

const char16_t* KX_ClientActor_Dodeza::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }
