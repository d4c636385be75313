// The 80-byte projectile update (0x8048) from a server projectile to its client twins: the engine's
// physical-object record, the measured velocity, the entity type and whether a live player fired it.
// The first one a client sees for a GUID makes the twin, chosen by the entity type.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

class KX_ServerEntity_Projectile;

struct KX_Msg_Projectile_ClientUpdate : Tavik_Payload<KX_Msg_Projectile_ClientUpdate, 0x8048, 80> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPhysical, m_xVelocity, m_usEntityType, m_ucFiredByPlayer);
        archive.Pad(1);
    }

    static constexpr uint8_t kFieldCount = 13;
    static constexpr uint8_t kOffsetVelocity = 64;
    static constexpr uint8_t kOffsetEntityType = 76;
    static constexpr uint8_t kOffsetFiredByPlayer = 78;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    Tavik_Vector_3 m_xVelocity;
    uint16_t m_usEntityType = 0;
    uint8_t m_ucFiredByPlayer = 0;

    // Every field from the server projectile.
    void FillProjectile(const KX_ServerEntity_Projectile& projectile);
    // Builds and registers the descriptor for (id, classification): the engine's eleven fields, the
    // velocity and the entity type. False when it could not be made.
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
