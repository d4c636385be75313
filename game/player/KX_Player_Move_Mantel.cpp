/*
 * Chooses a climb or vault from the player's wall data, checks that there is room on top, and
 * moves the player while the animation plays. ShouldStart refreshes the wall data and Start reads
 * it again, so Start depends on a ShouldStart made just before it. Start records the slot, the
 * excess and a start point; GetPosition then shifts that point a little at each call and adds the
 * animation's own movement. Finish pins the player where the climb ended, unless the slot leads
 * into a follow-up.
 */
#include "game/player/KX_Player_Move_Mantel.h"

#include <cmath>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"

namespace {

bool ContinuesAfterwards(uint32_t slot) {
    // Climbing into the hang and the vaults carry on into their follow-ups, which place the player.
    switch (slot) {
        // These are the slots of both vault tables and the last climb row in GetAnimToPlay. A new
        // vault slot there has to be listed here too, or Finish would pin the player before the
        // follow-up can place it.
        case 35: case 30: case 31: case 62: case 55: case 56: case 63:
            return true;
        default:
            return false;
    }
}

}  // namespace

KX_Player_Move_Mantel::KX_Player_Move_Mantel(KX_Player_Movement_System* system) : KX_Player_Move_Anim(system, "Mantel") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
    m_fBlendTime = kBlend;
}

// A far vault wins over a climb, and a climb over a near vault, as long as its height reaches
// kMinHeight. With a = 1.0 and b = 1.0 the result is slot 30, not 32.
uint32_t KX_Player_Move_Mantel::GetAnimToPlay(float a, float b, float c, bool crouched, float& excess) {
    struct Row {
        float m_fLimit;
        uint32_t m_uSlot;
        uint32_t m_uCrouchedSlot;
        float m_fNominal;
    };
    constexpr float kNoLimit = 1.0e30f;
    constexpr Row kFarVaults[] = {{1.35f, 30, 30, 1.0f}, {2.0f, 31, 31, 1.35f}, {kNoLimit, 62, 62, 2.0f}};
    // Limits must rise from row to row, because the first one above the height wins. A standing
    // climb of 1.6 passes 1.25, stops at 1.75 and gives slot 33 with an excess of 0.1. The
    // crouched slots must stay in step with CrouchedClimb.
    constexpr Row kClimbs[] = {{1.25f, 32, 142, 1.0f}, {1.75f, 33, 143, 1.5f}, {2.5f, 34, 144, 2.0f},
                               {kNoLimit, 35, 35, 3.0f}};
    constexpr Row kNearVaults[] = {{1.35f, 55, 55, 1.0f}, {2.0f, 56, 56, 1.35f}, {kNoLimit, 63, 63, 2.0f}};
    const auto pick = [&](const Row* rows, uint32_t count, float height) -> uint32_t {
        for (uint32_t index = 0; index < count; ++index) {
            if (height < rows[index].m_fLimit) {
                // Negative when the obstacle is lower than the nominal height: a far vault of 0.6
                // gives slot 30 and an excess of -0.4.
                excess = height - rows[index].m_fNominal;
                return crouched ? rows[index].m_uCrouchedSlot : rows[index].m_uSlot;
            }
        }
        return 0;
    };
    if (b >= kMinHeight) {
        return pick(kFarVaults, 3, b);
    }
    if (a >= kMinHeight) {
        return pick(kClimbs, 4, a);
    }
    if (c >= kMinHeight) {
        return pick(kNearVaults, 3, c);
    }
    excess = 0.0f;
    return 0;
}

uint32_t KX_Player_Move_Mantel::CrouchedClimb(uint32_t slot) {
    switch (slot) {
        case 32: return 142;
        case 33: return 143;
        case 34: return 144;
        default: return slot;
    }
}

bool KX_Player_Move_Mantel::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    // Read before DetectWalls, which renews the heights this is compared with.
    const bool wasNear = player->GetWallData().m_fNearVaultHeight > 0.0f;
    player->DetectWalls(nullptr);
    const KX_ClientActor_Tolvo::WallData& wall = player->GetWallData();
    if ((wall.m_fNearVaultHeight > 0.0f) != wasNear) {
        // Seen from the foot of the obstacle the vault may read as the other kind: keep the one chosen
        // at the run-up.
        const float farHeight = wall.m_fFarVaultHeight;
        const float nearHeight = wall.m_fNearVaultHeight;
        player->SetVaultHeight(nearHeight, false);
        player->SetVaultHeight(farHeight, true);
    }
    if (wall.m_fMantleHeight == 0.0f && wall.m_fFarVaultHeight == 0.0f && wall.m_fNearVaultHeight == 0.0f) {
        m_pxSystem->FixPlayerPosition(player->GetCurrentPosition());
        return false;
    }
    return KX_Player_Move::ShouldStart();
}

bool KX_Player_Move_Mantel::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const KX_ClientActor_Tolvo::WallData& wall = player->GetWallData();
    // Without a wall normal there is no direction to turn the player to.
    if (wall.m_xNormal.LengthSquared() == 0.0f) {
        return false;
    }
    const Tavik_Vector_3 normal(wall.m_xNormal.x, 0.0f, wall.m_xNormal.z);
    float excess = 0.0f;
    uint32_t slot = GetAnimToPlay(wall.m_fMantleHeight, wall.m_fFarVaultHeight, wall.m_fNearVaultHeight,
                                  player->IsCrouched(), excess);
    if (slot == 0) {
        return false;
    }
    const float height = wall.m_fMantleHeight;
    // Only climbs that end on top of the obstacle need room there. From kHangHeight up the climb
    // ends in the hang, so no standing place is tested.
    if (height >= kMinHeight && height < kHangHeight) {
        Tavik_Matrix_3x3 facing;
        Tavik_Maths::OrientationFromDirection(facing, -normal);
        const Tavik_Vector_3 position = player->GetCurrentPosition();
        Tavik_Vector_3 end;
        m_pxSystem->GetAnimEndPosition(end, slot, position, facing, 1.0f);
        // Height counts towards negative y. From y = 10 a climb of 1.5 ends at 8.49, which is
        // kTopClearance above the top. Only x and z are kept from the animation's end position.
        end.y = position.y - height - kTopClearance;
        bool crouchOnly = false;
        if (!m_pxSystem->CanPlayerStandAtPosition(end, &crouchOnly, nullptr)) {
            m_pxSystem->FixPlayerPosition(position);
            return false;
        }
        if (crouchOnly) {
            // Room on top only for a crouched player: climb up crouched.
            player->SetCrouched(true);
            // The excess stays valid after the swap: 33 and 143 share a row and so the same
            // nominal height. The end position does not carry over, so it is worked out and tested
            // again for the new slot.
            slot = CrouchedClimb(slot);
            m_pxSystem->GetAnimEndPosition(end, slot, position, facing, 1.0f);
            end.y = position.y - height - kTopClearance;
            if (!m_pxSystem->CanPlayerStandAtPosition(end, nullptr, nullptr)) {
                return false;
            }
        }
    }
    Tavik_Matrix_3x3 facingWall;
    Tavik_Maths::OrientationFromDirection(facingWall, -wall.m_xNormal);
    player->ResetAnimOrientation(facingWall, kTurnBlend);
    m_uAnimation = slot;
    m_fHeightExcess = excess;
    if (!KX_Player_Move_Anim::Start()) {
        return false;
    }
    // GetPosition moves this copy and leaves m_xStartPosition as the base Start left it.
    m_xAbsorbedStart = m_xStartPosition;
    return true;
}

// Although const, each call takes up one more step of the excess, so an extra call within a frame
// would absorb it faster than kExcessRate.
void KX_Player_Move_Mantel::GetPosition(Tavik_Vector_3& out) const {
    const KX_ClientActor_Player* const player = Player();
    const KX_Animation_Posable* const animation = player != nullptr ? player->GetPosableAnimation() : nullptr;
    if (animation == nullptr) {
        return;
    }
    if (m_fHeightExcess != 0.0f) {
        float step = kExcessRate * (m_fHeightExcess > 0.0f ? 1.0f : -1.0f) * Tavik_Timers::GetGameTimeSlice();
        // The last step is cut to what remains, so the excess lands on exactly zero instead of
        // swinging around it. With an excess of 0.1 and slices of 0.02 s the steps are 0.04, 0.04
        // and 0.02.
        if (std::fabs(step) > std::fabs(m_fHeightExcess)) {
            step = m_fHeightExcess;
        }
        m_xAbsorbedStart.y -= step;
        m_fHeightExcess -= step;
    }
    out = m_xAbsorbedStart;
    const Tavik_AnimationStatus* const primary = animation->GetPrimaryStatus();
    Tavik_Vector_3 offset;
    if (primary != nullptr && primary->GetMovementOffset(animation->GetSkin(), &offset, nullptr)) {
        // The animation's offset is relative to the body, so it is rotated into the world before
        // it is added.
        out += player->GetBodyOrientation() * offset;
    }
}

void KX_Player_Move_Mantel::Finish() {
    KX_Player_Move::Finish();
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || ContinuesAfterwards(m_uAnimation)) {
        return;
    }
    player->ResetWallDetection();
    Tavik_Vector_3 place;
    GetPosition(place);
    m_pxSystem->FixPlayerPosition(place);
}
