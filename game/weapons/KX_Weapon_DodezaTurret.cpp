/*
 * Runs a gun whose silencer can change after construction and is kept in the save block. One flag,
 * m_bHasSilencer, decides both the sound table and whether the barrel model shows, and
 * SetupBarrelAttachment is where the two are brought in line with it. SetHasSilencer,
 * SetupAttachment and, through the latter, loading all end there, so the flag has to be set before
 * the call. Models are added only on copies that are neither server nor AI, while the sound table
 * is switched on all of them.
 */
#include "game/weapons/KX_Weapon_DodezaTurret.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_DodezaTurret::s_xStatistics = {
    40, 80.0f, 2.25f, 0.125f, 0.05f, 0.05f, 0.01f, 3, 0.5f, 17.0f, 25.0f, 10, 20, 1.5f, 0xB6678FDFu, 0, 1,
    KX_Weapon_Tabled::kBaseMuzzleFlash};
const KX_DamageBlock KX_Weapon_DodezaTurret::s_xDamage(7.5f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_DodezaTurret::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0}, {1309, false, 1.0f, 0.01f, 3}, {0, false, 1.0f, 0.0f, 0}, {1312, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},     {0, false, 1.0f, 0.0f, 0}};
// Differs from s_axSounds in the second entry only. It needs the same number of entries, because
// m_pxSoundTable is pointed at either table.
const KX_Weapon::StateSoundData KX_Weapon_DodezaTurret::s_axSilencedSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0}, {1318, false, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 0}, {1312, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},     {0, false, 1.0f, 0.0f, 0}};

namespace {

// Null covers both a missing owner and an owner without an attachment system, so callers need a
// single check.
KX_Actor_Attachment_System* OwnerAttachments(uint32_t ownerGuid) {
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(ownerGuid);
    return owner != nullptr ? owner->GetAttachments() : nullptr;
}

}  // namespace

KX_Weapon_DodezaTurret::KX_Weapon_DodezaTurret(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_DODEZA_TURRET, s_xStatistics, s_xDamage, s_axSounds) {}

int32_t KX_Weapon_DodezaTurret::GetNPCBurstLength() const {
    // The shift drops the lowest bit of the draw and the remainder is 0 to 10, so both 10 and 20
    // can come up. A draw of 25 becomes 12, leaves 1 and gives a burst of 11.
    return 10 + static_cast<int32_t>((Tavik_Random::s_xSharedGenerator.Step() >> 1) % 11u);
}

void KX_Weapon_DodezaTurret::SetHasSilencer(bool silenced) {
    m_bHasSilencer = silenced;
    SetupBarrelAttachment();
}

void KX_Weapon_DodezaTurret::SetupAttachment() {
    KX_Weapon_Tabled::SetupAttachment();
    if (!IsClientCopy()) {
        return;
    }
    AttachOwnerModel(m_uOwnerGuid, kMagazineAttachment, kMagazineSkin, kMagazineMarker);
    if (KX_Actor_Attachment_System* const attachments = OwnerAttachments(m_uOwnerGuid)) {
        // The magazine sits inside the gun's own shadow: a second one would only darken it.
        attachments->SetAttachmentHasShadow(kMagazineAttachment, false);
    }
    SetupBarrelAttachment();
}

void KX_Weapon_DodezaTurret::SetupBarrelAttachment() {
    // Done before the early return, so a server or AI copy, or one whose owner is not found, still
    // gets the right sounds.
    m_pxSoundTable = m_bHasSilencer ? s_axSilencedSounds : s_axSounds;
    KX_Actor_Attachment_System* const attachments = IsClientCopy() ? OwnerAttachments(m_uOwnerGuid) : nullptr;
    if (attachments == nullptr) {
        return;
    }
    // The barrel is built once and afterwards only hidden or shown, so repeated calls do not stack
    // up models. The owner needs no null check here, since OwnerAttachments has just found its
    // attachment system through the same GUID.
    if (!attachments->AttachmentExists(kBarrelAttachment)) {
        KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
        Tavik_Animation* const parent = owner->GetPosableAnimation();
        // An owner without a posable animation and a failed allocation both end as a null barrel,
        // and a later call tries again.
        Tavik_Animation* const barrel = parent != nullptr ? new (std::nothrow) Tavik_Animation(kSilencerSkin) : nullptr;
        if (barrel == nullptr) {
            return;
        }
        barrel->PlayAnimToPos(kSilencerPose, 1.0f, 1.0f, 0, 0.2f);
        // When the attachment is refused the barrel still belongs to this method and has to be
        // freed here.
        if (!attachments->AddAttachment(parent, kBarrelAttachment, kBarrelMarker, barrel)) {
            delete barrel;
            return;
        }
    }
    attachments->HideAttachment(kBarrelAttachment, !m_bHasSilencer);
}

void KX_Weapon_DodezaTurret::HideAttachment(bool hide) {
    KX_Weapon_Tabled::HideAttachment(hide);
    if (KX_Actor_Attachment_System* const attachments = IsClientCopy() ? OwnerAttachments(m_uOwnerGuid) : nullptr) {
        attachments->HideAttachment(kMagazineAttachment, hide);
        // A turret without the silencer never shows it, whatever is shown.
        attachments->HideAttachment(kBarrelAttachment, hide || !m_bHasSilencer);
    }
}

void KX_Weapon_DodezaTurret::RemoveAttachment() {
    KX_Weapon_Tabled::RemoveAttachment();
    if (KX_Actor_Attachment_System* const attachments = OwnerAttachments(m_uOwnerGuid)) {
        attachments->DeleteAttachment(kMagazineAttachment);
        attachments->DeleteAttachment(kBarrelAttachment);
    }
}

bool KX_Weapon_DodezaTurret::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    if (!KX_Weapon_Tabled::FillInChunkBuffer(writer)) {
        return false;
    }
    // Two 32-bit words, matching the 8 bytes GetChunkBufferSize adds to the base size; a new field
    // must change both, and the reader too.
    writer << kSaveVersion << (m_bHasSilencer ? 1u : 0u);
    return !writer.IsInError();
}

bool KX_Weapon_DodezaTurret::InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) {
    if (!KX_Weapon_Tabled::InitialiseFromChunkBuffer(version, reader)) {
        return false;
    }
    uint32_t ownVersion = 0;
    uint32_t silenced = 0;
    reader >> ownVersion >> silenced;
    if (reader.IsInError()) {
        return false;
    }
    // The flag goes in first because SetupAttachment reads it for the sounds and the barrel. A
    // read error returns earlier and leaves the flag as it was.
    m_bHasSilencer = silenced != 0;
    SetupAttachment();
    return true;
}
