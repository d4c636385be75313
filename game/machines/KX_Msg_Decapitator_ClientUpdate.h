// The 68-byte update (message 84) from a drone or lead drone to its client twin: the physical object's
// record with the team's hidden flag in its last byte, then the team's state. The first one a client
// sees for a GUID makes the twin.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

struct KX_Msg_Decapitator_ClientUpdate : Tavik_Payload<KX_Msg_Decapitator_ClientUpdate, 84, 68> {
    template <class Archive>
    void Fields(Archive& archive) {
        // The physical object's fields, whose spare last byte carries the hidden flag.
        Tavik_Message_PhysicalObject_ClientUpdate& physical = m_xPhysical;
        archive(physical.m_xOrientation, physical.m_xPosition, physical.m_fHealth, physical.m_uModelHash);
        archive(physical.m_uAnimationHash, physical.m_iAnimationFlags, physical.m_fAnimationTime);
        archive(physical.m_fAnimationEnd, physical.m_uPhysicalObjectFlags, physical.m_uParentGuid);
        archive(physical.m_sTextureAnimationSpeed, physical.m_ucTextureAnimationSequence);
        archive(m_ucHidden, m_ucState);
        archive.Pad(3);
    }

    static constexpr uint8_t kFieldCount = 13;
    static constexpr uint8_t kOffsetHidden = 63;
    static constexpr uint8_t kOffsetState = 64;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    uint8_t m_ucHidden = 0;
    uint8_t m_ucState = 0;

    // The physical object's eleven fields, then the state and the hidden flag, under (id, classification).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
