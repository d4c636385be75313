/*
 * Runs a local player's character on the client: its creation, reset, frame update, drawing and
 * screen text. Create makes the object, which enters itself in s_xList and s_apxPlayers, and then
 * brings it to its starting state through Reset. Update settles first whether a kill move or a
 * focus object takes the frame over, then moves the player and runs the steps that depend on the
 * new position. Render and RenderLate share RenderInternal, while RenderPlayer draws the HUD,
 * death overlay and respawn text afterwards. The current camera is shared by all players, so each
 * entry point makes its own player's camera current first.
 */
#include "game/player/KX_ClientActor_Player.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds_Tolvo.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_PlayerSetupData.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_ClientEntity_FlakCannonEmplacement.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Lookspring.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"

namespace {

constexpr uint32_t kCheatFreezeMoves = 10;
constexpr uint32_t kCheatHideHUD = 15;
// The player's own screen layer.
constexpr const char* kDeathOverlayTexture = "\\specialfx\\deathoverlay.tga";
constexpr uint32_t kDeathOverlayResetGroup = 1;
constexpr float kDeathOverlayMaxAlpha = 160.0f;
// Viewing areas are fractions of the screen, and overlay quads are placed on this 640 by 480 grid:
// a view of width 0.5 becomes 320 units wide.
constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
constexpr uint32_t kRespawnTextFormat = 0x2045;
// Counts the terminating zero, so at most 127 characters are shown.
constexpr uint32_t kMaxRespawnText = 128;
// The largest whole count of seconds a respawn countdown shows (the largest float below 2^32).
constexpr float kMaxCountdownSeconds = 4294967040.0f;
// Looked up when a death overlay is first drawn and then shared by all local players; a negative
// value means not yet looked up.
int32_t s_iDeathOverlayTexture = -1;
// The sound set the player character speaks and steps with.
constexpr uint8_t kSoundVoices = 10;
// The horizontal speed at which the player's footsteps reach full volume.
constexpr float kFootstepReferenceSpeed = 5.0f;
// The primary animations the reset picks from.
constexpr uint32_t kAnimStandingIdle = 0;
constexpr uint32_t kAnimCrouchedIdle = 6;
// Attachments the chips and upgrades show.
constexpr uint32_t kAttachmentInventoryUpgrade = 0x3E23E419u;
constexpr uint32_t kAttachmentRadarUpgrade = 0x482E54ADu;
// Sniper breath: in between 3.0 and 3.5 s, out at 6.0 s.
constexpr float kBreathInStart = 3.0f;
// The in-breath may start anywhere in this half second, so a long frame that steps over 3.0 s
// exactly does not lose it.
constexpr float kBreathInEnd = 3.5f;
constexpr float kBreathPeriod = 6.0f;
constexpr Tavik_Sound_ID kSoundBreathIn = 1506;
constexpr Tavik_Sound_ID kSoundBreathOut = 1507;
// The camera's offsets: eye height in first person, and the spectator's view from behind and above.
const Tavik_Vector_3 kFirstPersonOffset(0.0f, -1.75f, 0.0f);
const Tavik_Vector_3 kSpectatorOffset(0.0f, -2.5f, -1.5f);

bool IsMenuLayerOpen() { return Tavik_MenuSystem::IsAnyCurrentLayers(); }

}  // namespace

Tavik_Hashed_List<KX_ClientActor_Player> KX_ClientActor_Player::s_xList(4);
// World y grows downwards, as the floor probe shows by adding to y to look below the player. A y
// of -1.75 is therefore 1.75 above the player's position.
const Tavik_Vector_3 KX_ClientActor_Player::s_xDefaultCameraTargetOffset(0.0f, -1.75f, 0.0f);
const Tavik_Vector_3 KX_ClientActor_Player::s_xDefaultCameraPlayerOffset(0.25f, -0.25f, -5.25f);
const Tavik_Vector_3 KX_ClientActor_Player::s_xGrenadeAimPlayerOffset(0.4f, -1.25f, -5.0f);
const float KX_ClientActor_Player::s_fHoloDecoyLifetime = 45.0f;
const float KX_ClientActor_Player::s_fHoloDecoyCooldownTime = 60.0f;
const float KX_ClientActor_Player::s_fCliffEdgeTestRange = 0.5f;
// Kept without gaps: the first s_uNumPlayers entries are set and the rest are null. A position
// here is not the local player index; use GetPlayerByIndex to find a player by that.
KX_ClientActor_Player* KX_ClientActor_Player::s_apxPlayers[kMaxLocalPlayers] = {};
uint32_t KX_ClientActor_Player::s_uNumPlayers = 0;

// ---- Creation and destruction ----------------------------------------------------------------------------

KX_ClientActor_Player* KX_ClientActor_Player::Create(uint32_t localPlayerIndex, uint32_t skinHash) {
    // Refuses an index out of range, a full table and an index that already has a player. Callers
    // must expect null, also when memory runs out.
    if (localPlayerIndex >= kMaxLocalPlayers || s_uNumPlayers >= kMaxLocalPlayers ||
        GetPlayerByIndex(localPlayerIndex) != nullptr) {
        return nullptr;
    }
    // A GUID waiting for the next client entity belongs to the message or record being turned into one,
    // not to a player made by the game; the player takes its own player GUID.
    const uint32_t waitingGuid = Tavik_Entity_System::NextClientGuid;
    Tavik_Entity_System::NextClientGuid = kGuidNone;
    KX_ClientActor_Player* const player = new (std::nothrow) KX_ClientActor_Player(localPlayerIndex, skinHash);
    // Put back before the null check, so the waiting GUID also survives a failed allocation.
    Tavik_Entity_System::NextClientGuid = waitingGuid;
    if (player == nullptr) {
        return nullptr;
    }
    player->InitialiseClientPlayer();
    return player;
}

// Builds the player in an order that matters: it is filed under its final GUID before the
// inventory, camera and weapon are made, as each of them is handed that GUID. The helpers are
// allocated without exceptions, so any of them can be null, and the rest of the class tests them
// before use.
KX_ClientActor_Player::KX_ClientActor_Player(uint32_t localPlayerIndex, uint32_t skinHash)
    : KX_ClientActor_Tolvo(kClassification), m_uLocalPlayerIndex(localPlayerIndex) {
    // The bases filed the object before the player part gave it its GUID.
    RefileUnderGuid(kGuidNone);
    m_uPrimaryAnim = kNoPrimaryAnim;
    m_uPlayerFlags = kInitialFlags;

    s_xList.AddToList(this);
    if (s_uNumPlayers < kMaxLocalPlayers) {
        s_apxPlayers[s_uNumPlayers++] = this;
    }
    SetSkin(skinHash);

    MakeCameraCurrent();
    {
        // The split-screen views are made by the cameras' first update, after the players: the engine
        // camera still shows the whole screen here, and its centre lies on the dividing line. The reticle
        // starts at the centre of the view this player's camera is about to get.
        const Tavik_ViewingArea area = KX_GameCamera::GetSplitScreenViewingArea(localPlayerIndex);
        // A view that starts at x 0.5 and is 0.5 wide puts the reticle at x 0.75.
        m_xAimPosition.Set(area.m_fX + 0.5f * area.m_fWidth, area.m_fY + 0.5f * area.m_fHeight);
    }

    // Borrowed from the settings and not deleted by the destructor. It can be null: the player
    // then starts with no carried salvage, and no key slot counts as pressed.
    m_pxProfile = KX_Settings::GetPlayerProfile(localPlayerIndex);
    m_pxInventory =
        new (std::nothrow) KX_Player_Dazidi(GetGuid(), m_pxProfile != nullptr ? m_pxProfile->m_uCarriedSalvage : 0);
    m_pxHUD = new (std::nothrow) KX_HUD(this);
    m_pxCamera = new (std::nothrow) KX_GameCamera(GetGuid(), localPlayerIndex);
    if (m_pxCamera != nullptr) {
        m_pxCamera->SetFirstPersonCameraOffset(kFirstPersonOffset);
        m_pxCamera->SetThirdPersonTargetOffset(s_xDefaultCameraTargetOffset);
        m_pxCamera->SetThirdPersonCameraOffset(s_xDefaultCameraPlayerOffset);
        m_uPlayerFlags |= kFlagCameraPlaced;
    }
    m_pxLookspring = new (std::nothrow) KX_Lookspring();

    SetupWeapon(kRifleWeaponId);
    SetupAttachments();
    SetupMoves();
    m_pxPlantMarker = new (std::nothrow) Tavik_Shape_Instance(kPlantMarkerShape);
    for (BiochipRecord& chip : m_axBiochips) {
        chip = BiochipRecord();
    }
    m_xLOSCache.Invalidate();
    // Shown once the server places it.
    SetInvisibleFlag(true);
}

// Frees the helpers the player owns, then takes him out of every place that could still lead to
// him: the player list, the local player table, the holographic set and the playing hologram
// sound.
KX_ClientActor_Player::~KX_ClientActor_Player() {
    delete m_pxHUD;
    delete m_pxCamera;
    delete m_pxLookspring;
    delete m_pxMovementSystem;
    delete m_pxPlantMarker;
    delete m_pxInventory;
    delete m_pxPosableAnimation;
    KX_Weapon::DestroyWeapon(m_pxStowedWeapon);
    s_xList.Remove(this);
    for (uint32_t position = 0; position < s_uNumPlayers; ++position) {
        if (s_apxPlayers[position] == this) {
            // Closes the gap so the table stays packed: with players A, B, C, deleting A leaves B,
            // C, null and a count of 2. The others keep their order.
            for (uint32_t later = position + 1; later < s_uNumPlayers; ++later) {
                s_apxPlayers[later - 1] = s_apxPlayers[later];
            }
            s_apxPlayers[--s_uNumPlayers] = nullptr;
            break;
        }
    }
    if (KX_Special_Skin_Renderer::IsEntityHolographic(GetGuid())) {
        KX_Special_Skin_Renderer::RemoveHolographicEntity(GetGuid());
    }
    // A handle of -1 means no sound is playing, here and in Reset.
    if (m_iHoloSoundHandle != -1) {
        Tavik_Sound_System::DestroySound(m_iHoloSoundHandle);
        m_iHoloSoundHandle = -1;
    }
    EndChipDialogue();
}

// Moves the object within each hashed list that filed it under the old GUID. A list left out would
// keep it under the old key, and a search by the new GUID would miss it there. If a base class
// gains another list keyed by GUID, it has to be added here.
void KX_ClientActor_Player::RefileUnderGuid(uint32_t previousGuid) {
    const uint32_t guid = GetGuid();
    if (guid == previousGuid) {
        return;
    }
    const KX_ClientActor_Player* const self = this;
    Tavik_Entity_Renderable::s_xList.GetHashed().Rekey(self, previousGuid);
    Tavik_ClientEntity_PhysicalObject::s_xList.Rekey(self, previousGuid);
    KX_ClientEntity_HittableObject::s_xList.Rekey(self, previousGuid);
    KX_ClientEntity_PhysicalObject::s_xList.Rekey(self, previousGuid);
    KX_ClientEntity_UsableObject::s_xList.Rekey(self, previousGuid);
    KX_ClientEntity_Actor::s_xList.Rekey(self, previousGuid);
    KX_ClientActor_Human::s_xList.Rekey(self, previousGuid);
    KX_ClientActor_Tolvo::s_xList.Rekey(self, previousGuid);
    KX_Weapon::s_xAutoAimTargetList.Rekey(self, previousGuid);
    KX_Weapon_GrenadeLauncher::s_xGrenadeLauncherTargetList.Rekey(self, previousGuid);
    KX_HUD_Radar::s_xRadarList.Rekey(self, previousGuid);
    s_xKillMoveTargetList.Rekey(self, previousGuid);
    // Nothing hangs on the body yet: the attachment system is made again for the final owner.
    if (m_pxAttachments != nullptr && m_pxAttachments->GetAttachmentCount() == 0) {
        // If this allocation fails the pointer is null, which SetupAttachments accepts by leaving
        // out the player's own attachment steps.
        delete m_pxAttachments;
        m_pxAttachments = new (std::nothrow) KX_Actor_Attachment_System(guid);
    }
}

// Gives a new player his starting state. In multiplayer he begins dead and unseen, with the camera
// spectating.
void KX_ClientActor_Player::InitialiseClientPlayer() {
    const bool multiplayer = KX_Settings::IsMultiplayerGameType();
    // Done only on a client that is not also the server. The character and underslung choices come
    // from the local profile, so without one the record keeps its defaults.
    if (multiplayer && !Tavik_Network::s_bServer) {
        KX_PlayerInfo* const info = KX_MP_Scoring::Client_CreatePlayer(GetGuid());
        if (info != nullptr && m_pxProfile != nullptr) {
            info->m_eCharacter = m_pxProfile->m_eMPCharacter;
            info->m_eUnderslungType = m_pxProfile->m_eMPUnderslungType;
        }
    }
    Reset();
    SetupSound();
    if (multiplayer) {
        // Has to come after Reset, which puts the player in the normal state, shows him and clears
        // the dead flag. The other way round, he would start the match alive.
        EnterState(KX_PLAYER_STATE_DEAD);
        SetInvisibleFlag(true);
        SetActorFlag(kFlagDead, true);
        m_fMaxHealth = kMultiplayerMaxHealth;
        m_fHealth = 0.0f;
        m_fPreviousHealth = 0.0f;
        if (m_pxCamera != nullptr) {
            m_pxCamera->SetMode(KX_GameCamera::MODE_SPECTATOR);
            // The spectator's view from behind and above goes in through the first-person offset;
            // the next Reset puts the eye height back.
            m_pxCamera->SetFirstPersonCameraOffset(kSpectatorOffset);
        }
    }
}

// Brings the existing object back to its starting state rather than making a new one, so pointers
// to the player and his GUID stay good. It is used for a new player as well as for a restart, so
// it must cope with helpers that do not exist yet.
void KX_ClientActor_Player::Reset() {
    // A kill move still playing (a round restarted, a checkpoint reloaded) ends without its end: its
    // victim goes with the level being reset, and the player starts afresh.
    if (m_pxKillMove != nullptr) {
        m_pxKillMove->Abandon();
        m_pxKillMove = nullptr;
    }
    EnterState(KX_PLAYER_STATE_NORMAL);
    if (m_pxMovementSystem != nullptr) {
        m_pxMovementSystem->Reset();
    }
    if (m_pxHUD != nullptr) {
        m_pxHUD->Reset();
    }
    if (m_pxInventory != nullptr) {
        m_pxInventory->Reset(m_pxProfile != nullptr ? m_pxProfile->m_uCarriedSalvage : 0);
    }

    for (BiochipRecord& chip : m_axBiochips) {
        chip = BiochipRecord();
    }
    KX_Weapon::DestroyWeapon(m_pxStowedWeapon);
    // Cleared because SetupAttachments, called further down, dresses any stowed weapon it finds
    // and would otherwise touch the one just destroyed.
    m_pxStowedWeapon = nullptr;
    SetupWeapon(kRifleWeaponId);

    if (m_uParentDynamicsGUID != kGuidNone) {
        // The player leaves the parent's dynamics system before his body is released. With the
        // GUID cleared, GetCurrentPosition answers with m_xPlayerPosition again.
        KX_Dynamics::RemoveFromIndependentDynamicsSystem(m_uParentDynamicsGUID, GetGuid());
        m_uParentDynamicsGUID = kGuidNone;
    }
    m_ucParentInsertPending = 0;
    if (m_pxClientBody != nullptr) {
        Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxClientBody);
        m_pxClientBody = nullptr;
    }
    // A restart empties the dynamics pool right after this reset, and the character outlives it: a pod
    // landing at that moment must not keep its block past the pool's reset.
    ReleaseDropPodCollision();
    ResetSFX(false);

    if (m_pxCamera != nullptr) {
        // Shut down first and then set up again, so the offsets, mode, target and zoom below are
        // the ones that last. In multiplayer, InitialiseClientPlayer changes the mode and offset
        // once more for a new player.
        m_pxCamera->Shutdown();
        m_pxCamera->SetFirstPersonCameraOffset(kFirstPersonOffset);
        m_pxCamera->SetThirdPersonTargetOffset(s_xDefaultCameraTargetOffset);
        m_pxCamera->SetThirdPersonCameraOffset(s_xDefaultCameraPlayerOffset);
        m_pxCamera->SetMode(KX_GameCamera::MODE_AIM);
        m_pxCamera->SetTargetGUID(GetGuid());
        m_pxCamera->SetZoom(1.0f);
    }

    // A focus of zero length means there is none: UpdateSpectating then ignores the key for the
    // next player.
    m_xRespawnFocus = Tavik_Vector_3();
    if (m_pxLookspring != nullptr) {
        m_pxLookspring->Reset();
    }
    m_usPendingCommandBits = 0;
    m_uAllowedControls = kAllControls;
    m_uKillMoveTargetGUID = kGuidNone;
    m_uKillMoveKind = 0;
    m_xKillMovePosition = Tavik_Vector_3();
    m_xKillMoveOrientation = Tavik_Matrix_3x3();
    SetInvisibleFlag(false);

    SetHumanFlag(kHumanFlagCrouched, false);
    SetActorFlag(kFlagDead, false);
    // No wall found: the record says so too, not the all-zero record of a character that never probed.
    m_uWallFlags &= ~(kWallFlagHugging | kWallFlagFound);
    m_xWallData = WallData();
    SetTakeFocusObject(kGuidNone);
    m_uMeleeTargetGUID = kGuidNone;
    m_uTurretGUID = kGuidNone;
    m_ucLeftWallEdge = 0;
    m_ucRightWallEdge = 0;
    m_ucSniperZoomIndex = 1;
    m_fMaxHealth = kInitialMaxHealth;
    // The camera placed bit is among those cleared: the camera control puts the camera behind the
    // player again.
    m_uPlayerFlags = (m_uPlayerFlags & ~kFlagsClearedByReset) | kInitialFlags;
    m_fReportedHealth = 0.0f;
    m_fForwardSpeed = 0.0f;
    m_fThrowSpeed = kGrenadeThrowSpeed;
    m_uHoloDecoyMode = kDecoyModeNone;
    m_uSelectedGrenadeType = kDefaultGrenadeType;
    m_fHoloDecoyTimeLeft = s_fHoloDecoyLifetime;
    m_fHoloDecoyCooldown = 0.0f;
    m_fHealthPackCooldown = 0.0f;
    m_uSavedWord = 0;
    m_uFrameParity = 1;
    m_xAutoCameraStartOrientation = Tavik_Quat();
    m_xAutoCameraTargetOrientation = Tavik_Quat();
    m_xAutoCameraTargetOffset = Tavik_Vector_3();
    m_xAutoCameraPositionOffset = Tavik_Vector_3();
    m_xSavedCameraPositionOffset = Tavik_Vector_3();
    m_xSavedCameraTargetOffset = Tavik_Vector_3();
    m_fAutoCameraDuration = 1.0f;
    m_afSniperSway[0] = 0.0f;
    m_afSniperSway[1] = 0.0f;
    m_xAimPoint = Tavik_Vector_3();
    m_xAimNormal = Tavik_Vector_3(0.0f, 1.0f, 0.0f);
    m_fRenderAlpha = 1.0f;
    m_fRespawnWait = 0.0f;
    // Mode 0 also keeps UpdateSpectating from switching the view before a respawn answer has come
    // in.
    m_uRespawnMode = 0;
    m_uSpectatedPlayerGUID = kGuidNone;

    // Both chips are shown first, and SetupAttachments below hides again, in single player, those
    // the player does not carry. After that call, these two lines would undo its work.
    if (m_pxAttachments != nullptr) {
        m_pxAttachments->HideAttachment(KX_NameID::kZoru, false);
        m_pxAttachments->HideAttachment(KX_NameID::kDazidi, false);
    }
    SetupAttachments();
    SetPrimaryAnim(IsCrouched() ? kAnimCrouchedIdle : kAnimStandingIdle, true, false, 0.0f);
    if (GetHealth() <= 0.0f) {
        SetRagdollAlpha(1.0f);
    }

    if (m_iHoloSoundHandle != -1) {
        Tavik_Sound_System::DestroySound(m_iHoloSoundHandle);
        m_iHoloSoundHandle = -1;
    }
    m_xLOSCache.Invalidate();
    m_fWeakPointLockTime = 0.0f;
    m_uWeakPointTargetGUID = kGuidNone;
    m_uWeakPointIndex = 0;
    m_xWeakPointOffset = Tavik_Vector_3();
    Tavik_Rumble_System::StopAllRumbling();
    // Runs last, so the values it takes from the setup data are not overwritten by the defaults
    // above.
    KX_PlayerSetupData::InitialiseFromSetupData(this);
}

// Moves every holder of the player's place together: the entity, the movement system, the physics
// body, the stored position and the camera. Were one left out, the next frame could carry on from
// the old place.
void KX_ClientActor_Player::TeleportTo(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    StopHugging();
    KX_ClientActor_Tolvo::TeleportTo(position, orientation);
    if (m_pxMovementSystem != nullptr) {
        m_pxMovementSystem->Reset();
    }
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->SetPosition(position);
        m_pxClientBody->SetOrientation(orientation);
        // Both are cleared because GetCurrentVelocity adds them up; either one left over would
        // keep the player moving after the jump.
        m_pxClientBody->SetLinVelocity(Tavik_Vector_3());
        m_pxClientBody->SetLinImpulse(Tavik_Vector_3());
        m_pxClientBody->ResetMovement();
    }
    m_xPlayerPosition = position;
    m_xPlayerOrientation = orientation;
    m_fForwardSpeed = 0.0f;
    UpdatePositionAndOrientation();
    m_uPlayerFlags |= kFlagCameraPlaced;
    if (m_pxCamera != nullptr) {
        // Restarted before it is turned, so the new facing is not lost. The orientation matrix is
        // then rebuilt from the quaternion just set.
        m_pxCamera->Restart();
        Tavik_Quat facing;
        facing.FromMatrix(orientation);
        m_pxCamera->SetQuaternion(facing, false);
        m_pxCamera->RegenerateOrientationMatrix();
    }
    // The chosen object belongs to the old place, so it is dropped together with any use request
    // still waiting.
    m_uSelectedUsableGUID = kGuidNone;
    m_uPlayerFlags |= kFlagSendReliably;
    m_uPlayerFlags &= ~kFlagUseRequested;
}

// Without a parent dynamics system the stored position counts, even when a body exists. Inside one
// the body knows best, and the entity's own position is the fallback when there is no body.
Tavik_Vector_3 KX_ClientActor_Player::GetCurrentPosition() const {
    if (m_uParentDynamicsGUID == kGuidNone) {
        return m_xPlayerPosition;
    }
    if (m_pxClientBody != nullptr) {
        return m_pxClientBody->GetPosition();
    }
    return Tavik_Entity_Renderable::GetCurrentPosition();
}

void KX_ClientActor_Player::GetCurrentVelocity(Tavik_Vector_3& velocity) const {
    if (m_pxClientBody == nullptr) {
        Tavik_Entity_Renderable::GetCurrentVelocity(velocity);
        return;
    }
    // Movement can sit in either part: a velocity of 3 along x with an impulse of 1 along x
    // reports 4.
    velocity = m_pxClientBody->GetLinVelocity() + m_pxClientBody->GetLinImpulse();
}

void KX_ClientActor_Player::SetupSound() {
    // Kept once made, so a second call only sets the values below again.
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_Tolvo(kSoundVoices));
    }
    // Gives null both for a failed allocation and for a sound set of another type; in either case
    // there is nothing to set.
    auto* const sounds = dynamic_cast<KX_ClientActor_Sounds_Tolvo*>(GetSounds());
    if (sounds == nullptr) {
        return;
    }
    // Footsteps reach full volume at a run, not at walking pace; running and quiet are the movement
    // update's to set each frame.
    sounds->SetReferenceSpeed(kFootstepReferenceSpeed);
    sounds->SetMovementFlag(KX_ClientActor_Sounds_Tolvo::kMovementRunning, false);
    sounds->SetMovementFlag(KX_ClientActor_Sounds_Tolvo::kMovementQuiet, false);
}

void KX_ClientActor_Player::SetupAttachments() {
    KX_ClientActor_Tolvo::SetupAttachments();
    if (m_pxAttachments == nullptr) {
        return;
    }
    // Only single player hides the chips that are not carried; in multiplayer their attachments
    // are left as they are.
    if (!KX_Settings::IsMultiplayerGameType()) {
        if (!IsCarryingChip(KX_BIOCHIP_ZORU)) {
            m_pxAttachments->HideAttachment(KX_NameID::kZoru, true);
        }
        if (!IsCarryingChip(KX_BIOCHIP_DAZIDI)) {
            m_pxAttachments->HideAttachment(KX_NameID::kDazidi, true);
        }
    }
    // A rifle carried on the back is dressed again on the fresh attachments.
    if (m_pxStowedWeapon != nullptr &&
        (m_pxStowedWeapon->GetType() == kRifleWeaponId || m_pxStowedWeapon->GetType() == kRifleSniperWeaponId)) {
        // The cast relies on the type test just above: both rifle types are handled as
        // KX_Weapon_Dodeza here and in Update.
        static_cast<KX_Weapon_Dodeza*>(m_pxStowedWeapon)->SetupStowedAttachment();
    }
    const uint32_t guid = GetGuid();
    // Hidden at level 0 and shown from level 1 on; the radar attachment follows the same rule.
    m_pxAttachments->HideAttachment(kAttachmentInventoryUpgrade,
                                    KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(2, 0, guid) < 1);
    m_pxAttachments->HideAttachment(kAttachmentRadarUpgrade,
                                    KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(0, 0, guid) < 1);
}

// Replaces the weapon in hand; the stowed one is not touched. If the new weapon cannot be made,
// m_pxWeapon is null and the animation state stays as it was, which is why users of the weapon
// test it first.
void KX_ClientActor_Player::SetupWeapon(uint32_t weaponId) {
    KX_Weapon::DestroyWeapon(m_pxWeapon);
    m_pxWeapon = KX_Weapon::CreateClientWeapon(weaponId, GetGuid());
    if (m_pxWeapon != nullptr) {
        ChangeAnimState(m_pxWeapon->GetAnimState(false));
    }
}

// ---- The frame ---------------------------------------------------------------------------------------------

void KX_ClientActor_Player::MakeCameraCurrent() const {
    if (Tavik_Camera::s_uCameraIndex != m_uLocalPlayerIndex) {
        Tavik_Camera::SetCurrentCamera(m_uLocalPlayerIndex);
    }
}

// One frame of the local player. The order is the point: timers and take-overs first, then walls
// and movement, then the steps that search from the new position, and last the actor's own update
// and the HUD.
void KX_ClientActor_Player::Update() {
    // Set for the length of this call. Each way out has to clear it, the two early returns
    // included; a new early return must do the same.
    m_uPlayerFlags |= kFlagInsideUpdate;
    MakeCameraCurrent();
    const float timeStep = Tavik_Timers::GetGameTimeSlice();

    // The character's own cutscene (a kill move) moves it while it runs; everything else waits for it.
    if (m_pxKillMove != nullptr) {
        if (m_pxKillMove->IsPlaying()) {
            m_pxKillMove->Update(-1.0f);
            UpdateClientSounds();
            m_uPlayerFlags &= ~kFlagInsideUpdate;
            return;
        }
        // Only let go, not deleted. The frame in which the move is found finished goes on as a
        // normal one.
        m_pxKillMove = nullptr;
    }
    // The local player's frame replaces the player character's, so it runs that frame's drop pod step
    // itself: the pod's collision is placed before the body moves and the passenger wears the skin in use.
    UpdateDropPod();

    for (BiochipRecord& chip : m_axBiochips) {
        // Stops at zero: 0.02 s left and a step of 0.033 s give 0, not a negative time. As this
        // comes before the focus test, chips also recover while another object holds the focus,
        // but not during a kill move.
        chip.m_fDisabledTime = chip.m_fDisabledTime - timeStep > 0.0f ? chip.m_fDisabledTime - timeStep : 0.0f;
    }

    // While the player is bound to another object, that object's update stands in for the rest of
    // his frame. If the GUID no longer leads to an entity, the normal frame runs instead.
    if (GetTakeFocusObject() != kGuidNone) {
        if (Tavik_Entity_Client* const focus = Tavik_Entity_Client::s_xList.FindObject(GetTakeFocusObject())) {
            focus->Update();
            m_uPlayerFlags &= ~kFlagInsideUpdate;
            return;
        }
    }

    UpdateChipDialogue();
    if (m_pxInventory != nullptr) {
        m_pxInventory->Update();
    }
    // A move in progress keeps the wall data it started with, so the walls are not probed again
    // until it ends.
    if (m_pxMovementSystem == nullptr || !m_pxMovementSystem->IsMoveInProgress()) {
        DetectWalls(nullptr);
    }
    const bool highPriorityHint = m_pxHUD != nullptr && m_pxHUD->IsHighPriorityHintDisplayed();
    // Movement stands still for a dead player, a high-priority hint, the freeze cheat, the aiming
    // of grenades or mines and a running plant. The steps after it still run.
    if (m_pxMovementSystem != nullptr && GetHealth() > 0.0f && !highPriorityHint &&
        !KX_CheatSystem::IsCheatActive(kCheatFreezeMoves) && m_ePlayerState != KX_PLAYER_STATE_AIMING_GRENADE &&
        m_ePlayerState != KX_PLAYER_STATE_AIMING_MINES && !TestPlayerFlag(kFlagDodezaPlantInProgress)) {
        m_pxMovementSystem->Update();
    }

    // These follow the movement so that the searches for usable objects, victims and melee targets
    // start from this frame's position, not the last one's.
    UpdateWallHugging();
    UpdatePositionAndOrientation();
    UpdateUsableObjects();
    UpdateKillMoveVictims();
    UpdateMeleeAttackTarget();
    UpdateCrouching();

    if (m_ePlayerState == KX_PLAYER_STATE_PLANTING_DODEZA) {
        // Planting needs the plain rifle in hand; any other weapon, the sniper version included,
        // ends the state.
        if (m_pxWeapon == nullptr || m_pxWeapon->GetType() != kRifleWeaponId) {
            EnterState(KX_PLAYER_STATE_NORMAL);
        } else if (!TestPlayerFlag(kFlagDodezaPlantInProgress)) {
            bool valid = false;
            // The spot follows the player each frame until the plant begins and then stays fixed,
            // as this branch is skipped while the plant is in progress.
            GetDodezaPlantPos(m_xDodezaPlantSpot, &valid);
            // The marker's shape is set only when the answer changes, not on every frame.
            if (valid != TestPlayerFlag(kFlagDodezaPlantSpotValid)) {
                SetPlayerFlag(kFlagDodezaPlantSpotValid, valid);
                if (m_pxPlantMarker != nullptr) {
                    m_pxPlantMarker->SetShape(valid ? kPlantMarkerShapeValid : kPlantMarkerShape);
                }
            }
        }
    }

    UpdateHoloDecoy();
    UpdateHints();
    UpdateMines();
    UpdateHealthPackTimer();

    if (!TestPlayerFlag(kFlagMainBarrelSelected)) {
        const uint32_t type = m_pxWeapon != nullptr ? m_pxWeapon->GetType() : 0;
        const bool rifle = type == kRifleWeaponId || type == kRifleSniperWeaponId;
        // Null unless the weapon is one of the rifles. The test at the end asks for !rifle first,
        // so the null pointer is not followed.
        const KX_Weapon_Dodeza* const dodeza = rifle ? static_cast<const KX_Weapon_Dodeza*>(m_pxWeapon) : nullptr;
        const uint32_t pending = rifle ? dodeza->GetRequestedUnderslung() : 0u;
        // A request counts only for the plain rifle, and only if it names something: 0 and
        // kNoRequest both mean nothing is coming.
        const bool requested = type == kRifleWeaponId && pending != KX_Weapon_Dodeza::kNoRequest && pending != 0;
        // Falls back to the main barrel when there is no rifle, or when the rifle has no
        // underslung weapon and none is on its way. A pending request holds the selection while
        // the weapon is being made.
        if (!rifle || (dodeza->GetUnderslungWeapon() == nullptr && !requested)) {
            m_uPlayerFlags |= kFlagMainBarrelSelected;
        }
    }

    UpdateTimeOffFloor();

    if (m_fWeakPointLockTime > 0.0f) {
        m_fWeakPointLockTime -= timeStep;
        // When the lock runs out the whole record goes at once, so no index or offset is left
        // without its target.
        if (m_fWeakPointLockTime <= 0.0f) {
            m_fWeakPointLockTime = 0.0f;
            m_uWeakPointTargetGUID = kGuidNone;
            m_uWeakPointIndex = 0;
            m_xWeakPointOffset = Tavik_Vector_3();
        }
    }

    // Goes straight to KX_ClientEntity_Actor, so KX_ClientActor_Tolvo's own Update does not run. A
    // step that is added there must be called from here too if the local player needs it.
    KX_ClientEntity_Actor::Update();
    if (m_pxHUD != nullptr) {
        m_pxHUD->Update();
    }

    if (m_ePlayerState == KX_PLAYER_STATE_SNIPING) {
        if (m_pxWeapon != nullptr && (m_pxWeapon->IsHolstering() || m_pxWeapon->IsHolstered())) {
            EnterState(KX_PLAYER_STATE_NORMAL);
        }
        UpdateSniperBreath(timeStep);
    }

    if (m_ePlayerState == KX_PLAYER_STATE_PLANTING_DODEZA && !TestPlayerFlag(kFlagDodezaPlantInProgress) &&
        m_pxCamera != nullptr) {
        // The plant marker faces the way the camera looks. Once the plant has begun the yaw is
        // held, like the spot.
        m_fYaw = ToEuler(m_pxCamera->GetOrientation()).y;
    }

    if (KX_Settings::IsMultiplayerGameType() && GetHealth() <= 0.0f) {
        UpdateSpectating();
    }

    m_uFrameParity ^= 1u;
    m_uPlayerFlags &= ~kFlagInsideUpdate;
}

void KX_ClientActor_Player::UpdateSniperBreath(float timeStep) {
    // Time runs on under a cutscene camera, but the sounds are held back, so the rhythm carries on
    // silently.
    m_fSniperBreathTime += timeStep;
    KX_ClientActor_Sounds* const sounds = GetSounds();
    if (sounds == nullptr) {
        return;
    }
    const bool cutsceneCamera = Tavik_Render::s_bCutsceneHasCameraControl;
    if (m_fSniperBreathTime >= kBreathInStart && m_fSniperBreathTime <= kBreathInEnd) {
        // The window lasts many frames; this test keeps the sound from being started again on each
        // of them while it plays.
        if (!sounds->GeneralSoundIsPlaying(kSoundBreathIn) && !cutsceneCamera) {
            sounds->PlayGeneralSound2D(kSoundBreathIn, 1.0f, false, 1.0f);
        }
    } else if (m_fSniperBreathTime > kBreathPeriod) {
        if (!cutsceneCamera) {
            sounds->PlayGeneralSound2D(kSoundBreathOut, 1.0f, false, 1.0f);
        }
        // Back to zero rather than less one period, so the cycle is 6.0 s plus whatever the last
        // frame ran over.
        m_fSniperBreathTime = 0.0f;
    }
}

void KX_ClientActor_Player::UpdateSpectating() {
    // The view changes only for a player with a respawn focus and a respawn mode, with no menu
    // open, on the frame the key goes down.
    if (m_xRespawnFocus.LengthSquared() < 1.0e-6f || m_uRespawnMode == 0 || IsMenuLayerOpen() ||
        !IsKeySlotPressed(kSlotNextSpectated)) {
        return;
    }
    // Sorted by ID before the step, so that repeated presses go through the players in a steady
    // order and not in one that shifts with the score.
    KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_ID);
    const uint32_t next = KX_MP_Scoring::GetNextPlayer(m_uSpectatedPlayerGUID, true);
    // With no one else to watch, the present view is kept.
    if (next != kGuidNone && m_pxCamera != nullptr) {
        m_uSpectatedPlayerGUID = next;
        m_pxCamera->SetTargetGUID(next);
        m_pxCamera->SetMode(KX_GameCamera::MODE_SPECTATOR);
    }
}

// True only in the frame the key goes down: a held key has a previous value other than zero and
// gives false. Both the slot and the key it holds are checked against their ranges, since each is
// used as an array index.
bool KX_ClientActor_Player::IsKeySlotPressed(uint32_t slot) const {
    if (m_pxProfile == nullptr || slot >= KX_PlayerKeyConfig::kNumSlots) {
        return false;
    }
    const uint32_t key = m_pxProfile->GetKeyConfig().m_auKeys[slot];
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] != 0 && Tavik_UserInput::PreviousInput[key] == 0;
}

bool KX_ClientActor_Player::IsInContactWithFloor() const {
    Tavik_Dynamic_Object* const body = m_pxClientBody;
    if (body == nullptr) {
        // Without a body nothing can say otherwise, so the player counts as standing.
        return true;
    }
    // An active body is judged by its contact flags. These include the previous contact, so a
    // single frame without touch need not count as leaving the floor.
    if (!body->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) {
        return body->HasFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT | Tavik_Dynamic_Object::FLAG_ON_FLOOR |
                              Tavik_Dynamic_Object::FLAG_PREVIOUS_FLOOR_CONTACT);
    }
    // An inactive body's contact flags are stale: they are cleared and a box just below decides.
    body->SetAllInContactWithFloorFlags(false);
    const Tavik_Collision_Object* const shape = body->GetCollisionObject();
    if (shape == nullptr) {
        return true;
    }
    Tavik_Vector_3 below = GetCurrentPosition();
    below.y += kFloorProbeDepth;
    // If the body's box cannot be placed a little lower, something is holding it up, and that
    // counts as floor.
    return !Tavik_Dynamics_System::CanPlaceBoxAt(below, *shape, body->GetRawHandle());
}

void KX_ClientActor_Player::UpdateHealthPackTimer() {
    if (m_fHealthPackCooldown <= 0.0f) {
        return;
    }
    const float left = m_fHealthPackCooldown - Tavik_Timers::GetGameTimeSlice();
    // Held between zero and the ceiling, so a cooldown that was set too high drops to the ceiling
    // on the next frame instead of counting down from there.
    m_fHealthPackCooldown = left < 0.0f ? 0.0f : (left > kHealthPackCooldownCeiling ? kHealthPackCooldownCeiling : left);
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

void KX_ClientActor_Player::Render() {
    if (m_pxKillMove != nullptr) {
        m_pxKillMove->Render();
    }
    SetActorFlag(kFlagScaleAnimBySpeed, false);
    if (KX_Settings::IsMultiplayerGameType()) {
        RenderDropPod();
    }
    if (m_ePlayerState == KX_PLAYER_STATE_SNIPING && m_pxCamera != nullptr) {
        // The sniper's own camera is told to look past his body; RenderInternal reads this back to
        // flag the body as the camera's target.
        m_pxCamera->SetEntityToIgnore(GetGuid());
    }
    // Only a fully opaque player who is no decoy is drawn here. A see-through one waits for
    // RenderLate.
    if (m_fRenderAlpha == 1.0f && !IsHoloDecoy()) {
        RenderInternal(false);
    }
    if (m_ePlayerState == KX_PLAYER_STATE_PLANTING_DODEZA && m_pxPlantMarker != nullptr) {
        m_pxPlantMarker->SetNewPosAndOri(m_xDodezaPlantSpot, FromEuler(Tavik_Euler_3(0.0f, m_fYaw, 0.0f)));
        // Drawn with the bit of one camera only, so other views do not show where this player
        // means to plant.
        m_pxPlantMarker->Render(Tavik_Camera::s_ucCameraIndexBitFlag);
    }
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->Render();
    }
}

void KX_ClientActor_Player::RenderLate() { RenderInternal(true); }

// Draws the body for the early and the late pass. In split screen the other views get a posed
// copy, while the player's own view gets the real animation; this way his camera can look past the
// body without removing it from the other screens.
void KX_ClientActor_Player::RenderInternal(bool late) {
    // A flak cannon's gunner is not drawn: his view's late pass is the cannon's own.
    if (late && GetTakeFocusObject() != kGuidNone) {
        // Covers a missing focus object and one that is no flak cannon alike: both give null, and
        // the body is drawn as usual.
        if (auto* const flak = dynamic_cast<KX_ClientEntity_FlakCannonEmplacement*>(
                Tavik_Entity_Client::s_xList.FindObject(GetTakeFocusObject()))) {
            if (!KX_Special_Skin_Renderer::s_bRenderDepthOnly) {
                MakeCameraCurrent();
                flak->RenderLate();
            }
            return;
        }
    }
    if (IsInvisible() || ShouldBeInvisibleDueToCutscene()) {
        return;
    }
    uint32_t renderFlags = (GetStateFlags() & 0x80) != 0 ? kRenderPhysicalFlag : 0;
    const bool seeThrough = m_fRenderAlpha < 1.0f || IsHoloDecoy();

    MakeCameraCurrent();
    // Remembered because the copy changes it just below; it is put back before the real body is
    // drawn.
    const uint32_t ignored =
        Tavik_Camera::s_pxCurrentCamera != nullptr ? Tavik_Camera::s_pxCurrentCamera->m_uEntityToIgnore : 0;
    if (Tavik_Camera::s_iNumberOfCameras > 1 && m_pxPosableAnimation != nullptr && m_pxAnimation != nullptr) {
        // The other views see a copy of the pose, so the player's own view may look past the body.
        Tavik_Camera::SetEntityToIgnore(GetGuid());
        m_pxPosableAnimation->Copy(m_pxAnimation, true, true, true);
        // Picks one pass for the copy: an opaque one goes in the early pass, a see-through one in
        // the late pass. At alpha 0.5, the early pass compares false with true and skips, while
        // the late pass matches and draws at 0.5.
        if (late == seeThrough) {
            m_pxPosableAnimation->SetAlpha(late ? m_fRenderAlpha : 1.0f, true);
            m_pxPosableAnimation->Update(GetCurrentPosition(), m_xBodyOrientation, -1.0f, renderFlags);
        }
    }

    // The body itself, for the player's own camera only.
    Tavik_Hierarchy_System::s_bJustRenderForCurCam = true;
    // Done again because drawing the copy can leave another view's camera current, and the ignored
    // entity must be restored on this player's own.
    MakeCameraCurrent();
    Tavik_Camera::SetEntityToIgnore(ignored);
    if (m_pxCamera != nullptr && m_pxCamera->GetEntityToIgnore() == GetGuid()) {
        renderFlags |= kRenderCameraTarget;
    }
    if (m_pxAnimation != nullptr) {
        if (late) {
            // The two fades multiply: 0.5 for the weapon view and 0.5 for the player draw the body
            // at 0.25.
            m_pxAnimation->SetAlpha(m_fWeaponRenderAlpha * m_fRenderAlpha, true);
            m_pxAnimation->Update(GetCurrentPosition(), m_xBodyOrientation, -1.0f, renderFlags);
        } else if (m_fWeaponRenderAlpha >= 1.0f && m_fRenderAlpha >= 1.0f && !IsHoloDecoy()) {
            m_pxAnimation->SetAlpha(1.0f, true);
            m_pxAnimation->Update(GetCurrentPosition(), m_xBodyOrientation, -1.0f, renderFlags);
        }
    }
    // Shared by everything the hierarchy system draws. Left on, it would keep later objects to a
    // single view.
    Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
}

// Returns -1 when there is nothing to say. A camera already in respawn mode wins over the answer
// held in m_uRespawnMode.
int32_t KX_ClientActor_Player::GetRespawnTextID() const {
    if (m_pxCamera != nullptr && m_pxCamera->GetMode() == KX_GameCamera::MODE_RESPAWN) {
        return kTextRespawning;
    }
    // The answer's code is the rules' own: a player whose team has used up its lives is told so (he may
    // watch the others meanwhile), and a level that is over says nothing of a respawn.
    switch (m_uRespawnMode) {
        case KX_GameRules::RESPAWN_WITH_WAVE: return m_fRespawnWait > 0.0f ? kTextRespawnCountdown : -1;
        case KX_GameRules::RESPAWN_NO_LIVES: return kTextNoLivesLeft;
        default: return -1;
    }
}

// Fills the first %d with the seconds and returns the length without the terminating zero. The
// pattern "In %d s" with 12 gives "In 12 s"; with a capacity of 4 it is cut to "In ". A null
// pattern gives an empty text.
uint32_t KX_ClientActor_Player::FormatRespawnCountdown(const char16_t* pattern, uint32_t seconds, char16_t* text,
                                                       uint32_t capacity) {
    if (text == nullptr || capacity == 0) {
        return 0;
    }
    uint32_t length = 0;
    const auto append = [&](char16_t character) {
        // Keeps one place free for the terminator; characters beyond that are dropped without a
        // sign.
        if (length + 1 < capacity) {
            text[length++] = character;
        }
    };
    // The text comes from the language data: only its one number placeholder is filled; everything
    // else, other % sequences included, is copied as it stands.
    bool filled = false;
    for (const char16_t* cursor = pattern; cursor != nullptr && *cursor != 0; ++cursor) {
        // Looking one character ahead stays inside the text: the first is not zero, so the second
        // is at worst the terminator.
        if (!filled && cursor[0] == u'%' && cursor[1] == u'd') {
            // Ten places hold the largest 32-bit count, 4294967295.
            char16_t digits[10];
            uint32_t count = 0;
            uint32_t value = seconds;
            // The test comes at the end so that 0 still gives one digit. Digits arrive lowest
            // first: 12 is stored as 2, 1 and read out backwards below.
            do {
                digits[count++] = static_cast<char16_t>(u'0' + value % 10);
                value /= 10;
            } while (value != 0 && count < 10);
            while (count > 0) {
                append(digits[--count]);
            }
            filled = true;
            // Steps onto the d; the loop's own step then moves past it.
            ++cursor;
            continue;
        }
        append(*cursor);
    }
    text[length] = 0;
    return length;
}

// Draws what lies over this player's view: the HUD, the death overlay, the respawn text and, for
// one player, the shared objective. It also runs down the overlay time and the respawn wait, so it
// should be called once per frame.
void KX_ClientActor_Player::RenderPlayer() {
    MakeCameraCurrent();
    // Both switches are shared by all drawing and are turned off again before the respawn text. An
    // early return between the two places would leave them on.
    Tavik_Hierarchy_System::s_bJustRenderForCurCam = true;
    Tavik_Hierarchy_System::s_bNoCulling = true;
    Tavik_Render::Platform_ApplyCameraSettings();
    const bool menuOpen = IsMenuLayerOpen();
    if (!menuOpen && !KX_CheatSystem::IsCheatActive(kCheatHideHUD) && m_pxHUD != nullptr) {
        // A dead player and one in a kill move lose the HUD, but the multiplayer timer below is
        // still drawn.
        if (GetHealth() > 0.0f && !IsTakingPartInKillMove()) {
            m_pxHUD->Render();
        }
        m_pxHUD->RenderMultiplayerTimer();
    }
    const Tavik_ViewingArea area = Tavik_Camera::s_pxCurrentCamera != nullptr
                                       ? Tavik_Camera::s_pxCurrentCamera->m_xViewingArea
                                       : Tavik_ViewingArea();
    if (m_fScreenOverlayTime > 0.0f && GetHealth() <= 0.0f) {
        // The overlay fades during its last second.
        if (s_iDeathOverlayTexture < 0) {
            s_iDeathOverlayTexture =
                Tavik_Texture_Management::AddTextureWithResetGroup(kDeathOverlayTexture, kDeathOverlayResetGroup, nullptr);
        }
        Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
        quad.SetRectXY(area.m_fX * kScreenWidth, area.m_fY * kScreenHeight, area.m_fWidth * kScreenWidth,
                       area.m_fHeight * kScreenHeight);
        quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
        quad.m_iTextureIndex = s_iDeathOverlayTexture;
        quad.m_eBlendMode = 1;
        // The alpha goes in the top byte over plain white: the full 160 gives 0xA0FFFFFF.
        quad.m_uColour = (static_cast<uint32_t>(DeathOverlayAlpha(m_fScreenOverlayTime)) << 24) | 0x00FFFFFFu;
        quad.Render(true);
        const float left = m_fScreenOverlayTime - Tavik_Timers::GetGameTimeSlice();
        m_fScreenOverlayTime = left > 0.0f ? left : 0.0f;
        if (m_pxHUD != nullptr) {
            m_pxHUD->ShowAimHelper(false, static_cast<KX_HUD_AimArc::TYPE>(0));
        }
        Tavik_Render::Platform_FlushDisplay();
    }
    Tavik_Hierarchy_System::s_bNoCulling = false;
    Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
    if (GetHealth() <= 0.0f && !menuOpen) {
        // Chosen before the wait is reduced, so the frame in which it reaches zero still shows the
        // countdown.
        const int32_t textId = GetRespawnTextID();
        const char16_t* text = nullptr;
        char16_t countdown[kMaxRespawnText];
        if (m_uRespawnMode == KX_GameRules::RESPAWN_WITH_WAVE && m_fRespawnWait > 0.0f) {
            // The wait shown runs down only in this block, so it stands still while a menu is
            // open.
            const float left = m_fRespawnWait - Tavik_Timers::GetGameTimeSlice();
            m_fRespawnWait = left > 0.0f ? left : 0.0f;
        }
        if (textId == kTextRespawnCountdown) {
            // The wait comes in the server's offer: a float past the counter's range has no integer value,
            // so the seconds shown are held to it before the conversion.
            const float shown = m_fRespawnWait + 1.0f;
            // One second is added before the fraction is cut off, so the count ends on 1 and not
            // on 0: a wait of 4.2 s shows 5, and one of 0.3 s shows 1.
            FormatRespawnCountdown(Tavik_LocalisedText::GetString(kTextRespawnCountdown),
                                   static_cast<uint32_t>(shown < kMaxCountdownSeconds ? shown : kMaxCountdownSeconds),
                                   countdown, kMaxRespawnText);
            text = countdown;
        } else if (textId >= 0) {
            text = Tavik_LocalisedText::GetString(textId);
        }
        if (text != nullptr) {
            Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
            Tavik_Font_System::Print(area.m_fX + 0.5f * area.m_fWidth, area.m_fY + 0.75f * area.m_fHeight,
                                     KX_Menus::s_fFontScale, 0xFFFFFFFFu, kRespawnTextFormat, text);
            // The name of the player being watched appears above the centre; without a known
            // player there is none to draw.
            if (const KX_PlayerInfo* const spectated = KX_MP_Scoring::GetPlayerInfo(m_uSpectatedPlayerGUID)) {
                Tavik_Font_System::Print(area.m_fX + 0.5f * area.m_fWidth, area.m_fY + 0.25f * area.m_fHeight,
                                         KX_Menus::s_fFontScale, 0xFFFFFFFFu, kRespawnTextFormat,
                                         spectated->GetPlayerName());
            }
            Tavik_Render::Platform_FlushDisplay();
        }
    }
    // Left to the last entry in s_apxPlayers, so the objective is drawn once over the whole screen
    // and not once per view.
    if (KX_Settings::IsMultiplayerGameType() && s_uNumPlayers > 0 && s_apxPlayers[s_uNumPlayers - 1] == this &&
        KX_MP_Scoring::s_bDisplayingMPObjective && m_pxHUD != nullptr) {
        Tavik_ViewingArea fullScreen;
        Tavik_Camera::SetViewingArea(fullScreen);
        Tavik_Render::Platform_AllowFullScreenRendering();
        m_pxHUD->RenderMultiplayerObjective();
        Tavik_Render::Platform_FlushDisplay();
        // The whole screen was lent for the objective only. Left in place, the next frame's aiming
        // (which runs before the camera's update makes the view again) would take the whole screen for
        // this player's view and bring his idle reticle home to its centre, on the dividing line.
        MakeCameraCurrent();
        Tavik_Camera::SetViewingArea(area);
    }
}

// Full strength until the last second, then a straight fade: 3.0 s left gives 160, 0.5 s gives 80,
// 0 gives 0.
uint8_t KX_ClientActor_Player::DeathOverlayAlpha(float overlayTime) {
    const float t = overlayTime < 0.0f ? 0.0f : (overlayTime > 1.0f ? 1.0f : overlayTime);
    return static_cast<uint8_t>(std::lround(kDeathOverlayMaxAlpha * t));
}

// ---- Over all local players ----------------------------------------------------------------------------------

void KX_ClientActor_Player::RenderAllPlayers() {
    Tavik_Hashed_List_It<KX_ClientActor_Player> iterator(s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        if (KX_ClientActor_Player* const player = iterator.GetCurrent()) {
            player->RenderPlayer();
        }
    }
}

void KX_ClientActor_Player::ResetAllPlayers() {
    Tavik_Hashed_List_It<KX_ClientActor_Player> iterator(s_xList, false);
    for (; !iterator.Done(); iterator.Next(false)) {
        if (KX_ClientActor_Player* const player = iterator.GetCurrent()) {
            player->Reset();
        }
    }
}

void KX_ClientActor_Player::AddMessageToAllHUDs(const char16_t* text) {
    for (uint32_t position = 0; position < s_uNumPlayers; ++position) {
        // A player whose HUD could not be made is passed over; the others still get the message.
        if (KX_HUD* const hud = s_apxPlayers[position]->m_pxHUD) {
            hud->AddMessage(text, nullptr, nullptr, 0);
        }
    }
}

// Compares the stored index and not the position, as the two part once a player has gone: after
// player 0 is deleted, player 1 sits at position 0.
KX_ClientActor_Player* KX_ClientActor_Player::GetPlayerByIndex(uint32_t localPlayerIndex) {
    for (uint32_t position = 0; position < s_uNumPlayers; ++position) {
        if (s_apxPlayers[position]->m_uLocalPlayerIndex == localPlayerIndex) {
            return s_apxPlayers[position];
        }
    }
    return nullptr;
}

KX_ClientActor_Player* KX_ClientActor_Player::GetPlayerByGUID(uint32_t guid) { return s_xList.FindObject(guid, true); }

// Takes a position in the packed table, for walking over all local players. Past the end it gives
// null.
KX_ClientActor_Player* KX_ClientActor_Player::GetListEntry(uint32_t position) {
    return position < s_uNumPlayers ? s_apxPlayers[position] : nullptr;
}

void KX_ClientActor_Player::DeleteAll() {
    while (s_uNumPlayers > 0) {
        // The destructor lowers s_uNumPlayers, which is what ends this loop. Taking the last entry
        // each time means nothing has to be moved up.
        delete s_apxPlayers[s_uNumPlayers - 1];
    }
}

// ---- Entity-player operations and the frame's input step ---------------------------------------------------

void KX_ClientActor_Player::MakeCommandMessageForServer() {}

// A checkpoint's player record goes to the game's factory, which restores it into this player.
bool KX_ClientActor_Player::AllowOverwriteOnLoad() const { return true; }

float KX_ClientActor_Player::GetPrimaryAnimTimer() const {
    // Reads 0 when there is no animation, the same as one that has just started.
    return m_pxAnimation != nullptr ? m_pxAnimation->GetTimer(0) : 0.0f;
}

// ---- Systems still to come ----------------------------------------------------------------------------------

