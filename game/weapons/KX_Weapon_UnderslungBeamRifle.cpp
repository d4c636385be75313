/*
 * Dresses the beam rifle as an underslung weapon by swapping in its own attachment, sound and
 * animation tables. The constructor does all the work, after the bases are built, so its pointers
 * replace whatever they chose. One weapon animation serves all nine states.
 */
#include "game/weapons/KX_Weapon_UnderslungBeamRifle.h"

#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/player/KX_ClientActor_Tolvo.h"

const KX_Weapon::StateSoundData KX_Weapon_UnderslungBeamRifle::s_axBeamRifleWeaponSounds[kNumStates] = {
    {0, false, 1.0f, 0.0f, 0}, {1319, true, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 0},
    {1312, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0}};
const uint32_t KX_Weapon_UnderslungBeamRifle::s_auBeamRifleWeaponAnims[kNumStates] = {
    0x8DDEDCC8u, 0x8DDEDCC8u, 0x8DDEDCC8u, 0x8DDEDCC8u, 0x8DDEDCC8u,
    0x8DDEDCC8u, 0x8DDEDCC8u, 0x8DDEDCC8u, 0x8DDEDCC8u};
const uint32_t KX_Weapon_UnderslungBeamRifle::s_auBeamRifleTolvoAnims[kNumStates] = {0, 0, 2, 0, 0, 0, 0, 0, 0};

KX_Weapon_UnderslungBeamRifle::KX_Weapon_UnderslungBeamRifle(uint32_t ownerGuid, KX_Weapon_Dodeza* parent)
    : KX_Weapon(ownerGuid, KX_WEAPON_BEAM_RIFLE), KX_Weapon_BeamRifle(ownerGuid), KX_Weapon_Underslung(parent) {
    m_uAttachmentID = kUnderslungAttachmentID;
    m_puWeaponAnims = s_auBeamRifleWeaponAnims;
    m_pxSoundTable = s_axBeamRifleWeaponSounds;
    // The owner is looked up by guid; if it is missing or is not a Tolvo, the cast gives null and
    // the base's owner animations stay.
    if (dynamic_cast<const KX_ClientActor_Tolvo*>(KX_ClientEntity_Actor::s_xList.FindObject(ownerGuid)) != nullptr) {
        m_puOwnerAnims = s_auBeamRifleTolvoAnims;
    }
}
