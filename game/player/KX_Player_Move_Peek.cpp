/*
 * Starts a lean out of the wall hug. ShouldStart stores the direction in m_fSide or m_fOver, and
 * Start turns that and the current hug slot into an animation, so Start relies on the values from
 * the latest ShouldStart.
 */
#include "game/player/KX_Player_Move_Peek.h"

#include "game/player/KX_ClientActor_Player.h"

namespace {

constexpr uint32_t kSlotCrouchedHug = 19;

}  // namespace

KX_Player_Move_Peek::KX_Player_Move_Peek(KX_Player_Movement_System* system) : KX_Player_Move_Hugging(system, "Peek") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
    m_fBlendTime = kBlend;
}

bool KX_Player_Move_Peek::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr || !player->IsHugging()) {
        return false;
    }
    WallInput input;
    GetWallRelativeInput(input);
    m_fSide = 0.0f;
    m_fOver = 0.0f;
    // The left edge is tested first, so with the stick at rest and an edge on both sides the
    // player leans left.
    if (player->DetectLeftWallEdge() && input.m_fLateral >= 0.0f) {
        m_fSide = 1.0f;
        return true;
    }
    if (player->DetectRightWallEdge() && input.m_fLateral <= 0.0f) {
        m_fSide = -1.0f;
        return true;
    }
    if (player->GetPrimaryAnim() == kSlotCrouchedHug && input.m_fLateral == 0.0f && input.m_fDepth <= 0.0f &&
        player->GetWallData().m_fHeight <= kMaxOverHeight) {
        m_fOver = -1.0f;
        return true;
    }
    return false;
}

// Going over the top takes precedence over a side. Slots 11, 12, 20 and 21 have their own
// lean-outs: side -1 while crouched gives 117 from slot 20, but 22 from slot 19.
uint32_t KX_Player_Move_Peek::ChooseSlot(float side, float over, uint32_t currentSlot, bool crouched) {
    if (over != 0.0f) {
        return 26;
    }
    if (side < 0.0f) {
        if (currentSlot == 11 || currentSlot == 20) {
            return crouched ? 117 : 115;
        }
        return crouched ? 22 : 13;
    }
    if (side > 0.0f) {
        if (currentSlot == 12 || currentSlot == 21) {
            return crouched ? 118 : 116;
        }
        return crouched ? 24 : 15;
    }
    return 0;
}

bool KX_Player_Move_Peek::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    player->StopClothesScrapeSound();
    // The hug slot has to be read here, while it is still the player's primary animation.
    const uint32_t slot = ChooseSlot(m_fSide, m_fOver, player->GetPrimaryAnim(), player->IsCrouched());
    if (slot == 0) {
        return false;
    }
    m_uAnimation = slot;
    return KX_Player_Move_Anim::Start();
}
