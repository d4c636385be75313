// The local player's line-of-sight cache and its small services: ammunition hints, health packs, the
// bio-chip companions' remarks, the reaction to being shot, movement noise and the forced death of a
// multiplayer game.
#include "engine/physics/Tavik_LOS.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_MessageSender.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_HealthPack.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/sound/KX_Sound_DialogueController.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr int32_t kHintNoAmmo = 89;
constexpr int32_t kHintLowAmmo = 97;
constexpr int32_t kHintHealthPack = 19;
constexpr uint32_t kSoundHealthPack = 1705;
constexpr float kDefaultRadius = -1.0f;
// Replaces the caller's radius in TriggerDialogue when no position is given.
constexpr float kDialogueRadiusWithoutPosition = 50.0f;
// Asks whether any companion chip is speaking.
constexpr uint32_t kAnyChip = 3;
// A shot counts as coming against the wall when its direction meets the wall's normal below this.
constexpr float kShotAgainstWallDot = -0.1f;
const Tavik_Vector_3 kSpectatorCameraOffset(0.0f, -2.5f, -1.5f);

// Which upgradeable feature lets each chip speak: (object, feature).
struct ChipVoice {
    uint32_t m_uObject;
    uint32_t m_uFeature;
};
// TriggerDialogue indexes this table directly with the chip number, so the rows have to stay in
// the order of the chip values. A reordered row would tie a chip's voice to another object's
// upgrade.
constexpr ChipVoice kChipVoices[KX_BIOCHIP_COUNT] = {
    {KX_Upgradeable_Object::UPGRADEABLE_HUD_RADAR, 0},
    {KX_Upgradeable_Object::UPGRADEABLE_DAZIDI, 0},
    {KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1},
};

// Gives FindCachedLOSTest and AddToLOSTestCache the same kinds that the two LOSTest methods use:
// true selects the kind of LOSTestAgainstEnvironment, false that of LOSTestAgainstEverything.
KX_Player_LOSCache::Kind KindOf(bool environment) {
    return environment ? KX_Player_LOSCache::KIND_ENVIRONMENT : KX_Player_LOSCache::KIND_EVERYTHING;
}

}  // namespace

// ---- Line-of-sight cache ----------------------------------------------------------------------------------

const Tavik_LOS_OutputData* KX_ClientActor_Player::LOSTestAgainstEverything(const Tavik_LOS_InputData* input) {
    // The kind and the test function belong together. Pairing this kind with the environment test
    // would label a result as something it is not.
    return m_xLOSCache.Test(input, KX_Player_LOSCache::KIND_EVERYTHING, &Tavik_LOS::TestAgainstEverything);
}

const Tavik_LOS_OutputData* KX_ClientActor_Player::LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) {
    return m_xLOSCache.Test(input, KX_Player_LOSCache::KIND_ENVIRONMENT, &Tavik_LOS::TestAgainstEnvironment);
}

// Passes no test function, unlike the two methods above, so it only looks a result up. A caller
// that runs its own test can hand the result to AddToLOSTestCache, with the same environment flag
// so that both calls name the same kind.
const Tavik_LOS_OutputData* KX_ClientActor_Player::FindCachedLOSTest(const Tavik_LOS_InputData* input,
                                                                     bool environment) {
    return m_xLOSCache.Find(input, KindOf(environment));
}

void KX_ClientActor_Player::AddToLOSTestCache(const Tavik_LOS_InputData* input, const Tavik_LOS_OutputData* output,
                                              bool environment) {
    m_xLOSCache.Add(input, output, KindOf(environment));
}

// ---- Hints and health packs -------------------------------------------------------------------------------

void KX_ClientActor_Player::UpdateHints() {
    const KX_Weapon* const weapon = GetWeapon();
    // The exact type match is also what makes the cast to the rifle class below valid; with any
    // other weapon in hand no ammunition hint is given.
    if (m_pxHUD == nullptr || weapon == nullptr || weapon->GetType() != KX_WEAPON_DODEZA) {
        return;
    }
    const auto* const rifle = static_cast<const KX_Weapon_Dodeza*>(weapon);
    const KX_Weapon* const attachment = rifle->GetUnderslungWeapon();
    // Unsigned on purpose: "no attachment" (all bits set) is never empty and never short of a clip.
    const uint32_t rifleAmmo = rifle->GetAmmoInInventory();
    const uint32_t attachmentAmmo = attachment != nullptr ? attachment->GetAmmoInInventory() : KX_Weapon::kNoInventoryAmmo;
    // Empty takes precedence over low, and either weapon is enough: a rifle with 60 rounds and an
    // attachment with none still gives the empty hint. This hint needs no upgrade, unlike the one
    // below.
    if (rifleAmmo == 0 || attachmentAmmo == 0) {
        // Asked every update; the HUD decides whether it shows it again.
        m_pxHUD->ShowHintMessage(kHintNoAmmo);
        return;
    }
    // The comparison is strict: with a clip size of 30, 29 rounds in the inventory count as low
    // and 30 do not.
    const bool rifleLow = rifleAmmo < rifle->GetClipSize();
    const bool attachmentLow = attachment != nullptr && attachmentAmmo < attachment->GetClipSize();
    // The low warning is a benefit of the capacity upgrade, so without an inventory, or at level
    // 0, it stays silent.
    if ((rifleLow || attachmentLow) && m_pxInventory != nullptr &&
        m_pxInventory->GetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY) >= 1) {
        m_pxHUD->ShowHintMessage(kHintLowAmmo);
    }
}

bool KX_ClientActor_Player::CanUseHealthPack() const {
    if (m_pxInventory == nullptr || m_pxInventory->GetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK) == 0) {
        return false;
    }
    // Refused at full health, so that a pack is not spent for nothing.
    if (TestPlayerFlag(kFlagHealthPackAnimRunning) || m_fReportedHealth >= m_fMaxHealth) {
        return false;
    }
    // A running move blocks the pack unless its flags carry kMoveAllowsHealthPack. Without a
    // movement system there is no move to wait for and the test is passed over.
    if (m_pxMovementSystem != nullptr && m_pxMovementSystem->IsMoveInProgress() &&
        (m_pxMovementSystem->GetRunningMoveFlags() & KX_Player_Movement_System::kMoveAllowsHealthPack) == 0) {
        return false;
    }
    // ApplyHealthPack sets this cooldown; exactly zero already counts as ready.
    return m_fHealthPackCooldown <= 0.0f;
}

// Repeats none of the checks in CanUseHealthPack, so callers have to ask that first. Without an
// inventory the message still goes out, with the bonuses as the message's constructor left them,
// and no pack is deducted.
void KX_ClientActor_Player::ApplyHealthPack() {
    KX_Msg_HealthPack bonuses;
    if (m_pxInventory != nullptr) {
        m_pxInventory->GetMedipakHealthBonuses(bonuses.m_fImmediateBonus, bonuses.m_fRegenerationBonus);
    }
    // The server half heals; this half only asks, spends the pack and shows it.
    const uint32_t guid = GetGuid();
    // The player's own guid is passed twice because he treats himself.
    KX_MessageSender::Send(bonuses, guid, guid, true);
    if (m_pxInventory != nullptr) {
        m_pxInventory->DeductItemsFromInventory(KX_Player_Dazidi::INV_MEDIPAK, 1);
    }
    Tavik_Sound_System::PlayOneShotSound(kSoundHealthPack, nullptr, kDefaultRadius, kDefaultRadius, 1.0f, 1.0f);
    m_fHealthPackCooldown = kHealthPackCooldown;
    if (m_pxHUD != nullptr) {
        m_pxHUD->RemoveHintMessage(kHintHealthPack, false, false);
    }
}

// ---- The companions' remarks ------------------------------------------------------------------------------

void KX_ClientActor_Player::TriggerDialogue(uint8_t chip, int32_t dialogue, const Tavik_Vector_3* position,
                                            float radius) {
    // Guards the index into kChipVoices below.
    if (chip >= KX_BIOCHIP_COUNT) {
        return;
    }
    const ChipVoice& voice = kChipVoices[chip];
    // A chip stays mute until this player holds at least level 1 of the feature listed for it.
    if (KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(voice.m_uObject, voice.m_uFeature, GetGuid()) < 1) {
        return;
    }
    // A remark that comes while a chip is speaking is dropped, not queued. This comes before the
    // handle is touched, so a refused request leaves the current remark alone.
    if (KX_Sound_DialogueController::ChipIsSpeaking(kAnyChip)) {
        return;
    }
    if (m_iChipDialogueHandle != -1) {
        Tavik_Sound_DialogueController::DestroyDialogue(m_iChipDialogueHandle);
    }
    // The radius argument counts only together with a position: a null position with radius 10
    // still plays with 50.
    const float heardWithin = position != nullptr ? radius : kDialogueRadiusWithoutPosition;
    // The same dialogue number is wrapped in a different ID type for each chip, which is what
    // tells the PlayDialogue calls apart. The bound check above keeps out-of-range chips from
    // reaching the default case.
    switch (chip) {
        case KX_BIOCHIP_ZORU:
            m_iChipDialogueHandle = KX_Sound_DialogueController::PlayDialogue(KX_Zoru_Dialogue_ID{dialogue}, position,
                                                                              heardWithin);
            break;
        case KX_BIOCHIP_DAZIDI:
            m_iChipDialogueHandle = KX_Sound_DialogueController::PlayDialogue(KX_Dazidi_Dialogue_ID{dialogue}, position,
                                                                              heardWithin);
            break;
        default:
            m_iChipDialogueHandle = KX_Sound_DialogueController::PlayDialogue(KX_Dodeza_Dialogue_ID{dialogue}, position,
                                                                              heardWithin);
            break;
    }
}

void KX_ClientActor_Player::UpdateChipDialogue() {
    if (m_iChipDialogueHandle != -1) {
        Tavik_Sound_DialogueController::UpdateDialogueHandle(m_iChipDialogueHandle);
    }
}

void KX_ClientActor_Player::EndChipDialogue() {
    if (m_iChipDialogueHandle != -1) {
        Tavik_Sound_DialogueController::DestroyDialogue(m_iChipDialogueHandle);
    }
}

// ---- Being shot, noise, forced death ----------------------------------------------------------------------

void KX_ClientActor_Player::MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition,
                                             const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                             uint32_t shooter, bool flag) {
    if (IsHoloDecoy()) {
        // A hologram does not bleed: it flickers.
        KX_Special_Skin_Renderer::TriggerFlicker();
    } else {
        KX_ClientActor_Tolvo::MakeImpactEffect(weapon, hitPosition, input, output, shooter, flag);
    }

    // From here on the shot may force the player off the wall. This applies to a hologram as well,
    // and only while he is hugging with the profile's cover mode on.
    if (!IsHugging() || m_pxProfile == nullptr || !m_pxProfile->m_bCoverMode) {
        return;
    }
    // With unit vectors, a shot straight against the normal gives -1 and goes on to the attacker
    // check, while a grazing one at -0.05 leaves him in cover.
    if (input.m_xDirection.Dot(GetWallNormal()) >= kShotAgainstWallDot) {
        return;
    }
    // FindObject passes over destroyed entities and entries marked removed.
    const KX_ClientEntity_HittableObject* const attacker = KX_ClientEntity_HittableObject::s_xList.FindObject(shooter);
    // A shooter that cannot be found, or is not hostile to this player, does not break the cover.
    if (attacker != nullptr && attacker->IsHostile(GetGuid())) {
        StopHugging();
    }
}

bool KX_ClientActor_Player::ShouldMakeMovementNoise() const {
    // Tested before the parent, so a decoy whose timer is running stays silent even when it has a
    // parent object.
    if (IsHoloDecoy() && TestPlayerFlag(kFlagDecoyTimerRunning)) {
        return false;
    }
    // With a parent object the answer is yes without asking the base class, whose own conditions
    // count only for a player without one.
    if (m_uParentDynamicsGUID != kGuidNone) {
        return true;
    }
    return KX_ClientActor_Tolvo::ShouldMakeMovementNoise();
}

// The state change and the base class's part happen with or without a camera; only the switch to
// the spectator view, placed at the player's current position, depends on one.
void KX_ClientActor_Player::ForceDeadForMultiplayer() {
    EnterState(KX_PLAYER_STATE_DEAD);
    if (m_pxCamera != nullptr) {
        m_pxCamera->SetMode(KX_GameCamera::MODE_SPECTATOR);
        m_pxCamera->SetPosition(GetCurrentPosition());
        m_pxCamera->SetFirstPersonCameraOffset(kSpectatorCameraOffset);
    }
    KX_ClientActor_Tolvo::ForceDeadForMultiplayer();
}

// Yields null for every id, so callers must not use the result as a string unchecked.
const char* KX_ClientActor_Player::GetAnimNameFromID(uint32_t /*id*/, bool /*secondary*/) const { return nullptr; }
