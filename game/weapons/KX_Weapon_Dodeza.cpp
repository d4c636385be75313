/*
 * Drives a rifle that switches between a normal and a sniper mode, each with its own clip, and
 * that can carry a barrel attachment and a second weapon below it. Requests only set flags or
 * request fields; the state machine reads them in Idle or OutOfAmmo, and leaving the state that
 * served a request clears it. The rifle owns the weapon below and passes resets, disabling,
 * messages and save data on to it. Player, remote, AI and server copies share this code, so many
 * methods branch on the role. Auto-aim picks the target that feeds the spread and the Vizaz lock.
 */
#include "game/weapons/KX_Weapon_Dodeza.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/physics/Tavik_LOS_Penetration.h"
#include "engine/physics/Tavik_Penetration.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/actors/KX_Actor_Attachment.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ClientEntity_Ephemeron.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ClientEntity_WeaponEphemeron.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"
#include "game/weapons/KX_Weapon_Tabled.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "game/weapons/KX_Weapon_UnderslungBeamRifle.h"
#include "game/weapons/KX_Weapon_UnderslungGrenadeLauncher.h"
#include "game/weapons/KX_Weapon_UnderslungShotgun.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

namespace {

using Modes = KX_Weapon_Dodeza;

// Fills the first value of the block and leaves the other four at zero, so each entry of the
// damage tables can be written as a single number.
constexpr KX_DamageBlock Damage(float value) { return KX_DamageBlock(value, 0.0f, 0.0f, 0.0f, 0.0f); }

// GetVizazLockTime reads feature 0 of this object: levels 0 and 1 lock in 2.5 s, level 2 and above
// in 1.5 s.
constexpr uint32_t kVizazLockUpgradeObject = 6;
constexpr float kVizazLockTime = 2.5f;
constexpr float kVizazLockTimeUpgraded = 1.5f;
// Floor of the gap between two lock beeps. Without it the gap would shrink to nothing as the lock
// timer runs out and a beep would start every frame.
constexpr float kMinBeepGap = 0.1f;
constexpr uint32_t kSniperTracerTemplate = 3;
constexpr float kTracerStreak = 30.0f;
// A sniper round that hits nothing is drawn to a point this far along its path, beyond the 400
// units the shot itself is tested over.
constexpr float kTracerLength = 1000.0f;
constexpr int32_t kSniperRumbleTemplate = 4;
// The dropped underslung weapon lies about for 20 s and tumbles as it falls.
constexpr float kUnderslungDropLifetime = 20.0f;
constexpr float kUnderslungDropSpin = 10.0f;
constexpr int32_t kAbilityEndlessRifleAmmo = 3;
constexpr float kGunshotRange = 30.0f;
constexpr float kSilencedGunshotRange = 2.0f;
constexpr float kSniperShotRange = 40.0f;
constexpr float kSilencedSniperShotRange = 2.0f;
// Multiplied by the target's own inaccuracy modifier in GetMaxInaccuracy; the product is the
// spread at a screen offset of one full half diagonal.
constexpr float kMaxInaccuracyScale = 0.075f;
// Owner animation states of an attachment change.
constexpr uint32_t kOwnerStateLoadSilencer = 9;
constexpr uint32_t kOwnerStateUnloadSilencer = 10;
constexpr uint32_t kOwnerStateLoadUnderslung = 3;
constexpr uint32_t kOwnerStateUnloadUnderslung = 4;

// Words of the player commands: underslung fire, the underslung type, the barrel, state and weapon id.
constexpr uint32_t kCommandUnderslungFire = 1u << 2;

// Holds for the four types CreateUnderslungWeapon can build. GetUnderslungWeaponType answers 0
// when nothing is fitted, which fails here, and GetAttachmentOwnerState then reports no owner
// state.
bool IsUnderslungType(uint32_t type) {
    return type == KX_WEAPON_VIZAZ_LAUNCHER || type == KX_WEAPON_SHOTGUN || type == KX_WEAPON_BEAM_RIFLE ||
           type == KX_WEAPON_GRENADE_LAUNCHER;
}

// Holds an upgrade level to the last column of the per-level tables. They have five columns, so
// level 7 reads column 4 instead of running past the row.
uint32_t LevelIndex(uint32_t level) { return level < Modes::kNumLevels ? level : Modes::kNumLevels - 1; }

// The two modes are upgraded separately, so every table lookup by mode has to take its level from
// the matching feature.
uint32_t FeatureOfMode(uint32_t mode) { return mode == Modes::MODE_SNIPER ? Modes::FEATURE_SNIPER : Modes::FEATURE_NORMAL; }

KX_ClientEntity_Actor* FindClientActor(uint32_t guid) { return KX_ClientEntity_Actor::s_xList.FindObject(guid); }

// Highest zoom step for a sniper upgrade level: 2 for levels 0 and 1, 3 for level 2, 4 for levels
// 3 and 4. The instance method and the lookup by player both come here, so they cannot disagree.
uint32_t MaxZoomForLevel(uint32_t level) {
    if (level == 3 || level == 4) {
        return 4;
    }
    return level == 2 ? 3 : 2;
}

}  // namespace

// The material makes no difference to a sniper round: each one counts with the full 1.0.
float KX_Weapon_Dodeza::SniperBulletPenetration::GetStoppingPower(int16_t /*material*/) const { return 1.0f; }

// A hit that names a body part counts as 1.0, one without a part (-1) as 0.333334. The odd last
// digit matters: three such hits add up to 1.000002, so rounding cannot leave the sum just short
// of 1.
float KX_Weapon_Dodeza::SniperBulletPenetration::GetStoppingPower(const Tavik_LOS_OutputData& output,
                                                                 uint16_t /*classification*/) const {
    return output.m_iPart != -1 ? 1.0f : 0.333334f;
}

// Has no state of its own, so one shared instance serves the casts of every rifle.
const KX_Weapon_Dodeza::SniperBulletPenetration KX_Weapon_Dodeza::s_xSniperBulletPenetration;

// Rows are modes, columns are upgrade levels, read through LevelIndex. A normal clip grows from 30
// to 40 at level 2 and to 50 at level 3; a sniper clip stays at 6 until level 3 makes it 8.
const uint32_t KX_Weapon_Dodeza::s_auClipSize[NUM_MODES][kNumLevels] = {{30, 30, 40, 50, 50}, {6, 6, 6, 8, 8}};
const KX_DamageBlock KX_Weapon_Dodeza::s_axDamage[NUM_MODES][kNumLevels] = {
    {Damage(8.0f), Damage(8.0f), Damage(9.0f), Damage(10.0f), Damage(10.0f)},
    {Damage(60.0f), Damage(60.0f), Damage(80.0f), Damage(100.0f), Damage(100.0f)}};
// Each entry is 85% of the one in s_axDamage, for instance 8.0 to 6.8 and 100.0 to 85.0. The
// values are stored, not computed, so a change to one table has to be made in the other as well.
const KX_DamageBlock KX_Weapon_Dodeza::s_axSilencedDamage[NUM_MODES][kNumLevels] = {
    {Damage(6.8f), Damage(6.8f), Damage(7.65f), Damage(8.5f), Damage(8.5f)},
    {Damage(51.0f), Damage(51.0f), Damage(68.0f), Damage(85.0f), Damage(85.0f)}};
// In this and the following tables by mode the normal value comes first and the sniper value
// second, since m_uMode is the index.
const float KX_Weapon_Dodeza::s_afRange[NUM_MODES] = {80.0f, 400.0f};
const float KX_Weapon_Dodeza::s_afReloadTime[NUM_MODES] = {2.25f, 2.25f};
const float KX_Weapon_Dodeza::s_afRateOfFire[NUM_MODES] = {0.125f, 2.0f};
const float KX_Weapon_Dodeza::s_afMaxRecoil[NUM_MODES] = {0.035f, 0.0f};
const float KX_Weapon_Dodeza::s_afRecoilIncreasePerRound[NUM_MODES] = {0.008f, 0.0f};
const float KX_Weapon_Dodeza::s_afRecoilCoolOffRate[NUM_MODES] = {0.04f, 0.04f};
const uint32_t KX_Weapon_Dodeza::s_auBurstFireRounds[NUM_MODES] = {3, 1};
const float KX_Weapon_Dodeza::s_afBurstFireDelay[NUM_MODES] = {0.5f, 0.5f};
const float KX_Weapon_Dodeza::s_fIdealCombatRange = 17.0f;
const float KX_Weapon_Dodeza::s_fMaxCombatRange = 25.0f;
const float KX_Weapon_Dodeza::s_fNPCBurstPause = 1.5f;
const float KX_Weapon_Dodeza::s_afZoomLevels[kNumZoomLevels] = {1.0f, 3.0f, 5.0f, 7.0f, 9.0f};
const float KX_Weapon_Dodeza::s_afGyroDurations[kNumGyroLevels] = {0.0f, 4.0f, 6.0f, 6.0f, 6.0f};
const float KX_Weapon_Dodeza::s_afGyroCooldownDurations[kNumGyroLevels] = {10.0f, 10.0f, 10.0f, 5.0f, 5.0f};

#define KX_SILENT {0, false, 0.0f, 0.0f, 0}
// One entry per rifle state, twelve in all. The silent ones hold the place of states without a
// sound, so an entry must not be removed or the later ones would belong to the wrong state.
const KX_Weapon::StateSoundData KX_Weapon_Dodeza::s_axNormalSounds[NUM_RIFLE_STATES] = {
    KX_SILENT, {1309, false, 1.0f, 0.01f, 3}, KX_SILENT, {1312, false, 1.0f, 0.0f, 1}, KX_SILENT, KX_SILENT,
    KX_SILENT, KX_SILENT, KX_SILENT, KX_SILENT, KX_SILENT, KX_SILENT};
// Serves both modes, because GetActiveSoundTable tests for the silencer before it looks at the
// mode.
const KX_Weapon::StateSoundData KX_Weapon_Dodeza::s_axSilencedSounds[NUM_RIFLE_STATES] = {
    KX_SILENT, {1318, false, 1.0f, 0.01f, 1}, KX_SILENT, {1312, false, 1.0f, 0.0f, 1}, KX_SILENT, KX_SILENT,
    KX_SILENT, KX_SILENT, KX_SILENT, KX_SILENT, KX_SILENT, KX_SILENT};
const KX_Weapon::StateSoundData KX_Weapon_Dodeza::s_axSniperSounds[NUM_RIFLE_STATES] = {
    KX_SILENT, {1308, false, 1.0f, 0.01f, 1}, KX_SILENT, {1312, false, 1.0f, 0.0f, 1}, KX_SILENT, KX_SILENT,
    KX_SILENT, KX_SILENT, KX_SILENT, KX_SILENT, KX_SILENT, KX_SILENT};
#undef KX_SILENT

// One animation per rifle state. The last five are zero; planting and barrel changes get theirs
// from UpdatePlantingAnimation and UpdateBarrelChangeAnimation instead.
const uint32_t KX_Weapon_Dodeza::s_auDodezaAnims[NUM_RIFLE_STATES] = {
    kStandardRestAnim, kStandardRestAnim, kStandardRestAnim, kStandardRestAnim, 0xB8EC69A4u, 0x8EAED833u,
    0x8EAED833u,       0,                 0,                 0,                 0,           0};

// ---- Construction ---------------------------------------------------------------------------------------

KX_Weapon_Dodeza::KX_Weapon_Dodeza(uint32_t ownerGuid, uint32_t mode)
    : KX_Weapon(ownerGuid, KX_WEAPON_DODEZA), KX_Upgradeable_Object(UPGRADEABLE_DODEZA, ownerGuid, kNumUpgradeFeatures) {
    // The scope is never below level 1, for this rifle and every later one of the owner.
    if (GetUpgradeLevel(FEATURE_SNIPER) == 0) {
        KX_Upgradeable_Object::SetUpgradeLevel(UPGRADEABLE_DODEZA, 1, FEATURE_SNIPER, ownerGuid);
    }
    // Both clips start full, each at the size its own feature has earned: with the normal feature
    // at level 2 and the scope at level 1 that is 40 and 6 rounds.
    m_auClip[MODE_NORMAL] = s_auClipSize[MODE_NORMAL][LevelIndex(GetUpgradeLevel(FEATURE_NORMAL))];
    m_auClip[MODE_SNIPER] = s_auClipSize[MODE_SNIPER][LevelIndex(GetUpgradeLevel(FEATURE_SNIPER))];
    m_pxSoundTable = s_axNormalSounds;
    SetAnimTables(nullptr, 0, s_auDodezaAnims, NUM_RIFLE_STATES);
    // The mask keeps the mode at 0 or 1, since it indexes every table by mode. It has to be set
    // before GetActiveSoundTable, which reads it.
    m_uMode = mode & 1u;
    if (m_uMode == MODE_SNIPER) {
        m_pxSoundTable = GetActiveSoundTable();
    }
}

// The rifle is the sole owner of the weapon below it, so that weapon goes with it.
KX_Weapon_Dodeza::~KX_Weapon_Dodeza() { DestroyUnderslungWeapon(); }

// ---- Modes and clips ------------------------------------------------------------------------------------

uint32_t KX_Weapon_Dodeza::GetType() const {
    // The two modes carry different weapon ids. Hit messages, tracers and the mode switch of the
    // other copies all go by this id, so it has to follow m_uMode at once.
    return m_uMode == MODE_SNIPER ? KX_WEAPON_DODEZA_SNIPER : KX_WEAPON_DODEZA;
}

// Puts the rounds in use back into the clip of the old mode and takes up those of the new one.
// With 12 of 30 rounds left and a full sniper clip, going to sniper stores 12 and loads 6; going
// back restores the 12. The store must come before m_uMode changes, or the count would land in the
// wrong clip. Asking for the mode already in use keeps the rounds, but Reset still drops any
// pending requests.
void KX_Weapon_Dodeza::SwitchMode(uint32_t mode) {
    mode &= 1u;
    m_auClip[m_uMode] = m_uAmmoInWeapon;
    m_uAmmoInWeapon = m_auClip[mode];
    m_uMode = mode;
    m_pxSoundTable = GetActiveSoundTable();
    Reset();
}

void KX_Weapon_Dodeza::SetMode(uint32_t mode) { SwitchMode(mode); }

uint32_t KX_Weapon_Dodeza::GetClipSize() const {
    return s_auClipSize[m_uMode][LevelIndex(GetUpgradeLevel(FeatureOfMode(m_uMode)))];
}

// Answers for a player without needing a rifle instance, by reading the level from the static
// upgrade data. The result matches the instance method for the same mode and level.
uint32_t KX_Weapon_Dodeza::GetClipSize(uint32_t mode, uint32_t playerGuid) {
    mode &= 1u;
    const uint32_t level = GetUpgradeLevelFromStaticData(UPGRADEABLE_DODEZA, FeatureOfMode(mode), playerGuid);
    return s_auClipSize[mode][LevelIndex(level)];
}

uint32_t KX_Weapon_Dodeza::GetMaxZoomLevel() const { return MaxZoomForLevel(GetUpgradeLevel(FEATURE_SNIPER)); }

uint32_t KX_Weapon_Dodeza::GetMaxZoomLevelForPlayer(uint32_t playerGuid) {
    return MaxZoomForLevel(GetUpgradeLevelFromStaticData(UPGRADEABLE_DODEZA, FEATURE_SNIPER, playerGuid));
}

// ---- Statistics -----------------------------------------------------------------------------------------

int32_t KX_Weapon_Dodeza::GetNPCBurstLength() const {
    // Drops the lowest bit of the random number and keeps the next two, which adds 0 to 3 to the
    // base of 2: bursts are 2 to 5 rounds long.
    const uint32_t random = Tavik_Random::s_xSharedGenerator.Step();
    return 2 + static_cast<int32_t>((random >> 1) & 3u);
}

// Points into the static tables, so the caller must not free the block, and a pointer kept across
// a mode switch, an upgrade or a silencer change still names the old entry.
const KX_DamageBlock* KX_Weapon_Dodeza::GetDamage() const {
    const uint32_t level = LevelIndex(GetUpgradeLevel(FeatureOfMode(m_uMode)));
    return IsSilenced() ? &s_axSilencedDamage[m_uMode][level] : &s_axDamage[m_uMode][level];
}

// How far the shot carries to NPCs. Any silenced shot reaches 2 units; without the silencer a
// sniper shot reaches 40 and a normal one 30.
float KX_Weapon_Dodeza::GetGunshotSoundForAIRange() const {
    if (m_uMode == MODE_SNIPER) {
        return IsSilenced() ? kSilencedSniperShotRange : kSniperShotRange;
    }
    return IsSilenced() ? kSilencedGunshotRange : kGunshotRange;
}

// With a target that still exists the limit is 0.075 times its modifier. With no target, or one
// that has left the list, it is a plain 1.0.
float KX_Weapon_Dodeza::GetMaxInaccuracy() const {
    const KX_ClientEntity_HittableObject* const target =
        m_uAutoAimTarget != kGuidNone ? KX_ClientEntity_HittableObject::s_xList.FindObject(m_uAutoAimTarget) : nullptr;
    return target != nullptr ? kMaxInaccuracyScale * target->GetInaccuracyModifier() : 1.0f;
}

// A sniper round can always be a headshot. In normal mode it takes the local player's copy with no
// spread at all: both the recoil and the auto-aim inaccuracy must be exactly zero.
bool KX_Weapon_Dodeza::CanGetHeadshot() const {
    if (m_uMode == MODE_SNIPER) {
        return true;
    }
    return IsPlayer() && m_fInaccuracy == 0.0f && m_fRecoil == 0.0f;
}

// A weapon below that is busy, neither ready to fire nor out of ammunition, blocks the reload,
// since DoReload reloads both. Otherwise it is enough that one of the two has use for a reload, so
// a full rifle still reloads for the sake of the weapon below.
bool KX_Weapon_Dodeza::CanReload() const {
    if (m_pxUnderslung != nullptr && !m_pxUnderslung->IsReadyToFire() && !m_pxUnderslung->IsOutOfAmmo()) {
        return false;
    }
    return KX_Weapon::CanReload() || (m_pxUnderslung != nullptr && m_pxUnderslung->CanReload());
}

bool KX_Weapon_Dodeza::CanAbortReload() const {
    // Once the old magazine has dropped the reload is committed.
    return !(m_uState == STATE_RELOADING && m_bMagazineDropped);
}

// Fills in the template and the streak only. The speed is left as the caller set it.
void KX_Weapon_Dodeza::GetTracerFireParams(float /*distance*/, uint32_t& beamTemplate, float& /*speed*/,
                                           float& streak) const {
    beamTemplate = kSniperTracerTemplate;
    streak = kTracerStreak;
}

// Normal mode gives a small fixed shake as long as one firing interval. Sniper mode scales it with
// the owner's zoom and, without a camera, leaves the three outputs untouched, so the caller needs
// its own defaults in them.
void KX_Weapon_Dodeza::GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const {
    if (m_uMode == MODE_NORMAL) {
        amplitude = 0.02f;
        frequency = 2.0f;
        duration = GetRateOfFire();
        return;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_GameCamera* const camera = owner != nullptr ? owner->GetCamera() : nullptr;
    if (camera == nullptr) {
        return;
    }
    // Runs from 1 at zoom 3 down to 0 at zoom 9, so the shake weakens as the view narrows:
    // amplitude 0.06 and frequency 4.5 at zoom 3, 0.04 and 3.5 at zoom 9.
    const float k = 1.0f - (camera->GetZoom() - 3.0f) / 6.0f;
    amplitude = 0.04f + 0.02f * k;
    frequency = 3.5f + k;
    duration = 1.25f;
    if (reduced) {
        amplitude *= 0.5f;
        frequency *= 0.9f;
        duration *= 0.95f;
    }
}

int32_t KX_Weapon_Dodeza::GetRecoilRumbleTemplate() const {
    return m_uMode == MODE_SNIPER ? kSniperRumbleTemplate : -1;
}

// Has to be asked again whenever the barrel attachment or the mode changes, as m_pxSoundTable
// keeps the last answer.
const KX_Weapon::StateSoundData* KX_Weapon_Dodeza::GetActiveSoundTable() const {
    if (IsSilenced()) {
        return s_axSilencedSounds;
    }
    return m_uMode == MODE_SNIPER ? s_axSniperSounds : s_axNormalSounds;
}

// ---- Ammunition -----------------------------------------------------------------------------------------

uint32_t KX_Weapon_Dodeza::GetAmmoInInventory() const {
    // A copy that belongs to neither the local player nor the server does not track a reserve and
    // reports it as endless.
    if (!IsPlayer() && !IsServer()) {
        return kNoInventoryAmmo;
    }
    // Some multiplayer characters have an endless reserve, but for the normal mode only; their
    // sniper rounds are still counted below.
    if (KX_Settings::s_eGameType == 1 && m_uMode == MODE_NORMAL) {
        const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(m_uOwnerGuid);
        if (info != nullptr && KX_GameRules::GetCharacterSpecialAbility(info->m_eCharacter) == kAbilityEndlessRifleAmmo) {
            return kNoInventoryAmmo;
        }
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    // A player or server copy without an inventory has nothing to reload from, which is a
    // different answer from the endless reserve above.
    if (inventory == nullptr) {
        return 0;
    }
    return inventory->GetNumInInventory(m_uMode == MODE_SNIPER ? KX_Player_Dazidi::INV_SNIPER_AMMO
                                                               : KX_Player_Dazidi::INV_DODEZA_AMMO);
}

// Only player and server copies write, and without an inventory the call does nothing. The item is
// chosen by the current mode, so rounds meant for the other mode need a mode switch first.
void KX_Weapon_Dodeza::SetAmmoInInventory(uint32_t rounds) {
    if (!IsPlayer() && !IsServer()) {
        return;
    }
    KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr) {
        inventory->SetNumInInventory(m_uMode == MODE_SNIPER ? KX_Player_Dazidi::INV_SNIPER_AMMO
                                                            : KX_Player_Dazidi::INV_DODEZA_AMMO,
                                     rounds, true);
    }
}

// ---- Frame and requests ---------------------------------------------------------------------------------

void KX_Weapon_Dodeza::Update() {
    KX_Weapon::Update();
    // The weapon below has no placement of its own: it takes over the rifle's position before its
    // update, so that the update works with this frame's place and not the last one's.
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->SetPositionAndOrientation(m_xPosition, m_xOrientation);
        m_pxUnderslung->Update();
    }
    // Keeps the stored clip in step with the rounds in use, so that what reads m_auClip between
    // two mode switches is at most a frame behind.
    if (!IsDisabled()) {
        m_auClip[m_uMode] = m_uAmmoInWeapon;
    }
}

void KX_Weapon_Dodeza::Render() {
    KX_Weapon::Render();
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->Render();
    }
}

// Drops everything asked of the rifle but not yet begun: attachment changes, planting, and the
// spread and lock timers of the current aim. kNoRequest and 0 differ for the attachment fields, as
// 0 asks for the attachment to be removed.
void KX_Weapon_Dodeza::ClearRifleRequests() {
    m_uRequestedBarrelAttach = kNoRequest;
    m_uRequestedUnderslung = kNoRequest;
    m_uRequests = 0;
    m_fInaccuracy = 0.0f;
    m_fVizazLockTimer = 0.0f;
    m_fVizazBeepTimer = 0.0f;
}

void KX_Weapon_Dodeza::Reset() {
    KX_Weapon::Reset();
    ClearRifleRequests();
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->Reset();
    }
}

void KX_Weapon_Dodeza::ResetToIdle() {
    KX_Weapon::ResetToIdle();
    // The barrel model is an attachment of the owner with an animation of its own, which the base
    // reset does not stop; a half played fitting would otherwise stay frozen on the rifle.
    if (KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid)) {
        if (KX_Actor_Attachment_System* const attachments = owner->GetAttachments()) {
            if (Tavik_Animation* const barrel = attachments->GetAnimAttachment(kBarrelAttachmentModel)) {
                barrel->StartAnim(kBarrelRestAnim, false, 0.0f, false, 0.0f);
            }
        }
    }
    ClearRifleRequests();
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->ResetToIdle();
    }
}

void KX_Weapon_Dodeza::DoReload() {
    // A rifle reload reloads the weapon below it too.
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->DoReload();
    }
    KX_Weapon::DoReload();
}

// The second trigger fires the weapon below as if it were that weapon's own first trigger. The
// Vizaz launcher is the exception: it needs a lock first, so the request stays with the rifle,
// whose states turn it into STATE_VIZAZ_AIMING. During a reload it goes to the base as well.
bool KX_Weapon_Dodeza::RequestSecondaryFire() {
    if (!IsReloading() && m_pxUnderslung != nullptr && m_pxUnderslung->GetType() != KX_WEAPON_VIZAZ_LAUNCHER) {
        return m_pxUnderslung->RequestPrimaryFire();
    }
    return KX_Weapon::RequestSecondaryFire();
}

// Only notes the wish. Whether and when the reload starts is up to the state machine, so the true
// returned here does not mean that a reload has begun.
bool KX_Weapon_Dodeza::RequestReload() {
    m_uFlags |= FLAG_RELOAD;
    return true;
}

void KX_Weapon_Dodeza::RequestAbortReload() { m_uFlags |= FLAG_ABORT_RELOAD; }

// This setter and the three after it pass the change on to the weapon below, which has flags and
// timers of its own and would otherwise go on firing while the rifle is held back.
void KX_Weapon_Dodeza::SetDisabled(bool on) {
    KX_Weapon::SetDisabled(on);
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->SetDisabled(on);
    }
}

void KX_Weapon_Dodeza::SetDisableFiring(bool on) {
    KX_Weapon::SetDisableFiring(on);
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->SetDisableFiring(on);
    }
}

void KX_Weapon_Dodeza::SetDisableTimer(float seconds) {
    KX_Weapon::SetDisableTimer(seconds);
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->SetDisableTimer(seconds);
    }
}

void KX_Weapon_Dodeza::SetDisableFiringTimer(float seconds) {
    KX_Weapon::SetDisableFiringTimer(seconds);
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->SetDisableFiringTimer(seconds);
    }
}

// ---- Attachments ----------------------------------------------------------------------------------------

uint32_t KX_Weapon_Dodeza::GetUnderslungWeaponType() const {
    return m_pxUnderslung != nullptr ? m_pxUnderslung->GetType() : 0u;
}

// Builds the weapon but does not fit it: the caller must store the result and owns it. Returns
// null for a type that cannot hang below the rifle and when memory runs out. The client flag
// decides between setting up models and effects and marking the copy as the server's or an NPC's.
KX_Weapon_Underslung* KX_Weapon_Dodeza::CreateUnderslungWeapon(uint32_t type, uint32_t ownerGuid, bool client) {
    KX_Weapon_Underslung* weapon = nullptr;
    switch (type) {
        case KX_WEAPON_VIZAZ_LAUNCHER: weapon = new (std::nothrow) KX_Weapon_VizazLauncher(ownerGuid, this); break;
        case KX_WEAPON_SHOTGUN: weapon = new (std::nothrow) KX_Weapon_UnderslungShotgun(ownerGuid, this); break;
        case KX_WEAPON_BEAM_RIFLE: weapon = new (std::nothrow) KX_Weapon_UnderslungBeamRifle(ownerGuid, this); break;
        case KX_WEAPON_GRENADE_LAUNCHER:
            weapon = new (std::nothrow) KX_Weapon_UnderslungGrenadeLauncher(ownerGuid, this);
            break;
        default: return nullptr;
    }
    if (weapon == nullptr) {
        return nullptr;
    }
    // The role has to be set before the reserve is read further down, because what a weapon
    // reports as its reserve can depend on whose copy it is. An owner found in neither list leaves
    // the weapon without a role.
    if (!client) {
        if (KX_ServerActor_Player::FindLive(ownerGuid) != nullptr) {
            weapon->SetServer(true);
        } else if (KX_ServerActor_NPC::FindEntity(ownerGuid) != nullptr) {
            weapon->SetAI(true);
        }
    } else {
        weapon->SetupAttachment();
        weapon->SetupSFX();
        // Below the local player's rifle it is the local player's weapon.
        if (IsPlayer() || KX_ClientActor_Player::GetPlayerByGUID(ownerGuid) != nullptr) {
            weapon->SetPlayer(true);
        }
    }
    const uint32_t reserve = weapon->GetAmmoInInventory();
    const uint32_t clip = weapon->GetClipSize();
    if (reserve == kNoInventoryAmmo) {
        // An endless reserve (server and remote copies) fills the clip and stays endless, as a reload does.
        weapon->SetAmmoInWeapon(clip);
    } else {
        // The first clip is paid for out of the reserve. With a clip of 4, a reserve of 10 becomes
        // 4 loaded and 6 left; a reserve of 3 becomes 3 loaded and none left. The second test
        // keeps the unsigned subtraction from wrapping.
        weapon->SetAmmoInWeapon(clip < reserve ? clip : reserve);
        weapon->SetAmmoInInventory(reserve > clip ? reserve - clip : 0u);
    }
    return weapon;
}

// Clears the pointer before the weapon is destroyed, so that anything that looks at the rifle
// meanwhile finds no weapon below it. The rounds in its clip are lost unless ReturnUnderslungClip
// was called first.
void KX_Weapon_Dodeza::DestroyUnderslungWeapon() {
    if (m_pxUnderslung == nullptr) {
        return;
    }
    KX_Weapon* const weapon = m_pxUnderslung;
    m_pxUnderslung = nullptr;
    DestroyWeapon(weapon);
}

// Fits a weapon at once, without the loading state and its animation. The old one is destroyed
// first even if the new one cannot be made, and false then means that nothing is fitted.
bool KX_Weapon_Dodeza::AttachUnderslungWeapon(uint32_t type) {
    DestroyUnderslungWeapon();
    m_pxUnderslung = CreateUnderslungWeapon(type, m_uOwnerGuid, !IsServer());
    return m_pxUnderslung != nullptr;
}

Tavik_Animation* KX_Weapon_Dodeza::MakeBarrelModel() const {
    // Only the silencer has a model; it is shown screwed on, at the end of its fitting animation.
    const uint32_t skin = m_uBarrelAttachment <= BARREL_SILENCER ? kSilencerSkin : 0u;
    // A skin that is not loaded gives no model at all, and the callers accept null.
    if (skin == 0 || Tavik_Animation_System::s_xHandler.GetSkinByHash(skin) == nullptr) {
        return nullptr;
    }
    Tavik_Animation* const model = new (std::nothrow) Tavik_Animation(skin);
    if (model != nullptr) {
        model->PlayAnimToPos(kSilencerPose, 1.0f, 1.0f, 0, 0.2f);
    }
    return model;
}

// Brings the model on the owner in line with m_uBarrelAttachment. The sound table comes first
// because it matters to all copies, while the model is skipped for server and AI copies and for an
// owner without a body. It can be called again and again: the model is added once and afterwards
// only shown, hidden or moved.
void KX_Weapon_Dodeza::SetupBarrelAttachment() {
    m_pxSoundTable = GetActiveSoundTable();
    if (IsServer() || IsAI()) {
        return;
    }
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    Tavik_Animation* const parent = owner != nullptr ? owner->GetPosableAnimation() : nullptr;
    if (attachments == nullptr || parent == nullptr) {
        return;
    }
    if (!attachments->AttachmentExists(kBarrelAttachmentModel)) {
        Tavik_Animation* const model = MakeBarrelModel();
        if (model == nullptr) {
            return;
        }
        // A refused attachment has not taken the model over, so it is still ours to delete.
        if (!attachments->AddAttachment(parent, kBarrelAttachmentModel, kBarrelMarker, model)) {
            delete model;
            return;
        }
        // The model is put in place even if nothing is fitted and is merely hidden, so a later
        // change only has to show it.
        attachments->HideAttachment(kBarrelAttachmentModel, m_uBarrelAttachment == BARREL_NONE);
        return;
    }
    if (m_uBarrelAttachment == BARREL_NONE) {
        attachments->HideAttachment(kBarrelAttachmentModel, true);
        return;
    }
    if (Tavik_Animation* const model = attachments->GetAnimAttachment(kBarrelAttachmentModel)) {
        model->SetSkin(m_uBarrelAttachment == BARREL_SILENCER ? kSilencerSkin : 0u);
        model->PlayAnimToPos(kSilencerPose, 1.0f, 1.0f, 0, 0.2f);
    }
    attachments->MoveAttachment(parent, kBarrelAttachmentModel, kBarrelMarker);
    attachments->HideAttachment(kBarrelAttachmentModel, false);
}

void KX_Weapon_Dodeza::AttachSilencer() {
    m_uBarrelAttachment = BARREL_SILENCER;
    SetupBarrelAttachment();
}

// Adds the loaded rounds to the reserve but leaves them in the weapon too, so the weapon must be
// destroyed right after, as both callers do; otherwise the rounds would count twice. An endless
// reserve is left alone.
void KX_Weapon_Dodeza::ReturnUnderslungClip() {
    if (m_pxUnderslung == nullptr) {
        return;
    }
    const uint32_t reserve = m_pxUnderslung->GetAmmoInInventory();
    if (reserve != kNoInventoryAmmo) {
        // The sum is taken in 64 bits because two large 32-bit counts could wrap to a small one.
        // It is then held to 0xFFFFFFFE, one below the largest value.
        const uint64_t sum = static_cast<uint64_t>(reserve) + m_pxUnderslung->GetAmmoInWeapon();
        m_pxUnderslung->SetAmmoInInventory(sum > 0xFFFFFFFEull ? 0xFFFFFFFEu : static_cast<uint32_t>(sum));
    }
}

// The order matters: the falling model takes its skin and marker from the weapon and the clip goes
// back to the pack through it, so both have to happen before it is destroyed.
void KX_Weapon_Dodeza::DropUnderslungWeapon() {
    if (m_pxUnderslung == nullptr) {
        return;
    }
    CreateUnderslungEphemeron();
    ReturnUnderslungClip();
    DestroyUnderslungWeapon();
}

// Leaves a loose model falling where the weapon hung. This is for show only, so server and AI
// copies skip it, and without a body or the marker nothing is created.
void KX_Weapon_Dodeza::CreateUnderslungEphemeron() const {
    if (m_pxUnderslung == nullptr || IsServer() || IsAI()) {
        return;
    }
    const KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    const Tavik_Animation* const body = owner != nullptr ? owner->GetPosableAnimation() : nullptr;
    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    if (body == nullptr || !body->GetMarkerLocationFromHash(m_pxUnderslung->GetAttachmentMarker(), &markerPosition,
                                                            &markerOrientation, false)) {
        return;
    }
    // The marker is given relative to the body, so its turn and offset are carried into the world
    // by the body's orientation and position. The velocity uses the turn before the model is
    // flipped, or the push would go the other way.
    const Tavik_Matrix_3x3 orientation = owner->GetBodyOrientation() * markerOrientation;
    const Tavik_Vector_3 position = owner->GetCurrentPosition() + owner->GetBodyOrientation() * markerPosition;
    const Tavik_Vector_3 velocity = orientation * Tavik_Vector_3(0.0f, 0.0f, -0.5f);
    // Half a turn about its own first axis: it falls away upside down.
    const Tavik_Matrix_3x3 halfTurn(1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    KX_ClientEntity_WeaponEphemeron::Create(m_pxUnderslung->GetSkinHash(), orientation * halfTurn, position, velocity,
                                            false, kUnderslungDropLifetime, kUnderslungDropSpin);
}

bool KX_Weapon_Dodeza::IsVizazLockedOn() const {
    return m_pxUnderslung != nullptr && m_pxUnderslung->GetType() == KX_WEAPON_VIZAZ_LAUNCHER &&
           m_pxUnderslung->IsLockedOn();
}

float KX_Weapon_Dodeza::GetVizazLockTime() const {
    return GetUpgradeLevelFromStaticData(kVizazLockUpgradeObject, 0, m_uOwnerGuid) < 2 ? kVizazLockTime
                                                                                        : kVizazLockTimeUpgraded;
}

// Progress of the lock, for display. The timer starts at the full lock time and counts down: with
// 2.5 s to lock and 1.0 s left this gives 0.6. Outside the aiming state it is 0.
float KX_Weapon_Dodeza::GetVizazLockOnPercent() const {
    if (m_uState != STATE_VIZAZ_AIMING || m_pxUnderslung == nullptr ||
        m_pxUnderslung->GetType() != KX_WEAPON_VIZAZ_LAUNCHER) {
        return 0.0f;
    }
    return 1.0f - m_fVizazLockTimer / GetVizazLockTime();
}

bool KX_Weapon_Dodeza::IsVizazWithRounds() const {
    return m_pxUnderslung != nullptr && m_pxUnderslung->GetType() == KX_WEAPON_VIZAZ_LAUNCHER &&
           m_pxUnderslung->GetAmmoInWeapon() != 0;
}

// Sends the owner a message of two 32-bit words, the event and a zero. The buffer is checked for
// those 8 bytes before anything is written, and a message that is not sent has to be destroyed
// here.
void KX_Weapon_Dodeza::SendChipEvent(uint32_t event) const {
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageChipEvent, 8, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    if (message->m_pData == nullptr || message->m_uSize < 8) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    writer << event << 0u;
    message->m_uDestination = m_uOwnerGuid;
    message->m_uSource = m_uOwnerGuid;
    Tavik_Network::Send(message, true, true);
}

// Lets the live player on the server know which of the two weapons is firing. Without such a
// player, as for an NPC, it does nothing.
void KX_Weapon_Dodeza::SetServerUnderslungFire(bool on) const {
    if (KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(m_uOwnerGuid)) {
        player->SetUnderslungFiring(on);
    }
}

// ---- State machine --------------------------------------------------------------------------------------

uint32_t KX_Weapon_Dodeza::UpdateCurrentState() {
    // The base class deals with requested states, server copies, disabled weapons and its own
    // states. Only a state added by the rifle, on a copy that decides for itself, goes on to the
    // switch.
    if (m_iRequestedState >= 0 || IsServer() || IsDisabled() || m_uState < NUM_BASE_STATES) {
        return KX_Weapon::UpdateCurrentState();
    }
    switch (m_uState) {
        case STATE_LOADING_ATTACHMENT: return UpdateState_LoadingAttachment();
        case STATE_UNLOADING_ATTACHMENT: return UpdateState_UnloadingAttachment();
        case STATE_PLANTING: return UpdateState_Planting();
        case STATE_UNPLANTING: return UpdateState_Unplanting();
        case STATE_VIZAZ_AIMING: return UpdateState_VizazAiming();
        default: return STATE_IDLE;
    }
}

// False means that the state was refused and m_uState is unchanged. Each state sets m_uState
// itself, and only after its checks have passed, because those checks may still look at the old
// state.
bool KX_Weapon_Dodeza::EnterState(uint32_t state) {
    switch (state) {
        case STATE_LOADING_ATTACHMENT: return EnterState_LoadingAttachment();
        case STATE_UNLOADING_ATTACHMENT: return EnterState_UnloadingAttachment();
        case STATE_PLANTING:
        // Planting has nothing to prepare: GetPlantRequestState has already checked the place, and
        // UpdatePlantingAnimation starts the movement.
        case STATE_UNPLANTING: m_uState = state; return true;
        case STATE_VIZAZ_AIMING: return EnterState_VizazAiming();
        // Commands carry six bits of state: the rifle knows none above 11.
        default: return state < NUM_BASE_STATES ? KX_Weapon::EnterState(state) : false;
    }
}

void KX_Weapon_Dodeza::ExitCurrentState() {
    switch (m_uState) {
        case STATE_LOADING_ATTACHMENT: ExitState_LoadingAttachment(); break;
        case STATE_UNLOADING_ATTACHMENT: ExitState_UnloadingAttachment(); break;
        case STATE_PLANTING: ExitState_Planting(); break;
        case STATE_UNPLANTING: ExitState_Unplanting(); break;
        case STATE_VIZAZ_AIMING: ExitState_VizazAiming(); break;
        default: KX_Weapon::ExitCurrentState(); break;
    }
}

// Takes the pending requests in order of rank: holster and draw, barrel, weapon below, planting,
// aiming the Vizaz, and then the ordinary firing and reloading of the base. Each returns at once,
// so a later one waits until Idle comes round again.
uint32_t KX_Weapon_Dodeza::UpdateState_Idle() {
    if (HasFlag(FLAG_HOLSTER) || HasFlag(FLAG_DRAW)) {
        return KX_Weapon::UpdateState_Idle();
    }
    if (m_uRequestedBarrelAttach != kNoRequest) {
        // A fitted barrel attachment has to come off before another goes on. The request is kept
        // while that happens, so the next Idle finds the barrel bare and loads the new one.
        return (m_uBarrelAttachment != BARREL_NONE || m_uRequestedBarrelAttach == 0) ? STATE_UNLOADING_ATTACHMENT
                                                                                     : STATE_LOADING_ATTACHMENT;
    }
    if (m_uRequestedUnderslung != kNoRequest) {
        if (m_uRequestedUnderslung == 0) {
            return STATE_UNLOADING_ATTACHMENT;
        }
        // A swap out of Idle lets the old weapon fall and goes straight to loading. From an empty
        // clip the old one is unloaded with its animation first, see UpdateState_OutOfAmmo.
        DropUnderslungWeapon();
        return STATE_LOADING_ATTACHMENT;
    }
    if ((m_uRequests & (kRequestPlant | kRequestUnplant)) != 0) {
        // The underslung weapon comes off first (its clip back in the pack) and is fitted again once the
        // rifle is picked up.
        if (m_pxUnderslung != nullptr) {
            if (KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid)) {
                player->SetRestoreUnderslungType(GetUnderslungWeaponType());
            }
            DropUnderslungWeapon();
        }
        // GetPlantRequestState gives 0 if the rifle cannot be planted here. The rifle then stays
        // in Idle with the request still pending.
        const uint32_t next = GetPlantRequestState();
        return next != 0 ? next : static_cast<uint32_t>(STATE_IDLE);
    }
    if (m_pxUnderslung != nullptr && HasFlag(FLAG_SECONDARY_FIRE)) {
        // Without a loaded Vizaz launcher the rifle stays in Idle, since the weapon below fires
        // through its own state machine.
        return IsVizazWithRounds() ? STATE_VIZAZ_AIMING : STATE_IDLE;
    }
    return KX_Weapon::UpdateState_Idle();
}

// The same requests as in Idle, so that an empty rifle can still change attachments, be planted
// and aim the Vizaz.
uint32_t KX_Weapon_Dodeza::UpdateState_OutOfAmmo() {
    if (m_uRequestedBarrelAttach != kNoRequest) {
        return (m_uBarrelAttachment == BARREL_NONE && m_uRequestedBarrelAttach != 0) ? STATE_LOADING_ATTACHMENT
                                                                                     : STATE_UNLOADING_ATTACHMENT;
    }
    if (m_uRequestedUnderslung != kNoRequest) {
        // A swap takes two passes here: with a weapon fitted the state is unloading, whose exit
        // destroys the weapon but keeps the request, and the next pass finds nothing fitted and
        // loads the new one.
        return (m_pxUnderslung == nullptr && m_uRequestedUnderslung != 0) ? STATE_LOADING_ATTACHMENT
                                                                          : STATE_UNLOADING_ATTACHMENT;
    }
    if ((m_uRequests & (kRequestPlant | kRequestUnplant)) != 0) {
        // From an empty clip the underslung weapon stays on. A request that
        // cannot be honoured yet stays pending without freezing the empty
        // rifle: the trigger event and the reload and holster rules still run.
        const uint32_t next = GetPlantRequestState();
        if (next != 0) {
            return next;
        }
    } else if (m_pxUnderslung != nullptr && HasFlag(FLAG_SECONDARY_FIRE)) {
        return IsVizazWithRounds() ? STATE_VIZAZ_AIMING : STATE_OUT_OF_AMMO;
    }
    // Reacts to a fresh pull of either trigger, down now but not in the last frame. A trigger held
    // down thus sends one event instead of one per frame.
    if (IsPlayer() && ((HasFlag(FLAG_PRIMARY_FIRE) && !HasFlag(FLAG_PRIMARY_FIRE_LAST)) ||
                       (HasFlag(FLAG_SECONDARY_FIRE) && !HasFlag(FLAG_SECONDARY_FIRE_LAST)))) {
        SendChipEvent(kChipEventEmpty);
    }
    const uint32_t next = KX_Weapon::UpdateState_OutOfAmmo();
    // The base may want to reload even though the reserve of this mode is empty. That is let
    // through only when a reload was asked for, which still lets the weapon below be reloaded.
    if (next == STATE_RELOADING && GetAmmoInInventory() == 0 && !HasFlag(FLAG_RELOAD)) {
        return STATE_OUT_OF_AMMO;
    }
    return next;
}

// Aiming a loaded Vizaz interrupts a burst of the rifle, as the launcher needs the aiming state to
// lock on.
uint32_t KX_Weapon_Dodeza::UpdateState_Firing() {
    if (m_pxUnderslung != nullptr && HasFlag(FLAG_SECONDARY_FIRE) && IsVizazWithRounds()) {
        return STATE_VIZAZ_AIMING;
    }
    return KX_Weapon::UpdateState_Firing();
}

bool KX_Weapon_Dodeza::EnterState_Firing() {
    if (m_pxUnderslung != nullptr && m_pxUnderslung->GetType() == KX_WEAPON_VIZAZ_LAUNCHER &&
        m_pxUnderslung->IsReloading()) {
        return false;
    }
    return KX_Weapon::EnterState_Firing();
}

// Any sign of fire from the weapon below asks for the rifle's reload to be broken off. It is only
// a request: CanAbortReload still refuses once the old magazine has dropped.
uint32_t KX_Weapon_Dodeza::UpdateState_Reloading() {
    if (m_pxUnderslung != nullptr &&
        (m_pxUnderslung->HasFlag(FLAG_PRIMARY_FIRE) || m_pxUnderslung->HasFlag(FLAG_SECONDARY_FIRE) ||
         m_pxUnderslung->GetRemainingRoundsInBurst() != 0)) {
        RequestAbortReload();
    }
    return KX_Weapon::UpdateState_Reloading();
}

// Finds the owner's animation state for the change about to begin. Loading has to go by the
// requested type, as the weapon does not exist yet; unloading goes by the one fitted. A barrel
// request wins over one for the weapon below, as it does in Idle.
uint32_t KX_Weapon_Dodeza::GetAttachmentOwnerState(bool loading) const {
    if (m_uRequestedBarrelAttach != kNoRequest) {
        return loading ? kOwnerStateLoadSilencer : kOwnerStateUnloadSilencer;
    }
    const uint32_t type = loading ? m_uRequestedUnderslung : GetUnderslungWeaponType();
    if (IsUnderslungType(type)) {
        return loading ? kOwnerStateLoadUnderslung : kOwnerStateUnloadUnderslung;
    }
    return 0;
}

// True makes the entry into the state fail, with the request still pending for a later frame. An
// owner who is not a player is never held up. For a player a move in progress blocks the change
// unless he is peeking.
bool KX_Weapon_Dodeza::IsAttachmentChangeRefused(uint32_t ownerState) const {
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (owner == nullptr) {
        return false;
    }
    const KX_Player_Movement_System* const moves = owner->GetMovementSystem();
    if (moves != nullptr && moves->IsMoveInProgress() && !owner->IsPeeking()) {
        return true;
    }
    if (owner->IsAnimApplicableInCurrentState(ownerState, true)) {
        return false;
    }
    // Waiting is only worth it while another stance or animation of the owner could play the change. A
    // table without the change in any state would keep the request pending for good, and with it the
    // rifle (its Idle asks for the change every frame instead of firing): the change goes ahead without
    // the owner's animation.
    return owner->IsAnimApplicableInAnyState(ownerState, true);
}

bool KX_Weapon_Dodeza::EnterState_LoadingAttachment() {
    if (IsAttachmentChangeRefused(GetAttachmentOwnerState(true))) {
        return false;
    }
    // Only the silencer is fitted here. The attachment is recorded before SetupBarrelAttachment
    // runs, which reads it to choose the model and the sounds.
    if (m_uRequestedBarrelAttach == BARREL_SILENCER) {
        m_uBarrelAttachment = m_uRequestedBarrelAttach;
        SetupBarrelAttachment();
        if (IsPlayer()) {
            SendChipEvent(kChipEventSilencer);
        }
    } else if (m_uRequestedUnderslung != kNoRequest && m_uRequestedUnderslung != 0) {
        DestroyUnderslungWeapon();
        // The weapon exists from the start of the animation, so that its model can be seen while
        // it is fitted. If it cannot be made the state is entered all the same, and its exit
        // clears the request, so the rifle does not try again every frame.
        m_pxUnderslung = CreateUnderslungWeapon(m_uRequestedUnderslung, m_uOwnerGuid, !IsServer() && !IsAI());
        if (m_pxUnderslung != nullptr) {
            m_pxUnderslung->SetLoading();
            if (KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid)) {
                if (KX_Actor_Attachment_System* const attachments = owner->GetAttachments()) {
                    attachments->HideAttachment(m_pxUnderslung->GetAttachmentID(), false);
                }
            }
        }
    }
    m_uState = STATE_LOADING_ATTACHMENT;
    return true;
}

// The attachment stays fitted while its animation plays; ExitState_UnloadingAttachment is what
// removes it. Here the weapon below is only told to play its part.
bool KX_Weapon_Dodeza::EnterState_UnloadingAttachment() {
    if (IsAttachmentChangeRefused(GetAttachmentOwnerState(false))) {
        return false;
    }
    if (m_uRequestedUnderslung != kNoRequest && m_pxUnderslung != nullptr) {
        m_pxUnderslung->SetUnloading();
    }
    m_uState = STATE_UNLOADING_ATTACHMENT;
    return true;
}

namespace {

// The rifle's own model is still playing its primary animation.
bool IsModelAnimating(const Tavik_Animation* model) {
    // A looping animation never finishes and would hold the rifle in the attachment state for
    // good, so it counts as not animating, as does a missing model.
    const Tavik_AnimationStatus* const primary = model != nullptr ? model->GetPrimaryStatus() : nullptr;
    return primary != nullptr && !primary->GetLooped() && !primary->HasFinished();
}

}  // namespace

uint32_t KX_Weapon_Dodeza::UpdateState_LoadingAttachment() {
    return IsModelAnimating(GetAnimation()) ? STATE_LOADING_ATTACHMENT : STATE_IDLE;
}

uint32_t KX_Weapon_Dodeza::UpdateState_UnloadingAttachment() {
    return IsModelAnimating(GetAnimation()) ? STATE_UNLOADING_ATTACHMENT : STATE_IDLE;
}

// Both requests are dropped, whichever was served. If one stayed, the next Idle would begin the
// same change again.
void KX_Weapon_Dodeza::ExitState_LoadingAttachment() {
    m_uRequestedBarrelAttach = kNoRequest;
    m_uRequestedUnderslung = kNoRequest;
}

void KX_Weapon_Dodeza::ExitState_UnloadingAttachment() {
    // Server copies take their attachments from the player's commands, see HandlePlayerCommandMsg,
    // so there is nothing to take off here.
    if (IsServer() || IsAI()) {
        return;
    }
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    // Without a barrel request the change was for the weapon below. Its model is hidden only for a
    // plain removal, and this has to happen before the weapon is destroyed because its attachment
    // id is needed.
    if (m_uRequestedBarrelAttach == kNoRequest) {
        if (m_uRequestedUnderslung == 0) {
            if (m_pxUnderslung != nullptr && attachments != nullptr) {
                attachments->HideAttachment(m_pxUnderslung->GetAttachmentID(), true);
            }
            m_uRequestedUnderslung = kNoRequest;
        }
        // A swap keeps its request: the new weapon is loaded from the next Idle or OutOfAmmo.
        ReturnUnderslungClip();
        DestroyUnderslungWeapon();
        return;
    }
    // Zero asked for a bare barrel, which is now done. Any other value names the attachment to fit
    // next and stays pending.
    if (m_uRequestedBarrelAttach == 0) {
        if (attachments != nullptr) {
            attachments->HideAttachment(kBarrelAttachmentModel, true);
        }
        m_uRequestedBarrelAttach = kNoRequest;
    }
    m_uBarrelAttachment = BARREL_NONE;
    m_pxSoundTable = GetActiveSoundTable();
}

// Refused while a lock is already held, so a target once locked is not lost by starting over. The
// timer is set to the full lock time here and counted down by UpdateAutoAim.
bool KX_Weapon_Dodeza::EnterState_VizazAiming() {
    if (m_pxUnderslung == nullptr || m_pxUnderslung->GetType() != KX_WEAPON_VIZAZ_LAUNCHER ||
        m_pxUnderslung->IsLockedOn()) {
        return false;
    }
    m_fVizazLockTimer = GetVizazLockTime();
    m_uState = STATE_VIZAZ_AIMING;
    return true;
}

// Aiming lasts as long as the second trigger is held. Letting go returns to Idle, and
// ExitState_VizazAiming sorts out whether a lock was reached.
uint32_t KX_Weapon_Dodeza::UpdateState_VizazAiming() {
    return HasFlag(FLAG_SECONDARY_FIRE) ? STATE_VIZAZ_AIMING : STATE_IDLE;
}

void KX_Weapon_Dodeza::ExitState_VizazAiming() {
    if (IsServer() || IsAI()) {
        return;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const bool rifleSelected = owner != nullptr && owner->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected);
    // A lock that was reached survives letting go, so that the launcher can still use it. It is
    // given up when the player has switched back to the main barrel; an aim without a lock ends
    // the same way, with the sound and a cleared timer.
    if ((owner != nullptr && m_pxUnderslung != nullptr && !m_pxUnderslung->IsLockedOn()) || rifleSelected) {
        static const StateSoundData kAimEnd = {kSoundAimEnd, false, 1.0f, 0.0f, 1};
        PlaySound(kAimEnd);
        m_fVizazLockTimer = 0.0f;
        if (m_pxUnderslung != nullptr) {
            m_pxUnderslung->SetLockedOn(false);
        }
    }
}

void KX_Weapon_Dodeza::UpdateSound() {
    if (IsServer() || IsAI()) {
        return;
    }
    if (m_fVizazBeepTimer > 0.0f) {
        m_fVizazBeepTimer -= Tavik_Timers::s_fGameTime;
    }
    if (m_uState != STATE_VIZAZ_AIMING) {
        KX_Weapon::UpdateSound();
        return;
    }
    if (!IsVizazLockedOn()) {
        if (m_fVizazBeepTimer <= 0.0f) {
            Tavik_Sound_System::PlayOneShotSound(kSoundLockBeep, nullptr, -1.0f, -1.0f, 1.0f, 1.0f);
            // The beeps speed up towards the lock. The gap is half a second at the start and 0.25
            // s halfway; once less than a fifth of the time is left it stays at 0.1 s.
            const float gap = 0.5f * m_fVizazLockTimer / GetVizazLockTime();
            m_fVizazBeepTimer = gap > kMinBeepGap ? gap : kMinBeepGap;
        }
        return;
    }
    // The lock tone loops, so it must not be started again while it plays. Any other sound the
    // rifle holds is stopped first, because m_iSoundHandle can keep only one.
    if (m_iSoundHandle != -1 && Tavik_Sound_System::GetSoundID(m_iSoundHandle) == kSoundLockTone) {
        return;
    }
    DestroySound();
    m_iSoundHandle = Tavik_Sound_System::PlayLoopingSound(kSoundLockTone, nullptr, -1.0f, -1.0f);
}

// ---- Shots ----------------------------------------------------------------------------------------------

void KX_Weapon_Dodeza::GetRoundTrajectory(Tavik_Vector_3& direction) {
    const Tavik_Vector_3 forward = m_xOrientation.GetColumn(2);
    // Auto-aim inaccuracy widens the spread in normal mode only. A sniper round strays by its
    // recoil alone, whatever UpdateAutoAim has stored in m_fInaccuracy.
    const float spread = m_fRecoil + (m_uMode == MODE_NORMAL ? GetInaccuracy() : 0.0f);
    Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
    Tavik_Vector_3 offset;
    // Draws points in a cube from -1 to 1 until one lies between 0.1 and 1 unit from the centre.
    // Dropping the corners makes every direction equally likely, and dropping the middle keeps the
    // division below away from a length near zero.
    float lengthSquared = 0.0f;
    do {
        for (float* component : {&offset.x, &offset.y, &offset.z}) {
            *component = static_cast<float>(random.Step() >> 1) * (2.0f / 2147483648.0f) - 1.0f;
        }
        lengthSquared = offset.LengthSquared();
    } while (lengthSquared < 0.01f || lengthSquared > 1.0f);
    offset = offset * (1.0f / std::sqrt(lengthSquared));
    // The offset has length 1, so the spread is its reach: 0.035 tilts the shot by about 2 degrees
    // at most. With no spread the round goes straight ahead.
    direction = forward + offset * spread;
    direction.Normalise();
}

Tavik_Message* KX_Weapon_Dodeza::ProcessHit(uint32_t identifier, const Tavik_Vector_3& hitPoint,
                                            const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                            bool tracer) {
    // A round into an air tank is a damage source of its own; the tank hangs on the body as an
    // attachment, so the hit names it in its sub-part (-1: none; the tank's hash reads as a negative
    // number, so a sign test would never let it through).
    const bool tankShot = CanGetTankshot() && output.m_iSubPart != -1 &&
                          static_cast<uint32_t>(output.m_iSubPart) == kTankBone;
    return KX_Weapon::ProcessHit(tankShot ? static_cast<uint32_t>(KX_WEAPON_TANK_SHOT) : identifier, hitPoint, input,
                                 output, tracer);
}

// The base fires a single ray, which is enough for the normal mode; a sniper round goes through
// several targets and needs its own path.
bool KX_Weapon_Dodeza::FireRound() {
    return m_uMode == MODE_SNIPER ? FireSniperRound() : KX_Weapon::FireRound();
}

int32_t KX_Weapon_Dodeza::CastSniperShot(const Tavik_LOS_InputData& input,
                                         Tavik_LOS_OutputData (&hits)[kMaxSniperHits]) {
    Tavik_LOS_Penetration::TestAgainstEverything(&input, s_xSniperBulletPenetration);
    // Copy the kept hits: the hit effects may cast again and overwrite the shared records.
    const int32_t count = Tavik_LOS_Penetration::s_iNumHits < static_cast<int32_t>(kMaxSniperHits)
                              ? Tavik_LOS_Penetration::s_iNumHits
                              : static_cast<int32_t>(kMaxSniperHits);
    // Fewer hits than the array holds are normal, and 0 means a clean miss. A missing record makes
    // the whole cast fail with -1, which FireSniperRound takes as no shot.
    for (int32_t index = 0; index < count; ++index) {
        const Tavik_LOS_OutputData* const hit = Tavik_LOS_Penetration::GetHit(index);
        if (hit == nullptr) {
            return -1;
        }
        hits[index] = *hit;
    }
    return count;
}

// Plays the shot on every copy, but only the player's and AI copies work out the hits and report
// them. Returns whether a round was fired.
bool KX_Weapon_Dodeza::FireSniperRound() {
    m_uFlags |= FLAG_ROUND_FIRED;
    m_fMuzzleFlashTimer = 0.1f;
    MakeGunshotSoundForAI();
    // The noise for NPCs and the flash above are wanted on these copies too, but they must not
    // spend a round or cast: the hits reach them as messages from the copy that fired.
    if (IsServer() || (!IsPlayer() && !IsAI())) {
        return true;
    }
    if (m_uAmmoInWeapon == 0) {
        return false;
    }
    const uint32_t usage = GetAmmoUsagePerShot();
    // A shot may use more than is left, so the count stops at 0 instead of wrapping to a huge
    // number.
    m_uAmmoInWeapon = usage < m_uAmmoInWeapon ? m_uAmmoInWeapon - usage : 0u;

    Tavik_Vector_3 direction;
    GetRoundTrajectory(direction);
    bool tracer = ShouldGenerateTracer();
    Tavik_LOS_InputData input;
    input.Initialise(m_xMuzzlePosition, direction, m_uOwnerGuid, GetRange());
    // CastSniperShot takes a reference to an array of kMaxSniperHits, so this compiles only while
    // both limits are equal.
    Tavik_LOS_OutputData hits[Tavik_LOS_Penetration::MAX_HITS];
    const int32_t count = CastSniperShot(input, hits);
    if (count < 0) {
        return false;
    }
    bool entityHit = false;
    for (int32_t index = 0; index < count; ++index) {
        const Tavik_LOS_OutputData& hit = hits[index];
        const bool onEntity = hit.m_uEntityGUID != 0;
        // Every entity on the path is reported, but the level only as long as no entity has been
        // hit before it. With wall, body, wall in the list the first two are sent and the last is
        // not.
        if (onEntity || (hit.m_bHitEnvironment && !entityHit)) {
            entityHit = entityHit || onEntity;
            const Tavik_Vector_3 point = m_xMuzzlePosition + direction * hit.m_fDistance;
            if (Tavik_Message* const message = ProcessHit(GetType(), point, input, hit, false)) {
                SendMessageFromOwner(message, m_uOwnerGuid);
            }
            tracer = false;
        }
        m_fRecoil += GetRecoilIncreasePerRound();
    }
    // The tracer is sent only if no hit was reported, since each reported hit clears the flag. It
    // gives the other copies a shot to draw when there is no hit to show.
    if (tracer) {
        const Tavik_Vector_3 end = m_xMuzzlePosition + direction * kTracerLength;
        if (Tavik_Message* const message = KX_Msg_CreateTracerFire::CreateMsgAndFillInData(end, GetType())) {
            SendMessageFromOwner(message, m_uOwnerGuid);
        }
    }
    AddRecoilFX(entityHit);
    if (KX_Settings::s_eGameType == 0) {
        KX_GameStats::RegisterShotFired(m_uOwnerGuid, entityHit);
    }
    return true;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_Weapon_Dodeza::HandleMessage(const Tavik_Message* message) {
    // The chain message belongs to the weapon below when that is a beam rifle. The player is
    // marked as firing it first, so that the damage handled next is credited to the right barrel.
    if (message != nullptr && message->m_usID == 0x804A && m_pxUnderslung != nullptr &&
        m_pxUnderslung->GetType() == KX_WEAPON_BEAM_RIFLE) {
        SetServerUnderslungFire(true);
        return m_pxUnderslung->HandleMessage(message);
    }
    return KX_Weapon::HandleMessage(message);
}

// A hit carries the id of the weapon that made it, and that decides whether the rifle or the
// weapon below handles it. A refused message counts as handled, so nobody else tries to read it.
bool KX_Weapon_Dodeza::HandleHitMessage(const Tavik_Message* message) {
    KX_Msg_WeaponHit hit;
    const Tavik_MessageRead read = Tavik_MessageData::Read(*message, hit);
    if (read.IsRefused()) {
        return true;
    }
    if (m_pxUnderslung != nullptr && read && hit.m_ucWeapon == m_pxUnderslung->GetType()) {
        SetServerUnderslungFire(true);
        return m_pxUnderslung->HandleMessage(message);
    }
    SetServerUnderslungFire(false);
    return KX_Weapon::HandleHitMessage(message);
}

// Only remote copies follow these updates. The player's and AI copies decide for themselves, and
// the server goes by the player's commands.
bool KX_Weapon_Dodeza::HandleActorUpdateMsg(const Tavik_Message* message) {
    if (IsPlayer() || IsServer() || IsAI()) {
        return true;
    }
    KX_Message_Tolvo_ClientUpdate update;
    const Tavik_MessageRead read = Tavik_MessageData::Read(*message, update);
    if (read.IsRefused()) {
        return true;
    }
    const bool valid = read;
    if (valid && (update.m_usFlags & KX_Message_Tolvo_ClientUpdate::FLAG_UNDERSLUNG_FIRE) != 0) {
        // The shot belongs to the weapon below, so a firing state still pending for the rifle is
        // withdrawn; otherwise both would be seen to fire.
        if (m_iRequestedState == static_cast<int32_t>(STATE_FIRING)) {
            m_iRequestedState = -1;
        }
        return m_pxUnderslung != nullptr ? m_pxUnderslung->HandleMessage(message) : true;
    }
    if (valid) {
        // The weapon id shows which mode the sender is in. The switch is made only if it differs,
        // because SwitchMode also resets the rifle and would do so with every update.
        if (update.m_ucWeapon == KX_WEAPON_DODEZA_SNIPER && m_uMode == MODE_NORMAL) {
            SwitchMode(MODE_SNIPER);
        } else if (update.m_ucWeapon == KX_WEAPON_DODEZA && m_uMode == MODE_SNIPER) {
            SwitchMode(MODE_NORMAL);
        }
    }
    // Reached only when the fire flag of the weapon below is off, so if it is still firing it has
    // to be told to stop.
    if (m_pxUnderslung != nullptr && m_pxUnderslung->IsFiring()) {
        m_pxUnderslung->ResetRequestedState();
    }
    return KX_Weapon::HandleActorUpdateMsg(message);
}

// Brings the server copy in line with the player's command: the firing state first, then what is
// fitted, then the mode. Other copies return false and leave the message to someone else; a
// message that cannot be read is dropped as handled.
bool KX_Weapon_Dodeza::HandlePlayerCommandMsg(const Tavik_Message* message) {
    if (!IsServer()) {
        return false;
    }
    KX_Msg_Player_Commands commands;
    if (!Tavik_MessageData::Read(*message, commands)) {
        return true;
    }
    using Msg = KX_Msg_Player_Commands;
    const bool underslungFire = (commands.m_uStatus & kCommandUnderslungFire) != 0;
    SetServerUnderslungFire(underslungFire);
    // Clears what the last command asked for, so that an old request cannot outlive it. -1 means
    // no request.
    m_iRequestedState = -1;
    // Only one of the two weapons fires at a time. While the one below does, the rifle is sent to
    // Idle; otherwise the one below is, and the rifle is given the commanded state if it is not in
    // it already.
    if (underslungFire && m_pxUnderslung != nullptr) {
        m_pxUnderslung->HandleMessage(message);
        m_iRequestedState = STATE_IDLE;
    } else {
        const uint32_t state = commands.GetStatusBits(Msg::kWeaponStateShift, Msg::kSixBits);
        if (state != m_uState) {
            m_iRequestedState = static_cast<int32_t>(state);
        }
        if (m_pxUnderslung != nullptr) {
            m_pxUnderslung->SetRequestedState(STATE_IDLE);
        }
    }
    const uint32_t type = commands.GetStatusBits(Msg::kAttachmentTypeShift, Msg::kSixBits);
    // The command always names the fitted type, so a difference means that the player changed it.
    // Type 0 leaves nothing fitted, and an unknown type ends the same way because
    // CreateUnderslungWeapon returns null.
    if (type != GetUnderslungWeaponType()) {
        DestroyUnderslungWeapon();
        if (type != 0) {
            m_pxUnderslung = CreateUnderslungWeapon(type, m_uOwnerGuid, false);
        }
    }
    m_uBarrelAttachment = commands.GetStatusBits(Msg::kBarrelKindShift, Msg::kTwoBits);
    const uint32_t weaponId = commands.GetStatusBits(Msg::kWeaponTypeShift, Msg::kSixBits);
    // Done last, since a switch resets the rifle and the weapon below, and the weapon below should
    // already be the right one by then.
    if (weaponId == KX_WEAPON_DODEZA_SNIPER && m_uMode == MODE_NORMAL) {
        SwitchMode(MODE_SNIPER);
    } else if (weaponId == KX_WEAPON_DODEZA && m_uMode == MODE_SNIPER) {
        SwitchMode(MODE_NORMAL);
    }
    return true;
}

// ---- Save block -----------------------------------------------------------------------------------------

uint32_t KX_Weapon_Dodeza::GetChunkBufferSize() const {
    // The 28 bytes are the seven 32-bit words that FillInChunkBuffer writes itself: version, clip
    // count, barrel, type below, mode and two clips. Another word there has to be added here too.
    return KX_Weapon::GetChunkBufferSize() + 28 + (m_pxUnderslung != nullptr ? m_pxUnderslung->GetChunkBufferSize() : 0) +
           KX_Upgradeable_Object::GetChunkBufferSize();
}

// Writes the base data, the rifle's seven words, the weapon below if there is one, and the
// upgrades. InitialiseFromChunkBuffer reads them in this order and finds the weapon below by its
// type word, so none may be moved alone.
bool KX_Weapon_Dodeza::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    if (!KX_Weapon::FillInChunkBuffer(writer)) {
        return false;
    }
    // The clip in use lives in the weapon's count until the next update copies it.
    uint32_t clips[NUM_MODES] = {m_auClip[0], m_auClip[1]};
    clips[m_uMode] = m_uAmmoInWeapon;
    writer << kSaveVersion << kSavedClipCount << m_uBarrelAttachment << GetUnderslungWeaponType() << m_uMode
           << clips[MODE_NORMAL] << clips[MODE_SNIPER];
    if (m_pxUnderslung != nullptr && !m_pxUnderslung->FillInChunkBuffer(writer)) {
        return false;
    }
    return !writer.IsInError() && KX_Upgradeable_Object::FillInChunkBuffer(writer);
}

bool KX_Weapon_Dodeza::InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) {
    if (!KX_Weapon::InitialiseFromChunkBuffer(version, reader)) {
        return false;
    }
    // Data this old ends after the base part, so the rifle keeps the state it was constructed
    // with.
    if (version < 1) {
        return true;
    }
    uint32_t rifleVersion = 0;
    uint32_t count = 0;
    uint32_t barrel = 0;
    uint32_t underslung = 0;
    // Stays at the present mode for data older than rifle version 2, which has no mode word.
    uint32_t mode = m_uMode;
    reader >> rifleVersion >> count >> barrel >> underslung;
    if (rifleVersion >= 2) {
        reader >> mode;
    }
    // The count comes from the data, so it is compared with the words that are really left.
    // Dividing the bytes left, not multiplying the count, keeps a huge count from wrapping to a
    // small one that would pass.
    if (reader.IsInError() || count > reader.BytesLeft() / 4) {
        reader.SetError();
        return false;
    }
    // The writer stores two clips; more are read past, never into the table.
    uint32_t clips[NUM_MODES] = {m_auClip[0], m_auClip[1]};
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t clip = 0;
        reader >> clip;
        if (index < NUM_MODES) {
            clips[index] = clip;
        }
    }
    m_uBarrelAttachment = barrel;
    // Only the two modes exist; each clip is held to its mode's size, so a reload's room cannot wrap.
    m_uMode = mode & 1u;
    for (uint32_t each = 0; each < NUM_MODES; ++each) {
        const uint32_t size = s_auClipSize[each][LevelIndex(GetUpgradeLevel(FeatureOfMode(each)))];
        m_auClip[each] = clips[each] < size ? clips[each] : size;
    }
    m_uAmmoInWeapon = m_auClip[m_uMode];
    if (rifleVersion >= 2) {
        SetupBarrelAttachment();
    } else {
        m_pxSoundTable = GetActiveSoundTable();
    }
    DestroyUnderslungWeapon();
    // The block of the weapon below comes next in the data, so the weapon has to be made from its
    // type word before it can read it. Any weapon fitted until now was destroyed above.
    if (underslung != 0) {
        m_pxUnderslung = CreateUnderslungWeapon(underslung, m_uOwnerGuid, !IsServer() && !IsAI());
        if (m_pxUnderslung != nullptr && !SetupFromChunkBuffer(m_pxUnderslung, reader)) {
            return false;
        }
    }
    if (rifleVersion > 0) {
        return KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader);
    }
    return true;
}

// ---- Auto-aim -------------------------------------------------------------------------------------------

const float KX_Weapon_Dodeza::s_afAutoAimRectangle[4] = {-1.0f / 6.0f, -1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f};
// Left, top, right and bottom around the aim position, as fractions of the screen. With the mouse
// the box is half as wide and half as high as s_afAutoAimRectangle, so help sets in later.
const float KX_Weapon_Dodeza::s_afMouseAutoAimRectangle[4] = {-1.0f / 12.0f, -1.0f / 12.0f, 1.0f / 12.0f, 1.0f / 12.0f};
const float KX_Weapon_Dodeza::s_afSniperAutoAimRectangle[4] = {-0.5f, -0.5f, 0.5f, 0.5f};

namespace {

// Half the rectangle's diagonal: how far from the aim position a point in its corner lies.
float HalfDiagonal(const float (&rectangle)[4]) {
    // Takes half of each side and the root of the sum of squares. The test keeps a box without
    // area at exactly 0, which ScoreAutoAimPoint checks for before it divides.
    const float halfWidth = 0.5f * (rectangle[2] - rectangle[0]);
    const float halfHeight = 0.5f * (rectangle[3] - rectangle[1]);
    const float squared = halfWidth * halfWidth + halfHeight * halfHeight;
    return squared > 1.0e-15f ? std::sqrt(squared) : 0.0f;
}

constexpr uint32_t kGameTypeMultiplayer = 1;
constexpr uint16_t kDecapitatorClass = 0x8016;
constexpr float kAutoAimBaseScore = 30.0f;
// Taken off the base score of a target of this class unless it is already the chosen one, so
// auto-aim is slow to jump to it but does not let go of it more easily.
constexpr float kNewDecapitatorPenalty = 15.0f;
constexpr float kOffsetWeight = 20.0f;
constexpr float kDistanceWeight = 10.0f;
constexpr float kNormalRange = 30.0f;
constexpr float kSniperRange = 400.0f;
constexpr float kVizazRange = 300.0f;
constexpr float kLauncherMinimumRange = 10.0f;
constexpr float kLauncherRange = 80.0f;
// The square of kVizazRange, 300 times 300, so a lock is held over the same distance at which it
// can be won. Change both together.
constexpr float kVizazLockSquaredRange = 90000.0f;

}  // namespace

// Works out to about 0.236 for the normal box and 0.707 for the sniper one below. UpdateAutoAim
// also divides by the normal value to turn a screen offset into inaccuracy, in both modes.
const float KX_Weapon_Dodeza::fAUTOAIM_MAX_2D_DIST = HalfDiagonal(KX_Weapon_Dodeza::s_afAutoAimRectangle);
const float KX_Weapon_Dodeza::fSNIPER_AUTOAIM_MAX_2D_DIST = HalfDiagonal(KX_Weapon_Dodeza::s_afSniperAutoAimRectangle);
bool KX_Weapon_Dodeza::g_bRenderAutoAimInfo = false;

namespace {

constexpr float kAutoAimInfoRaise = 2.5f;
constexpr float kAutoAimInfoScale = 0.4f;
constexpr float kAutoAimInfoLineStep = 0.01f;
constexpr uint32_t kAutoAimInfoColour = 0xFFFFFFFFu;

// The entity's GUID and the score with the two offsets it came from, over the entity's head.
void PrintAutoAimInfo(const KX_ClientEntity_HittableObject& entity, float score, float offset, float distance) {
    // Projects a point above the entity and prints four lines below each other at that place on
    // the screen. UpdateAutoAim calls it for each scored point while g_bRenderAutoAimInfo is on.
    Tavik_Vector_3 where = entity.GetCurrentPosition();
    where.y -= kAutoAimInfoRaise;  // y points down
    Tavik_Camera::ProjectWorldCoordsToScreenSpace(where, false);
    constexpr uint32_t format = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS | Tavik_Font_System::FORMAT_CAMERA_RELATIVE |
                                Tavik_Font_System::FORMAT_FORMAT_STRING;
    Tavik_Font_System::Print(where.x, where.y, kAutoAimInfoScale, kAutoAimInfoColour, format, "Guid: %d",
                             static_cast<int>(entity.GetGuid()));
    Tavik_Font_System::Print(where.x, where.y + kAutoAimInfoLineStep, kAutoAimInfoScale, kAutoAimInfoColour, format,
                             "%.2f", static_cast<double>(score));
    Tavik_Font_System::Print(where.x, where.y + 2.0f * kAutoAimInfoLineStep, kAutoAimInfoScale, kAutoAimInfoColour,
                             format, "%.3f", static_cast<double>(offset));
    Tavik_Font_System::Print(where.x, where.y + 3.0f * kAutoAimInfoLineStep, kAutoAimInfoScale, kAutoAimInfoColour,
                             format, "%.2f", static_cast<double>(distance));
}

}  // namespace

// Rewards points near the aim position with up to 20 and near ones with up to 10. With a base of
// 30, a target 15 units away out of 30 and an offset of 0.1 against 0.236 it gives 30 + 11.5 + 5 =
// 46.5. A zero maximum or diagonal adds nothing instead of dividing by zero.
float KX_Weapon_Dodeza::ScoreAutoAimPoint(float baseScore, float distance, float maximum, float offset,
                                          float halfDiagonal) {
    const float centred = halfDiagonal > 0.0f ? 1.0f - offset / halfDiagonal : 0.0f;
    const float near = maximum > 0.0f ? 1.0f - distance / maximum : 0.0f;
    return baseScore + kOffsetWeight * centred + kDistanceWeight * near;
}

// Answers 0 unless a weapon is fitted, the owner is a player, and he has switched away from the
// main barrel. Any other answer therefore guarantees that m_pxUnderslung is set, which
// GetAutoAimRange relies on.
uint32_t KX_Weapon_Dodeza::GetSelectedUnderslungType() const {
    if (m_pxUnderslung == nullptr) {
        return 0;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (owner == nullptr || owner->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected)) {
        return 0;
    }
    return m_pxUnderslung->GetType();
}

// The launchers can aim at other things than bullets, so each has its own list. Sniper mode uses
// the common list, whatever is fitted below.
Tavik_Hashed_List<KX_ClientEntity_HittableObject>& KX_Weapon_Dodeza::GetCurrentAutoAimTargetList() const {
    if (m_uMode == MODE_NORMAL) {
        switch (GetSelectedUnderslungType()) {
            case KX_WEAPON_VIZAZ_LAUNCHER: return KX_Weapon_VizazLauncher::s_xVizazTargetList;
            case KX_WEAPON_GRENADE_LAUNCHER: return KX_Weapon_GrenadeLauncher::s_xGrenadeLauncherTargetList;
            default: break;
        }
    }
    return s_xAutoAimTargetList;
}

bool KX_Weapon_Dodeza::UseOverridableAutoAim() const {
    if (m_uState == STATE_VIZAZ_AIMING) {
        return false;
    }
    const uint32_t selected = GetSelectedUnderslungType();
    return selected != KX_WEAPON_GRENADE_LAUNCHER && selected != KX_WEAPON_BEAM_RIFLE;
}

// Sniper mode is settled first, so a weapon fitted below has no say in it. Only the grenade
// launcher has a minimum, which keeps auto-aim off targets closer than 10 units.
void KX_Weapon_Dodeza::GetAutoAimRange(float& minimum, float& maximum) const {
    minimum = 0.0f;
    maximum = kNormalRange;
    if (m_uMode == MODE_SNIPER) {
        maximum = kSniperRange;
        return;
    }
    switch (GetSelectedUnderslungType()) {
        case KX_WEAPON_VIZAZ_LAUNCHER: maximum = kVizazRange; break;
        case KX_WEAPON_BEAM_RIFLE: maximum = m_pxUnderslung->GetRange(); break;
        case KX_WEAPON_GRENADE_LAUNCHER:
            minimum = kLauncherMinimumRange;
            maximum = kLauncherRange;
            break;
        default: break;
    }
}

// Drops the lock once the target is gone, is more than 300 units away, or is a physical object
// that is dead or invisible. UpdateAutoAim calls it only with a lock held, so the launcher below
// is known to exist.
void KX_Weapon_Dodeza::CheckVizazLock(const Tavik_Vector_3& playerPosition) {
    const KX_ClientEntity_HittableObject* const target = KX_ClientEntity_HittableObject::s_xList.FindObject(m_uAutoAimTarget);
    bool keep = target != nullptr;
    if (keep) {
        Tavik_Vector_3 point;
        // The number of aim points can shrink while the lock is held, so an index that no longer
        // exists falls back to point 0.
        target->GetAutoTargetPosition(point, m_uAutoAimIndex < target->GetNumAutoTargetPositions() ? m_uAutoAimIndex : 0u);
        keep = (point - playerPosition).LengthSquared() <= kVizazLockSquaredRange;
        if (const auto* const physical = dynamic_cast<const KX_ClientEntity_PhysicalObject*>(target); keep && physical) {
            keep = physical->GetHealth() > 0.0f && physical->GetInvisibleFlags() == 0;
        }
    }
    if (!keep) {
        m_pxUnderslung->SetLockedOn(false);
    }
}

void KX_Weapon_Dodeza::UpdateAutoAim() {
    // Outside multiplayer the rifle's own auto-aim has to be earned with the first normal upgrade;
    // until then the base version runs.
    if (GetUpgradeLevel(FEATURE_NORMAL) == 0 && KX_Settings::s_eGameType != kGameTypeMultiplayer) {
        KX_Weapon::UpdateAutoAim();
        return;
    }
    KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_GameCamera* const camera = owner != nullptr ? owner->GetCamera() : nullptr;
    if (camera == nullptr) {
        return;
    }
    // The projections below work on the current camera, so the owner's has to be chosen before any
    // of them.
    Tavik_Camera::SetCurrentCamera(owner->GetLocalPlayerIndex());
    if (!UseAutoAim() || owner->IsChipDisabled(KX_BIOCHIP_DODEZA)) {
        m_uAutoAimTarget = kGuidNone;
        return;
    }
    const Tavik_Vector_3 playerPosition = owner->GetCurrentPosition();
    // A held lock fixes the target. Leaving here keeps the search from replacing it, and the lock
    // timer further down stays untouched.
    if (IsVizazLockedOn()) {
        CheckVizazLock(playerPosition);
        return;
    }
    const uint32_t previous = m_uAutoAimTarget;
    m_uAutoAimTarget = kGuidNone;
    float minimum = 0.0f;
    float maximum = 0.0f;
    GetAutoAimRange(minimum, maximum);
    Tavik_Hashed_List<KX_ClientEntity_HittableObject>& targets = GetCurrentAutoAimTargetList();
    const Tavik_Vector_3 eye = camera->GetPosition();

    bool kept = false;
    // While the look key is held the last target is kept, so that moving the view does not make
    // the aim jump. It has to be in the current list and suitable still, or the full search runs.
    if (owner->TestPlayerFlag(KX_ClientActor_Player::kFlagLookKeyHeld) && previous != kGuidNone) {
        for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(targets); !it.Done() && !kept; it.Next()) {
            kept = it.GetCurrent()->GetGuid() == previous && it.GetCurrent()->IsCurrentlySuitableForAutoaim(0);
        }
        if (kept) {
            m_uAutoAimTarget = previous;
            m_uAutoAimIndex = 0;
        }
    }
    Tavik_Vector_2 aim;
    owner->GetAimPosition(aim, true);
    const float* rectangle = s_afAutoAimRectangle;
    float halfDiagonal = fAUTOAIM_MAX_2D_DIST;
    if (m_uMode == MODE_SNIPER) {
        rectangle = s_afSniperAutoAimRectangle;
        halfDiagonal = fSNIPER_AUTOAIM_MAX_2D_DIST;
    } else if (owner->GetProfile() != nullptr && owner->GetProfile()->IsUsingMouseLook()) {
        // Only the box gets smaller. The half diagonal keeps its normal value, so a given offset
        // scores the same with the mouse as without it.
        rectangle = s_afMouseAutoAimRectangle;
    }
    const float halfWidth = 0.5f * (rectangle[2] - rectangle[0]);
    const float halfHeight = 0.5f * (rectangle[3] - rectangle[1]);

    if (!kept) {
        Tavik_Vector_3 playerOnScreen = playerPosition;
        Tavik_Camera::ProjectWorldCoordsToScreenSpace(playerOnScreen, false);
        // Any point that passes the tests scores above 0: even at the edge of the box and of the
        // range the base of 15 or 30 remains. The first visible one is therefore taken and later
        // ones have to beat it.
        float best = 0.0f;
        // The walk holds the list open: entities leaving meanwhile are taken off when it ends.
        for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(targets); !it.Done(); it.Next()) {
            KX_ClientEntity_HittableObject* const entity = it.GetCurrent();
            // Leaves out the owner himself and whoever is not hostile to him before any of the
            // dearer work on their aim points.
            if (entity->IsDestroyed() || entity->GetGuid() == m_uOwnerGuid || !entity->IsHostile(m_uOwnerGuid)) {
                continue;
            }
            const float base = entity->GetGuid() != previous && entity->GetClassification() == kDecapitatorClass
                                   ? kAutoAimBaseScore - kNewDecapitatorPenalty
                                   : kAutoAimBaseScore;
            const uint32_t points = entity->GetNumAutoTargetPositions();
            for (uint32_t index = 0; index < points; ++index) {
                if (!entity->IsCurrentlySuitableForAutoaim(index)) {
                    continue;
                }
                Tavik_Vector_3 point;
                entity->GetAutoTargetPosition(point, index);
                const float distance = (point - playerPosition).Length();
                if (distance < minimum || distance > maximum) {
                    continue;
                }
                Tavik_Vector_3 onScreen = point;
                Tavik_Camera::ProjectWorldCoordsToScreenSpace(onScreen, false);
                // A point nearer to the camera than the player would lie behind him, and one above
                // or below the screen is not in view. The sides need no such test here, as the box
                // below limits them.
                if (onScreen.z < playerOnScreen.z || onScreen.y < 0.0f || onScreen.y > 1.0f) {
                    continue;
                }
                const float dx = onScreen.x - aim.x;
                const float dy = onScreen.y - aim.y;
                if (std::fabs(dx) > halfWidth || std::fabs(dy) > halfHeight) {
                    continue;
                }
                const float squared = dx * dx + dy * dy;
                const float offset = squared > 1.0e-15f ? std::sqrt(squared) : 0.0f;
                const float score = ScoreAutoAimPoint(base, distance, maximum, offset, halfDiagonal);
                if (g_bRenderAutoAimInfo) {
                    PrintAutoAimInfo(*entity, score, offset, distance);
                }
                if (score <= best) {
                    continue;
                }
                // Only an improvement pays for a ray; it must meet this entity.
                Tavik_Vector_3 direction = point - eye;
                // A point right at the eye has no direction to cast in.
                if (direction.Normalise() <= 0.0f) {
                    continue;
                }
                Tavik_LOS_InputData input;
                input.Initialise(eye, direction, m_uOwnerGuid);
                const Tavik_LOS_OutputData output = *Tavik_LOS::TestAgainstEverything(input);
                // Something else in the way, entity or level, hides the point. The best score is
                // not raised, so a lower visible point can still win.
                if (output.m_uEntityGUID != entity->GetGuid() || output.m_bHitEnvironment) {
                    continue;
                }
                owner->AddToLOSTestCache(&input, &output, false);
                best = score;
                m_uAutoAimTarget = entity->GetGuid();
                m_uAutoAimIndex = index;
            }
        }
    }

    // Cleared every frame, so without a target or with the aim right on it the spread has no
    // auto-aim part. CanGetHeadshot needs exactly this zero in normal mode.
    m_fInaccuracy = 0.0f;
    m_uFlags &= ~FLAG_ON_TARGET;
    if (m_uAutoAimTarget != kGuidNone) {
        Tavik_Vector_3 aimDirection;
        owner->GetAimDirection(aimDirection);
        Tavik_LOS_InputData along;
        along.Initialise(eye, aimDirection, m_uOwnerGuid);
        const Tavik_LOS_OutputData* const ahead = owner->LOSTestAgainstEverything(&along);
        // The aim counts as on target when a ray along it meets the chosen entity anywhere, not
        // just at the chosen point.
        const bool onTarget = ahead != nullptr && ahead->m_uEntityGUID == m_uAutoAimTarget;
        if (onTarget) {
            m_uFlags |= FLAG_ON_TARGET;
        }
        const KX_ClientEntity_HittableObject* const target =
            KX_ClientEntity_HittableObject::s_xList.FindObject(m_uAutoAimTarget);
        // In normal mode an aim already on the target gets no inaccuracy; in sniper mode the
        // offset is measured all the same. While the owner's weak point aim runs, a target chosen
        // just now is left out.
        if (target != nullptr && (!onTarget || m_uMode == MODE_SNIPER) &&
            (!owner->IsWeakPointAimRunning() || m_uAutoAimTarget == previous)) {
            Tavik_Vector_3 point;
            target->GetAutoTargetPosition(point, m_uAutoAimIndex);
            Tavik_Vector_3 onScreen = point;
            Tavik_Vector_3 eyeOnScreen = eye;
            Tavik_Camera::ProjectWorldCoordsToScreenSpace(onScreen, false);
            Tavik_Camera::ProjectWorldCoordsToScreenSpace(eyeOnScreen, false);
            if (onScreen.z > eyeOnScreen.z) {
                const float dx = onScreen.x - aim.x;
                const float dy = onScreen.y - aim.y;
                // The further the aim lies from the point, the larger the value. An offset of 0.1
                // is 0.424 of the half diagonal, and with a target modifier of 1 this gives 0.424
                // times 0.075, about 0.032.
                m_fInaccuracy = std::sqrt(dx * dx + dy * dy) / fAUTOAIM_MAX_2D_DIST * GetMaxInaccuracy();
            }
        }
    }

    // The Vizaz lock counts down while the same target stays chosen in the aiming state.
    if (m_uState == STATE_VIZAZ_AIMING && m_pxUnderslung != nullptr &&
        m_pxUnderslung->GetType() == KX_WEAPON_VIZAZ_LAUNCHER) {
        // The timer runs only with a target that was also chosen in the last frame. Losing or
        // changing it starts the full time again, and with no target in either frame the timer
        // simply waits.
        if (m_uAutoAimTarget != kGuidNone && m_uAutoAimTarget == previous) {
            m_fVizazLockTimer -= Tavik_Timers::GetGameTimeSlice();
            if (m_fVizazLockTimer < 0.0f) {
                m_pxUnderslung->SetLockedOn(true);
            }
        } else if (m_uAutoAimTarget != previous) {
            m_fVizazLockTimer = GetVizazLockTime();
        }
    }
}

// ---- Planting ------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kRifleChip = 2;
constexpr uint32_t kTripodUseAnim = 91;
constexpr uint32_t kPlantRifleAnim = 0x46686CEBu;
constexpr uint32_t kUnplantRifleAnim = 0x9F258E6Eu;
constexpr uint32_t kPlantBackpackAnim = 0xE36514DEu;
constexpr uint32_t kUnplantBackpackAnim = 0x5D01FD9Bu;
constexpr uint32_t kStandAttachment = 0xCC6A0CBAu;
constexpr uint32_t kStandMarker = 0xCC9870F0u;
constexpr uint32_t kPlantStandAnim = 0x22D0554Bu;
constexpr uint32_t kUnplantStandAnim = 0x7F004A0Eu;
constexpr uint32_t kOtherVolumeRifleAnim = 0x4374AEDCu;

}  // namespace

// Only the local player can plant, and only inside a volume made for this kind of chip. Zero means
// not now and leaves the request pending. If both requests are set, planting wins.
uint32_t KX_Weapon_Dodeza::GetPlantRequestState() const {
    if (!IsPlayer()) {
        return 0;
    }
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_ClientEntity_BiochipPlacementVolume* const volume =
        player != nullptr ? KX_ClientEntity_BiochipPlacementVolume::s_xList.FindObject(player->GetBiochipVolumeGUID())
                          : nullptr;
    if (volume == nullptr || volume->GetChipType() != kRifleChip) {
        return 0;
    }
    return (m_uRequests & kRequestPlant) != 0 ? STATE_PLANTING : STATE_UNPLANTING;
}

// A body without a primary animation counts as finished, so a missing animation cannot hold the
// state. hasOwner tells the caller whether there was an owner at all, as the result is true
// without one too.
bool KX_Weapon_Dodeza::HasOwnerPrimaryAnimFinished(bool& hasOwner) const {
    const KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    hasOwner = owner != nullptr;
    const Tavik_Animation* const animation = owner != nullptr ? owner->GetPosableAnimation() : nullptr;
    const Tavik_AnimationStatus* const primary = animation != nullptr ? animation->GetPrimaryStatus() : nullptr;
    return primary == nullptr || primary->HasFinished();
}

uint32_t KX_Weapon_Dodeza::UpdateState_Planting() {
    bool hasOwner = false;
    const bool finished = HasOwnerPrimaryAnimFinished(hasOwner);
    // Without an owner's body the state does not end by itself.
    return hasOwner && finished ? static_cast<uint32_t>(STATE_IDLE) : STATE_PLANTING;
}

uint32_t KX_Weapon_Dodeza::UpdateState_Unplanting() {
    bool hasOwner = false;
    const bool finished = HasOwnerPrimaryAnimFinished(hasOwner);
    return hasOwner && finished ? static_cast<uint32_t>(STATE_IDLE) : STATE_UNPLANTING;
}

// Clears only its own bit, so a request to pick the rifle up made in the meantime is still served.
void KX_Weapon_Dodeza::ExitState_Planting() { m_uRequests &= ~kRequestPlant; }

void KX_Weapon_Dodeza::ExitState_Unplanting() {
    m_uRequests &= ~kRequestUnplant;
    if (!IsPlayer()) {
        return;
    }
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (player != nullptr && player->GetAttachments() != nullptr && player->GetRestoreUnderslungType() != 0) {
        // The next Idle frame fits it again.
        m_uRequestedUnderslung = player->GetRestoreUnderslungType();
        // Cleared once it has been handed over, or every later pick-up would fit the weapon again
        // even if the player had removed it since.
        player->SetRestoreUnderslungType(0);
    }
}

// Sends each state to the code that animates it. Planting has its own method, attachment changes
// skip the base so that it cannot start another animation over them, and the rest does its extra
// work here before the base runs.
void KX_Weapon_Dodeza::UpdateAnimation() {
    if (m_uState == STATE_PLANTING || m_uState == STATE_UNPLANTING) {
        UpdatePlantingAnimation();
        return;
    }
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    if (IsServer() || IsAI() || attachments == nullptr || m_uState == STATE_VIZAZ_AIMING) {
        KX_Weapon::UpdateAnimation();
        return;
    }
    if (m_uState == STATE_LOADING_ATTACHMENT || m_uState == STATE_UNLOADING_ATTACHMENT) {
        // Underslung changes are animated by the underslung weapon; the rifle animates barrel changes.
        if (m_uRequestedBarrelAttach != kNoRequest) {
            UpdateBarrelChangeAnimation(*owner, *attachments);
        }
        return;
    }
    if (m_uState == STATE_RELOADING) {
        UpdateReloadAnimation();
    } else if (m_uState == STATE_HOLSTERING && (GetOwnerAnimFlags() & kFlagStow) != 0) {
        SetupStowedAttachment();
    } else if (m_uState == STATE_DRAWING && (GetOwnerAnimFlags() & kFlagUnstow) != 0) {
        attachments->HideAttachment(kStowedAttachment, true);
    }
    KX_Weapon::UpdateAnimation();
}

void KX_Weapon_Dodeza::UpdateBarrelChangeAnimation(KX_ClientEntity_Actor& owner, KX_Actor_Attachment_System& attachments) {
    attachments.HideAttachment(kSpareMagazineAttachment, true);
    // Fitting goes by the request, as the change is still to come; removing goes by what is on the
    // barrel now.
    const bool fitting = m_uState == STATE_LOADING_ATTACHMENT;
    const bool silencer = fitting ? m_uRequestedBarrelAttach == BARREL_SILENCER : m_uBarrelAttachment == BARREL_SILENCER;
    const uint32_t rifleAnim = silencer ? (fitting ? kFitSilencerRifleAnim : kRemoveSilencerRifleAnim) : 0u;
    const uint32_t ownerState = silencer ? (fitting ? kFitSilencerOwnerState : kRemoveSilencerOwnerState) : 0u;
    const uint32_t barrelAnim = silencer ? (fitting ? kSilencerPose : kRemoveSilencerBarrelAnim) : 0u;
    const uint32_t backpackAnim = silencer ? (fitting ? kFitSilencerBackpackAnim : kRemoveSilencerBackpackAnim) : 0u;
    Tavik_Animation* const rifle = GetAnimation();
    // The last test makes this run once per change: it is called every frame, and starting the
    // animation again would hold it at its first frame. A hidden rifle is not animated at all.
    if (rifle == nullptr || attachments.IsAttachmentHidden(GetAttachmentID()) || rifle->GetPrimaryAnimHashID() == rifleAnim) {
        return;
    }
    rifle->StartAnim(rifleAnim, false, kChangeBlend, false, 0.0f);
    owner.AddSecondaryAnim(ownerState, kChangeLayerMode, 1.0f);
    if (Tavik_Animation* const barrel = attachments.GetAnimAttachment(kBarrelAttachmentModel)) {
        barrel->StartAnim(barrelAnim, false, kChangeBlend, false, 0.0f);
    }
    // The player's body starts its backpack animation through its own method; on other bodies the
    // backpack attachment is animated directly.
    if (auto* const tolvo = dynamic_cast<KX_ClientActor_Tolvo*>(&owner)) {
        tolvo->StartDazidiAnim(backpackAnim, false, true);
    } else if (Tavik_Animation* const backpack = attachments.GetAnimAttachment(KX_Weapon_Underslung::kBackpackAttachment)) {
        backpack->StartAnim(backpackAnim, false, kChangeBlend, false, 0.0f);
    }
}

// Joins the event flags of the body and the backpack, since either animation may carry the event.
// They cover the last frame only, so a caller has to look every frame or it misses one.
uint32_t KX_Weapon_Dodeza::GetOwnerAnimFlags() const {
    const KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    const KX_Animation_Posable* const animation = owner != nullptr ? owner->GetPosableAnimation() : nullptr;
    uint32_t flags = animation != nullptr ? animation->GetFlagsForAllAnimsLastFrame(false) : 0u;
    const KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    if (const Tavik_Animation* const backpack =
            attachments != nullptr ? attachments->GetAnimAttachment(KX_Weapon_Underslung::kBackpackAttachment) : nullptr) {
        flags |= backpack->GetFlagsForAllAnimsLastFrame(false);
    }
    return flags;
}

void KX_Weapon_Dodeza::DropOldMagazine() {
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    const Tavik_Animation* const animation = owner != nullptr ? owner->GetPosableAnimation() : nullptr;
    if (animation == nullptr) {
        return;
    }
    static const uint32_t s_uMagMarker = Tavik_GetHashID("mag");
    Tavik_Vector_3 local;
    Tavik_Matrix_3x3 localOrientation;
    if (!animation->GetMarkerLocationFromHash(s_uMagMarker, &local, &localOrientation, false)) {
        // A body without this marker drops the magazine from its own origin, unturned.
        local = Tavik_Vector_3();
        localOrientation = Tavik_Matrix_3x3();
    }
    const Tavik_Matrix_3x3 body = owner->GetCurrentOrientation();
    const Tavik_Vector_3 position = body * local + owner->GetCurrentPosition();
    Tavik_Matrix_3x3 orientation = body * localOrientation;
    // Taken before the turn below, so the magazine is pushed the way the hand held it and not the
    // opposite way.
    const Tavik_Vector_3 velocity = orientation * Tavik_Vector_3(0.0f, 0.0f, -0.5f);
    // Turned half about its own first axis, so it falls open end down.
    orientation.SetColumn(1, orientation.GetColumn(1) * -1.0f);
    orientation.SetColumn(2, orientation.GetColumn(2) * -1.0f);
    KX_ClientEntity_Ephemeron::Create(kMagazineSkin, orientation, position, velocity, false, 5.0f, 10.0f, 0.25f);
}

void KX_Weapon_Dodeza::UpdateReloadAnimation() {
    // Relies on UpdateAnimation having checked that the owner and his attachments exist. Without a
    // backpack to animate there is nothing to do here, and the reload is left to the base.
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner->GetAttachments();
    Tavik_Animation* const backpack = attachments->GetAnimAttachment(KX_Weapon_Underslung::kBackpackAttachment);
    if (backpack == nullptr) {
        return;
    }
    // Runs in the first frame of the reload. m_bMagazineDropped has to be cleared here, as it
    // tells the two magazine events apart and also decides in CanAbortReload whether the reload
    // can still be broken off.
    if (!HasFlag(FLAG_STATE_ANIM_STARTED)) {
        m_uFlags |= FLAG_STATE_ANIM_STARTED;
        m_bMagazineDropped = false;
        if (auto* const tolvo = dynamic_cast<KX_ClientActor_Tolvo*>(owner)) {
            tolvo->StartDazidiAnim(kReloadBackpackAnim, false, true);
        } else {
            backpack->StartAnim(kReloadBackpackAnim, false, 0.2f, false, 0.0f);
        }
        attachments->HideAttachment(kSpareMagazineAttachment, false);
    }
    if ((GetOwnerAnimFlags() & kFlagMagazine) == 0) {
        return;
    }
    Tavik_Animation* const parent = owner->GetPosableAnimation();
    if (!m_bMagazineDropped) {
        // The first event: the old magazine comes out into the hand and falls.
        attachments->HideAttachment(kSpareMagazineAttachment, true);
        attachments->MoveAttachment(parent, kMagazineAttachment, kMagazineHandMarker);
        DropOldMagazine();
        m_bMagazineDropped = true;
        return;
    }
    // The second: the new one goes in, and the clip fills at that moment.
    attachments->MoveAttachment(parent, kMagazineAttachment, kMagazineMarker);
    // The flag keeps the clip from being filled twice if the event shows up again before the state
    // ends.
    if (!HasFlag(FLAG_RELOAD_COMPLETED)) {
        DoReload();
    }
}

// Puts all parts of the rifle on the owner: both magazines, the chip, the barrel, the weapon below
// and the stand. Parts not needed yet are attached and hidden at once, so later code only has to
// show them.
void KX_Weapon_Dodeza::SetupAttachment() {
    KX_Weapon::SetupAttachment();
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    if (IsServer() || IsAI() || attachments == nullptr) {
        return;
    }
    KX_Weapon_Tabled::AttachOwnerModel(m_uOwnerGuid, kSpareMagazineAttachment, kMagazineSkin, kSpareMagazineMarker);
    attachments->HideAttachment(kSpareMagazineAttachment, true);
    KX_Weapon_Tabled::AttachOwnerModel(m_uOwnerGuid, kChipAttachment, kChipSkin, kChipAttachment);
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    attachments->HideAttachment(kChipAttachment, player == nullptr || !player->HasChipBeenInstalled(KX_BIOCHIP_DODEZA));
    KX_Weapon_Tabled::AttachOwnerModel(m_uOwnerGuid, kMagazineAttachment, kMagazineSkin, kMagazineMarker);
    if (KX_Actor_Attachment* const magazine = attachments->FindAttachment(kMagazineAttachment)) {
        // Inside the rifle's own shadow: a second one would only darken it.
        magazine->SetHasShadow(false);
    }
    SetupBarrelAttachment();
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->SetupAttachment();
    }
    KX_Weapon_Tabled::AttachOwnerModel(m_uOwnerGuid, kStandAttachment, kStandAttachment, kStandMarker);
    attachments->HideAttachment(kStandAttachment, true);
}

// Showing the rifle does not show all its parts: an empty barrel stays hidden, and so does a chip
// the player has not installed. The spare magazine and the stand are only ever hidden here, as
// reloading and planting show them when needed.
void KX_Weapon_Dodeza::HideAttachment(bool hide) {
    KX_Weapon::HideAttachment(hide);
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    if (IsServer() || IsAI() || attachments == nullptr) {
        return;
    }
    attachments->HideAttachment(kMagazineAttachment, hide);
    attachments->HideAttachment(kBarrelAttachmentModel, hide || m_uBarrelAttachment == BARREL_NONE);
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    attachments->HideAttachment(kChipAttachment,
                                hide || player == nullptr || !player->HasChipBeenInstalled(KX_BIOCHIP_DODEZA));
    if (hide) {
        attachments->HideAttachment(kSpareMagazineAttachment, true);
        attachments->HideAttachment(kStandAttachment, true);
    }
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->HideAttachment(hide);
    }
}

void KX_Weapon_Dodeza::RemoveAttachment() {
    KX_Weapon::RemoveAttachment();
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    if (IsServer() || IsAI() || attachments == nullptr) {
        return;
    }
    // Every part added by SetupAttachment has to be in this list, or it would stay on the owner
    // after the rifle is gone.
    for (const uint32_t part : {kMagazineAttachment, kSpareMagazineAttachment, kBarrelAttachmentModel, kStandAttachment,
                                kChipAttachment}) {
        attachments->DeleteAttachment(part);
    }
    if (m_pxUnderslung != nullptr) {
        m_pxUnderslung->RemoveAttachment();
    }
}

// Dresses the stowed model like the rifle in hand, with magazine, barrel attachment and the weapon
// below. It needs the stowed attachment to exist on the owner already and does not create it.
void KX_Weapon_Dodeza::SetupStowedAttachment() {
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    if (attachments == nullptr || !attachments->AttachmentExists(kStowedAttachment)) {
        return;
    }
    attachments->HideAttachment(kStowedAttachment, false);
    Tavik_Animation* const stowed = attachments->GetAnimAttachment(kStowedAttachment);
    if (stowed == nullptr) {
        return;
    }
    // Dressed afresh each time: whatever it carried last time is let go.
    while (Tavik_AnimationAttachment* const linked = stowed->GetAttachments()) {
        linked->m_uFlags |= Tavik_AnimationAttachment::FLAG_DELETE_ON_UNLINK;
        linked->UnlinkAttachment(true);
    }
    // Set before the parts are linked, since they hang on markers of this skin.
    stowed->SetSkin(kSkin);
    LinkStowedPart(stowed, MakeRestingModel(kMagazineSkin), kMagazineMarker);
    if (m_uBarrelAttachment != BARREL_NONE) {
        LinkStowedPart(stowed, MakeBarrelModel(), kBarrelMarker);
    }
    if (m_pxUnderslung == nullptr) {
        return;
    }
    Tavik_Animation* const underslung = MakeRestingModel(m_pxUnderslung->GetSkinHash());
    if (underslung == nullptr) {
        return;
    }
    uint32_t loadAnim = 0;
    uint32_t rifleAnim = 0;
    uint32_t ownerState = 0;
    uint32_t backpackAnim = 0;
    m_pxUnderslung->GetLoadAnims(loadAnim, rifleAnim, ownerState, backpackAnim);
    // Shows the weapon at the end of its loading animation, as it looks when fitted, instead of in
    // its resting pose.
    if (loadAnim != 0) {
        underslung->PlayAnimToPos(loadAnim, 1.0f, 1.0f, 0, 0.2f);
    }
    // A failed link has already deleted the model, so nothing more may be hung on it.
    if (!LinkStowedPart(stowed, underslung, m_pxUnderslung->GetAttachmentMarker())) {
        return;
    }
    // The launcher's creature is shown only with a round loaded. It hangs on the launcher's model,
    // not on the rifle's, and so goes away together with it.
    if (m_pxUnderslung->GetType() == KX_WEAPON_VIZAZ_LAUNCHER && m_pxUnderslung->GetAmmoInWeapon() > 0) {
        LinkStowedPart(underslung, MakeRestingModel(KX_Weapon_VizazLauncher::kCreatureAttachment),
                       KX_Weapon_VizazLauncher::kCreatureMarker);
    }
}

// Returns a new model that the caller owns, or null if the skin is 0 or not loaded. LinkStowedPart
// accepts that null, so the calls can be nested.
Tavik_Animation* KX_Weapon_Dodeza::MakeRestingModel(uint32_t skin) {
    if (skin == 0 || Tavik_Animation_System::s_xHandler.GetSkinByHash(skin) == nullptr) {
        return nullptr;
    }
    Tavik_Animation* const model = new (std::nothrow) Tavik_Animation(skin);
    if (model != nullptr) {
        model->StartAnim(kStandardRestAnim, true, false, false);
    }
    return model;
}

// Takes the part over whatever happens: it belongs to the link afterwards or has been deleted. The
// caller may go on using the pointer only if the result is true.
bool KX_Weapon_Dodeza::LinkStowedPart(Tavik_Animation* parent, Tavik_Animation* part, uint32_t marker) {
    if (part == nullptr) {
        return false;
    }
    auto* const link = new (std::nothrow) Tavik_AnimationAttachment_Animation(part, false);
    if (link == nullptr) {
        delete part;
        return false;
    }
    link->SetDeleteAnimOnUnlink(true);
    // A link that cannot take its marker has deleted itself (and the part with it).
    return link->LinkAttachment(parent, marker, true);
}

// Starts the planting or pick-up movement once per state. Server and AI copies have no models to
// move.
void KX_Weapon_Dodeza::UpdatePlantingAnimation() {
    if (IsServer() || IsAI()) {
        return;
    }
    KX_ClientEntity_Actor* const owner = FindClientActor(m_uOwnerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    if (attachments == nullptr) {
        return;
    }
    const bool unplanting = m_uState == STATE_UNPLANTING;
    // The rifle is hidden while it stands planted, so it is shown again when picked up. This comes
    // before the early return below, because remote copies need it as well.
    if (unplanting) {
        HideAttachment(false);
    }
    if (HasFlag(FLAG_STATE_ANIM_STARTED) || !IsPlayer()) {
        return;
    }
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_ClientEntity_BiochipPlacementVolume* const volume =
        player != nullptr ? KX_ClientEntity_BiochipPlacementVolume::s_xList.FindObject(player->GetBiochipVolumeGUID())
                          : nullptr;
    if (volume == nullptr) {
        return;
    }
    // Set only once the volume is found. If it is missing in this frame the flag stays clear and
    // the next frame tries again.
    m_uFlags |= FLAG_STATE_ANIM_STARTED;
    Tavik_Animation* const model = GetAnimation();
    // Other volumes move only the rifle's model. The stand and the backpack belong to the tripod.
    if (volume->GetUseAnim() != kTripodUseAnim) {
        if (model != nullptr) {
            model->StartAnim(kOtherVolumeRifleAnim, false, false, false);
        }
        return;
    }
    // The player's own tripod: rifle, backpack and stand move together, the chip already placed there
    // (picking up) playing the reverse set.
    const bool placed = volume->IsOn();
    if (model != nullptr) {
        model->StartAnim(placed ? kUnplantRifleAnim : kPlantRifleAnim, false, false, false);
    }
    if (auto* const tolvo = dynamic_cast<KX_ClientActor_Tolvo*>(owner)) {
        tolvo->StartDazidiAnim(placed ? kUnplantBackpackAnim : kPlantBackpackAnim, false, false);
    }
    // SetupAttachment normally has put the stand on the owner already; it is added here if it is
    // missing, so that there is something to show and animate.
    if (!attachments->AttachmentExists(kStandAttachment)) {
        KX_Weapon_Tabled::AttachOwnerModel(m_uOwnerGuid, kStandAttachment, kStandAttachment, kStandMarker);
    }
    attachments->HideAttachment(kStandAttachment, false);
    if (Tavik_Animation* const stand = attachments->GetAnimAttachment(kStandAttachment)) {
        stand->StartAnim(placed ? kUnplantStandAnim : kPlantStandAnim, false, false, false);
    }
}
