// One frame of inverse kinematics for a pair of legs: the solver reads two three-link chains from the pose,
// works out the root shift, solves both limbs in closed form, smooths them against the last frame and writes
// them back into the tween store, as a visible character near the camera costs once per frame. The targets
// are fixed (a probe's cost is the line-of-sight benchmark's), 0.3 below the feet and moving a little every
// frame so that each frame solves afresh.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_IK_Chain.h"
#include "engine/animation/Tavik_Animation_IK_Solver.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"

namespace {

constexpr int kBones = 7;

class FixedTargetChain : public Tavik_Animation_IK_Chain {
public:
    FixedTargetChain() : Tavik_Animation_IK_Chain(0) {}
    bool CalculateTarget() override {
        m_xTargetPosition = m_xWanted;
        m_xTargetOrientation = Tavik_Quat();
        return true;
    }
    Tavik_AVector3 m_xWanted;
};

// A pelvis and two legs of two 0.5 bones, each leg's bones along their own x (the chains' roll axis).
Tavik_Hierarchy_Skin* MakeLegs() {
    Tavik_Hierarchy_Skin* skin = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewSkin("bench_ik_legs", skin) || skin == nullptr) {
        return nullptr;
    }
    const int32_t parents[kBones] = {-1, 0, 1, 2, 0, 4, 5};
    skin->m_iNumBones = kBones;
    skin->m_piParentIndices = new int32_t[kBones];
    skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[kBones];
    skin->m_pxRestPos = new Tavik_Vector_3[kBones];
    skin->m_pxRestOri = new Tavik_Matrix_3x3[kBones];
    Tavik_Quat down;
    down.FromAxisAngle(Tavik_Vector_3(0.0f, 0.0f, 1.0f), 1.5707963f);
    Tavik_Quat knee;
    knee.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 0.4f);
    for (int bone = 0; bone < kBones; ++bone) {
        skin->m_piParentIndices[bone] = parents[bone];
        skin->m_pxRestFrames[bone].m_xPos.Set(0.5f, 0.0f, 0.0f);
    }
    skin->m_pxRestFrames[0].m_xPos.Set(0.0f, -1.0f, 0.0f);
    skin->m_pxRestFrames[1] = {{0.2f, 0.0f, 0.0f}, down};
    skin->m_pxRestFrames[4] = {{-0.2f, 0.0f, 0.0f}, down};
    skin->m_pxRestFrames[2].m_xOri = knee;
    skin->m_pxRestFrames[5].m_xOri = knee;
    skin->CalculateRestPose();
    skin->m_fRadius = 1.5f;
    return skin;
}

void BM_IK_SolveTwoLegs(benchmark::State& state) {
    Tavik_Hierarchy_Skin* const skin = MakeLegs();
    if (skin == nullptr) {
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        state.SkipWithError("could not build the skin");
        return;
    }
    {
        Tavik_Animation instance(skin->m_uNameHash);
        Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
        instance.m_xPosition.Set(0.0f, 0.0f, 3.0f);
        const Tavik_Vector_3 savedCamera = Tavik_Camera::s_pxCurrentCamera->m_xPosition;
        Tavik_Camera::s_pxCurrentCamera->m_xPosition.Set(0.0f, -1.5f, 0.0f);
        const uint32_t savedFrame = Tavik_Timers::s_uFrameNumber;
        const float savedGameTime = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 1.0f / 30.0f;

        const int left[] = {1, 2, 3, -1};
        const int right[] = {4, 5, 6, -1};
        FixedTargetChain legs[2];
        Tavik_Animation_IK_Solver solver;
        legs[0].SetBonesArrays(left, nullptr);
        legs[1].SetBonesArrays(right, nullptr);
        for (FixedTargetChain& leg : legs) {
            leg.m_uFlags |= Tavik_Animation_IK_Chain::FLAG_HIP_ADJUST;
            solver.AddChain(leg);
        }
        instance.m_pxIKSolver = &solver;

        float phase = 0.0f;
        for (auto _ : state) {
            ++Tavik_Timers::s_uFrameNumber;
            for (int bone = 0; bone < kBones; ++bone) {
                tween.m_pxOutputFrames[bone] = skin->m_pxRestFrames[bone];
            }
            tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
            phase += 0.1f;
            legs[0].m_xWanted.Set(0.2f, 0.25f + 0.05f * std::sin(phase), 3.1f);
            legs[1].m_xWanted.Set(-0.2f, 0.25f + 0.05f * std::cos(phase), 2.9f);
            instance.UpdateIK();
            benchmark::DoNotOptimize(tween.m_pxOutputFrames[3].m_xOri);
            benchmark::ClobberMemory();
        }
        Tavik_Timers::s_uFrameNumber = savedFrame;
        Tavik_Timers::s_fGameTime = savedGameTime;
        Tavik_Camera::s_pxCurrentCamera->m_xPosition = savedCamera;
        state.counters["chains_per_s"] =
            benchmark::Counter(double(state.iterations()) * 2.0, benchmark::Counter::kIsRate);
    }
    Tavik_Animation_System::s_xHandler.ReleaseAll();
}

}  // namespace

BENCHMARK(BM_IK_SolveTwoLegs);
