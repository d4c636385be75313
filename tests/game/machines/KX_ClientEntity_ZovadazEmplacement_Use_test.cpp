// Picking the Zovadaz launcher up and putting it down through the player's use move, where its holder
// stands, what the launcher draws and where its line of sight lies.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/player/KX_ClientActor_Player.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/machines/ZovadazTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_ZovadazEmplacement_Use_test_scope {

using namespace zovadaz_test;

using UsePlace = LauncherWorld;

TEST_F(UsePlace, ThePlayerStandsAtTheLauncherFacingItsHeading) {
    Tavik_Vector_3 place;
    // The launcher itself says where its user stands and which way he faces; the use move only
    // asks.
    m_pxLauncher->GetUsePosition(place, kPlayer);
    EXPECT_EQ(place, kStand);
    // The launcher turned a quarter to the right: the user faces that way.
    m_pxLauncher->TeleportTo(kStand, KX_EmplacementOrientation::BuildEuler(Tavik_Euler_3(0.3f, 1.2f, 0.0f)));
    EXPECT_NEAR(m_pxLauncher->GetUseOrientation(kPlayer), 1.2f, 1.0e-5f) << "the heading alone";
}

TEST_F(UsePlace, PickingItUpTurnsTheViewToItAndPuttingItDownStopsTheTurn) {
    // With this flag clear the launcher counts as down, so Use picks it up. The world starts with
    // the flag set, which is why it is cleared first.
    m_pxLauncher->SetUsableFlags(m_pxLauncher->GetUsableFlags() & ~Launcher::USABLE_FLAG_ON);
    m_pxLauncher->Use(kPlayer);
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive)) << "picked up";
    // Set by hand in place of finishing the pick-up, so that the second Use takes the other branch
    // and puts the launcher down.
    m_pxLauncher->SetUsableFlags(m_pxLauncher->GetUsableFlags() | Launcher::USABLE_FLAG_ON);
    m_pxLauncher->Use(kPlayer);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive)) << "put down";
}

TEST_F(UsePlace, PutDownWithoutARootOffsetThePlayerGoesToTheLauncherNotFarAway) {
    // The player stands off to one side; his animation has no pose to read an offset from.
    m_pxPlayer->PlaceAt(Tavik_Vector_3(5.0f, 0.0f, 3.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    m_pxLauncher->SetUsableFlags(m_pxLauncher->GetUsableFlags() & ~Launcher::USABLE_FLAG_ON);
    // Set beforehand so that the check at the end can tell that finishing the put-down clears it.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive, true);
    // With the flag off, FinishUsing ends a put-down and moves the player. With no pose to give an
    // offset he lands exactly on the launcher's position.
    m_pxLauncher->FinishUsing(kPlayer);
    EXPECT_EQ(m_pxPlayer->GetCurrentPosition(), kStand);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive));
}

TEST_F(UsePlace, FinishingThePickUpLeavesThePlayerWhereHeIs) {
    m_pxPlayer->PlaceAt(Tavik_Vector_3(5.0f, 0.0f, 3.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    // The flag is still set here, so the same call ends a pick-up and must not move the player
    // from where he stands.
    m_pxLauncher->FinishUsing(kPlayer);
    EXPECT_EQ(m_pxPlayer->GetCurrentPosition(), Tavik_Vector_3(5.0f, 0.0f, 3.0f));
}

TEST_F(UsePlace, TheHolderIsDrawnAndTheCameraPivotIsHalfAUnitUp) {
    EXPECT_FALSE(m_pxLauncher->ShouldHidePlayer());
    Tavik_Vector_3 pivot;
    m_pxLauncher->GetCameraPivotPosition(pivot);
    // Up is negative y, so half a unit higher is -0.5.
    EXPECT_EQ(pivot, kStand + Tavik_Vector_3(0.0f, -0.5f, 0.0f));
    EXPECT_EQ(m_pxLauncher->GetWeaponType(), 13u);
}

TEST_F(UsePlace, ItsHolderTurnsAtOnceToTheLaunchersHeadingNotItsPitch) {
    // Only a held launcher has a holder to turn, so it is taken up before it is moved.
    TakeUp();
    m_pxLauncher->TeleportTo(kStand, KX_EmplacementOrientation::BuildEuler(Tavik_Euler_3(0.3f, 0.7f, 0.0f)));
    m_pxLauncher->UpdateControllerAnims();
    const Tavik_Matrix_3x3 body = m_pxPlayer->GetTargetOrientation().ToMatrix();
    const Tavik_Vector_3 forward = body.GetColumn(2);
    // The forward axis is the third column. Its x and z are the sine and cosine of the heading, so
    // atan2 gives back the yaw of 0.7, and a y of zero shows that the pitch of 0.3 was left out.
    EXPECT_NEAR(std::atan2(forward.x, forward.z), 0.7f, 1.0e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1.0e-5f) << "upright";
}

// With its model and clips: the launcher's own pick-up and put-down decide when the use move is over.
class LauncherModel : public LauncherWorld {
protected:
    // The launcher's skin is known only by its hash, so a name with that hash is made for it,
    // while the clips are registered under their plain names.
    void MakeModels() override {
        actor_world::MakeOneBoneSkin(tools::NameForHash(Launcher::kLauncherSkin, "zov_", "").c_str());
        for (const char* clip : {"zovadaz_pick_up", "zovadaz_drop", "zovadaz_shoot", "zovadaz_death"}) {
            actor_world::ClipByName(clip);
        }
    }
    // The launcher's clips move on by the time.
    void Advance(float seconds) {
        // Each step gets a frame number of its own before the timers move.
        ++Tavik_Timers::s_uFrameNumber;
        m_pxLauncher->GetLauncher()->UpdateTimers(seconds);
    }
};

TEST_F(LauncherModel, TheUseIsOverWhenTheLaunchersPickUpHasPlayedOut) {
    ASSERT_NE(m_pxLauncher->GetLauncher(), nullptr);
    EXPECT_TRUE(m_pxLauncher->IsFinishedUsing()) << "held at the pick-up's first frame";
    m_pxLauncher->SetUsableFlags(m_pxLauncher->GetUsableFlags() & ~Launcher::USABLE_FLAG_ON);
    m_pxLauncher->Use(kPlayer);
    EXPECT_EQ(m_pxLauncher->GetLauncher()->GetPrimaryAnimHashID(), Tavik_GetHashID("zovadaz_pick_up"));
    EXPECT_FALSE(m_pxLauncher->IsFinishedUsing());
    // The steps add up: 0.5 seconds is still within the pick-up clip, and 0.5 + 0.6 = 1.1 is past
    // its end.
    Advance(0.5f);
    EXPECT_FALSE(m_pxLauncher->IsFinishedUsing());
    Advance(0.6f);
    EXPECT_TRUE(m_pxLauncher->IsFinishedUsing());
}

TEST_F(LauncherModel, PuttingItDownPlaysTheDropAndAnAbortJumpsBackToThePickUp) {
    m_pxLauncher->Use(kPlayer);
    EXPECT_EQ(m_pxLauncher->GetLauncher()->GetPrimaryAnimHashID(), Tavik_GetHashID("zovadaz_drop")) << "it is up";
    Advance(0.3f);
    // Aborted 0.3 seconds into the drop. The launcher does not play its way back but jumps, and it
    // reports itself finished at once, so nothing goes on waiting for a clip that was cut short.
    m_pxLauncher->AbortUse();
    EXPECT_EQ(m_pxLauncher->GetLauncher()->GetPrimaryAnimHashID(), Tavik_GetHashID("zovadaz_pick_up"));
    EXPECT_TRUE(m_pxLauncher->IsFinishedUsing()) << "held at its first frame";
}

struct SightRow {
    const char* name;
    Tavik_Vector_3 origin;
    // The distance already in the output before the test, as if an earlier object had been hit
    // there.
    float heldDistance;
    bool hit;
    // Read only for rows that hit; the others leave it at zero.
    float distance;
};

class LauncherSight : public LauncherWorld, public testing::WithParamInterface<SightRow> {};

TEST_P(LauncherSight, ABoxFromAUnitAboveToTwoBelowAndTwoAround) {
    const SightRow& row = GetParam();
    Tavik_LOS_InputData input;
    input.m_xOrigin = row.origin;
    // All rays run along +z from z 0, so a hit on the near face at z 8 gives a distance of 8.
    input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    input.m_uOptions = Launcher::kLOSBoxOnly;
    Tavik_LOS_OutputData output;
    // The launcher may only report a hit nearer than the one held. The row with 7 would strike the
    // box at 8, so it has to come back false.
    output.m_fDistance = row.heldDistance;
    EXPECT_EQ(m_pxLauncher->LOSTest(&input, &output), row.hit);
    if (row.hit) {
        // A hit names the launcher as the entity struck and not the environment, so that a caller
        // can tell the two apart.
        EXPECT_EQ(output.m_uEntityGUID, kGun);
        EXPECT_FALSE(output.m_bHitEnvironment);
        EXPECT_NEAR(output.m_fDistance, row.distance, 1.0e-4f);
    }
}

// The launcher stands at z 10: its box spans z 8 to 12, y -1 to 2.
INSTANTIATE_TEST_SUITE_P(
    Table, LauncherSight,
    testing::Values(SightRow{"AlongTheMiddle", {0.0f, 0.0f, 0.0f}, 1.0e30f, true, 8.0f},
                    SightRow{"JustBelowTheTop", {0.0f, -0.9f, 0.0f}, 1.0e30f, true, 8.0f},
                    SightRow{"AboveTheTopMisses", {0.0f, -1.1f, 0.0f}, 1.0e30f, false, 0.0f},
                    SightRow{"NotWhenSomethingNearerWasHit", {0.0f, 0.0f, 0.0f}, 7.0f, false, 0.0f},
                    SightRow{"BesideItMisses", {2.5f, 0.0f, 0.0f}, 1.0e30f, false, 0.0f}),
    [](const testing::TestParamInfo<SightRow>& info) { return std::string(info.param.name); });

}  // namespace KX_ClientEntity_ZovadazEmplacement_Use_test_scope
}  // namespace
