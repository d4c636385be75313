/*
 * Builds the player's network update on top of the general actor record, once as a field
 * descriptor and once as data. RegisterFields passes AddFields to the shared record registration,
 * and AddFields appends one byte to the actor's fields. FillTolvo fills a temporary actor record,
 * copies its values across and adds the rifle's state.
 */
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"

#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

static_assert(KX_Message_Tolvo_ClientUpdate::kDataSize == 56, "the player's update is 56 bytes");

namespace {

bool AddFields(Tavik_NetMsg* descriptor) {
    // The actor fields go first; if they fail, the extra byte is not registered and the failure is
    // returned. That byte sits at offset 52, and three padding bytes bring the record to 56.
    return KX_Message_Actor_ClientUpdate::RegisterFields(descriptor) &&
           descriptor->RegisterField("underslung", TAVIK_NETMSG_FIELD_INT8, KX_Message_Tolvo_ClientUpdate::kOffsetUnderslung,
                                     8, 1, TAVIK_NETMSG_THRESHOLD_ANY_CHANGE, 0.0f);
}

}  // namespace

bool KX_Message_Tolvo_ClientUpdate::RegisterFields(uint16_t id, uint16_t classification) {
    return Tavik_Message_PhysicalObject_ClientUpdate::RegisterRecord(id, classification, kFieldCount, kDataSize,
                                                                     &AddFields);
}

void KX_Message_Tolvo_ClientUpdate::FillTolvo(const KX_ServerActor_Player& player) {
    KX_Message_Actor_ClientUpdate actor;
    actor.FillActor(player);
    m_xPosition = actor.m_xPosition;
    m_fYaw = actor.m_fYaw;
    m_fPitch = actor.m_fPitch;
    m_fHealth = actor.m_fHealth;
    for (uint32_t word = 0; word < kNumAnimWords; ++word) {
        m_auAnimFlags[word] = actor.m_xAnimFlags.GetWord(word);
    }
    m_uSkin = actor.m_uSkin;
    m_ucWeapon = actor.m_ucWeapon;
    m_ucCharacterType = actor.m_ucCharacterType;
    m_usActorValue = actor.m_usSalvage;
    m_usFlags = actor.m_usFlags;
    // Cleared before the weapon test, so a reused record keeps no old type when the early return
    // is taken.
    m_ucUnderslung = 0;
    const KX_Weapon_Dodeza* const rifle = dynamic_cast<const KX_Weapon_Dodeza*>(player.GetCurrentWeapon());
    if (rifle == nullptr) {
        return;
    }
    m_ucUnderslung = static_cast<uint8_t>(rifle->GetUnderslungWeaponType());
    if (player.IsUnderslungFiring()) {
        m_usFlags |= FLAG_UNDERSLUNG_FIRE;
    }
}
