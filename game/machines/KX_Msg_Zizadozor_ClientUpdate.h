// The Zizadozor's 84-byte update (message 84): the physical-object record, then both turrets' health and
// aim yaw and whether each turret's gun is firing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

struct KX_Msg_Zizadozor_ClientUpdate : Tavik_Payload<KX_Msg_Zizadozor_ClientUpdate, 84, 84> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPhysical, m_afTurretHealth, m_afTurretYaw, m_aucTurretFiring);
        archive.Pad(2);
    }

    static constexpr uint8_t kFieldCount = 17;
    static constexpr uint8_t kOffsetTurret0Health = 64;
    static constexpr uint8_t kOffsetTurret1Health = 68;
    static constexpr uint8_t kOffsetTurret0Yaw = 72;
    static constexpr uint8_t kOffsetTurret1Yaw = 76;
    static constexpr uint8_t kOffsetTurret0Firing = 80;
    static constexpr uint8_t kOffsetTurret1Firing = 81;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;  // 0 to 63
    float m_afTurretHealth[2] = {};                         // 64, 68
    float m_afTurretYaw[2] = {};                            // 72, 76
    uint8_t m_aucTurretFiring[2] = {};                      // 80, 81: 1 while the turret's gun fires

    // The physical object's eleven fields, then the six turret fields in wire order, under (id, classification).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
