// The local player's rifle planting, hologram decoy control and bio-chip queries.
#include "game/player/KX_ClientActor_Player.h"

#include <algorithm>
#include <iterator>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientActor_DummyTolvo.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/player/KX_Msg_PlantDodeza.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// ---- Rifle plant spot ----
// The turret stands this far short of a wall, and at most this far ahead of the player.
constexpr float kPlantWallClearance = 0.6f;
constexpr float kPlantMaxReach = 1.0f;
// Waypoint flags of the nearest-waypoint search; a waypoint gives the spot its height only this near.
constexpr unsigned char kPlantWaypointFlags = 0xFB;
constexpr float kPlantWaypointReachSquared = 16.0f;
// The floor must lie this close below the spot, and be at least this flat (y points down).
constexpr float kPlantFloorDepth = 0.5f;
constexpr float kPlantFloorNormalLimit = -0.71f;
// The turret's box is tried at the spot and raised this often by this much.
constexpr int32_t kPlantTurretBox = 25;
constexpr int kPlantRaises = 10;
constexpr float kPlantRaiseStep = 0.05f;

// ---- Hologram ----
constexpr float kDecoyFadeOutTime = 0.75f;
// While the decoy timer runs the hologram is faint and cannot fire.
constexpr float kDecoyTimerAlpha = 0.3f;
constexpr float kDecoyTimerNoFiring = 1.0f;
// Beyond half its range the hologram flickers faster and fades.
constexpr float kRangeFlickerRate = 1.5f;
constexpr float kRangeFlickerRateDrop = 1.499f;
constexpr float kRangeFlickerVariance = 0.66666f;
constexpr uint16_t kMessageDecoyEnd = 0x8093;

// Decoy range by the Zoru chip's upgrade level.
constexpr float kDecoyRangeDefault = 30.0f;
constexpr float kDecoyRangeByLevel[] = {kDecoyRangeDefault, kDecoyRangeDefault, 45.0f, 60.0f, 75.0f};

// ---- Bio-chips ----
// The upgradeable feature whose level marks each chip installed.
struct ChipFeature {
    uint32_t object;
    uint32_t feature;
};
constexpr ChipFeature kChipFeatures[KX_BIOCHIP_COUNT] = {
    {KX_Upgradeable_Object::UPGRADEABLE_HUD_RADAR, 0},
    {KX_Upgradeable_Object::UPGRADEABLE_DAZIDI, 0},
    {KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1},
};
constexpr uint32_t kBiochipEventAttract = 5;

uint32_t ChipUpgradeLevel(KX_BIOCHIP chip, uint32_t playerGuid) {
    return KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(kChipFeatures[chip].object,
                                                                kChipFeatures[chip].feature, playerGuid);
}

// A player message with the player as source and his own GUID (his server half) as destination.
void SendToOwnServerHalf(Tavik_Message* message, uint32_t playerGuid, bool reliable) {
    if (reliable) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
    }
    message->m_uSource = playerGuid;
    message->m_uDestination = playerGuid;
    Tavik_Network::Send(message, true, true);
}

}  // namespace

// ---- Rifle planting -----------------------------------------------------------------------------------

void KX_ClientActor_Player::GetDodezaPlantPos(Tavik_Vector_3& spot, bool* valid) const {
    Tavik_Vector_3 forward = m_xPlayerOrientation.GetColumn(2);
    forward.y = 0.0f;
    forward.Normalise();
    const float reach = std::min(kPlantMaxReach, GetWallDistance() - kPlantWallClearance);
    spot = GetCurrentPosition() + forward * reach;
    const float ownHeight = spot.y;

    Tavik_AI_Navigation_Handler& navigation = Tavik_AI_Navigation_System::s_xHandler;
    const unsigned short nearest = navigation.FindWaypointNearestTo(spot, kPlantWaypointFlags);
    if (const Tavik_AI_NavVertex* const waypoint = navigation.GetWaypoint(nearest)) {
        if ((waypoint->m_xPosition - spot).LengthSquared() < kPlantWaypointReachSquared) {
            spot.y = waypoint->m_xPosition.y;
        }
    }
    if (valid == nullptr) {
        return;
    }

    const bool onWaypoint = navigation.IsPositionInWaypoint(spot);
    const Tavik_Vector_3 atOwnHeight(spot.x, ownHeight, spot.z);
    const bool onFloor =
        Tavik_Dynamics_System::FindFloorPolysBelowPosition(atOwnHeight, kPlantFloorDepth, kPlantFloorNormalLimit, nullptr);
    const Tavik_Collision_Box* const turretBox = KX_BoundingBox_System::GetPredefinedDynamicExtents(kPlantTurretBox);
    const Tavik_Dynamic_Object* const body = GetClientBody();
    const int32_t ignore = body != nullptr ? body->GetRawHandle() : -1;
    bool fits = false;
    for (int raise = 0; raise <= kPlantRaises && !fits; ++raise) {
        // y points down: raising lowers y.
        const Tavik_Vector_3 raised(spot.x, spot.y - kPlantRaiseStep * static_cast<float>(raise), spot.z);
        fits = Tavik_Dynamics_System::CanPlaceBoxAt(raised, *turretBox, ignore);
    }
    spot.y = ownHeight;
    *valid = onWaypoint && onFloor && fits;
}

void KX_ClientActor_Player::FreePlantDodeza() {
    const KX_Weapon* const weapon = GetWeapon();
    if (TestPlayerFlag(kFlagDodezaPlantSpotValid) && weapon != nullptr && weapon->GetType() == kRifleWeaponId) {
        m_uSelectedUsableGUID = m_uTurretGUID;
        SetPlayerFlag(kFlagUseRequested, true);
        if (Tavik_Message* const message =
                Tavik_Network::CreateMessage(KX_Msg_PlantDodeza::kMessageID, KX_Msg_PlantDodeza::kDataSize,
                                             GetClassification(), nullptr)) {
            KX_Msg_PlantDodeza plant;
            plant.m_xSpot = m_xDodezaPlantSpot;
            plant.m_fYaw = m_fYaw;
            if (Tavik_MessageData::Write(plant, *message)) {
                SendToOwnServerHalf(message, GetGuid(), true);
            } else {
                Tavik_Network::DestroyMessage(message);
            }
        }
    }
    EnterState(KX_PLAYER_STATE_NORMAL);
}

// ---- Hologram decoy -------------------------------------------------------------------------------------

void KX_ClientActor_Player::UpdateHoloDecoy() {
    SetRenderAlpha(1.0f);
    const bool isHologram = IsHoloDecoy();
    if (!isHologram && m_uHoloDecoyMode != kDecoyModeReturning) {
        KX_Special_Skin_Renderer::ResetFlickerRate();
        m_fHoloDecoyCooldown = std::max(0.0f, m_fHoloDecoyCooldown - Tavik_Timers::s_fGameTime);
        Tavik_Sound_System::DestroySound(m_iHoloSoundHandle);
        return;
    }

    const Tavik_Vector_3 position = GetCurrentPosition();
    if (m_uHoloDecoyMode == kDecoyModeReturning) {
        // The double is the hologram now: the body makes no hologram sounds.
        Tavik_Sound_System::DestroySound(m_iHoloSoundHandle);
    } else {
        UpdateHologramHum(m_iHoloSoundHandle, position, true);
    }

    if (m_fHoloDecoyFadeTime > 0.0f) {
        m_fHoloDecoyFadeTime -= Tavik_Timers::s_fGameTime;
        if (isHologram) {
            const float fade = std::max(0.0f, m_fHoloDecoyFadeTime) / kDecoyFadeOutTime;
            SetRenderAlpha(fade);
            Tavik_Sound_System::SetSoundVolume(m_iHoloSoundHandle, fade);
        }
        return;
    }

    // The end is asked for on every update until the server's answer arrives.
    m_fHoloDecoyTimeLeft -= Tavik_Timers::s_fGameTime;
    if (m_fHoloDecoyTimeLeft <= 0.0f || !IsCarryingChip(KX_BIOCHIP_ZORU) || IsChipDisabled(KX_BIOCHIP_ZORU)) {
        if (Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageDecoyEnd, 0, GetClassification(), nullptr)) {
            SendToOwnServerHalf(message, GetGuid(), true);
        }
    }

    if (!isHologram) {
        return;
    }
    float alpha = 1.0f;
    if (TestPlayerFlag(kFlagDecoyTimerRunning)) {
        alpha = kDecoyTimerAlpha;
        if (KX_Weapon* const weapon = GetWeapon()) {
            weapon->SetDisableFiringTimer(kDecoyTimerNoFiring);
        }
    }
    const float distance = (position - GetDummyTolvoPosition()).Length();
    const float halfRange = 0.5f * GetHoloDecoyMaxRange();
    if (distance > halfRange) {
        // Beyond the full range the hologram stays gone: the curve would rise again past it.
        const float t = std::min(1.0f, (distance - halfRange) / halfRange);
        const float u = 1.0f - (1.0f - t) * (1.0f - t);
        const float rate = kRangeFlickerRate - kRangeFlickerRateDrop * u;
        KX_Special_Skin_Renderer::SetFlickerRate(rate, kRangeFlickerVariance * rate);
        alpha *= 1.0f - u;
    }
    SetRenderAlpha(alpha);
}

void KX_ClientActor_Player::SetRenderAlpha(float alpha) {
    m_fRenderAlpha = alpha;
    if (GetHealth() <= 0.0f) {
        SetRagdollAlpha(alpha);
    }
}

float KX_ClientActor_Player::GetHoloDecoyMaxRange() const {
    if (m_pxHUD == nullptr) {
        return kDecoyRangeDefault;
    }
    const uint32_t level = ChipUpgradeLevel(KX_BIOCHIP_ZORU, GetGuid());
    return level < std::size(kDecoyRangeByLevel) ? kDecoyRangeByLevel[level] : kDecoyRangeDefault;
}

bool KX_ClientActor_Player::CanUseHoloDecoy() const {
    return IsCarryingChip(KX_BIOCHIP_ZORU) && HasChipBeenInstalled(KX_BIOCHIP_ZORU) &&
           !IsChipDisabled(KX_BIOCHIP_ZORU) && !IsPeeking() &&
           (m_pxMovementSystem == nullptr || !m_pxMovementSystem->IsMoveInProgress()) && m_fHoloDecoyCooldown <= 0.0f &&
           m_uParentDynamicsGUID == kGuidNone && !IsHoloDecoy();
}

Tavik_Vector_3 KX_ClientActor_Player::GetDummyTolvoPosition() const {
    const KX_ClientActor_DummyTolvo* const dummy = KX_ClientActor_DummyTolvo::FindByOwner(GetGuid());
    return dummy != nullptr ? dummy->GetCurrentPosition() : GetCurrentPosition();
}

// ---- Bio-chips ------------------------------------------------------------------------------------------

bool KX_ClientActor_Player::IsCarryingChip(KX_BIOCHIP chip) const {
    return chip < KX_BIOCHIP_COUNT && (m_axBiochips[chip].m_uWord & kChipCarried) != 0;
}

bool KX_ClientActor_Player::IsChipDisabled(KX_BIOCHIP chip) const {
    return chip < KX_BIOCHIP_COUNT && m_axBiochips[chip].m_fDisabledTime > 0.0f;
}

bool KX_ClientActor_Player::HasChipBeenInstalled(KX_BIOCHIP chip) const {
    return chip < KX_BIOCHIP_COUNT && ChipUpgradeLevel(chip, GetGuid()) >= 1;
}

void KX_ClientActor_Player::DoZoruAttract() {
    // Sent to this player's own server half: the chip's owner is the one asked to attract.
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_BiochipEvent::kMessageID, KX_Msg_BiochipEvent::kDataSize,
                                     GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_BiochipEvent event;
    event.m_uCode = kBiochipEventAttract;
    event.m_uPlayerGuid = GetGuid();
    if (!Tavik_MessageData::Write(event, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    SendToOwnServerHalf(message, GetGuid(), false);
}
