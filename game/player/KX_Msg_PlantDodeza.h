// Message 0x8041, a local player to his server half: plant the rifle as a turret at a spot, facing a
// yaw. Sender, receiver and tests share this layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

struct KX_Msg_PlantDodeza : Tavik_Payload<KX_Msg_PlantDodeza, 0x8041, 16> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xSpot, m_fYaw); }

    Tavik_Vector_3 m_xSpot;
    float m_fYaw = 0.0f;
};
