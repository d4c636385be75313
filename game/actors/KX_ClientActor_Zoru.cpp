/*
 * Both constructors end in the GI soldier's, and the class name is fetched as localised text on
 * each request.
 */
#include "game/actors/KX_ClientActor_Zoru.h"

#include "engine/text/Tavik_LocalisedText.h"

KX_ClientActor_Zoru::KX_ClientActor_Zoru() : KX_ClientActor_Zoru(kClassification) {}

KX_ClientActor_Zoru::KX_ClientActor_Zoru(uint16_t classification) : KX_ClientActor_GI(classification) {}

const char16_t* KX_ClientActor_Zoru::GetClassName() const { return Tavik_LocalisedText::GetString(kClassNameText); }
