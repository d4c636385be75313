/*
 * Fills the projectile update from the server entity and describes its layout to the network layer
 * for replication. The field offsets, widths and count used in the registration have to agree with
 * the order in which the record's fields are laid out.
 */
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"

#include "engine/net/Tavik_NetMsg.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

void KX_Msg_Projectile_ClientUpdate::FillProjectile(const KX_ServerEntity_Projectile& projectile) {
    projectile.FillInClientUpdate(m_xPhysical);
    m_xVelocity = projectile.GetVelocity();
    m_usEntityType = projectile.GetClassification();
    // Stored as a plain 1 or 0, judged from the firer's state at the moment of filling.
    m_ucFiredByPlayer = KX_ServerEntity_Projectile::IsLivePlayer(projectile.GetFirerGuid()) ? 1 : 0;
}

bool KX_Msg_Projectile_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    // The byte at 78 is not replicated: it reaches the client in the create message itself.
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(
        id, classification, kFieldCount, kDataSize, [](Tavik_NetMsg* descriptor) {
            // The chain stops at the first field that fails and reports false. The engine's eleven
            // fields plus these two make the 13 of kFieldCount; the velocity's 96 bits are three
            // 32-bit floats.
            return Tavik_Message_PhysicalObject_ClientUpdate::RegisterFields(descriptor) &&
                   descriptor->RegisterField("velocity", TAVIK_NETMSG_FIELD_VECTOR, kOffsetVelocity, 96, 1,
                                             TAVIK_NETMSG_THRESHOLD_BEYOND, 0.01f) &&
                   descriptor->RegisterField("entity type", TAVIK_NETMSG_FIELD_INT16, kOffsetEntityType, 16, 1,
                                             TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
        });
}
