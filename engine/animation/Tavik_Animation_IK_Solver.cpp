/*
 * Fits an instance's limbs to their targets in two passes over the chain list. UpdateBones loads
 * each chain from the animated bones, and the first pass measures by how much the worst level
 * chain falls short of its target. That shortfall drives a smoothed shift of bone 0, carried from
 * call to call in m_xHipOffset and applied to the output frames and the chains alike. The second
 * pass then looks the targets up again, because the chains may have moved, solves, and writes the
 * bones back at the strength left after the camera distance fade.
 */
#include "engine/animation/Tavik_Animation_IK_Solver.h"

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_IK_Chain.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"

namespace {
// Only end bones level with their parent (feet, not toes on a raised bone) say how far the ground is.
constexpr float kLevelEndHeight = 0.01f;
// Shortfalls the root shift answers: below the lower one the legs reach anyway; from the upper one on
// the ground is too far for any shift (a ledge), and between the two the shift fades back out.
constexpr float kMinimumShortfall = 0.01f;
constexpr float kMaximumShortfall = 2.0f;
// Share of the remaining gap closed per update at time scale 1.
constexpr float kHipOffsetRate = 0.2f;
constexpr float kHipOffsetGoneSquared = 1e-10f;
}  // namespace

// Linear in the squared distance, which spares a square root: at distance 20 it gives 1 - (400 -
// 225) / 675, about 0.74.
float Tavik_Animation_IK_Solver::GetDistanceFade(float distanceSquared) {
    const float nearSquared = FADE_NEAR * FADE_NEAR;
    const float span = FADE_FAR * FADE_FAR - nearSquared;
    const float fade = 1.0f - (distanceSquared - nearSquared) / span;
    return fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
}

void Tavik_Animation_IK_Solver::AddChain(Tavik_Animation_IK_Chain& chain) {
    Tavik_Animation_IK_Chain::AppendToList(m_pxFirstChain, chain);
}

void Tavik_Animation_IK_Solver::UpdateBones(Tavik_Animation& instance) {
    const Tavik_Vector_3& camera = Tavik_Camera::s_pxCurrentCamera->m_xPosition;
    const float strength = m_fStrength * GetDistanceFade((instance.m_xPosition - camera).LengthSquared());
    if (strength <= 0.0f) {
        return;
    }
    for (Tavik_Animation_IK_Chain* chain = m_pxFirstChain; chain != nullptr; chain = chain->m_pxNextChain) {
        chain->GetBoneDataFromAnim(instance);
    }

    // Lower than a real shortfall, so with no qualifying chain the goal below clamps to zero and
    // an earlier shift decays.
    float shortfall = -1e30f;
    for (Tavik_Animation_IK_Chain* chain = m_pxFirstChain; chain != nullptr; chain = chain->m_pxNextChain) {
        Tavik_AVector3 target;
        if (!chain->GetTarget(&target, nullptr, true)) {
            chain->SetTargetLerp(0.0f, false);
        } else if (chain->IsActive() && (chain->m_uFlags & Tavik_Animation_IK_Chain::FLAG_HIP_ADJUST) != 0 &&
                   std::fabs(chain->m_fEndHeight) < kLevelEndHeight) {
            // Positive when the target lies beyond the usable length: distance 1.1, length 1.0 and
            // margin 0.05 give 0.15.
            const float chainShortfall =
                (target - chain->GetBasePosition()).Length() - (chain->m_fTotalLength - chain->m_fReachMargin);
            if (chainShortfall > shortfall) {
                shortfall = chainShortfall;
            }
        }
    }

    Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
    // A shift left from earlier updates keeps this branch running until it has died away, even
    // when no leg falls short any more.
    if (m_xHipOffset.LengthSquared() > kHipOffsetGoneSquared ||
        (shortfall > kMinimumShortfall && shortfall < kMaximumShortfall)) {
        // Folds the range so that the shift peaks at 1: a shortfall of 1.5 counts as 0.5, and 2.5
        // becomes -0.5, which the next test turns into 0.
        if (shortfall > 1.0f) {
            shortfall = kMaximumShortfall - shortfall;
        }
        if (shortfall < 0.0f) {
            shortfall = 0.0f;
        }
        const Tavik_Vector_3 goal = Tavik_Vector_3(0.0f, shortfall, 0.0f) * strength;
        float rate = kHipOffsetRate * (Tavik_Timers::s_bSystemPause ? 0.0f : Tavik_Timers::s_fGameTimeScale);
        // A pause gives rate 0 and freezes the shift; the upper limit keeps a high time scale from
        // overshooting the goal.
        rate = rate < 0.0f ? 0.0f : (rate > 1.0f ? 1.0f : rate);
        m_xHipOffset = m_xHipOffset * (1.0f - rate) + goal * rate;

        if (tween.m_pxOutputFrames != nullptr && tween.GetNumberOfBones() > 0) {
            tween.m_pxOutputFrames[0].m_xPos += m_xHipOffset;
        }
        instance.UpdateAttachmentLocations();
        // The offset is added to the root bone unrotated, while the chains need it turned by the
        // instance's orientation.
        const Tavik_AVector3 shift = instance.m_xOrientation.Rotate(m_xHipOffset);
        for (Tavik_Animation_IK_Chain* chain = m_pxFirstChain; chain != nullptr; chain = chain->m_pxNextChain) {
            chain->SetTargetLerp(1.0f, false);
            chain->MoveEverything(shift, Tavik_Quat(), Tavik_AVector3());
            chain->m_uTargetFrameStamp = 0;
        }
    }

    for (Tavik_Animation_IK_Chain* chain = m_pxFirstChain; chain != nullptr; chain = chain->m_pxNextChain) {
        if (!chain->GetTarget(nullptr, nullptr, false)) {
            chain->SetTargetLerp(0.0f, false);
        } else if (chain->IsActive()) {
            chain->Solve();
            chain->PushBoneDataToAnim(instance, strength);
        }
    }
}
