// The generated character and a rifle, loaded through the chunk loader, posed by hand: a test writes the
// tween store's output frames as the bone evaluation would leave them, so every expected position is worked
// out on paper from the skeleton (AnimationTestCharacter.h describes the character).
//
// The rifle: bone 0 the grip at its origin, bone 1 the barrel (0, 0, 0.5) ahead of it; "marker_muzzle" on
// the barrel at (0, 0, 0.3), so the muzzle stands at (0, 0, 0.8) in the rifle's space. Both bones have boxes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_Timers.h"
#include "tests/engine/animation/AnimationTestCharacter.h"

inline constexpr float kHalfPi = 1.5707963f;
inline const char* const kRifleName = "tolvo_rifle";

inline Tavik_Quat AxisAngleQuat(float x, float y, float z, float angle) {
    Tavik_Quat result;
    result.FromAxisAngle(Tavik_Vector_3(x, y, z), angle);
    return result;
}

inline void ExpectVectorNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const std::string& what = "",
                             float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class PosedCharacterTest : public AnimationCharacterTest {
protected:
    void SetUp() override {
        AnimationCharacterTest::SetUp();
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_uFrameNumber = 7000;
        ASSERT_TRUE(LoadCharacter(RifleChunks()));
        ASSERT_NE(Skin(), nullptr);
        ASSERT_NE(RifleSkin(), nullptr);
    }
    void TearDown() override {
        // Instances go before the registries that hold their skins.
        m_xInstances.clear();
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        AnimationCharacterTest::TearDown();
    }

    static tools::ChunkWriter RifleChunks() {
        tools::ChunkWriter chunks;
        tools::SkeletalChunkWriter::Skin(
            chunks, {.name = kRifleName, .parents = {-1, 0}, .restFrames = {{{0.0f, 0.0f, 0.0f}, {}}, {{0.0f, 0.0f, 0.5f}, {}}}});
        tools::SkeletalChunkWriter::MarkerPoints(chunks, kRifleName,
                                                 {{.position = {0.0f, 0.0f, 0.3f}, .bone = 1, .name = "marker_muzzle"}});
        tools::SkeletalChunkWriter::SectionBoxes(chunks, kRifleName,
                                                 {{{-0.05f, 0.05f, -0.05f, 0.05f, -0.1f, 0.5f}},
                                                  {{-0.03f, 0.03f, -0.03f, 0.03f, 0.0f, 0.3f}}});
        return chunks;
    }

    static Tavik_Hierarchy_Skin* RifleSkin() { return Tavik_Animation_System::s_xHandler.GetSkin(kRifleName); }

    // A new instance of the skin, owned by the fixture.
    Tavik_Animation& Make(const std::string& skinName) {
        m_xInstances.push_back(std::make_unique<Tavik_Animation>(skinName.c_str()));
        return *m_xInstances.back();
    }
    Tavik_Animation& MakeCharacter() { return Make(character_.skin.name); }
    Tavik_Animation& MakeRifle() { return Make(kRifleName); }
    // Hands an instance over (for tests that delete it themselves or give it to an attachment).
    Tavik_Animation* Release(Tavik_Animation& instance) {
        for (auto& owned : m_xInstances) {
            if (owned.get() == &instance) {
                return owned.release();
            }
        }
        return nullptr;
    }

    // Writes the output frames as a finished evaluation would, with a new bones frame stamp.
    void Pose(Tavik_Animation& instance, const std::vector<Tavik_Hierarchy_Bone_RestFrame>& frames,
              bool bonesInWorldSpace = false) {
        Tavik_Hierarchy_Tween& tween = instance.GetTweenStore();
        ASSERT_GE(tween.GetNumberOfBones(), frames.size());
        for (size_t bone = 0; bone < frames.size(); ++bone) {
            tween.m_pxOutputFrames[bone] = frames[bone];
        }
        tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
        if (bonesInWorldSpace) {
            tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_WORLD_SPACE;
        } else {
            tween.m_uHeader &= ~Tavik_Hierarchy_Tween::HEADER_WORLD_SPACE;
        }
        instance.ForceLastBonesUpdateFrameStamp(++m_uPoseStamp);
    }
    // The skin's rest frames as the pose.
    void RestPose(Tavik_Animation& instance) {
        const Tavik_Hierarchy_Skin* const skin = instance.GetSkin();
        ASSERT_NE(skin, nullptr);
        Pose(instance, std::vector<Tavik_Hierarchy_Bone_RestFrame>(skin->m_pxRestFrames,
                                                                   skin->m_pxRestFrames + skin->m_iNumBones));
    }
    static std::vector<Tavik_Hierarchy_Bone_RestFrame> RestFrames(const Tavik_Hierarchy_Skin* skin) {
        return {skin->m_pxRestFrames, skin->m_pxRestFrames + skin->m_iNumBones};
    }
    // Where the instance was last drawn.
    static void Place(Tavik_Animation& instance, const Tavik_Vector_3& position, const Tavik_Quat& orientation = {}) {
        instance.m_xPosition = position;
        instance.m_xOrientation = orientation;
    }

    std::vector<std::unique_ptr<Tavik_Animation>> m_xInstances;
    uint32_t m_uSavedFrame = 0;
    uint32_t m_uPoseStamp = 100;
};
