// The client actor as a usable body and a kill-move victim: scavenging the salvage a dead enemy carried,
// the kill moves' permission and placement, and marker positions for weapons and effects.
#include <algorithm>
#include <iterator>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

namespace {

constexpr int32_t kGameTypeStory = 0;

// The scavenging box around the body, in the actor's frame.
constexpr float kUseVolumeHalfWidth = 1.5f;
constexpr float kUseVolumeMinY = -1.25f;
constexpr float kUseVolumeMaxY = 2.25f;

// The user stands at most this far from the body.
constexpr float kMaxUseDistance = 1.5f;
// A live enemy this near (squared) keeps the body from being scavenged.
constexpr float kHostileBlockDistanceSquared = 900.0f;

// The clip the player's backpack plays when salvage goes in.
constexpr uint32_t kDazidiCollectAnim = 0xCA594DEAu;
constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;  // "muzzle"
// y grows downwards: the fallback muzzle is this far above the feet.
constexpr float kMuzzleFallbackHeight = 0.9f;

// Render flags of the single pose taken for a marker query before the actor was ever drawn.
constexpr uint32_t kMarkerQueryPoseFlags = 0x03000000u;

// The Rivu infantry, sergeant and armoured kinds: the only bodies the kill moves were made for.
constexpr uint32_t kKillMovableTypes[] = {4, 9, 11, 12, 18, 25};

// round(value / divisor) with halves rounding up, in 64 bits so that no salvage count overflows.
uint64_t RoundedShare(uint64_t value, uint64_t divisor) { return (value * 2 + divisor) / (divisor * 2); }

const KX_ClientEntity_Actor* FindLiveActor(uint32_t guid) {
    return guid == KX_ClientEntity_UsableObject::kUserNone ? nullptr
                                                           : KX_ClientEntity_Actor::s_xList.FindObject(guid);
}

}  // namespace

// ---- Scavenging -------------------------------------------------------------------------------------------

bool KX_ClientEntity_Actor::ActivateUsable() const { return m_uSalvage != 0 && IsActive(); }

void KX_ClientEntity_Actor::SetUseVolumeExtents() {
    m_xUseVolumeExtents = Tavik_Bounding_Box(-kUseVolumeHalfWidth, kUseVolumeHalfWidth, kUseVolumeMinY,
                                             kUseVolumeMaxY, -kUseVolumeHalfWidth, kUseVolumeHalfWidth);
}

bool KX_ClientEntity_Actor::CanUse(uint32_t userGuid) const {
    if (KX_Settings::s_eGameType != kGameTypeStory || !IsDead() || m_uSalvage == 0 || !CanCarrySalvage(userGuid)) {
        return false;
    }
    return KX_ClientEntity_UsableObject::CanUse(userGuid);
}

bool KX_ClientEntity_Actor::CanCarrySalvage(uint32_t userGuid) {
    if (!KX_Game_Core::IsLocalPlayer(userGuid, nullptr)) {
        return true;
    }
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(userGuid);
    const KX_Player_Dazidi* const inventory = player != nullptr ? player->GetInventory() : nullptr;
    return inventory == nullptr || inventory->GetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY) != 0;
}

uint32_t KX_ClientEntity_Actor::Use(uint32_t userGuid) {
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(userGuid);
    if (player != nullptr) {
        if (KX_Player_Dazidi* const inventory = player->GetInventory()) {
            // The body gives its salvage give or take a tenth.
            const uint64_t salvage = m_uSalvage;
            const uint64_t spread = RoundedShare(salvage, 10);
            const uint64_t low = salvage > spread ? salvage - spread : 0;
            const uint64_t high = salvage + spread;
            const uint64_t draw = Tavik_Random::s_xSharedGenerator.Step() >> 1;
            const uint64_t amount = std::min<uint64_t>(low + draw % (high - low + 1), UINT32_MAX);
            inventory->AddSalvage(static_cast<uint32_t>(amount), false, GetClassName());
            if (TestActorFlag(kFlagKilledBySalvageSource)) {
                const uint64_t bonus = std::min<uint64_t>(RoundedShare(salvage, 4), UINT32_MAX);
                inventory->AddSalvage(static_cast<uint32_t>(bonus), true, nullptr);
            }
            m_uSalvage = 0;
        }
        if (const KX_Actor_Attachment_System* const attachments = player->GetAttachments()) {
            if (Tavik_Animation* const dazidi = attachments->GetAnimAttachment(KX_NameID::kDazidi)) {
                dazidi->StartAnim(kDazidiCollectAnim, false, false, false);
            }
        }
    }
    // The server clears its own salvage when the use message arrives.
    return KX_ClientEntity_UsableObject::Use(userGuid);
}

void KX_ClientEntity_Actor::GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) {
    if (const KX_ClientEntity_Actor* const user = FindLiveActor(userGuid)) {
        PlaceUsePositionTowards(GetCurrentPosition(), *user);
    }
    KX_ClientEntity_UsableObject::GetUsePosition(out, userGuid);
}

void KX_ClientEntity_Actor::PlaceUsePositionTowards(const Tavik_Vector_3& centre, const KX_ClientEntity_Actor& user) {
    Tavik_Vector_3 direction = user.GetCurrentPosition() - centre;
    const float distance = direction.Length();
    if (distance > 0.0f) {
        direction = direction * (1.0f / distance);
    }
    m_xUsePosition = centre + direction * std::min(kMaxUseDistance, distance);
}

float KX_ClientEntity_Actor::GetUseOrientation(uint32_t userGuid) {
    if (const KX_ClientEntity_Actor* const user = FindLiveActor(userGuid)) {
        Tavik_Matrix_3x3 facing;
        Tavik_Maths::OrientationFromDirection(facing, GetCurrentPosition() - user->GetCurrentPosition());
        m_fUseYaw = ToEuler(facing).y;
    }
    return KX_ClientEntity_UsableObject::GetUseOrientation(userGuid);
}

int32_t KX_ClientEntity_Actor::GetUsePriority(uint32_t userGuid) const {
    const Tavik_Vector_3 position = GetCurrentPosition();
    for (Tavik_Hashed_List_It<KX_ClientEntity_Actor> it(s_xList, false); !it.Done(); it.Next(false)) {
        const KX_ClientEntity_Actor* const other = it.GetCurrent();
        if (other->IsDead() || other->IsDestroyed() || !other->IsActive() || !other->IsHostile(userGuid)) {
            continue;
        }
        const Tavik_Vector_3 offset = other->GetCurrentPosition() - position;
        if (offset.Dot(offset) <= kHostileBlockDistanceSquared) {
            return -1;
        }
    }
    return 1;
}

// ---- Kill moves -------------------------------------------------------------------------------------------

bool KX_ClientEntity_Actor::IsKillMovableCharacterType(uint32_t characterType) {
    return std::find(std::begin(kKillMovableTypes), std::end(kKillMovableTypes), characterType) !=
           std::end(kKillMovableTypes);
}

uint32_t KX_ClientEntity_Actor::GetKillMovePermissionFlag(uint32_t playerScoreIndex) {
    switch (playerScoreIndex) {
        case 1:
            return kFlagKillMovableBy1;
        case 2:
            return kFlagKillMovableBy2;
        case 3:
            return kFlagKillMovableBy3;
        default:
            return kFlagKillMovableBy0;
    }
}

bool KX_ClientEntity_Actor::CanBeKillMovedBy(uint32_t playerScoreIndex) const {
    if (IsActorDead() || IsDead() || IsInvisible() || !IsKillMovableCharacterType(m_uCharacterType)) {
        return false;
    }
    return TestActorFlag(GetKillMovePermissionFlag(playerScoreIndex));
}

void KX_ClientEntity_Actor::GetKillMovePositionAndOrientation(Tavik_Vector_3& position,
                                                              Tavik_Matrix_3x3& orientation) const {
    position = GetCurrentPosition();
    // The attacker is placed against the victim's heading only: a lean or tilt must not tip the move.
    orientation = YawOnly(m_xBodyOrientation);
}

// ---- Markers ----------------------------------------------------------------------------------------------

bool KX_ClientEntity_Actor::GetMarkerPositionAndOrientation(uint32_t markerHash, Tavik_Vector_3* position,
                                                            Tavik_Matrix_3x3* orientation, uint32_t attachmentId) {
    bool found = false;
    if (m_pxAnimation != nullptr) {
        // An actor asked before it was ever drawn has no pose to read markers from.
        if (m_pxAnimation->GetLastBonesUpdateFrameStamp() == 0xFFFFFFFFu) {
            m_pxAnimation->Update(GetCurrentPosition(), m_xBodyOrientation, -1.0f, kMarkerQueryPoseFlags);
        }
        const bool hidden = attachmentId != 0 && m_pxAttachments != nullptr &&
                            m_pxAttachments->IsAttachmentHidden(attachmentId);
        if (!hidden) {
            const Tavik_Animation* source = m_pxAnimation;
            if (attachmentId != 0) {
                const Tavik_AnimationAttachment* const attachment =
                    m_pxAnimation->GetAttachmentByID(static_cast<int>(attachmentId));
                if (attachment != nullptr && attachment->GetAttachedAnimation() != nullptr) {
                    source = attachment->GetAttachedAnimation();
                }
            }
            found = source->GetMarkerLocationFromHash(markerHash, position, orientation, true);
        }
    }
    if (!found) {
        if (position != nullptr) {
            *position = GetCurrentPosition();
        }
        if (orientation != nullptr) {
            *orientation = m_xBodyOrientation;
        }
    }
    return found;
}

void KX_ClientEntity_Actor::GetWeaponMuzzlePosition(Tavik_Vector_3& out) {
    if (m_uTakeFocusObject != kGuidNone) {
        GetHeadPosition(out);
        return;
    }
    if (!GetMarkerPositionAndOrientation(kMuzzleMarker, &out, nullptr, 0)) {
        out = GetCurrentPosition();
        out.y -= kMuzzleFallbackHeight;
    }
}
