/*
 * Kills what stands near a machine, then sends the clients an explosion at the same place. One
 * damage message is filled before the walk over the physical object list and reused for each
 * victim, with only its direction changing. The explosion is built after the walk and does not
 * depend on whether anything died.
 */
#include "game/machines/KX_MachineCrush.h"

#include <cmath>

#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

void KX_MachineCrush(KX_ServerEntity_PhysicalObject& machine, uint16_t classification, uint32_t weapon,
                     float radiusSquared, float blastRadius, float blastDamage) {
    const Tavik_Vector_3 own = machine.GetPosition();
    KX_Msg_Damage damage;
    damage.m_xDirection = Tavik_Vector_3(0.0f, 1.0f, 0.0f);
    damage.m_uFlags = 8;
    damage.m_fTotalDamage = 1.0e30f;
    damage.m_uAttackerGuid = machine.GetGuid();
    damage.m_uWeapon = weapon;
    damage.m_iBoneId = 0;
    damage.m_uPassedWord = 0;
    damage.m_xPosition = own;
    for (Tavik_Hashed_List_It<KX_ServerEntity_PhysicalObject> it(KX_ServerEntity_PhysicalObject::s_xList, false);
         !it.Done(); it.Next(false)) {
        KX_ServerEntity_PhysicalObject* const object = it.GetCurrent();
        // The null test has to stay first, because the tests after the identity check call through
        // the pointer.
        if (object == nullptr || object == &machine || !object->IsDamageable() || object->GetHealth() <= 0.0f ||
            object->IsDestroyed()) {
            continue;
        }
        const Tavik_Vector_3 offset = object->GetPosition() - own;
        const float squared = offset.LengthSquared();
        // Comparing squares leaves the root to objects in range: an offset of (3, 0, 4) gives 25,
        // which is inside a radiusSquared of 36, and the direction becomes (0.6, 0, 0.8).
        if (squared < radiusSquared) {
            // One standing exactly at the machine's place keeps the last direction (up at first).
            if (squared > 0.0f) {
                damage.m_xDirection = offset / std::sqrt(squared);
            }
            object->MakeDeadByMessage(&damage);
        }
    }
    KX_Msg_ClientExplosion explosion;
    explosion.m_xCentre = own;
    explosion.m_fRadius = blastRadius;
    explosion.m_fTotalDamage = blastDamage;
    explosion.m_ucBurning = 0;
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(explosion.kMessageID, explosion.kDataSize, classification, nullptr);
    if (message == nullptr) {
        return;
    }
    // A message that can't be filled is never sent, so it must be destroyed here. The kills above
    // stand either way.
    if (!Tavik_MessageData::Write(explosion, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    // The flag has to be on the message before Send takes it.
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    machine.Send(message, Tavik_Network::ROUTE_ALL_CLIENTS);
}
