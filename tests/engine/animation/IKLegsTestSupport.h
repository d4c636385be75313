// A pair of legs for the inverse-kinematics tests, loaded through the chunk loader, and a chain whose target
// the test sets by hand.
//
// The skeleton: 0 pelvis at (0, -1.05, 0) (the instance origin is at ground level and y points down);
// 1 left hip at (0.2, 0, 0) from the pelvis, turned a quarter about z so that its own x (the chains' default
// roll axis) points down along the leg; 2 left knee and 3 left ankle each (0.5, 0, 0) along their parent;
// 4, 5, 6 the right leg the same way at x -0.2. In the rest pose the legs are straight and the ankles stand
// at (+-0.2, -0.05, 0), 0.05 above the origin. The default bend axis (local y) swings a knee in model z.
// "ik_spine" is a plain chain of seven bones for the posable tests: every bone (0, -0.3, 0) above its parent
// and turned a little, so that model and local axes differ.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_IK_Chain.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/animation/AnimationTestCharacter.h"

namespace ik_test {

inline constexpr const char* kLegsName = "ik_legs";
inline constexpr const char* kSpineName = "ik_spine";
inline constexpr int kLegBones = 7;
inline constexpr int kLeftLeg[] = {1, 2, 3, -1};
inline constexpr int kRightLeg[] = {4, 5, 6, -1};
inline constexpr float kThigh = 0.5f;
inline constexpr float kShin = 0.5f;
inline constexpr float kQuarterTurn = 1.5707963f;

inline Tavik_Quat AxisAngle(const Tavik_Vector_3& axis, float angle) {
    Tavik_Quat result;
    result.FromAxisAngle(axis, angle);
    return result;
}

inline bool IsFinite(const Tavik_Vector_3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Tavik_Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const std::string& what = "",
                       float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The same rotation (q and -q alike).
inline void ExpectSameRotation(const Tavik_Quat& actual, const Tavik_Quat& expected, const std::string& what = "",
                               float tolerance = 1e-4f) {
    EXPECT_NEAR(std::fabs(actual.Dot(expected)), 1.0f, tolerance) << what;
}

// A chain whose target is whatever the test last set; counts the calls.
class FixedTargetChain : public Tavik_Animation_IK_Chain {
public:
    explicit FixedTargetChain(unsigned linkCount = 0) : Tavik_Animation_IK_Chain(linkCount) {}
    bool CalculateTarget() override {
        ++m_iCalculations;
        m_xTargetPosition = m_xWanted;
        m_xTargetOrientation = m_xWantedOrientation;
        return m_bHasTarget;
    }
    Tavik_AVector3 m_xWanted;
    Tavik_Quat m_xWantedOrientation;
    bool m_bHasTarget = true;
    int m_iCalculations = 0;
};

class IKLegsTest : public AnimationCharacterTest {
protected:
    void SetUp() override {
        AnimationCharacterTest::SetUp();
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        m_fSavedFrameRate = Tavik_Timers::s_fFrameRate;
        m_fSavedTimeScale = Tavik_Timers::s_fGameTimeScale;
        m_bSavedPause = Tavik_Timers::s_bSystemPause;
        m_xSavedCameraPosition = Tavik_Camera::s_pxCurrentCamera->m_xPosition;
        Tavik_Timers::s_uFrameNumber = 5000;
        Tavik_Timers::s_fGameTime = 0.05f;
        Tavik_Timers::s_fFrameRate = 20.0f;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Camera::s_pxCurrentCamera->m_xPosition.Set(0.0f, -1.0f, -5.0f);
        tools::ChunkWriter chunks;
        tools::SkeletalChunkWriter::Skin(chunks, LegsRecord());
        tools::SkeletalChunkWriter::Skin(chunks, SpineRecord());
        ASSERT_TRUE(LoadCharacter(chunks));
        ASSERT_NE(Tavik_Animation_System::s_xHandler.GetSkin(kLegsName), nullptr);
    }
    void TearDown() override {
        m_xInstances.clear();
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
        Tavik_Timers::s_fFrameRate = m_fSavedFrameRate;
        Tavik_Timers::s_fGameTimeScale = m_fSavedTimeScale;
        Tavik_Timers::s_bSystemPause = m_bSavedPause;
        Tavik_Camera::s_pxCurrentCamera->m_xPosition = m_xSavedCameraPosition;
        AnimationCharacterTest::TearDown();
    }

    static tools::SkinRecord LegsRecord() {
        const Tavik_Quat down = AxisAngle({0.0f, 0.0f, 1.0f}, kQuarterTurn);
        tools::SkinRecord record;
        record.name = kLegsName;
        record.parents = {-1, 0, 1, 2, 0, 4, 5};
        record.restFrames = {{{0.0f, -1.05f, 0.0f}, {}},        {{0.2f, 0.0f, 0.0f}, down},
                             {{kThigh, 0.0f, 0.0f}, {}},        {{kShin, 0.0f, 0.0f}, {}},
                             {{-0.2f, 0.0f, 0.0f}, down},       {{kThigh, 0.0f, 0.0f}, {}},
                             {{kShin, 0.0f, 0.0f}, {}}};
        return record;
    }
    static tools::SkinRecord SpineRecord() {
        tools::SkinRecord record;
        record.name = kSpineName;
        record.parents = {-1, 0, 1, 2, 3, 4, 5};
        for (int bone = 0; bone < 7; ++bone) {
            const Tavik_Vector_3 axis = Tavik_Vector_3(0.3f * bone, 1.0f, 0.5f - 0.2f * bone).Normalised();
            record.restFrames.push_back({{0.0f, bone == 0 ? -1.0f : -0.3f, 0.0f}, AxisAngle(axis, 0.15f * (bone + 1))});
        }
        return record;
    }

    Tavik_Animation& MakeLegs(const Tavik_Vector_3& position = {}, const Tavik_Quat& orientation = {}) {
        m_xInstances.push_back(std::make_unique<Tavik_Animation>(kLegsName));
        Tavik_Animation& instance = *m_xInstances.back();
        instance.m_xPosition = position;
        instance.m_xOrientation = orientation;
        PoseRest(instance);
        return instance;
    }
    // The rest frames as an evaluated, parent-relative pose.
    static void PoseRest(Tavik_Animation& instance) {
        const Tavik_Hierarchy_Skin& skin = *instance.GetSkin();
        Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
        for (int bone = 0; bone < skin.m_iNumBones; ++bone) {
            tween.m_pxOutputFrames[bone] = skin.m_pxRestFrames[bone];
        }
        tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
        tween.m_uHeader &= ~Tavik_Hierarchy_Tween::HEADER_WORLD_SPACE;
    }
    // Both knees bent by the angle: for a positive angle the shin swings toward model -z, so the knee stands
    // out toward +z off the hip-ankle line and the animated ankle no longer reaches as far as a straight leg.
    static void BendKnees(Tavik_Animation& instance, float angle) {
        Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
        tween.m_pxOutputFrames[2].m_xOri = AxisAngle({0.0f, 1.0f, 0.0f}, angle);
        tween.m_pxOutputFrames[5].m_xOri = AxisAngle({0.0f, 1.0f, 0.0f}, angle);
    }
    static Tavik_Vector_3 BoneWorldPosition(const Tavik_Animation& instance, int bone) {
        Tavik_Vector_3 position;
        EXPECT_TRUE(instance.GetBoneLocation(bone, &position, nullptr, true)) << "bone " << bone;
        return position;
    }
    static Tavik_Quat BoneWorldOrientation(const Tavik_Animation& instance, int bone) {
        Tavik_Matrix_3x3 matrix;
        EXPECT_TRUE(instance.GetBoneLocation(bone, nullptr, &matrix, true)) << "bone " << bone;
        Tavik_Quat result;
        result.FromMatrix(matrix);
        return result;
    }
    static void NextFrame() { ++Tavik_Timers::s_uFrameNumber; }

    std::vector<std::unique_ptr<Tavik_Animation>> m_xInstances;

private:
    uint32_t m_uSavedFrame = 0;
    float m_fSavedGameTime = 0.0f;
    float m_fSavedFrameRate = 0.0f;
    float m_fSavedTimeScale = 1.0f;
    bool m_bSavedPause = false;
    Tavik_Vector_3 m_xSavedCameraPosition;
};

}  // namespace ik_test
