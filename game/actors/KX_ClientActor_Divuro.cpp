/*
 * Replaces the two aim beams of the sniper it derives from with two entries of the shared template
 * table. The getters return addresses inside that static table, so callers must not delete them.
 */
#include "game/actors/KX_ClientActor_Divuro.h"

#include "game/fx/KX_BeamTemplates.h"

KX_ClientActor_Divuro::KX_ClientActor_Divuro() : KX_ClientActor_Divuro(kClassification) {}

KX_ClientActor_Divuro::KX_ClientActor_Divuro(uint16_t classification) : KX_ClientActor_RivuSniper(classification) {}

const Tavik_Beam_Template* KX_ClientActor_Divuro::GetThickAimBeamTemplate() const {
    return &KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::DIVURO_THICK];
}

const Tavik_Beam_Template* KX_ClientActor_Divuro::GetThinAimBeamTemplate() const {
    return &KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::DIVURO_THIN];
}
