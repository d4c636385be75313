// How the local player applies the messages addressed to its client actor: its server half's updates
// and events (health, death, respawn, riding, the decoy, grants and chip faults), level scripts' hints,
// subtitles, masks and chips, and a few other entities' shakes, texts and timers.
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_Msg_RespawnAnswer.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Rumble_System.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/player/KX_ClientActor_Player.h"

#include "game/machines/KX_ClientEntity_TakeFocusObject.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// The placement line goes to the game's log with the connection's lines.
constexpr uint32_t kPlacementLogFlags = 2;

// Ids handled here without a payload type of their own.
constexpr uint16_t kMessageAIAlarm = 0x809D;
constexpr uint16_t kMessageStopRiding = 0x803D;
constexpr uint16_t kMessageChipFried = 0x8017;
// A damage volume freezes the camera of a player falling to his death.
constexpr uint16_t kMessageDamageVolume = 0x8095;
constexpr uint16_t kMessageKillMovePlayed = 0x805F;
constexpr uint16_t kMessageDecoyFade = 0x8093;
constexpr uint16_t kMessageLoseRadarChip = 0x8021;
constexpr uint16_t kMessageGainRadarChip = 0x8022;
constexpr uint16_t kMessageLoseRifleChip = 0x8033;
constexpr uint16_t kMessageGainRifleChip = 0x8034;
constexpr uint16_t kMessageScriptNothing = 0x8015;

constexpr Tavik_Sound_ID kSoundRefused = 1704;
constexpr uint32_t kHealthDropRumble = 4;
constexpr float kHitShakeAmplitude = 0.75f;
constexpr float kHitShakeFrequency = 10.0f;
constexpr float kHitShakeDuration = 1.5f;
constexpr float kHitShakeRadius = 2.0f;
constexpr float kHitOverlayTime = 1.0f;
constexpr float kDeathOverlayTime = 5.0f;
constexpr float kUnpositionedDialogueRange = 20.0f;
constexpr float kDecoyFlickerRate = 0.2f;
constexpr float kDecoyFlickerVariance = 0.1f;

constexpr int32_t kStandingBox = 2;
constexpr int32_t kCrouchedBox = 3;
// The client body is marked as the stepping player's and keeps polygons of this flag in its tests.
constexpr uint16_t kBodyMarkFlag = 0x0200;
constexpr uint16_t kBodyUnignoredPolyFlag = 0x1000;
// Bit 0x1 of the fourth anim-flag word: the server says the player crouches.
constexpr uint32_t kCrouchedAnimWord = 3;
constexpr uint32_t kCrouchedAnimBit = 0x1;
constexpr uint32_t kAnimCrouchedIdle = 6;
constexpr uint8_t kTeleportCrouched = 0x80;
constexpr uint32_t kTakeFocusFlakCannon = 0x800B;

constexpr uint32_t kTextNewItemGiven = 895;
constexpr uint32_t kTextNewUpgradeAvailable = 893;
constexpr uint32_t kTextNewItemAvailable = 894;
constexpr uint32_t kTextAnnouncerName = 1015;

constexpr uint32_t kItemMicroMine = KX_Player_Dazidi::INV_MICRO_MINE;
constexpr uint32_t kWeaponPistol = 8;
constexpr uint32_t kStowedRifleAttachment = 0x9E59A412u;
// The profile's video option that lets level scripts choose the HUD elements.
constexpr uint8_t kScriptedHUDMasksOption = 1;

// Subtitle speakers: the first speaker bit found in this order decides prefix and colour.
enum class Prefix : uint8_t { Bare, Named, Announcer };
struct Speaker {
    uint32_t uFlag;
    Prefix ePrefix;
    const char16_t* pwszPrefix;
    uint32_t uColour;
};
constexpr Speaker kSpeakers[] = {
    {0x040, Prefix::Bare, u"\"", KX_ClientActor_Player::kSubtitleRed},
    {0x400, Prefix::Bare, u"\"", KX_ClientActor_Player::kSubtitleGreen},
    {0x001, Prefix::Named, u"Tolvo: \"", KX_ClientActor_Player::kSubtitleBlue},
    {0x004, Prefix::Named, u"Dodeza: \"", KX_ClientActor_Player::kSubtitleBlue},
    {0x002, Prefix::Named, u"Dazidi: \"", KX_ClientActor_Player::kSubtitleBlue},
    {0x008, Prefix::Named, u"Zoru: \"", KX_ClientActor_Player::kSubtitleBlue},
    {0x020, Prefix::Named, u"Veduv-Avi: \"", KX_ClientActor_Player::kSubtitleGreen},
    {0x080, Prefix::Announcer, nullptr, KX_ClientActor_Player::kSubtitleRed},
    {0x100, Prefix::Bare, u"\"", KX_ClientActor_Player::kSubtitleBlue},
    {0x200, Prefix::Named, u"Vedaz: \"", KX_ClientActor_Player::kSubtitleBlue},
};
constexpr const char16_t* kSubtitleSuffix = u"\"";

// Appends as much of text as fits, always leaving the buffer terminated.
void Append(char16_t* buffer, uint32_t capacity, uint32_t& length, const char16_t* text) {
    for (; text != nullptr && *text != 0 && length + 1 < capacity; ++text) {
        buffer[length++] = *text;
    }
    buffer[length] = 0;
}

Tavik_Matrix_3x3 MatrixFromEuler(const Tavik_Vector_3& angles) {
    return KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(angles.x, angles.y, angles.z));
}

}  // namespace

bool KX_ClientActor_Player::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    // A manned emplacement sees every message first.
    if (OfferToFocusObject(message)) {
        return true;
    }

    switch (message->m_usID) {
        case KX_Message_Actor_ClientUpdate::kMessageID:
            HandleActorUpdate(message);
            return true;
        case KX_Msg_PlayerOnlyUpdate::kMessageID:
            HandlePlayerOnlyUpdate(message);
            return true;
        case KX_Msg_FallingDamage::kMessageID: {
            KX_Msg_FallingDamage shake;
            if (Tavik_MessageData::Read(*message, shake) && m_pxCamera != nullptr) {
                m_pxCamera->StartShake(shake.m_fAmplitude, shake.m_fFrequency, shake.m_fDuration, shake.m_uShakeID,
                                       shake.m_fRadius);
            }
            return true;
        }
        case kMessageAIAlarm:
            Tavik_Sound_System::Play2DSound(kSoundRefused, 1.0f);
            return true;
        case KX_Msg_CompanionDialogue::kMessageID: {
            KX_Msg_CompanionDialogue line;
            if (Tavik_MessageData::Read(*message, line) && m_iChipDialogueHandle == -1) {
                if (line.IsPositioned()) {
                    TriggerDialogue(line.m_ucSpeaker, line.m_iDialogue, &line.m_xPosition, line.m_fRange);
                } else {
                    TriggerDialogue(line.m_ucSpeaker, line.m_iDialogue, nullptr, kUnpositionedDialogueRange);
                }
            }
            return true;
        }
        case KX_Msg_PlayerHUDText::kMessageID: {
            KX_Msg_PlayerHUDText text;
            if (Tavik_MessageData::Read(*message, text) && m_pxHUD != nullptr) {
                const char16_t* const string = Tavik_LocalisedText::GetString(static_cast<int32_t>(text.m_xValue));
                if (string != nullptr) {
                    m_pxHUD->AddMessage(string, nullptr, nullptr, 0);
                }
            }
            return true;
        }
        case KX_Msg_ShowText::kMessageID:
            HandleShowText(message);
            return true;
        case KX_Msg_RideParent::kMessageID:
            HandleRideParent(message);
            return true;
        case kMessageStopRiding:
            HandleStopRiding();
            return true;
        case KX_Msg_Actor_Death::kMessageID:
            HandlePlayerDeath(message);
            return true;
        case KX_Msg_PlayerTimer::kMessageID: {
            KX_Msg_PlayerTimer timer;
            if (Tavik_MessageData::Read(*message, timer) && m_pxHUD != nullptr) {
                m_pxHUD->SetTimerProgressDisplay(timer.m_xValue, timer.m_xValue, true);
            }
            return true;
        }
        case KX_Msg_MicroMinePlaced::kMessageID: {
            KX_Msg_MicroMinePlaced placed;
            if (Tavik_MessageData::Read(*message, placed)) {
                AddSecondaryAnim(6, 1.0f, false, true, true);
                if (m_pxInventory != nullptr) {
                    m_pxInventory->DeductItemsFromInventory(kItemMicroMine, 1);
                }
                SetPlayerFlag(kFlagMineAimingToEnd, placed.m_xValue == 0);
            }
            return true;
        }
        case KX_Msg_PlayerTurret::kMessageID: {
            KX_Msg_PlayerTurret turret;
            if (Tavik_MessageData::Read(*message, turret)) {
                m_uTurretGUID = turret.m_xValue;
            }
            return true;
        }
        case KX_Msg_BeginRespawn::kMessageID:
            HandleBeginRespawn(message);
            return true;
        case KX_Msg_Actor_Respawn::kMessageID:
            HandlePlayerRespawn(message);
            return true;
        case KX_Msg_Teleport::kMessageID:
            HandleTeleportMessage(message);
            return true;
        case KX_Msg_RespawnAnswer::kMessageID: {
            // The rules' answer: their CanPlayerRespawn code and the seconds until the next wave.
            KX_Msg_RespawnAnswer offer;
            if (Tavik_MessageData::Read(*message, offer)) {
                m_fRespawnWait = offer.m_fSecondsUntilWave;
                m_uRespawnMode = offer.m_uCode;
            }
            return true;
        }
        case kMessageChipFried:
            for (BiochipRecord& chip : m_axBiochips) {
                chip.m_fDisabledTime = kChipDisableTimeAfterEMP;
            }
            if (m_pxInventory != nullptr) {
                m_pxInventory->DetonateMines();
            }
            return true;
        case KX_Msg_DummyTolvo_Mode::kMessageID:
            HandleHoloDecoyMode(message);
            return true;
        case kMessageDamageVolume:
            if (m_pxCamera != nullptr) {
                m_pxCamera->SetHoldPosition(true);
            }
            return true;
        case kMessageKillMovePlayed: {
            PassMessageOn(message);
            m_uKillMoveTargetGUID = kGuidNone;
            m_uMeleeTargetGUID = kGuidNone;
            return true;
        }
        case KX_Msg_WatchVehicle::kMessageID: {
            KX_Msg_WatchVehicle watch;
            if (Tavik_MessageData::Read(*message, watch) && m_pxCamera != nullptr) {
                m_pxCamera->SetPosition(watch.m_xCameraPosition);
                m_pxCamera->SetTargetGUID(watch.m_uGuid);
                m_pxCamera->SetMode(KX_GameCamera::MODE_FOLLOW_ENTITY);
            }
            return true;
        }
        case kMessageDecoyFade:
            m_fHoloDecoyFadeTime = KX_ServerActor_Player::s_fHoloDecoyFadeOutTime;
            KX_Special_Skin_Renderer::SetFlickerRate(kDecoyFlickerRate, kDecoyFlickerVariance);
            KX_Special_Skin_Renderer::TriggerFlicker();
            return true;
        case KX_Msg_ShowHint::kMessageID: {
            KX_Msg_ShowHint hint;
            // Ids come from level data: only those of the hint table reach the HUD.
            if (Tavik_MessageData::Read(*message, hint) && m_pxHUD != nullptr &&
                hint.m_xValue < static_cast<uint32_t>(KX_HUD::kNumHints)) {
                m_pxHUD->ShowHintMessage(static_cast<int32_t>(hint.m_xValue));
            }
            return true;
        }
        case KX_Msg_RemoveHint::kMessageID: {
            KX_Msg_RemoveHint hint;
            if (Tavik_MessageData::Read(*message, hint) && m_pxHUD != nullptr &&
                hint.m_uHint < static_cast<uint32_t>(KX_HUD::kNumHints)) {
                m_pxHUD->RemoveHintMessage(static_cast<int32_t>(hint.m_uHint), hint.m_uA != 0 || hint.m_uB != 0,
                                           hint.m_uA != 0);
            }
            return true;
        }
        case kMessageLoseRadarChip:
        case kMessageGainRadarChip: {
            const bool gained = message->m_usID == kMessageGainRadarChip;
            if (m_pxAttachments != nullptr) {
                m_pxAttachments->HideAttachment(KX_NameID::kZoru, !gained);
            }
            BiochipRecord& chip = m_axBiochips[KX_BIOCHIP_ZORU];
            chip.m_uWord = gained ? (chip.m_uWord | kChipCarried) : (chip.m_uWord & ~kChipCarried);
            return true;
        }
        case kMessageLoseRifleChip:
        case kMessageGainRifleChip:
            HandleRifleChip(message->m_usID == kMessageGainRifleChip);
            return true;
        case kMessageScriptNothing:
            return true;
        case KX_Msg_GiveItems::kMessageID:
            HandleGiveItems(message);
            return true;
        case KX_Msg_HitDirection::kMessageID: {
            KX_Msg_HitDirection hit;
            if (Tavik_MessageData::Read(*message, hit) && m_pxHUD != nullptr) {
                Tavik_Vector_3 direction;
                Tavik_NetMsg_Data_CompressedNormal::From16Bits(hit.m_usDirection, &direction);
                m_pxHUD->AddHitDirection(direction);
            }
            return true;
        }
        case KX_Msg_HUDMask1::kMessageID:
        case KX_Msg_HUDMask2::kMessageID: {
            KX_Msg_HUDMask1 mask;
            if (Tavik_MessageData::Read(*message, mask) && m_pxHUD != nullptr && m_pxProfile != nullptr &&
                m_pxProfile->m_ucSplitScreenLayout == kScriptedHUDMasksOption) {
                m_pxHUD->SetElementMask(message->m_usID == KX_Msg_HUDMask1::kMessageID ? 0u : 1u, mask.m_xValue);
            }
            return true;
        }
        case KX_Msg_ManufactureUnlock::kMessageID:
            HandleManufactureUnlock(message);
            return true;
        case KX_Msg_MaxHealth::kMessageID: {
            KX_Msg_MaxHealth maximum;
            if (Tavik_MessageData::Read(*message, maximum)) {
                m_fMaxHealth = maximum.m_xValue;
            }
            return true;
        }
        case KX_Msg_KillMoveChosen::kMessageID: {
            KX_Msg_KillMoveChosen chosen;
            if (Tavik_MessageData::Read(*message, chosen)) {
                m_uMeleeTargetGUID = chosen.m_xValue;
                m_uPlayerFlags |= kFlagMeleeRequested;
                if (IsHugging()) {
                    StopHugging();
                }
            }
            return true;
        }
        default:
            return PassMessageOn(message);
    }
}

bool KX_ClientActor_Player::PassMessageOn(const Tavik_Message* message) {
    // The manned object has seen this message already; the actor base would offer it again.
    const uint32_t focus = m_uTakeFocusObject;
    m_uTakeFocusObject = kGuidNone;
    const bool handled = KX_ClientActor_Tolvo::HandleMessage(message);
    if (m_uTakeFocusObject == kGuidNone) {
        m_uTakeFocusObject = focus;
    }
    return handled;
}

// ---- Bodies and riding -------------------------------------------------------------------------------------

void KX_ClientActor_Player::PlaceDynamicsObject(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    if (m_pxClientBody == nullptr) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    }
    Tavik_Dynamic_Object* const body = m_pxClientBody;
    if (body != nullptr) {
        body->SetOrientation(orientation);
        body->SetPosition(position);
        // The server half's body stands in the same place: the two must not push each other.
        if (const KX_ServerActor_Player* const server = KX_ServerActor_Player::s_xList.FindObject(GetGuid())) {
            if (Tavik_Dynamic_Object* const serverBody = server->GetDynamicObject()) {
                body->SetHandleToIgnore(serverBody->GetRawHandle());
                serverBody->SetHandleToIgnore(body->GetRawHandle());
            }
        }
        body->AddFlags(kBodyMarkFlag);
        body->SetIgnorePolyFlags(static_cast<uint16_t>(body->GetIgnorePolyFlags() & ~kBodyUnignoredPolyFlag));
        body->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(kStandingBox, 0, GetGuid()));
    }
    DoPendingParentInsert();
}

void KX_ClientActor_Player::DoPendingParentInsert() {
    if (m_ucParentInsertPending == 0 || m_pxClientBody == nullptr) {
        return;
    }
    m_ucParentInsertPending = 0;
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(m_uParentDynamicsGUID, GetGuid(), m_pxClientBody,
                                                     m_xParentRelativeOrientation, m_xParentRelativePosition);
}

void KX_ClientActor_Player::HandleRideParent(const Tavik_Message* message) {
    KX_Msg_RideParent ride;
    if (!Tavik_MessageData::Read(*message, ride)) {
        return;
    }
    m_uParentDynamicsGUID = ride.m_uParentGuid;
    m_xParentRelativeOrientation = ride.m_xOrientation;
    m_xParentRelativePosition = ride.m_xPosition;
    if (m_pxClientBody == nullptr) {
        // Done when the first update or a respawn makes the body.
        m_ucParentInsertPending = 1;
        return;
    }
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(m_uParentDynamicsGUID, GetGuid(), m_pxClientBody,
                                                     m_xParentRelativeOrientation, m_xParentRelativePosition);
    const Tavik_Vector_3 position = m_pxClientBody->GetPosition();
    const Tavik_Matrix_3x3 orientation = m_pxClientBody->GetOrientation();
    TeleportTo(position, orientation);
}

void KX_ClientActor_Player::HandleStopRiding() {
    if (m_uParentDynamicsGUID != kGuidNone) {
        KX_Dynamics::RemoveFromIndependentDynamicsSystem(m_uParentDynamicsGUID, GetGuid());
        m_uParentDynamicsGUID = kGuidNone;
    }
    m_ucParentInsertPending = 0;
}

// ---- The actor update ----------------------------------------------------------------------------------------

void KX_ClientActor_Player::HandleActorUpdate(const Tavik_Message* message) {
    // The first update places the player and turns his camera: one whose floats are not all finite is
    // refused whole, as the respawn is.
    KX_Message_Actor_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        return;
    }
    const float time = message->m_fTime;
    const bool placed = TestPlayerFlag(kFlagPlaced);
    // Only news counts. Before the player is placed an update of the very first instant (time 0, when
    // nothing was applied yet) places it too.
    if (time < m_fLastUpdateTime || (placed && time == m_fLastUpdateTime)) {
        return;
    }
    m_fLastUpdateTime = time;
    m_fPreviousHealth = GetHealth();
    UpdateHealth(update.m_fHealth, time);

    if (GetHealth() < m_fPreviousHealth) {
        if (m_pxHUD != nullptr) {
            m_pxHUD->StartHealthBarFlash();
        }
        if (IsSniping()) {
            m_uPlayerFlags &= ~kFlagSniperViewSettled;
            m_fSniperDriftAmount = 0.0f;
            m_afSniperDrift[0] = 0.0f;
            if (m_pxCamera != nullptr) {
                m_pxCamera->StartShake(kHitShakeAmplitude, kHitShakeFrequency, kHitShakeDuration, GetGuid(),
                                       kHitShakeRadius);
            }
            m_fScreenOverlayTime = kHitOverlayTime;
        }
        if (!Tavik_Render::s_bCutsceneHasCameraControl) {
            if (const Tavik_HUDRumble_Template* const rumble = KX_Rumble_System::GetHUDRumbleTemplate(kHealthDropRumble)) {
                Tavik_Rumble_System::AddHUDRumble(static_cast<int32_t>(m_uLocalPlayerIndex + 1), *rumble, false);
            }
        }
    }

    // The first update places the player; from then on position and orientation are the client's own.
    if (!placed) {
        const Tavik_Matrix_3x3 orientation = FromEuler(Tavik_Euler_3(update.m_fPitch, update.m_fYaw, 0.0f));
        if (m_pxCamera != nullptr) {
            m_pxCamera->SetQuaternion(Tavik_Quat::FromRotationMatrix(orientation), true);
        }
        PlaceDynamicsObject(update.m_xPosition, orientation);
        if ((update.m_xAnimFlags.GetWord(kCrouchedAnimWord) & kCrouchedAnimBit) != 0 && !IsCrouched()) {
            SetHumanFlag(kHumanFlagCrouched, true);
            if (m_pxClientBody != nullptr) {
                m_pxClientBody->SetCollisionObject(
                    Tavik_Dynamic_Extents::GetCollisionObject(kCrouchedBox, 0, GetGuid()));
            }
            SetPrimaryAnim(kAnimCrouchedIdle, true, false, 0.0f);
        }
        ResetAnimOrientation(orientation, 0.0f);
        TeleportTo(update.m_xPosition, orientation);
        m_uPlayerFlags |= kFlagPlaced;
        KX_Connection::Log(kPlacementLogFlags, u"Player %d placed at (%.2f, %.2f, %.2f)",
                           static_cast<int>(m_uLocalPlayerIndex + 1), static_cast<double>(update.m_xPosition.x),
                           static_cast<double>(update.m_xPosition.y), static_cast<double>(update.m_xPosition.z));
    }

    // The player's weapon is chosen on this machine; the record's weapon byte only mirrors it, so it is
    // kept as the server's report and never replaces the weapon in hand (the first updates, sent before
    // the server has taken up the weapon the commands name, report none).
    m_xAnimFlags = update.m_xAnimFlags;
    m_uReportedWeaponType = update.m_ucWeapon;
    UpdateHurtSoundsFromMessage();
    // The drop pod's passenger hangs on the pod's animation, not among the character's attachments: the
    // pod's own step dresses it in the skin in use each frame.
    if (update.m_uSkin != m_uRequestedSkin) {
        SetSkin(update.m_uSkin);
    }
    ShowHelmetOfSkinInUse();

    // Hidden out of play, while dead (the death message hid the body: an update must not bring it back)
    // and inside a flak cannon.
    bool invisible = IsActorDead() || IsDead();
    if (m_uTakeFocusObject != kGuidNone) {
        const Tavik_Entity_Client* const focus = Tavik_Entity_Client::s_xList.FindObject(m_uTakeFocusObject);
        invisible = invisible || (focus != nullptr && focus->GetClassification() == kTakeFocusFlakCannon);
    }
    SetInvisibleFlag(invisible);

    const bool burning = (update.m_usFlags & KX_Message_Actor_ClientUpdate::FLAG_BURNING) != 0;
    if (burning && m_uFireEffect == 0 && !IsDead()) {
        // A refused fire is stored as none, so the next update that still burns tries again.
        const uint32_t fire = Tavik_PFX_Entity_Fire::Create(GetCurrentPosition(), GetGuid());
        m_uFireEffect = fire == Tavik_PFX_Entity_Fire::CREATE_REFUSED ? 0u : fire;
    } else if (!burning && m_uFireEffect != 0) {
        ResetSFX(false);
    }
}

void KX_ClientActor_Player::HandlePlayerOnlyUpdate(const Tavik_Message* message) {
    KX_Msg_PlayerOnlyUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        return;
    }
    // The server has seen the last placed mine go: the player may lay a full set again.
    if (TestPlayerFlag(kFlagMicroMinesPlaced) && !update.AreMicroMinesPlaced() && m_pxInventory != nullptr) {
        m_pxInventory->SetNumInInventory(kItemMicroMine, m_pxInventory->GetMaxInInventory(kItemMicroMine), false);
    }
    SetPlayerFlag(kFlagMicroMinesPlaced, update.AreMicroMinesPlaced());
    m_fReportedHealth = static_cast<float>(update.GetHealth());
}

// ---- Death and respawn ---------------------------------------------------------------------------------------

void KX_ClientActor_Player::HandlePlayerDeath(const Tavik_Message* message) {
    // A player out of play (waiting to spawn, forced dead, or dead already) cannot die again. Nothing of
    // the record is read here, so a death whose record is refused kills him all the same.
    if (IsActorDead()) {
        return;
    }
    m_fScreenOverlayTime = kDeathOverlayTime;
    // A dead gunner lets go of what he mans: the server frees it, and every machine follows its update.
    if (KX_ClientEntity_TakeFocusObject* const focus = KX_ClientEntity_TakeFocusObject::FindEntity(GetTakeFocusObject())) {
        focus->SendReturnFocusMessage();
    }
    SetTakeFocusObject(kGuidNone);
    if (m_pxMovementSystem != nullptr) {
        m_pxMovementSystem->HandlePlayerDeath();
    }
    if (m_pxHUD != nullptr && m_pxHUD->IsBiochipMenuActive()) {
        m_pxHUD->ExitBiochipMenu();
    }
    UpdateHealth(0.0f, message->m_fTime);
    EnterState(KX_PLAYER_STATE_DEAD);
    SetInvisibleFlag(true);
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    PassMessageOn(message);
}

void KX_ClientActor_Player::HandleBeginRespawn(const Tavik_Message* message) {
    // Every float of it places the player, his camera or his pod: a message with one that is not a
    // number is refused whole, before anything is moved.
    KX_Msg_BeginRespawn begin;
    if (!Tavik_MessageData::Read(*message, begin)) {
        return;
    }
    m_xRespawnFocus = begin.m_xFocus;
    if (m_pxCamera != nullptr) {
        m_pxCamera->SetTargetGUID(GetGuid());
        m_pxCamera->SetMode(KX_GameCamera::MODE_RESPAWN);
    }
    m_uSpectatedPlayerGUID = kGuidNone;
    TeleportTo(begin.m_xPosition, begin.m_xOrientation);
    KX_Connection::Log(kPlacementLogFlags, u"Player %d watches its drop pod come down at (%.2f, %.2f, %.2f)",
                       static_cast<int>(m_uLocalPlayerIndex + 1), static_cast<double>(begin.m_xStartPosition.x),
                       static_cast<double>(begin.m_xStartPosition.y), static_cast<double>(begin.m_xStartPosition.z));
    PassMessageOn(message);
}

void KX_ClientActor_Player::HandlePlayerRespawn(const Tavik_Message* message) {
    KX_Msg_Actor_Respawn respawn;
    const Tavik_MessageRead read = Tavik_MessageData::Read(*message, respawn);
    if (read.IsRefused()) {
        // Still a respawn (the server's player is back in play), but with no place of its own: the
        // player starts afresh, unplaced (Reset), and the server's next update places him where it has him.
        Reset();
        PassMessageOn(message);
        return;
    }
    if (!read) {
        return;
    }
    Reset();
    const Tavik_Matrix_3x3 orientation = MatrixFromEuler(respawn.m_xEuler);
    UpdateHealth(respawn.m_fHealth, message->m_fTime);
    if (m_pxCamera != nullptr) {
        m_pxCamera->SetQuaternion(Tavik_Quat::FromRotationMatrix(orientation), true);
    }
    PlaceDynamicsObject(respawn.m_xPosition, orientation);
    ResetAnimOrientation(orientation, 0.0f);
    TeleportTo(respawn.m_xPosition, orientation);

    const bool crouched = respawn.m_ucFlags != 0;
    if (!IsCrouched() && crouched) {
        SetHumanFlag(kHumanFlagCrouched, true);
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(kCrouchedBox, 0, GetGuid()));
        }
    } else if (IsCrouched() && !crouched) {
        m_uPlayerFlags |= kFlagCrouchRefreshNeeded;
    }
    if (crouched) {
        SetPrimaryAnim(kAnimCrouchedIdle, true, false, 0.0f);
    }
    m_uPlayerFlags |= kFlagPlaced;
    KX_Connection::Log(kPlacementLogFlags, u"Player %d arrives at (%.2f, %.2f, %.2f)",
                       static_cast<int>(m_uLocalPlayerIndex + 1), static_cast<double>(respawn.m_xPosition.x),
                       static_cast<double>(respawn.m_xPosition.y), static_cast<double>(respawn.m_xPosition.z));
    PassMessageOn(message);
}

void KX_ClientActor_Player::HandleTeleportMessage(const Tavik_Message* message) {
    KX_Msg_Teleport teleport;
    if (!Tavik_MessageData::Read(*message, teleport)) {
        return;
    }
    const bool crouched = (teleport.m_ucFlags & kTeleportCrouched) != 0;
    SetHumanFlag(kHumanFlagCrouched, crouched);
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->SetCollisionObject(
            Tavik_Dynamic_Extents::GetCollisionObject(crouched ? kCrouchedBox : kStandingBox, 0, GetGuid()));
    }
    m_uPlayerFlags |= kFlagSendReliably;
    PassMessageOn(message);
}

// ---- Decoy ---------------------------------------------------------------------------------------------------

void KX_ClientActor_Player::HandleHoloDecoyMode(const Tavik_Message* message) {
    KX_Msg_DummyTolvo_Mode mode;
    if (!Tavik_MessageData::Read(*message, mode) || mode.m_uMode == m_uHoloDecoyMode) {
        return;
    }
    if (mode.m_uMode == kDecoyModePlayerIsHologram) {
        EnterState(KX_PLAYER_STATE_HOLO_DECOY);
    } else if (IsHoloDecoy() && GetHealth() > 0.0f) {
        // A destroyed hologram stays in state 6: leaving it swaps the body back (the exit action).
        EnterState(KX_PLAYER_STATE_NORMAL);
    }
    m_uHoloDecoyMode = mode.m_uMode;
}

// ---- Subtitles -----------------------------------------------------------------------------------------------

void KX_ClientActor_Player::HandleShowText(const Tavik_Message* message) {
    KX_Msg_ShowText show;
    if (!Tavik_MessageData::Read(*message, show) || m_pxHUD == nullptr || m_pxProfile == nullptr ||
        !m_pxProfile->GetSubtitlesEnabled() || KX_Settings::IsMultiplayerGameType()) {
        return;
    }
    const char16_t* const text = Tavik_LocalisedText::GetString(static_cast<int32_t>(show.m_uTextID), show.m_uPage);
    // A missing page reads as an empty text: neither makes a subtitle (a bare pair of quotes).
    if (text == nullptr || text[0] == 0) {
        return;
    }
    for (const Speaker& speaker : kSpeakers) {
        if ((show.m_uSpeakerFlags & speaker.uFlag) == 0) {
            continue;
        }
        char16_t prefix[kMaxSubtitlePrefix];
        uint32_t length = 0;
        prefix[0] = 0;
        if (speaker.ePrefix == Prefix::Announcer) {
            // "<name>: \"" with the name from the language file, cut to the buffer.
            const char16_t* const name = Tavik_LocalisedText::GetString(static_cast<int32_t>(kTextAnnouncerName));
            if (name != nullptr) {
                Append(prefix, kMaxSubtitlePrefix, length, name);
                Append(prefix, kMaxSubtitlePrefix, length, u": ");
            }
            Append(prefix, kMaxSubtitlePrefix, length, u"\"");
        } else {
            Append(prefix, kMaxSubtitlePrefix, length, speaker.pwszPrefix);
        }
        m_pxHUD->AddMessage(text, prefix, kSubtitleSuffix, speaker.uColour);
        return;
    }
    m_pxHUD->AddMessage(text, nullptr, nullptr, 0);
}

// ---- Chips and inventory -------------------------------------------------------------------------------------

void KX_ClientActor_Player::HandleRifleChip(bool gained) {
    BiochipRecord& chip = m_axBiochips[KX_BIOCHIP_DODEZA];
    if (gained) {
        chip.m_uWord |= kChipCarried;
        SetupWeapon(kRifleWeaponId);
        return;
    }
    chip.m_uWord &= ~kChipCarried;
    if (m_pxStowedWeapon != nullptr &&
        (m_pxStowedWeapon->GetType() == kRifleWeaponId || m_pxStowedWeapon->GetType() == kRifleSniperWeaponId)) {
        KX_Weapon::DestroyWeapon(m_pxStowedWeapon);
        m_pxStowedWeapon = nullptr;
        if (m_pxAttachments != nullptr) {
            m_pxAttachments->HideAttachment(kStowedRifleAttachment, true);
        }
    }
    if (m_pxWeapon == nullptr || m_pxWeapon->GetType() != kWeaponPistol) {
        SetupWeapon(kWeaponPistol);
        return;
    }
    // The pistol already in hand hangs its model again and shows it.
    m_pxWeapon->SetupAttachment();
    m_pxWeapon->HideAttachment(false);
}

void KX_ClientActor_Player::HandleGiveItems(const Tavik_Message* message) {
    KX_Msg_GiveItems give;
    // Scripts name the item: only the inventory's forty exist.
    if (!Tavik_MessageData::Read(*message, give) || give.m_uItem >= KX_Player_Dazidi::INV_NUM_ITEMS ||
        m_pxInventory == nullptr) {
        return;
    }
    if (give.m_uItem >= KX_Player_Dazidi::INV_FIRST_UPGRADE && m_pxInventory->GetNumInInventory(give.m_uItem) == 0 &&
        m_pxHUD != nullptr) {
        if (const char16_t* const text = Tavik_LocalisedText::GetString(static_cast<int32_t>(kTextNewItemGiven))) {
            m_pxHUD->AddMessage(text, nullptr, nullptr, 0);
        }
    }
    m_pxInventory->AddItemsToInventory(give.m_uItem, give.m_uCount, true);
}

void KX_ClientActor_Player::HandleManufactureUnlock(const Tavik_Message* message) {
    KX_Msg_ManufactureUnlock unlock;
    if (!Tavik_MessageData::Read(*message, unlock) || unlock.m_uItem >= KX_Player_Dazidi::INV_NUM_ITEMS ||
        m_pxInventory == nullptr) {
        return;
    }
    const bool wasAvailable = m_pxInventory->IsAvailableForManufacture(unlock.m_uItem);
    m_pxInventory->SetAvailableForManufacture(unlock.m_uItem, unlock.m_uAvailable != 0);
    const bool isAvailable = m_pxInventory->IsAvailableForManufacture(unlock.m_uItem);
    if (wasAvailable || !isAvailable || m_pxInventory->GetNumInInventory(unlock.m_uItem) != 0) {
        return;
    }
    const bool upgrade = unlock.m_uItem >= KX_Player_Dazidi::INV_FIRST_UPGRADE;
    if (m_pxHUD != nullptr) {
        const uint32_t textId = upgrade ? kTextNewUpgradeAvailable : kTextNewItemAvailable;
        if (const char16_t* const text = Tavik_LocalisedText::GetString(static_cast<int32_t>(textId))) {
            m_pxHUD->AddMessage(text, nullptr, nullptr, 0);
        }
    }
    if (upgrade) {
        // The event is the player's own server half's business.
        SendBiochipEvent(KX_Msg_BiochipEvent::kCodeUpgradesAvailable);
        KX_Digipad_Menu::SetNewUpgrade(true);
    } else {
        KX_Digipad_Menu::SetNewItems(true);
    }
}
