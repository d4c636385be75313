// The game camera: where its update puts it relative to its target in each kind of mode, the engine
// camera slot it writes, its orientation hand-over and the shake slots.
#include "game/player/KX_GameCamera.h"

#include <gtest/gtest.h>

#include "engine/render/Tavik_Camera.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_GameCamera_test_scope {

// A quarter turn about the vertical axis: the forward axis along +x.
Tavik_Matrix_3x3 FacingPlusX() {
    Tavik_Matrix_3x3 facing;
    facing.SetColumn(0, Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    facing.SetColumn(1, Tavik_Vector_3(0.0f, 1.0f, 0.0f));
    facing.SetColumn(2, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    return facing;
}

void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const char* name) {
    EXPECT_NEAR(actual.x, expected.x, 1.0e-4f) << name;
    EXPECT_NEAR(actual.y, expected.y, 1.0e-4f) << name;
    EXPECT_NEAR(actual.z, expected.z, 1.0e-4f) << name;
}

class GameCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        KX_Settings::s_eGameType = 0;
        m_pxTarget = KX_ClientActor_Player::Create(1, 0);
        ASSERT_NE(m_pxTarget, nullptr);
        m_pxTarget->m_xPosition = Tavik_Vector_3(10.0f, 0.0f, 5.0f);
    }
    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
    }

    KX_ClientActor_Player* m_pxTarget = nullptr;
};

TEST_F(GameCameraTest, UpdatePlacesTheCameraByItsModesOffsets) {
    struct Row {
        const char* name;
        uint32_t mode;
        bool turned;
        Tavik_Vector_3 expected;
    };
    // Target offset (0, -1.75, 0), camera offset (0.25, -0.25, -5.25), first-person offset (0, -1.75, 0).
    const Row rows[] = {
        {"third person, facing +z", KX_GameCamera::MODE_THIRD_PERSON, false, {10.25f, -2.0f, -0.25f}},
        {"aim, facing +z", KX_GameCamera::MODE_AIM, false, {10.25f, -2.0f, -0.25f}},
        {"third person, facing +x: behind is -x", KX_GameCamera::MODE_THIRD_PERSON, true, {4.75f, -2.0f, 4.75f}},
        {"first person: at the eyes", KX_GameCamera::MODE_FIRST_PERSON, true, {10.0f, -1.75f, 5.0f}},
    };
    for (const Row& row : rows) {
        KX_GameCamera camera(m_pxTarget->GetGuid(), 2);
        camera.SetThirdPersonTargetOffset(KX_ClientActor_Player::s_xDefaultCameraTargetOffset);
        camera.SetThirdPersonCameraOffset(KX_ClientActor_Player::s_xDefaultCameraPlayerOffset);
        camera.SetFirstPersonCameraOffset(Tavik_Vector_3(0.0f, -1.75f, 0.0f));
        camera.SetMode(row.mode);
        Tavik_Quat orientation;
        if (row.turned) {
            orientation.FromMatrix(FacingPlusX());
        }
        camera.SetQuaternion(orientation, false);
        camera.Update();
        ExpectNear(camera.GetPosition(), row.expected, row.name);
        ExpectNear(Tavik_Camera::s_axCameraStorage[2].m_xPosition, row.expected, row.name);
    }
}

TEST_F(GameCameraTest, TheSpectatorLooksFromBehindAndAboveWhateverThePitch) {
    KX_GameCamera camera(m_pxTarget->GetGuid(), 0);
    camera.SetMode(KX_GameCamera::MODE_SPECTATOR);
    camera.SetFirstPersonCameraOffset(Tavik_Vector_3(0.0f, -2.5f, -1.5f));
    // Facing +x and pitched: the spectator's offset turns with the heading only.
    Tavik_Matrix_3x3 pitched = FacingPlusX();
    const float c = 0.8f;
    const float s = 0.6f;
    pitched.SetColumn(1, Tavik_Vector_3(-s, c, 0.0f));
    pitched.SetColumn(2, Tavik_Vector_3(c, s, 0.0f));
    Tavik_Quat orientation;
    orientation.FromMatrix(pitched);
    camera.SetQuaternion(orientation, true);
    camera.Update();
    ExpectNear(camera.GetPosition(), Tavik_Vector_3(8.5f, -2.5f, 5.0f), "spectator");
}

TEST_F(GameCameraTest, AnUnknownTargetLeavesTheCameraWhereItWas) {
    KX_GameCamera camera(12345, 0);
    camera.SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    camera.Update();
    ExpectNear(camera.GetPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f), "no target");
}

TEST_F(GameCameraTest, TheDesiredOrientationBecomesCurrentOnlyWhenAppliedOrRestarted) {
    KX_GameCamera camera(999, 0);
    Tavik_Quat turned;
    turned.FromMatrix(FacingPlusX());
    camera.SetQuaternion(turned, false);
    EXPECT_NEAR(camera.GetOrientation().GetColumn(2).z, 1.0f, 1.0e-5f) << "not yet applied";
    camera.Restart();
    EXPECT_NEAR(camera.GetOrientation().GetColumn(2).x, 1.0f, 1.0e-5f);

    KX_GameCamera immediate(999, 0);
    immediate.SetQuaternion(turned, true);
    EXPECT_NEAR(immediate.GetOrientation().GetColumn(2).x, 1.0f, 1.0e-5f);
}

TEST_F(GameCameraTest, ShakesFillTheirSlotsReplaceTheOldestAndStopByAnchorOrAll) {
    KX_GameCamera camera(999, 0);
    for (uint32_t anchor = 1; anchor <= KX_GameCamera::kMaxShakes; ++anchor) {
        camera.StartShake(static_cast<float>(anchor), 1.0f, 1.0f, anchor, 5.0f);
    }
    EXPECT_EQ(camera.GetNumActiveShakes(), KX_GameCamera::kMaxShakes);
    camera.StartShake(9.0f, 1.0f, 1.0f, 50, 5.0f);
    EXPECT_EQ(camera.GetNumActiveShakes(), KX_GameCamera::kMaxShakes);
    EXPECT_EQ(camera.GetShake(0).m_uAnchorGUID, 50u) << "the oldest made way";

    camera.StopShake(2);
    EXPECT_EQ(camera.GetNumActiveShakes(), KX_GameCamera::kMaxShakes - 1);
    camera.StopShake(KX_GameCamera::kAllShakes);
    EXPECT_EQ(camera.GetNumActiveShakes(), 0u);
}

}  // namespace KX_GameCamera_test_scope
}  // namespace
