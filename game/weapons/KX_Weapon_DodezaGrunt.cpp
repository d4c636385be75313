/*
 * Sets up a table-driven rifle that leaves firing to its base class, picks the holding pose and
 * looks after a second model, the magazine. The constructor hands the static tables to the base.
 * SetupAttachment adds the magazine, and HideAttachment and RemoveAttachment later act on it
 * through the same attachment ID, each after running the base version. The owner is looked up by
 * GUID on each call rather than held, so when it is gone only the base part has run.
 */
#include "game/weapons/KX_Weapon_DodezaGrunt.h"

#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/core/KX_Entity_System.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_DodezaGrunt::s_xStatistics = {
    40, 80.0f, 3.0f, 0.2f, 0.04f, 0.015f, 0.04f, 3, 1.0f, 17.0f, 25.0f, 2, 8, 1.5f,
    0xb6678fdfu, 1, 2, KX_Weapon_Tabled::kBaseMuzzleFlash};
const KX_DamageBlock KX_Weapon_DodezaGrunt::s_xDamage(4.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_DodezaGrunt::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},    {1309, false, 1.0f, 0.01f, 3}, {0, false, 1.0f, 0.0f, 0},
    {1312, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 0},     {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_DodezaGrunt::KX_Weapon_DodezaGrunt(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_DODEZA_GRUNT, s_xStatistics, s_xDamage, s_axSounds) {}

// A failed lookup and an owner that is not a human both leave the pointer null and take the last
// return, as a Norther does: 1, or 2 for the alternative. Only a human who is not a Norther gets 0
// or 1.
uint32_t KX_Weapon_DodezaGrunt::GetAnimState(bool alternative) const {
    const auto* const human = dynamic_cast<const KX_ClientActor_Human*>(KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid));
    if (human != nullptr && !KX_Entity_System::IsNorther(static_cast<int32_t>(human->GetCharacterType()))) {
        return alternative ? 1u : 0u;
    }
    return alternative ? 2u : 1u;
}

void KX_Weapon_DodezaGrunt::SetupAttachment() {
    KX_Weapon_Tabled::SetupAttachment();
    // Server and AI copies stop after the base part and get no magazine model here.
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0) {
        return;
    }
    AttachOwnerModel(m_uOwnerGuid, kMagazineAttachment, kMagazineSkin, kMagazineMarker);
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    // The shadow is switched off by attachment ID, so this has to follow the attach call.
    if (owner != nullptr && owner->GetAttachments() != nullptr) {
        // The magazine sits inside the rifle's own shadow: a second one would only darken it.
        owner->GetAttachments()->SetAttachmentHasShadow(kMagazineAttachment, false);
    }
}

void KX_Weapon_DodezaGrunt::HideAttachment(bool hide) {
    KX_Weapon_Tabled::HideAttachment(hide);
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    if (owner != nullptr && owner->GetAttachments() != nullptr) {
        owner->GetAttachments()->HideAttachment(kMagazineAttachment, hide);
    }
}

void KX_Weapon_DodezaGrunt::RemoveAttachment() {
    KX_Weapon_Tabled::RemoveAttachment();
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    if (owner != nullptr && owner->GetAttachments() != nullptr) {
        owner->GetAttachments()->DeleteAttachment(kMagazineAttachment);
    }
}
