// The local player's controls: once per pass the controller's keys, read through the profile's key slots,
// become movement, stance, firing, grenades, the scope, the decoy and the action button, through the
// handler of the player's state. Requests that need the server travel as messages or command bits; the
// rest acts on the client objects at once.
#include <algorithm>
#include <cmath>

#include "engine/input/Tavik_Rumble_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/render/Tavik_Render.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MessageSender.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"

#include "game/machines/KX_ClientEntity_TakeFocusObject.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_KillMoveRequest.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

// Key slots of the profile's key configuration.
constexpr uint32_t kSlotStrafeAxis = 2;
constexpr uint32_t kSlotForwardAxis = 3;
constexpr uint32_t kSlotLookKey = 8;
constexpr uint32_t kSlotFire = 9;
constexpr uint32_t kSlotSecondaryFire = 10;
constexpr uint32_t kSlotBarrelSwitch = 11;
constexpr uint32_t kSlotScope = 12;
constexpr uint32_t kSlotCrouch = 16;
constexpr uint32_t kSlotHologramAction = 17;
constexpr uint32_t kSlotAction = 18;
constexpr uint32_t kSlotThrow = 19;
constexpr uint32_t kSlotGrenadeAim = 20;
constexpr uint32_t kSlotHealthPack = 22;
constexpr uint32_t kSlotInventory = 24;
constexpr uint32_t kSlotZoomIn = 25;
constexpr uint32_t kSlotZoomOut = 26;
constexpr uint32_t kSlotZoomAxis = 27;
constexpr uint32_t kSlotBiochipMenu = 36;
constexpr uint32_t kSlotCancel = 37;

// Allowed-controls bits.
constexpr uint32_t kAllowMovement = 0x1;
constexpr uint32_t kAllowFiring = 0x4;
constexpr uint32_t kAllowGrenades = 0x8;
constexpr uint32_t kAllowAction = 0x40;
constexpr uint32_t kAllowBarrelSwitch = 0x200;
constexpr uint32_t kAllowInventory = 0x400;
constexpr uint32_t kAllowScope = 0x800;
constexpr uint32_t kAllowBiochipMenu = 0x1000;
constexpr uint32_t kAllowHealthPack = 0x8000;
constexpr uint32_t kAllowCrouch = 0x10000;

// Metres per second by 8 when crouched + 4 in cover + the stick's speed band.
constexpr float afMoveSpeeds[16] = {
    0.0f, 1.28f,  3.363f, 5.017f,  // standing
    0.0f, 0.728f, 1.456f, 1.456f,  // standing in cover
    0.0f, 1.985f, 4.012f, 4.012f,  // crouched
    0.0f, 0.728f, 1.456f, 1.456f,  // crouched in cover
};
// Used by StepForwardSpeed as the share of the remaining speed difference closed per second, so a
// change of speed starts quickly and eases off near the target.
constexpr float kSpeedChangeRate = 10.0f;
// Crossing a threshold moves the stick into the next column of afMoveSpeeds. The test is strictly
// greater, so a push of exactly 0.1 still counts as standing still and 0.6 falls in the third
// column.
constexpr float kBandThresholds[3] = {0.1f, 0.5f, 0.8f};
// Compared with the sideways part of a unit direction, not with how far the stick is pushed. A
// value of 0.4 means the push must point about 24 degrees away from the wall's normal before the
// player sidesteps.
constexpr float kCoverSidestepDeadZone = 0.4f;
// Limit on the squared length of direction plus wall normal. For unit vectors that sum is 2 + 2 *
// dot, so 0.3 means a dot product below -0.85: the player is walking within about 32 degrees of
// straight into the wall.
constexpr float kWallAheadStopDistanceSquared = 0.3f;
constexpr float kScopeWalkFactor = 1.25425f;
constexpr float kPlantTurnRate = 2.0f;
constexpr float kSettledStick = 0.1f;

constexpr float kMinThrowStrength = 10.0f;
constexpr float kMaxThrowStrength = 35.0f;
constexpr float kQuickThrowStrength = 25.0f;
constexpr float kThrowStrengthRate = 10.0f;
// Serves both ways: how long the aim key must be held to enter grenade aiming, and how long it
// must be let go to leave it again.
constexpr float kGrenadeAimHoldTime = 0.35f;
// Compared with the raw key reading, like the let-go limit below it. The wide gap between 200 and
// 32 keeps a half-pressed key, say at 100, from either starting the aim or ending it.
constexpr float kGrenadeAimHoldReading = 200.0f;
constexpr float kGrenadeAimLetGoReading = 32.0f;
constexpr float kWeaponRaiseDelay = 0.15f;
constexpr float kScopeLeaveDelay = 0.5f;
// The interval between zoom steps while a zoom key or the axis is held. The idle axis also loads
// the timer with this value so that its next push counts as due.
constexpr float kZoomRepeat = 0.5f;
constexpr float kZoomAxisDeadZone = 0.15f;
constexpr float kZoomChangeRate = 10.0f;
constexpr float kStandingUpCoverHeight = 1.35f;
// Firing or aiming a grenade from an aiming stance refills the hold time with this value, so the
// weapon does not drop between closely spaced shots.
constexpr float kAimHold = 1.5f;
constexpr float kDecoyCooldownScale = 60.0f;
constexpr float kDecoyLifetime = 45.0f;
// The gyro's cooldown by the rifle's upgrade level; levels come from saves, so only 0-4 index it.
constexpr float s_afGyroCooldownDurations[5] = {10.0f, 10.0f, 10.0f, 5.0f, 5.0f};

constexpr uint32_t kAnimGrenadeRaise = 16;
constexpr uint32_t kAnimGrenadeThrow = 17;
constexpr uint32_t kAnimGrenadeAimLoop = 18;
constexpr uint32_t kAnimHealthPackLayer = 8;
constexpr uint32_t kAnimQuickThrow = 7;
constexpr uint32_t kAnimUseHands = 36;
constexpr uint32_t kGrenadeAttachment = 0x10ED0D4Eu;
constexpr uint32_t kMicroMineType = 0x8014;
// A usable object with this flag is used as soon as it is selected, without a button press.
constexpr uint32_t kUsableWithoutButton = 0x04000000u;

constexpr int32_t kHintWallAhead = 7;
constexpr int32_t kHintFire = 9;
constexpr int32_t kHintThrow = 14;
constexpr int32_t kHintCrouch = 57;
constexpr int32_t kHintBarrelSwitch = 71;
constexpr int32_t kHintNoHealthPack = 99;
constexpr int32_t kInventoryHintsRemoved[] = {32, 33, 5, 98, 100};

constexpr Tavik_Sound_ID kSoundRefused = 1704;
// The multiplayer character whose special ability is the hologram decoy; for every other character the
// bio-chip key does nothing.
constexpr int32_t kAbilityHoloDecoy = 2;
constexpr Tavik_Sound_ID kSoundBarrelSwitch = 1372;
constexpr Tavik_Sound_ID kSoundGyroLoop = 1522;
constexpr Tavik_Sound_ID kSoundPlantAccepted = 1523;
constexpr Tavik_Sound_ID kSoundZoomStep = 1524;

constexpr int32_t kCheatInfiniteGrenades = 3;
constexpr int32_t kCheatTimeFreeze = 16;
constexpr int32_t kPageMultiplayerScore = 33;
constexpr int32_t kPageInventory = 57;
constexpr int32_t kLevelStatusFrozen = 1;

// One repeat timer for every local player's zoom.
float s_fZoomRepeatTimer = 0.0f;

void PlaySound2D(Tavik_Sound_ID sound) {
    Tavik_Sound_System::PlayOneShotSound(sound, nullptr, -1.0f, -1.0f, 1.0f, 1.0f);
}

}  // namespace

// ---- Key readings ------------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::HasHoloDecoyAbility() const {
    // A player without a scoring entry has no character to look up, so the answer is false and the
    // bio-chip key stays without effect in multiplayer.
    const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(GetGuid());
    return info != nullptr && KX_GameRules::GetCharacterSpecialAbility(info->m_eCharacter) == kAbilityHoloDecoy;
}

// Counts every reading other than zero as held, so a light touch on an analogue key is enough.
// Code that needs a firm press, such as the grenade aim, compares ReadKeySlotValue with its own
// limit instead.
bool KX_ClientActor_Player::IsKeySlotHeld(uint32_t slot) const { return ReadKeySlotValue(slot) != 0.0f; }

// ---- The per-pass entry ------------------------------------------------------------------------------------------

void KX_ClientActor_Player::HandleInput() {
    ++m_uInputSteps;
    // Aiming comes before the state handlers because they use its results in the same pass, such
    // as the aim direction that HandleGrenade turns into a throw. It also runs while the game is
    // paused or the player is frozen.
    HandleAiming();

    const bool hudFrozen = m_pxHUD != nullptr && (m_pxHUD->IsBiochipMenuActive() || m_pxHUD->IsHighPriorityHintDisplayed());
    // The stored GUID alone is not enough: the entity must still be found on the client. If it has
    // gone, the player falls through to the handler of his own state instead of being left without
    // controls.
    const bool manning = GetTakeFocusObject() != kGuidNone &&
                         Tavik_Entity_Client::s_xList.FindObject(GetTakeFocusObject()) != nullptr;
    // Pause, a frozen level and the blocking HUD elements come before both the emplacement and the
    // state handlers. The player is stopped explicitly because no movement handler runs in such a
    // pass to bring his speed down.
    if (KX_Game_Core::s_bGamePaused || KX_Game_Core::s_eLevelStatus == kLevelStatusFrozen || hudFrozen) {
        StopPlayer();
    } else if (manning) {
        // The manned emplacement reads the controls itself.
        if (KX_ClientEntity_TakeFocusObject* const focus = KX_ClientEntity_TakeFocusObject::FindEntity(GetTakeFocusObject())) {
            focus->HandleInput();
        }
    } else {
        switch (m_ePlayerState) {
        case KX_PLAYER_STATE_NORMAL:
            HandleInput_Normal();
            break;
        case KX_PLAYER_STATE_DEAD:
            if (GetHealth() <= 0.0f) {
                if (KX_Settings::IsMultiplayerGameType()) {
                    // Set again in each pass while the player is dead with no health left, and
                    // carried to the server by SendCommandMessage at the end of the same pass.
                    m_usPendingCommandBits |= kCommandRespawn;
                }
                // A lone player's controller rests while he is dead.
                if (KX_Settings::s_uNumberOfLocalPlayers == 1) {
                    // The pause flag belongs to the rumble system as a whole, not to one player.
                    // With several local players it is left alone, since it would silence the
                    // controllers of those still alive.
                    Tavik_Rumble_System::s_bPaused = true;
                }
            }
            break;
        case KX_PLAYER_STATE_SNIPING:
            HandleInput_Sniping();
            break;
        case KX_PLAYER_STATE_AIMING_GRENADE:
            // The movement stick sets the throw strength in this state, so a zero motion is passed
            // to keep the player standing while he aims.
            UpdateMotionAnims(Tavik_Vector_3());
            HandleGrenade();
            break;
        case KX_PLAYER_STATE_AIMING_MINES:
            HandleMines();
            break;
        case KX_PLAYER_STATE_PLANTING_DODEZA:
            // A running move owns the body, so walking and the action button both wait until it
            // ends. The cancel key is read outside that test and can end the planting state even
            // during a move.
            if (!IsMoveRunning()) {
                HandleMovementAxes();
            }
            UpdatePosing();
            HandleCrouching();
            if (!IsMoveRunning()) {
                HandleAction();
            }
            if (IsKeySlotPressed(kSlotCancel)) {
                EnterState(KX_PLAYER_STATE_NORMAL);
            }
            break;
        case KX_PLAYER_STATE_HOLO_DECOY:
            HandleInput_HoloDecoy();
            break;
        }
    }

    // Placed after the state switch so that it also works while the game is paused, which lets the
    // same key close the score page it opened. The single-player inventory key is handled in
    // HandleInput_Normal instead.
    if (KX_Settings::IsMultiplayerGameType() && KX_Game_Core::s_eLevelStatus == 0 && IsKeySlotPressed(kSlotInventory)) {
        KX_Game_Core::TogglePauseState(kPageMultiplayerScore, GetGuid());
    }
    if (KX_CheatSystem::IsCheatActive(kCheatTimeFreeze) && IsKeySlotPressed(kSlotCrouch)) {
        // A system pause counts as stopped too, so the key then sets the time scale to 1 rather
        // than freezing a game that already stands still.
        const bool stopped = Tavik_Timers::s_fGameTimeScale == 0.0f || Tavik_Timers::s_bSystemPause;
        Tavik_Timers::s_fGameTimeScale = stopped ? 1.0f : 0.0f;
    }
    // Must stay last: the handlers above only collect command bits such as the respawn or the
    // thrown grenade, and this call sends what the pass has gathered. It is reached in every
    // branch, including the paused one.
    SendCommandMessage();
}

void KX_ClientActor_Player::UpdatePosing() {
    // The hips and head turn towards the aim, and the body once the aim passes a quarter turn, unless a
    // move that does not allow turning holds the body.
    if (!IsMoveRunning() || (m_pxMovementSystem != nullptr &&
                             (m_pxMovementSystem->GetRunningMoveFlags() & KX_Player_Movement_System::kMoveAllowsTurning) != 0)) {
        UpdateDynamicOrientations();
    }
}

void KX_ClientActor_Player::HandleInput_Normal() {
    if (!IsMoveRunning()) {
        HandleMovementAxes();
    }
    UpdatePosing();

    const bool lookHeld = IsKeySlotHeld(kSlotLookKey);
    // The flag remembers the key's last state so that the camera mode is set on a change only.
    // Setting it in each pass would overwrite a mode chosen elsewhere while the key is idle.
    if (lookHeld != TestPlayerFlag(kFlagLookKeyHeld)) {
        SetPlayerFlag(kFlagLookKeyHeld, lookHeld);
        if (m_pxCamera != nullptr) {
            m_pxCamera->SetMode(lookHeld ? KX_GameCamera::MODE_LOCKED : KX_GameCamera::MODE_AIM);
        }
    }

    HandleCrouching();
    HandleAction();
    // The player's own cutscene (a kill move) holds every other control while it plays.
    if (m_pxKillMove != nullptr && m_pxKillMove->IsPlaying()) {
        return;
    }

    // HandleAction has already run and may have just raised one of these requests. Testing them
    // afterwards keeps one press from counting both as a melee or use request and as a plain
    // action press.
    const bool requestPending = TestPlayerFlag(kFlagMeleeRequested) || TestPlayerFlag(kFlagUseRequested);
    SetPlayerFlag(kFlagActionPressed, IsKeySlotPressed(kSlotAction) && !requestPending);

    HandleFiring();
    HandleGrenade();
    HandleMines();

    const bool grenadeMenuOpen = m_pxHUD != nullptr && m_pxHUD->IsGrenadeMenuActive();
    if (IsKeySlotPressed(kSlotHealthPack) && !grenadeMenuOpen && (m_uAllowedControls & kAllowHealthPack) != 0) {
        // The refusal sound covers every reason for not healing, but the hint is shown only when
        // the inventory holds no pack. A player with a pack that cannot be used now hears the
        // sound alone.
        if (CanUseHealthPack()) {
            UseHealthPack();
        } else {
            PlaySound2D(kSoundRefused);
            const bool none = m_pxInventory == nullptr ||
                              m_pxInventory->GetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK) == 0;
            if (none && m_pxHUD != nullptr) {
                m_pxHUD->ShowHintMessage(kHintNoHealthPack);
            }
        }
    }

    const bool pullOutOpen = m_pxHUD != nullptr && m_pxHUD->IsPullOutMenuActive();
    // One key with two meanings: the bio-chip menu in single player, the decoy in multiplayer. The
    // scope key sits in the else branch, so when both are pressed in one pass the bio-chip key
    // wins and the scope is not raised.
    if (IsKeySlotPressed(kSlotBiochipMenu) && (m_uAllowedControls & kAllowBiochipMenu) != 0 && !pullOutOpen) {
        if (!KX_Settings::IsMultiplayerGameType()) {
            if (m_pxHUD != nullptr) {
                m_pxHUD->OpenBiochipMenu();
            }
        } else if (HasHoloDecoyAbility()) {
            if (CanUseHoloDecoy()) {
                RequestChangeHoloDecoyMode();
            } else {
                PlaySound2D(kSoundRefused);
            }
        }
    } else if (IsKeySlotPressed(kSlotScope) && !(m_pxHUD != nullptr && m_pxHUD->IsWeaponMenuActive()) &&
               (m_uAllowedControls & kAllowScope) != 0 &&
               (!KX_Settings::IsMultiplayerGameType() || KX_Game_Core::s_eLevelStatus == 0)) {
        EnterState(KX_PLAYER_STATE_SNIPING);
    }

    if (IsKeySlotPressed(kSlotInventory) && (m_uAllowedControls & kAllowInventory) != 0 &&
        !KX_Settings::IsMultiplayerGameType()) {
        // The hints are cleared only if no menu layer is up yet, that is, when the key is about to
        // open the inventory from play. The pause toggle below happens either way.
        if (m_pxHUD != nullptr && !Tavik_MenuSystem::IsAnyCurrentLayers()) {
            for (const int32_t hint : kInventoryHintsRemoved) {
                m_pxHUD->RemoveHintMessage(hint, false, false);
            }
        }
        KX_Game_Core::TogglePauseState(kPageInventory, GetGuid());
    }
}

// ---- Movement ----------------------------------------------------------------------------------------------------

void KX_ClientActor_Player::GetMovementAxes(float& forward, float& strafe, bool cameraRelative) const {
    // Gives raw stick values for uses such as turning on the spot, or camera-relative ones on
    // request. In the second case the turned direction replaces both values, x as strafe and z as
    // forward. Without a camera the raw values are returned.
    ReadMovementStick(forward, strafe);
    if (Tavik_Render::s_bRenderMirrored) {
        strafe = -strafe;
    }
    if (cameraRelative && m_pxCamera != nullptr) {
        const Tavik_Vector_3 turned = GetStickDirection(true);
        strafe = turned.x;
        forward = turned.z;
    }
}

float KX_ClientActor_Player::StepForwardSpeed(float speed, float target, float timeStep) {
    // Towards the target, never past it: a long frame would otherwise swing about the target.
    const float difference = target - speed;
    const float sign = difference > 0.0f ? 1.0f : (difference < 0.0f ? -1.0f : 0.0f);
    // The proportional part closes large gaps fast, and the added sign gives a constant 1 per
    // second so that the speed reaches the target instead of creeping towards it. From 0 to 5.017
    // with a slice of 1/30 s the step is (50.17 + 1) / 30, about 1.71. With a slice of 0.1 s it
    // would be 5.117, more than the gap, so the speed lands on 5.017 exactly.
    const float step = (kSpeedChangeRate * difference + sign) * timeStep;
    const float next = std::fabs(step) >= std::fabs(difference) ? target : speed + step;
    return std::max(next, 0.0f);
}

float KX_ClientActor_Player::GetTargetMoveSpeed(float magnitude) const {
    uint32_t band = 0;
    for (const float threshold : kBandThresholds) {
        if (magnitude > threshold) {
            ++band;
        }
    }
    // Rows of four, picked by stance and cover, with the band as the column. Crouched in the open
    // with the stick at 0.6 gives 8 + 0 + 2 = 10, which is 4.012. The largest index is 8 + 4 + 3 =
    // 15, the last entry, so a new stance or threshold needs a larger table.
    const uint32_t index = (IsCrouched() ? 8u : 0u) + (IsHugging() ? 4u : 0u) + band;
    return afMoveSpeeds[index];
}

// Turns the stick into a motion vector for UpdateMotionAnims. The unit direction and the magnitude
// are kept apart: the magnitude picks a speed, and the direction is scaled at the end by the eased
// speed. Callers skip this while a move is running, because the move then drives the body.
void KX_ClientActor_Player::HandleMovementAxes() {
    const float timeStep = Tavik_Timers::GetGameTimeSlice();
    Tavik_Vector_3 direction = GetStickDirection(true);
    float magnitude = std::clamp(direction.Length(), -1.0f, 1.0f);
    if (magnitude > 0.0f) {
        direction.Normalise();
    } else {
        // With the stick at rest the eased speed may still be above zero, so a direction is needed
        // to slow down along. It is the way the player faces, turned round when he was walking
        // backwards while aiming; otherwise he would lurch forwards as he stops.
        direction = m_xPlayerOrientation.GetColumn(2);
        const bool backing = m_uPrimaryAnim == 2 || m_uPrimaryAnim == 4 || m_uPrimaryAnim == 8;
        if (IsInAimingAnimState() && backing) {
            direction = -direction;
        }
    }
    if (magnitude == 0.0f) {
        // Cleared only once the stick has come to rest, so the push that took the player into
        // cover stays marked as such until he lets go.
        m_uPlayerFlags &= ~kFlagHugEnteredFromMovement;
    }

    if ((m_uAllowedControls & kAllowMovement) == 0) {
        direction = Tavik_Vector_3();
        // The eased speed is dropped as well as the direction, so that when movement is allowed
        // again the player starts from a standstill instead of resuming his old pace.
        m_fForwardSpeed = 0.0f;
    } else if (TestPlayerFlag(kFlagDodezaPlantInProgress)) {
        float forward = 0.0f;
        float strafe = 0.0f;
        GetMovementAxes(forward, strafe, false);
        // While the plant is in progress the stick turns the player on the spot: a full sideways
        // push held for half a second changes the yaw by 1. The zero direction below keeps his
        // feet in place.
        m_fYaw += kPlantTurnRate * strafe * timeStep;
        direction = Tavik_Vector_3();
    } else if (m_ePlayerState == KX_PLAYER_STATE_SNIPING) {
        // Scoped walking skips the speed table and the easing and follows the stick directly: half
        // a push gives 0.5 * 1.25425, about 0.63. The cover and wall checks of the last branch do
        // not apply here.
        direction = direction * (kScopeWalkFactor * magnitude);
        if (magnitude > kSettledStick) {
            m_uPlayerFlags &= ~kFlagSniperViewSettled;
            if (TestPlayerFlag(kFlagGyroActive)) {
                m_afSniperSway[0] = m_afSniperSway[1] = 0.0f;
            } else {
                m_afSniperSway[0] += magnitude;
                m_afSniperSway[1] += magnitude;
            }
        } else if (!TestPlayerFlag(kFlagSniperViewSettled)) {
            // The flag makes this happen once, in the first pass after the stick comes to rest.
            // The look angles are taken from where the camera points at that moment, so that the
            // drift starts from the current view and the picture does not jump.
            m_uPlayerFlags |= kFlagSniperViewSettled;
            if (m_pxCamera != nullptr) {
                Tavik_Quat q;
                q.FromMatrix(m_pxCamera->GetOrientation());
                // Rounding can push the sine slightly past 1 when looking straight up or down, and
                // asin would then return NaN, which would spread into the look angles. The clamp
                // keeps it in range.
                const float sinPitch = std::clamp(2.0f * (q.w * q.x - q.y * q.z), -1.0f, 1.0f);
                m_xSniperLookAngles.x = std::asin(sinPitch);
                m_xSniperLookAngles.y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
                m_xSniperLookAngles.z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
            }
            m_fSniperDriftPhase = 0.0f;
        }
    } else {
        if (IsHugging()) {
            // Sideways along the wall, in the wall's own frame: a small sideways push is ignored, and a
            // push toward an edge already found stops at it.
            const Tavik_Vector_3& normal = GetWallNormal();
            const Tavik_Vector_3 left = normal.Cross(Tavik_Vector_3(0.0f, -1.0f, 0.0f)).Normalised();
            const Tavik_Vector_3 right = -left;
            const float sideways = direction.Dot(left);
            const float inward = direction.Dot(normal);
            const float kept = std::fabs(sideways) < kCoverSidestepDeadZone ? 0.0f : sideways;
            if (kept != 0.0f) {
                // With update scheduling on, a standing player probes for the wall's edge only in
                // passes of even parity. In the others the stored result of the last probe is
                // used, so the two edge members must keep their values between passes.
                const bool probe = !g_bUsePlayerUpdateScheduling || IsMoveRunning() || m_uFrameParity == 0;
                if (kept > 0.0f) {
                    if (probe) {
                        m_ucLeftWallEdge = DetectWallEdge(left) ? 1 : 0;
                    }
                    if (m_ucLeftWallEdge != 0) {
                        // Only the magnitude is zeroed, so the target speed becomes 0 and the
                        // player eases to a stop at the edge rather than halting at once.
                        magnitude = 0.0f;
                    }
                } else {
                    if (probe) {
                        m_ucRightWallEdge = DetectWallEdge(right) ? 1 : 0;
                    }
                    if (m_ucRightWallEdge != 0) {
                        magnitude = 0.0f;
                    }
                }
            }
            // Rebuilds the direction from the wall's own axes. A sidestep below the dead zone
            // drops out here, while the part along the normal is kept in full, so pushing towards
            // or away from the wall still registers.
            direction = left * kept + normal * inward;
        }
        const float target = GetTargetMoveSpeed(magnitude);
        m_fForwardSpeed = StepForwardSpeed(m_fForwardSpeed, target, timeStep);
        if (m_fForwardSpeed > 0.0f) {
            // Holds a player in the open who walks nearly straight into a wall, instead of letting
            // him run on the spot. Walking along the wall gives a larger sum and passes. Because
            // the stored speed itself is zeroed, he has to build it up again after turning away.
            if (!IsHugging() && (m_uWallFlags & kWallFlagFound) != 0 &&
                (direction + GetWallNormal()).LengthSquared() < kWallAheadStopDistanceSquared) {
                m_fForwardSpeed = 0.0f;
            }
            if (m_pxHUD != nullptr) {
                m_pxHUD->RemoveHintMessage(kHintWallAhead, false, false);
            }
        }
        direction = direction * m_fForwardSpeed;
    }

    // Without floor contact the stick no longer steers: the vector is filled with the velocity the
    // body already has, so a fall carries on along its own path.
    if (!IsInContactWithFloor() && m_uPrimaryAnim != 37) {
        GetCurrentVelocity(direction);
    }
    UpdateMotionAnims(direction);
}

// ---- Single controls ---------------------------------------------------------------------------------------------

void KX_ClientActor_Player::HandleAction() {
    // Looked up afresh in each call because only the GUID is stored. An object that has
    // disappeared since it was selected gives null and is passed over below.
    KX_ClientEntity_UsableObject* const usable =
        m_uSelectedUsableGUID != kGuidNone ? KX_ClientEntity_UsableObject::s_xList.FindObject(m_uSelectedUsableGUID)
                                           : nullptr;
    if (m_pxHUD != nullptr && (m_pxHUD->IsBiochipMenuActive() || m_pxHUD->IsPullOutMenuActive())) {
        return;
    }
    if (m_uPrimaryAnim == kAnimUseHands) {
        return;
    }
    if (m_pxWeapon != nullptr && (m_pxWeapon->IsHolstering() || m_pxWeapon->IsHolstered() || m_pxWeapon->IsDrawing())) {
        return;
    }
    // Comes before the key test and the allowed-controls test, so such an object is used without a
    // press and even while the action button is disabled. The menu and weapon checks above still
    // hold it back.
    if (usable != nullptr && (usable->GetUsableFlags() & kUsableWithoutButton) != 0) {
        m_uPlayerFlags |= kFlagUseRequested;
        StopHugging();
        return;
    }
    if (!IsKeySlotPressed(kSlotAction) || (m_uAllowedControls & kAllowAction) == 0) {
        return;
    }
    if (m_pxWeapon != nullptr && m_pxWeapon->IsReloading()) {
        // An accepted press breaks off a reload first, so that the action chosen below does not
        // have to wait for it. This happens even if the press then finds nothing to act on.
        m_pxWeapon->RequestAbortReload();
    }
    bool acted = false;
    // During a move the button does just one thing, a kill move out of cover. Melee, use and
    // planting wait until the move has ended. The sniping state is exempt because its gyro branch
    // follows.
    if (IsMoveRunning() && m_ePlayerState != KX_PLAYER_STATE_SNIPING) {
        if (IsHugging() && m_uKillMoveTargetGUID != kGuidNone) {
            SendKillMoveRequest();
            StopHugging();
        }
        return;
    }
    if (m_ePlayerState == KX_PLAYER_STATE_SNIPING) {
        // The gyro starts only on the scoped rifle, and only when it is neither running nor
        // cooling down. The cooldown is loaded here at the start, and upgrade levels above 4 are
        // capped: level 2 gives 10 seconds, level 3 or a stray level 9 gives 5.
        if (!TestPlayerFlag(kFlagGyroActive) && m_fGyroCooldown <= 0.0f && m_pxWeapon != nullptr &&
            m_pxWeapon->GetType() == kRifleSniperWeaponId) {
            m_uPlayerFlags |= kFlagGyroActive;
            m_fSniperDriftAmount = 0.0f;
            const auto* const rifle = static_cast<const KX_Weapon_Dodeza*>(m_pxWeapon);
            const uint32_t level = std::min(rifle->GetUpgradeLevel(0), 4u);
            m_fGyroCooldown = s_afGyroCooldownDurations[level];
            if (KX_ClientActor_Sounds* const sounds = GetSounds()) {
                sounds->PlayGeneralSound2D(kSoundGyroLoop, 1.0f, true, 1.0f);
            }
        }
        return;
    }
    // The order is the priority when several targets are available: kill move, melee, usable
    // object, and planting last. While planting, a nearby usable object therefore takes the press
    // before the rifle does.
    if (m_uKillMoveTargetGUID != kGuidNone) {
        SendKillMoveRequest();
        acted = true;
    } else if (m_uMeleeTargetGUID != kGuidNone) {
        m_uPlayerFlags |= kFlagMeleeRequested;
        acted = true;
    } else if (usable != nullptr) {
        m_uPlayerFlags |= kFlagUseRequested;
        acted = true;
    } else if (m_ePlayerState == KX_PLAYER_STATE_PLANTING_DODEZA) {
        bool valid = false;
        // Writes the spot into the member and its validity into the local flag. An unusable spot
        // leaves the player in the planting state with the refusal sound, free to try elsewhere.
        GetDodezaPlantPos(m_xDodezaPlantSpot, &valid);
        PlaySound2D(valid ? kSoundPlantAccepted : kSoundRefused);
        if (valid) {
            FreePlantDodeza();
        }
        acted = true;
    }
    // Whatever the press started needs the body away from the wall. A press that found nothing
    // leaves the player in cover.
    if (acted && IsHugging()) {
        StopHugging();
    }
}

// Copies the kill move that was last found, with its victim, kind and place, into a message for
// the server. Callers must have checked that the target GUID is set, since that is not tested
// here. The orientation travels as a quaternion made from the stored matrix.
void KX_ClientActor_Player::SendKillMoveRequest() {
    KX_Msg_KillMoveRequest request;
    request.m_uVictimGUID = m_uKillMoveTargetGUID;
    request.m_uKind = m_uKillMoveKind;
    request.m_xPosition = m_xKillMovePosition;
    request.m_xOrientation.FromMatrix(m_xKillMoveOrientation);
    // A failed allocation skips the request; nothing here waits for it.
    KX_MessageSender::Send(request, GetGuid(), GetGuid(), false);
}

void KX_ClientActor_Player::RaiseWeaponToAim() {
    if (!IsInAimingAnimState() && m_pxWeapon != nullptr) {
        // Holds the weapon back briefly while the body changes to the aiming stance, so nothing
        // leaves the barrel before it is raised. If the stance is already an aiming one, neither
        // the timer nor the animation is touched.
        m_pxWeapon->SetDisableTimer(kWeaponRaiseDelay);
        ChangeAnimState(m_pxWeapon->GetAnimState(true));
    }
}

// Two halves sharing m_fThrowHoldTime. Outside the aiming state it counts how long the aim key has
// been held; inside it counts how long the key has been let go. It is set to zero on entering the
// aim so that the first count does not end the second at once.
void KX_ClientActor_Player::HandleGrenade() {
    const float timeStep = Tavik_Timers::GetGameTimeSlice();
    if (m_ePlayerState == KX_PLAYER_STATE_AIMING_GRENADE) {
        bool cancel = (m_uAllowedControls & kAllowGrenades) == 0;
        if (!cancel) {
            float strength = 0.0f;
            float unused = 0.0f;
            ReadMovementStick(strength, unused);
            // The forward axis raises or lowers the strength by 10 per second at full push, so
            // going from 25 to the maximum of 35 takes one second. The clamp holds it within 10 to
            // 35, which the raise below relies on.
            m_fThrowSpeed = std::clamp(m_fThrowSpeed + kThrowStrengthRate * strength * timeStep, kMinThrowStrength,
                                       kMaxThrowStrength);
            // A stronger throw is aimed flatter (y points down).
            const float raise = kThrowAimRaise - 0.4f * (m_fThrowSpeed - kMinThrowStrength) / 25.0f;
            m_xThrowVelocity =
                Tavik_Vector_3(m_xAimDirection.x, m_xAimDirection.y - raise, m_xAimDirection.z).Normalised() *
                m_fThrowSpeed;
            if (IsInAimingAnimState()) {
                m_fAimHoldTime = kAimHold;
            }
            // A throw counts only while the raise or the aim loop is playing, so a press that
            // comes once neither is active does not throw again.
            const bool raising = IsSecondaryPlaying(kAnimGrenadeRaise) || IsSecondaryPlaying(kAnimGrenadeAimLoop);
            if ((IsKeySlotPressed(kSlotThrow) || IsKeySlotReleased(kSlotFire) || IsKeySlotPressed(kSlotAction)) &&
                raising) {
                RemoveSecondaryAnim(kAnimGrenadeAimLoop, false);
                AddSecondaryAnim(kAnimGrenadeThrow, 1.0f, false, false, true);
                m_usPendingCommandBits |= kCommandGrenadeThrown;
                return;
            }
            if (ReadKeySlotValue(kSlotGrenadeAim) < kGrenadeAimLetGoReading) {
                // Time adds up while the key reads as released and is not reset when it is pressed
                // again, so several short releases can together reach the limit and end the aim.
                m_fThrowHoldTime += timeStep;
            }
            cancel = IsKeySlotPressed(kSlotCancel) || IsKeySlotPressed(kSlotScope) ||
                     m_fThrowHoldTime > kGrenadeAimHoldTime;
        }
        if (cancel) {
            // Puts back what aiming changed before returning to the normal state: the looped
            // animation, the default throw speed and the grenade shown in the hand. A new way out
            // of this state needs the same steps.
            RemoveSecondaryAnim(kAnimGrenadeAimLoop, true);
            RemoveSecondaryAnim(kAnimGrenadeAimLoop, false);
            m_fThrowSpeed = kGrenadeThrowSpeed;
            ShowAttachment(kGrenadeAttachment, false);
            EnterState(KX_PLAYER_STATE_NORMAL);
        }
        return;
    }

    if ((m_uAllowedControls & kAllowGrenades) == 0) {
        return;
    }
    if (m_pxWeapon != nullptr && (m_pxWeapon->IsHolstering() || m_pxWeapon->IsHolstered() || m_pxWeapon->IsDrawing())) {
        return;
    }
    if (m_uSelectedGrenadeType == kMicroMineType || IsMoveRunning() || IsHugging() ||
        IsSecondaryPlaying(kAnimQuickThrow) || IsSecondaryPlaying(kAnimGrenadeThrow)) {
        return;
    }
    // The infinite grenades cheat replaces the stock check only. CanThrowGrenade and the
    // allowed-controls bit still apply with it.
    const bool haveGrenade = m_pxInventory != nullptr && m_pxInventory->GetNumGrenadesInInventory(m_uSelectedGrenadeType) > 0;
    if (!haveGrenade && !KX_CheatSystem::IsCheatActive(kCheatInfiniteGrenades)) {
        return;
    }
    if (!CanThrowGrenade()) {
        // The sound is tied to a fresh press of the throw key. Holding the aim key while throwing
        // is impossible stays silent, as it would otherwise play in each pass.
        if (IsKeySlotPressed(kSlotThrow)) {
            PlaySound2D(kSoundRefused);
        }
        return;
    }
    const bool raising = IsSecondaryPlaying(kAnimGrenadeRaise) || IsSecondaryPlaying(kAnimGrenadeAimLoop);
    if (ReadKeySlotValue(kSlotGrenadeAim) >= kGrenadeAimHoldReading) {
        // The animation starts as soon as the key is held firmly, but the aiming state follows
        // only after 0.35 seconds. At 30 passes a second that is the eleventh pass: ten of them
        // add up to about 0.333.
        RaiseWeaponToAim();
        m_fThrowHoldTime += timeStep;
        if (!raising) {
            AddSecondaryAnim(kAnimGrenadeRaise, 1.0f, false, true, false);
        }
        if (m_fThrowHoldTime >= kGrenadeAimHoldTime) {
            EnterState(KX_PLAYER_STATE_AIMING_GRENADE);
            m_fThrowHoldTime = 0.0f;
        }
    } else if (IsKeySlotPressed(kSlotThrow)) {
        RaiseWeaponToAim();
        // A quick throw uses a fixed strength of 25 and clears the hold time, so an aim begun just
        // before does not carry over into the next one.
        m_fThrowHoldTime = 0.0f;
        m_fThrowSpeed = kQuickThrowStrength;
        if (m_pxHUD != nullptr) {
            m_pxHUD->RemoveHintMessage(kHintThrow, false, false);
        }
        if (!raising) {
            AddSecondaryAnim(kAnimGrenadeRaise, 1.0f, false, true, false);
        }
    } else {
        // Letting go of the aim key early starts the count again, so only an unbroken hold leads
        // to the aiming state.
        m_fThrowHoldTime = 0.0f;
    }
}

void KX_ClientActor_Player::HandleFiring() {
    const uint32_t type = m_pxWeapon != nullptr ? m_pxWeapon->GetType() : 0;
    if (IsKeySlotPressed(kSlotBarrelSwitch) && (m_uAllowedControls & kAllowBarrelSwitch) != 0) {
        const bool rifleChip = IsCarryingChip(KX_BIOCHIP_DODEZA);
        if (rifleChip && type == kRifleWeaponId) {
            if (GetUnderslungWeapon() != nullptr && m_ePlayerState != KX_PLAYER_STATE_SNIPING && !IsHoloDecoy()) {
                // Flips which barrel the fire key uses. While the flag is clear, the fire key asks
                // for secondary fire, and while it is set, for primary fire; the request further
                // down reads it that way.
                m_uPlayerFlags ^= kFlagMainBarrelSelected;
                PlaySound2D(kSoundBarrelSwitch);
                if (m_pxHUD != nullptr) {
                    m_pxHUD->RemoveHintMessage(kHintBarrelSwitch, false, false);
                }
            }
        }
        // Without the rifle in hand, or without its chip, the key pauses or resumes the rifle planted in a
        // bio-chip volume.
        if (!rifleChip || type != kRifleWeaponId) {
            KX_ClientEntity_BiochipPlacementVolume::ToggleDodezaPauseState(0);
        }
    }

    const bool fireHeld = IsKeySlotHeld(kSlotFire);
    const bool secondaryHeld = IsKeySlotHeld(kSlotSecondaryFire);
    // After suppression both fire keys must be up before firing works again, so a key still held
    // from an earlier action does not go off. The pass that clears the flag returns as well, so a
    // shot needs a new press in a later pass.
    if (TestPlayerFlag(kFlagFireSuppressedUntilRelease)) {
        if (!fireHeld && !secondaryHeld) {
            m_uPlayerFlags &= ~kFlagFireSuppressedUntilRelease;
        }
        return;
    }
    if ((m_uAllowedControls & kAllowFiring) == 0 ||
        (KX_Settings::IsMultiplayerGameType() && KX_Game_Core::s_eLevelStatus != 0)) {
        return;
    }
    // A pending shot keeps the handler going after the key is released, so a short tap that raised
    // the weapon still produces its shot.
    if (!fireHeld && !secondaryHeld && !TestPlayerFlag(kFlagShotPending)) {
        return;
    }
    const bool sniping = m_ePlayerState == KX_PLAYER_STATE_SNIPING;
    if (IsHugging() && !sniping && !IsMoveRunning()) {
        return;  // the cover moves fire from cover
    }
    if (m_pxWeapon == nullptr || m_pxWeapon->IsDrawing() || m_pxWeapon->IsHolstering() || m_pxWeapon->IsHolstered()) {
        return;
    }
    const bool moveAllowsFiring =
        IsMoveRunning() &&
        (m_pxMovementSystem->GetRunningMoveFlags() & KX_Player_Movement_System::kMoveAllowsFiring) != 0;
    if (!IsInAimingAnimState() && !sniping && !m_pxWeapon->IsReloading() && !moveAllowsFiring) {
        // The first press only raises the weapon; the shot waits for it.
        if (!m_pxWeapon->IsFiringDisabled()) {
            m_pxWeapon->SetDisableFiringTimer(kWeaponRaiseDelay);
            ChangeAnimState(m_pxWeapon->GetAnimState(true));
            m_uPlayerFlags |= kFlagShotPending;
        }
        return;
    }
    if (fireHeld || TestPlayerFlag(kFlagShotPending)) {
        // In the scope and as a hologram the fire key asks for primary fire whatever barrel is
        // selected.
        const bool underslung = !TestPlayerFlag(kFlagMainBarrelSelected) && !sniping && !IsHoloDecoy();
        const bool accepted = underslung ? m_pxWeapon->RequestSecondaryFire() : m_pxWeapon->RequestPrimaryFire();
        if (accepted) {
            if (m_pxHUD != nullptr) {
                m_pxHUD->RemoveHintMessage(kHintFire, false, false);
            }
            // Cleared only when the weapon accepts the request. A refused one stays pending and is
            // tried again in the next pass, even with the key released.
            m_uPlayerFlags &= ~kFlagShotPending;
        }
    }
    if (secondaryHeld && !sniping) {
        m_pxWeapon->RequestSecondaryFire();
    }
    // Reached whether or not the weapon accepted the request, so holding the key keeps the aiming
    // stance up between shots.
    m_fAimHoldTime = kAimHold;
    m_fFireHoldTime = 0.0f;
}

void KX_ClientActor_Player::HandleCrouching() {
    if (m_pxWeapon != nullptr && (m_pxWeapon->IsHolstered() || m_pxWeapon->IsHolstering() || m_pxWeapon->IsDrawing())) {
        return;
    }
    if (IsLoadingDodezaAttachment()) {
        return;
    }
    if ((m_uAllowedControls & kAllowCrouch) == 0) {
        // Losing permission to crouch stands the player up rather than leaving him stuck crouched
        // with a key that no longer responds.
        if (IsCrouched()) {
            SetCrouched(false);
        }
        return;
    }
    const bool toggleMode = m_pxProfile != nullptr && m_pxProfile->m_bCrouchMode;
    bool crouch = IsCrouched();
    // The profile picks between two behaviours. In hold mode the stance follows the key in each
    // pass; in toggle mode only a fresh press changes it, and without one the function leaves the
    // stance alone.
    if (!toggleMode) {
        crouch = IsKeySlotHeld(kSlotCrouch);
    } else if (IsKeySlotPressed(kSlotCrouch)) {
        // The press that took the player into cover is used up here: it clears the flag and
        // changes nothing else, so the next press is the first to toggle the stance.
        if (TestPlayerFlag(kFlagHugByCrouchButton)) {
            m_uPlayerFlags &= ~kFlagHugByCrouchButton;
            return;
        }
        // Standing up behind low cover is refused: the player would stand in the open.
        const bool lowCover = IsHugging() && GetWallData().m_fHeight < kStandingUpCoverHeight;
        // Behind a wall 1.2 high a crouched player stays crouched, since 1.2 is below 1.35. Behind
        // one of 1.5 the press stands him up.
        crouch = !IsCrouched() || lowCover;
    } else {
        return;
    }
    if (crouch) {
        if (!IsCrouched()) {
            SetCrouched(true);
            if (m_pxHUD != nullptr) {
                m_pxHUD->RemoveHintMessage(kHintCrouch, false, false);
            }
            // Crouching down breaks off the health pack animation. Standing up does not touch it.
            if (IsSecondaryPlaying(kAnimHealthPackLayer)) {
                RemoveSecondaryAnim(kAnimHealthPackLayer, false);
            }
        }
    } else if (IsCrouched()) {
        SetCrouched(false);
    }
}

// ---- The scope and the hologram ----------------------------------------------------------------------------------

void KX_ClientActor_Player::HandleInput_Sniping() {
    const float timeStep = Tavik_Timers::GetGameTimeSlice();
    if (!IsMoveRunning()) {
        HandleMovementAxes();
    }
    UpdatePosing();
    HandleCrouching();
    HandleAction();
    HandleFiring();

    if (m_pxWeapon != nullptr && m_pxWeapon->GetType() == kRifleSniperWeaponId) {
        bool repeat = false;
        // Steps come from a fresh key press at once, or from a held key when the timer runs out. A
        // step taken sets the timer back to zero, so with the zoom held the next one follows half
        // a second later.
        s_fZoomRepeatTimer += timeStep;
        if (s_fZoomRepeatTimer >= kZoomRepeat) {
            s_fZoomRepeatTimer = 0.0f;
            repeat = true;
        }
        const bool invert = m_pxProfile != nullptr && m_pxProfile->m_bInvertZoom;
        bool zoomIn = false;
        bool zoomOut = false;
        // An axis assigned in the profile replaces the two zoom keys altogether, and the invert
        // setting applies to the axis alone.
        if (m_pxProfile != nullptr && m_pxProfile->GetKeyConfig().m_auKeys[kSlotZoomAxis] != 0) {
            const float axis = ReadKeySlotAxis(kSlotZoomAxis);
            if (axis > -kZoomAxisDeadZone && axis < kZoomAxisDeadZone) {
                s_fZoomRepeatTimer = kZoomRepeat;  // the next push acts at once
            } else if (repeat) {
                zoomIn = axis >= kZoomAxisDeadZone;
                zoomOut = !zoomIn;
            }
            if (invert) {
                std::swap(zoomIn, zoomOut);
            }
        } else {
            zoomIn = IsKeySlotPressed(kSlotZoomIn) || (repeat && IsKeySlotHeld(kSlotZoomIn));
            zoomOut = IsKeySlotPressed(kSlotZoomOut) || (repeat && IsKeySlotHeld(kSlotZoomOut));
        }
        const uint32_t maximum = KX_Weapon_Dodeza::GetMaxZoomLevelForPlayer(GetGuid());
        if (zoomIn && m_ucSniperZoomIndex < maximum) {
            ++m_ucSniperZoomIndex;
            s_fZoomRepeatTimer = 0.0f;
            PlaySound2D(kSoundZoomStep);
        } else if (zoomOut && m_ucSniperZoomIndex > 1) {
            --m_ucSniperZoomIndex;
            s_fZoomRepeatTimer = 0.0f;
            PlaySound2D(kSoundZoomStep);
        }
        // Level 1 is the lowest, so index 0 of the zoom table is not used here. Clamping in each
        // pass also brings the level back into range if the player's maximum has dropped since the
        // last one.
        m_ucSniperZoomIndex = static_cast<uint8_t>(std::clamp<uint32_t>(m_ucSniperZoomIndex, 1, maximum));
        if (m_pxCamera != nullptr) {
            const float target = KX_Weapon_Dodeza::s_afZoomLevels[m_ucSniperZoomIndex];
            const float current = m_pxCamera->GetZoom();
            const float step = kZoomChangeRate * timeStep;
            // The camera glides towards the level's zoom at 10 per second and takes the exact
            // value once it is within one step, so it neither overshoots nor trembles around it.
            m_pxCamera->SetZoom(std::fabs(target - current) <= step ? target
                                                                     : current + (target > current ? step : -step));
        }
    }

    // Losing the scope permission ends the state just as the keys do. The weapon is held back for
    // half a second so that a fire key still down does not shoot as the view returns to normal.
    if (IsKeySlotPressed(kSlotSecondaryFire) || IsKeySlotPressed(kSlotCancel) || IsKeySlotPressed(kSlotScope) ||
        (m_uAllowedControls & kAllowScope) == 0) {
        if (m_pxWeapon != nullptr) {
            m_pxWeapon->SetDisableTimer(kScopeLeaveDelay);
        }
        EnterState(KX_PLAYER_STATE_NORMAL);
    }
}

void KX_ClientActor_Player::HandleInput_HoloDecoy() {
    if (!IsMoveRunning()) {
        HandleMovementAxes();
    }
    UpdatePosing();
    HandleCrouching();
    HandleFiring();

    if (IsKeySlotPressed(kSlotCancel)) {
        KX_MessageSender::SendEmpty(KX_ServerActor_Player::kMessageDecoyEnd, GetGuid(), GetGuid(), true);
        // Worked out from the time left at the moment of cancelling, so that ending the decoy
        // early costs less.
        m_fHoloDecoyCooldown = DecoyCooldownAfter(m_fHoloDecoyTimeLeft);
    }
    SetPlayerFlag(kFlagActionPressed, IsKeySlotPressed(kSlotHologramAction));

    // While the fade lasts, fire and scope have no effect on the decoy. Afterwards the timer flag
    // decides what they mean: with it running they make the decoy visible and release it, and
    // without it the scope key asks for a change of mode.
    if (m_fHoloDecoyFadeTime <= 0.0f) {
        const bool running = TestPlayerFlag(kFlagDecoyTimerRunning);
        if (running && (IsKeySlotHeld(kSlotFire) || IsKeySlotPressed(kSlotScope))) {
            KX_MessageSender::SendEmpty(KX_ServerActor_Player::kMessageDecoyVisible, GetGuid(), GetGuid(), true);
            m_uPlayerFlags &= ~kFlagDecoyTimerRunning;
            m_uPlayerFlags |= kFlagDecoyReleased;
            KX_Special_Skin_Renderer::TriggerFlicker();
        } else if (!running && IsKeySlotPressed(kSlotScope) && !IsMoveRunning()) {
            RequestChangeHoloDecoyMode();
        }
    }
}

float KX_ClientActor_Player::DecoyCooldownAfter(float timeLeft) {
    // The cooldown grows with the time used: cancelled at once with 45 left it is 0, with 15 left
    // it is 60 * (1 - 1/3) = 40, and after the full lifetime 60. The time left must lie between 0
    // and 45 for the result to stay in that range.
    return kDecoyCooldownScale * (1.0f - timeLeft / kDecoyLifetime);
}

// ---- The auto camera ---------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::SetAutoCameraOrient(const Tavik_Quat& orientation, const Tavik_Vector_3& targetOffset,
                                                const Tavik_Vector_3& positionOffset, float duration,
                                                bool keepControl) {
    // One automatic move at a time: a second request is refused and leaves the running one
    // untouched, so callers have to look at the result.
    if (TestPlayerFlag(kFlagAutoCameraActive)) {
        return false;
    }
    m_uPlayerFlags |= kFlagAutoCameraActive;
    // Written for both values, so a setting left over from an earlier automatic move does not
    // carry into this one.
    SetPlayerFlag(kFlagAutoCameraKeepsControl, keepControl);
    // The blend starts from where the camera points now. Without a camera it starts from a default
    // quaternion.
    m_xAutoCameraStartOrientation = m_pxCamera != nullptr ? m_pxCamera->GetQuaternion() : Tavik_Quat();
    m_xAutoCameraTargetOrientation = orientation;
    m_fAutoCameraDuration = duration;
    m_xSavedCameraPositionOffset = s_xDefaultCameraPlayerOffset;
    m_xSavedCameraTargetOffset = s_xDefaultCameraTargetOffset;
    m_xAutoCameraTargetOffset = targetOffset;
    m_xAutoCameraPositionOffset = positionOffset;
    // Starts from its beginning even when a reset cleared a running one without stopping its clock.
    m_fAutoCameraTime = 0.0f;
    return true;
}

void KX_ClientActor_Player::StopAutoCamera() {
    // Clears the active flag, which lets SetAutoCameraOrient accept a new request, and rewinds the
    // clock. The saved offsets and orientations stay as they are until the next request overwrites
    // them.
    m_uPlayerFlags &= ~kFlagAutoCameraActive;
    m_fAutoCameraTime = 0.0f;
}
