// The create message (0x805A) of a usable static object: the 64-byte physical-object record, then the
// usable flags and the use data a client needs to offer the use. The server sends it when a client asks
// (message 87) and whenever the object starts or stops riding a parent; the use data is then in the
// object's own frame. A payload shorter than 148 bytes fails Read, and the client then makes nothing of it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/physics/Tavik_OrientedVolume.h"

struct KX_Msg_UsableStaticObject_Create
    : Tavik_Payload<KX_Msg_UsableStaticObject_Create, 0x805A, 148, Tavik_ShortRead::KEEP> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPhysical, m_uUsableFlags, m_xUseVolume.m_xBox, m_xUseVolume.m_xOrientation);
        archive(m_xUsePosition, m_xVolumeCentre, m_fUseYaw, m_uUseAnim, m_uSwitchOffAnim, m_uRefusedAnim);
    }

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;  // bytes 0 to 63
    uint32_t m_uUsableFlags = 0;                            // 64
    Tavik_OrientedVolume m_xUseVolume;                      // 68: box min/max x, y, z; orientation x, y, z, w
    Tavik_Vector_3 m_xUsePosition;                          // 108
    Tavik_Vector_3 m_xVolumeCentre;                         // 120
    float m_fUseYaw = 0.0f;                                 // 132
    uint32_t m_uUseAnim = 0;                                // 136
    uint32_t m_uSwitchOffAnim = 0;                          // 140
    uint32_t m_uRefusedAnim = 0;                            // 144
};
