/*
 * Adds its own classification and a localised class name to the GI soldier, and otherwise keeps
 * that class's behaviour unchanged.
 */
#include "game/actors/KX_ClientActor_GIGrunt.h"

#include "engine/text/Tavik_LocalisedText.h"

KX_ClientActor_GIGrunt::KX_ClientActor_GIGrunt() : KX_ClientActor_GIGrunt(kClassification) {}

KX_ClientActor_GIGrunt::KX_ClientActor_GIGrunt(uint16_t classification) : KX_ClientActor_GI(classification) {}

const char16_t* KX_ClientActor_GIGrunt::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }
