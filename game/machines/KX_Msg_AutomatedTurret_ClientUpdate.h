// The turrets' update message, in a header of its own: the turrets' server halves write it, and its
// readers (the client halves, the pill box's cannon) need only its layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

class Tavik_NetMsg;

// The 68-byte update (message 84) of every turret: the physical record, then the firing byte (63, in the
// record's last byte) and the active byte (64); bytes 65 to 67 belong to the derived class.
struct KX_Msg_AutomatedTurret_ClientUpdate : Tavik_Payload<KX_Msg_AutomatedTurret_ClientUpdate, 84, 68> {
    template <class Archive>
    void Fields(Archive& archive) {
        m_xPhysical.FieldsBeforeLastByte(archive);
        archive(m_ucFiring, m_ucActive, m_aucDerived);
    }

    static constexpr uint8_t kOffsetFiring = 63;
    static constexpr uint8_t kOffsetActive = 64;
    static constexpr uint8_t kOffsetDerived = 65;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    uint8_t m_ucFiring = 0;
    uint8_t m_ucActive = 0;
    uint8_t m_aucDerived[3] = {0, 0, 0};

    // The physical-object fields, then the active byte and the firing byte (one sent bit each).
    static bool RegisterFields(Tavik_NetMsg* descriptor);
};
