// The local player's body: its move graph, hard landings, steps, crouching under a ceiling and the
// facing it takes from the camera.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Msg_KillMove_Play.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/machines/KX_ClientEntity_FlakCannonEmplacement.h"
#include "game/player/KX_Player_Move.h"
#include "game/player/KX_Player_Movement_System.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_ClientActor_Player_Body_test_scope {

using namespace player_body_test;

// Names the suite for the plain tests below. The player, the captured messages and the input
// helpers come from BodyTest. The damage table needs a parameter and so derives its own fixture
// from the same base.
class PlayerBody : public BodyTest {};

// ---- The move graph --------------------------------------------------------------------------------------

TEST_F(PlayerBody, TheMovesArePolledInTheirOrderAndFollowEachOtherByTheGraph) {
    const KX_Player_Movement_System* const system = m_pxPlayer->GetMovementSystem();
    ASSERT_NE(system, nullptr);
    // The order matters here: names are compared position by position, so a move inserted in the
    // middle fails at its own index and at the indices after it.
    const std::vector<std::string> polled = {"Crouch",    "DiveAndRoll",      "StartMantel",     "Land",
                                             "StartClimbDownToHang", "BlindFire", "GrenadeBlindFire", "Peek",
                                             "PeekFiring", "StartUsingObject", "StartShootVizaz", "MeleeAttack",
                                             "DropRoll"};
    // Stops the test on a mismatch, because the loop dereferences a move at each index up to this
    // size. It also catches an extra move at the end, which the loop would never visit.
    ASSERT_EQ(system->GetNumRegisteredMoves(), polled.size());
    for (uint32_t index = 0; index < polled.size(); ++index) {
        EXPECT_EQ(system->GetRegisteredMove(index)->GetName(), polled[index]) << "position " << index;
    }
    // The 15 are the names that appear in the follow-up lists below but not in the polled list,
    // from Mantel and Hang to UseObject and ShootVizaz.
    EXPECT_EQ(system->GetNumMoves(), 28u) << "13 polled and 15 reached only as follow-ups";

    // One move and its follow-ups in their exact order. An empty list is a claim too: the move
    // leads nowhere.
    struct Row {
        const char* move;
        std::vector<std::string> next;
    };
    // The graph has cycles, for example BlindFire, UnBlindFire, PeekStand and BlindFire again. The
    // test therefore looks each move up by name and reads one level of follow-ups instead of
    // walking the links.
    const Row graph[] = {
        {"StartMantel", {"Mantel"}},
        {"Mantel", {"Hang", "VaultLand"}},
        {"Hang", {"HangClimb", "HangDrop"}},
        {"StartClimbDownToHang", {"ClimbDownToHang"}},
        {"ClimbDownToHang", {"Hang"}},
        {"BlindFire", {"UnBlindFire", "PeekFiring"}},
        {"UnBlindFire", {"PeekStand"}},
        {"Peek", {"PeekStand", "Unpeek", "PeekFiring", "BlindFire"}},
        {"PeekStand", {"Unpeek", "PeekFiring", "PeekRoll", "DoorwaySkip", "PeekGrenade", "BlindFire", "StartMantel"}},
        {"PeekFiring", {"UnpeekFiring", "StartShootVizaz"}},
        {"UnpeekFiring", {"PeekStand", "PeekFiring"}},
        {"PeekGrenade", {"PeekStand"}},
        {"StartUsingObject", {"UseObject"}},
        {"StartShootVizaz", {"ShootVizaz"}},
        {"Crouch", {}},
        {"MeleeAttack", {}},
        {"Unpeek", {}},
    };
    for (const Row& row : graph) {
        const KX_Player_Move* const move = system->FindMove(row.move);
        ASSERT_NE(move, nullptr) << row.move;
        // Collecting the names into a vector lets one comparison check the number of follow-ups,
        // their names and their order, and a failure prints both lists.
        std::vector<std::string> next;
        for (uint32_t index = 0; index < move->GetNumNextMoves(); ++index) {
            next.emplace_back(move->GetNextMove(index)->GetName());
        }
        EXPECT_EQ(next, row.next) << row.move;
    }

    // Without input nothing wants to start.
    m_pxPlayer->GetMovementSystem()->Update();
    EXPECT_FALSE(system->IsMoveInProgress());
}

// ---- Hard landings ---------------------------------------------------------------------------------------

struct LandingRow {
    // Becomes the last part of the test's name, where a dot is not allowed, so 12.6 is written
    // 12_6. It must be unique within the table.
    const char* name;
    // Goes into the y of the body's linear impulse. The y axis points down, so a falling body has
    // a positive value.
    float fallingImpulse;
    bool onFloor;
    float expectedDamage;  // 0: no damage message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// LandingRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const LandingRow& row, std::ostream* out) { *out << row.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one BodyTest already has.
class HardLanding : public BodyTest, public ::testing::WithParamInterface<LandingRow> {};

// Damage is the impulse lost between two updates, less 12.5, times ten: 20 gives 7.5 * 10 = 75 and
// 12.75 gives 2.5. By the same sum 12.6 would give 1, but its row expects no message at all, so a
// very small result is not sent.
TEST_P(HardLanding, HurtsByTenPerUnitOfImpulseLostPastTwelveAndAHalf) {
    const LandingRow& row = GetParam();
    m_pxPlayer->GiveBody(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    m_pxPlayer->SetOnFloor(false);
    m_pxPlayer->Body()->SetLinImpulse(Tavik_Vector_3(0.0f, row.fallingImpulse, 0.0f));
    // The first update lets the player see the falling impulse. The second one can then measure
    // what was lost against it.
    m_pxPlayer->UpdatePositionAndOrientation();
    ASSERT_TRUE(SentWithId(KX_Msg_Damage::kMessageID).empty()) << "no damage while falling";

    // The floor state and the stopped impulse are both set before the second update, so it sees
    // them together. In the row that stays in the air the same impulse is lost without a floor,
    // and nothing may be sent.
    m_pxPlayer->SetOnFloor(row.onFloor);
    m_pxPlayer->Body()->SetLinImpulse(Tavik_Vector_3());
    m_pxPlayer->UpdatePositionAndOrientation();

    const std::vector<Sent> damage = SentWithId(KX_Msg_Damage::kMessageID);
    // An exact comparison is fine here, because 0 is a literal marker in the table and not a
    // computed value.
    if (row.expectedDamage == 0.0f) {
        EXPECT_TRUE(damage.empty());
        return;
    }
    ASSERT_EQ(damage.size(), 1u);
    // The player addresses the damage to itself, so the fall is handled as a message like other
    // damage.
    EXPECT_EQ(damage[0].destination, m_pxPlayer->GetGuid());
    KX_Msg_Damage message;
    ASSERT_TRUE(damage[0].Read(message));
    EXPECT_NEAR(message.m_fTotalDamage, row.expectedDamage, 1.0e-3f);
    EXPECT_EQ(message.m_uAttackerGuid, 999u);
}

// The lambda turns each row's name into the test's suffix, so a failure reads as Drop20Hurts75
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Table, HardLanding,
                         ::testing::Values(LandingRow{"Drop12_6IsSafe", 12.6f, true, 0.0f},
                                           LandingRow{"Drop12_75Hurts2_5", 12.75f, true, 2.5f},
                                           LandingRow{"Drop20Hurts75", 20.0f, true, 75.0f},
                                           LandingRow{"StillInTheAir", 12.75f, false, 0.0f}),
                         [](const ::testing::TestParamInfo<LandingRow>& info) { return std::string(info.param.name); });

// The lost impulse of 30 would otherwise cost (30 - 12.5) * 10 = 175, far past the limit, so the
// missing message can be put down to the flag.
TEST_F(PlayerBody, ABodyRidingAnotherSystemTakesNoFallingDamage) {
    m_pxPlayer->GiveBody(Tavik_Vector_3());
    m_pxPlayer->Body()->AddFlags(Tavik_Dynamic_Object::FLAG_EXCLUDED_FROM_MAIN_UPDATE);
    m_pxPlayer->Body()->SetLinImpulse(Tavik_Vector_3(0.0f, 30.0f, 0.0f));
    m_pxPlayer->UpdatePositionAndOrientation();
    m_pxPlayer->Body()->SetLinImpulse(Tavik_Vector_3());
    m_pxPlayer->UpdatePositionAndOrientation();
    EXPECT_TRUE(SentWithId(KX_Msg_Damage::kMessageID).empty());
}

// ---- Steps -----------------------------------------------------------------------------------------------

TEST_F(PlayerBody, TheDrawnHeightClimbsAStepAtTwelvePerSecondAtFullSpeedAndNotAtAllStandingStill) {
    // Up is negative y in these positions. Each stage starts from the drawn height the previous
    // one left behind, so the stages cannot be reordered or run alone.
    m_pxPlayer->GiveBody(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    m_pxPlayer->UpdatePositionAndOrientation();  // on the floor from now on
    // Standing still: the body stands 0.3 higher, the drawn height stays.
    m_pxPlayer->Body()->SetPosition(Tavik_Vector_3(0.0f, -0.3f, 0.0f));
    m_pxPlayer->UpdatePositionAndOrientation();
    EXPECT_FLOAT_EQ(m_pxPlayer->GetCurrentPosition().y, 0.0f);

    // At full speed (6 per second) the drawn height rises 12 per second: 0.2 a frame.
    m_pxPlayer->m_xAnimVelocity = Tavik_Vector_3(0.0f, 0.0f, 6.0f);
    // The velocity counts only together with this flag. Further down, clearing the flag alone
    // makes the player stand still, although the vector still holds 3.
    m_pxPlayer->m_bHasAnimVelocity = true;
    m_pxPlayer->UpdatePositionAndOrientation();
    EXPECT_NEAR(m_pxPlayer->GetCurrentPosition().y, -0.2f, 1.0e-5f);
    m_pxPlayer->UpdatePositionAndOrientation();
    // A second full step of 0.2 would reach -0.4, so the climb has to be cut off at the body's
    // -0.3.
    EXPECT_NEAR(m_pxPlayer->GetCurrentPosition().y, -0.3f, 1.0e-5f) << "stops at the body's height";

    // At half speed, half the rate.
    m_pxPlayer->m_xAnimVelocity = Tavik_Vector_3(0.0f, 0.0f, 3.0f);
    // Half speed gives 6 per second, or 0.1 a frame: from -0.3 to -0.4. The body is put well
    // beyond that, at -0.6, so the limit at its height does not hide the rate.
    m_pxPlayer->Body()->SetPosition(Tavik_Vector_3(0.0f, -0.6f, 0.0f));
    m_pxPlayer->UpdatePositionAndOrientation();
    EXPECT_NEAR(m_pxPlayer->GetCurrentPosition().y, -0.4f, 1.0e-5f);

    // In the air the drawn position is the body's.
    m_pxPlayer->SetOnFloor(false);
    // The drawn height jumps by 0.6 in this one frame, which the climbing rate of the previous
    // stage would not allow.
    m_pxPlayer->Body()->SetPosition(Tavik_Vector_3(0.0f, -1.0f, 0.0f));
    m_pxPlayer->UpdatePositionAndOrientation();
    EXPECT_NEAR(m_pxPlayer->GetCurrentPosition().y, -1.0f, 1.0e-5f);

    // A landing takes the body's height at once, even standing still: the dynamics may settle a body
    // onto the floor in one step.
    m_pxPlayer->m_bHasAnimVelocity = false;
    m_pxPlayer->Body()->SetPosition(Tavik_Vector_3(0.0f, -0.0f, 0.0f));
    // The update must find the player newly on the floor after a frame in the air. That change is
    // what lets the drawn height go from -1 to 0 at once, where a standing player would keep its
    // old height.
    m_pxPlayer->SetOnFloor(true);
    m_pxPlayer->UpdatePositionAndOrientation();
    EXPECT_NEAR(m_pxPlayer->GetCurrentPosition().y, 0.0f, 1.0e-5f);
}

TEST_F(PlayerBody, TheAnimationsOwnVelocityMovesTheBodyOnlyOnTheFloorAndNotWhenDead) {
    m_pxPlayer->GiveBody(Tavik_Vector_3());
    m_pxPlayer->SetFacing(KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, 1.5707964f, 0.0f)));
    // The update takes the facing from the camera, so the camera is given the same quarter turn.
    // Otherwise the facing set above could be turned away before the velocity is rotated by it.
    if (KX_GameCamera* const camera = m_pxPlayer->GetCamera()) {
        Tavik_Quat quarter;
        quarter.FromMatrix(m_pxPlayer->Facing());
        camera->SetQuaternion(quarter, true);
        camera->RegenerateOrientationMatrix();
    }
    m_pxPlayer->m_xAnimVelocity = Tavik_Vector_3(0.0f, 0.0f, 2.0f);
    m_pxPlayer->m_bHasAnimVelocity = true;
    m_pxPlayer->UpdatePositionAndOrientation();
    // Turned into the world by the facing: a quarter turn sends forward along x.
    EXPECT_NEAR(m_pxPlayer->Body()->GetLinVelocity().x, 2.0f, 1.0e-4f);
    EXPECT_NEAR(m_pxPlayer->Body()->GetLinVelocity().z, 0.0f, 1.0e-4f);

    // The animation velocity and its flag are still set, so the zero velocity after this update
    // comes from the lost health.
    m_pxPlayer->SetHealth(0.0f);
    m_pxPlayer->UpdatePositionAndOrientation();
    EXPECT_EQ(m_pxPlayer->Body()->GetLinVelocity().LengthSquared(), 0.0f);
}

// ---- Facing ----------------------------------------------------------------------------------------------

TEST_F(PlayerBody, APlacedPlayerTurnsTowardTheCameraByTenTimesTheSlice) {
    m_pxPlayer->GiveBody(Tavik_Vector_3());
    KX_GameCamera* const camera = m_pxPlayer->GetCamera();
    ASSERT_NE(camera, nullptr);
    const float turn = 0.6f;
    Tavik_Quat turned;
    turned.FromMatrix(KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, turn, 0.0f)));
    camera->SetQuaternion(turned, true);
    camera->RegenerateOrientationMatrix();

    // Starts from the identity, a yaw of 0, so the yaw read after one update is exactly the amount
    // turned.
    m_pxPlayer->SetFacing(Tavik_Matrix_3x3());
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagPlaced, true);
    m_pxPlayer->UpdatePositionAndOrientation();
    const float yaw = KX_ClientEntity_Actor::ToEuler(m_pxPlayer->Facing()).y;
    // With a frame of 1/60 second the share is 10/60, so one update turns 0.6 * 10 / 60 = 0.1 of
    // the 0.6 radians.
    EXPECT_NEAR(yaw, turn * 10.0f * kFrame, 2.0e-3f);
    // The body must carry the very same matrix as the player, hence the exact comparison without a
    // tolerance.
    EXPECT_TRUE(m_pxPlayer->Body()->GetOrientation() == m_pxPlayer->Facing());

    // Before it is placed the facing is the camera's at once; with the auto camera it is kept.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagPlaced, false);
    m_pxPlayer->UpdatePositionAndOrientation();
    EXPECT_NEAR(KX_ClientEntity_Actor::ToEuler(m_pxPlayer->Facing()).y, turn, 1.0e-4f);
    // Puts the facing back to 0 while the camera stays at 0.6. The player is still not placed, so
    // without the auto camera flag the next update would jump to 0.6, and a kept facing can be
    // told apart.
    m_pxPlayer->SetFacing(Tavik_Matrix_3x3());
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagAutoCameraActive, true);
    m_pxPlayer->UpdatePositionAndOrientation();
    EXPECT_NEAR(KX_ClientEntity_Actor::ToEuler(m_pxPlayer->Facing()).y, 0.0f, 1.0e-5f);
}

// ---- Crouching -------------------------------------------------------------------------------------------

TEST_F(PlayerBody, StandingUpUnderALowCeilingWaitsUntilTheStandingBoxFits) {
    m_pxPlayer->GiveBody(Tavik_Vector_3());
    // A slab from 1.5 to 1.8 above the floor: the crouched box (1.3) fits under it, the standing (2.0) not.
    const Tavik_Collision_Box slab(-1.0f, 1.0f, -1.8f, -1.5f, -1.0f, 1.0f);
    Tavik_Dynamic_Object* ceiling = nullptr;
    Tavik_Dynamics_System::AllocateDynamicsBlock(ceiling, TAVIK_DYNAMIC_BLOCK_STATIC);
    ASSERT_NE(ceiling, nullptr);
    // The slab is passed by address. It is a local declared before the block and stays in scope
    // until the block is released further down.
    ceiling->SetCollisionObject(&slab);
    ceiling->SetPosition(Tavik_Vector_3());

    m_pxPlayer->SetCrouched(true);
    EXPECT_TRUE(m_pxPlayer->IsCrouched());
    // The first index picks the posture: 3 is the crouched box here, and 2 is the standing one
    // expected at the end.
    EXPECT_EQ(m_pxPlayer->Body()->GetCollisionObject(), Tavik_Dynamic_Extents::GetCollisionObject(3, 0, 0));

    m_pxPlayer->SetCrouched(false);
    EXPECT_TRUE(m_pxPlayer->IsCrouched()) << "a stand-up is only requested";
    // Several frames show that a blocked request is neither lost nor forced through. Each try
    // leaves the player crouched, keeps the refresh flag up for the next try and keeps the crouch
    // bit in the pending commands.
    for (int frame = 0; frame < 3; ++frame) {
        m_pxPlayer->UpdateCrouching();
        EXPECT_TRUE(m_pxPlayer->IsCrouched());
        EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCrouchRefreshNeeded));
        EXPECT_EQ(m_pxPlayer->m_usPendingCommandBits & KX_ClientActor_Player::kCommandCrouched,
                  KX_ClientActor_Player::kCommandCrouched);
    }

    // With the slab gone the standing box fits. The waiting request then succeeds on the next
    // update without a second SetCrouched call.
    Tavik_Dynamics_System::ReleaseDynamicsBlock(ceiling);
    m_pxPlayer->UpdateCrouching();
    EXPECT_FALSE(m_pxPlayer->IsCrouched());
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagCrouchRefreshNeeded));
    EXPECT_EQ(m_pxPlayer->Body()->GetCollisionObject(), Tavik_Dynamic_Extents::GetCollisionObject(2, 0, 0));
    // The crouch bit is checked only after one more update, now that the player is standing, and
    // not straight after the update that stood it up.
    m_pxPlayer->UpdateCrouching();
    EXPECT_EQ(m_pxPlayer->m_usPendingCommandBits & KX_ClientActor_Player::kCommandCrouched, 0);
}

// A handle of -1 means there is no body. The switches may be called in that state, and the flags
// are read only once GiveBody has made one.
TEST_F(PlayerBody, TheDynamicsSwitchesActOnTheBodyAndStoppingClearsItsMotion) {
    EXPECT_EQ(m_pxPlayer->GetDynamicObjectHandle(), -1);
    m_pxPlayer->SetIgnoreDynamics(true);  // no body: nothing to do
    m_pxPlayer->GiveBody(Tavik_Vector_3());
    EXPECT_NE(m_pxPlayer->GetDynamicObjectHandle(), -1);
    m_pxPlayer->SetIgnoreDynamics(true);
    EXPECT_TRUE(m_pxPlayer->Body()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    m_pxPlayer->SetIgnoreDynamics(false);
    EXPECT_FALSE(m_pxPlayer->Body()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    m_pxPlayer->SetIgnoreGravity(true);
    EXPECT_FALSE(m_pxPlayer->Body()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
    m_pxPlayer->SetIgnoreGravity(false);
    EXPECT_TRUE(m_pxPlayer->Body()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));

    // A direct placement moves the body and the drawn position together, with no update in
    // between.
    m_pxPlayer->SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m_pxPlayer->Body()->GetPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m_pxPlayer->GetCurrentPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));

    m_pxPlayer->Body()->SetLinVelocity(Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    m_pxPlayer->Body()->SetLinImpulse(Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    // The forward speed is the player's own value, apart from the body's velocity and impulse.
    // StopPlayer has to clear all three.
    m_pxPlayer->m_fForwardSpeed = 4.0f;
    m_pxPlayer->StopPlayer();
    EXPECT_EQ(m_pxPlayer->Body()->GetLinVelocity().LengthSquared(), 0.0f);
    EXPECT_EQ(m_pxPlayer->Body()->GetLinImpulse().LengthSquared(), 0.0f);
    EXPECT_EQ(m_pxPlayer->m_fForwardSpeed, 0.0f);
}

// The argument is the least agreement between the two directions, from 1 for the same to -1 for
// opposite. Sideways gives 0, which is below 0.1, and backward gives -1, which is below -0.5.
TEST_F(PlayerBody, PressingInTheMovementDirectionComparesTheStickWithTheHorizontalMotion) {
    m_pxPlayer->GiveBody(Tavik_Vector_3());
    // The large vertical part is deliberate: counted in, the agreement would be 2 / sqrt(29),
    // about 0.37, and the 0.9 check would fail.
    m_pxPlayer->Body()->SetLinVelocity(Tavik_Vector_3(0.0f, 5.0f, 2.0f));  // forward and falling
    SetStick(0.0f, 1.0f);
    EXPECT_TRUE(m_pxPlayer->IsPressingInMovementDirection(0.9f));
    SetStick(1.0f, 0.0f);
    EXPECT_FALSE(m_pxPlayer->IsPressingInMovementDirection(0.1f));
    SetStick(0.0f, -1.0f);
    EXPECT_FALSE(m_pxPlayer->IsPressingInMovementDirection(-0.5f));
}

TEST_F(PlayerBody, ItsOwnKillMoveHoldsThePlayersWholeUpdateAndInputUntilItEnds) {
    m_pxPlayer->GiveBody({0.0f, -1.0f, 0.0f});
    // In the air the player's own frame adds to the time off the floor, which makes that time a
    // sign of whether the frame ran.
    m_pxPlayer->SetOnFloor(false);
    const uint32_t guid = m_pxPlayer->GetGuid();
    // Registered for the test's length: it leaves the registry again when it goes.
    KX_Cutscene_KillMove killMove(guid, guid + 1);
    ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(&killMove));
    // The qualified call bypasses virtual dispatch and runs the base class's Initialise, not an
    // override in the kill move.
    killMove.KX_Cutscene::Initialise();  // started already: the message finds it playing
    char name[32];
    // The message carries only a hash of the name, so this text must match the cutscene's own name
    // exactly: player first, victim second, eight hex digits each. It takes 26 characters and the
    // terminator, which fits in 32.
    std::snprintf(name, sizeof(name), "killmove_%08x_%08x", guid, guid + 1);
    KX_Msg_KillMove_Play play;
    play.m_uVictimGUID = guid + 1;
    play.m_uNameHash = Tavik_GetHashID(name);
    play.m_ucCamerasDisabled = 1;
    std::vector<uint8_t> bytes(KX_Msg_KillMove_Play::kDataSize);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(play.Write(writer));
    Tavik_Message message;
    message.m_usID = KX_Msg_KillMove_Play::kMessageID;
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    // The message only points at the bytes, so the vector has to live until HandleMessage has
    // returned.
    message.m_pData = bytes.data();
    message.m_fTime = 1.0f;
    EXPECT_TRUE(m_pxPlayer->HandleMessage(&message));
    ASSERT_EQ(m_pxPlayer->GetKillMove(), &killMove);

    for (int frame = 0; frame < 3; ++frame) {
        m_pxPlayer->Update();
    }
    EXPECT_EQ(m_pxPlayer->GetTimeOffFloor(), 0.0f) << "nothing of the player's own frame ran";
    // Its input stops after the action too: the action press is not handed on to the contextual moves.
    SetKeySlot(18, 0, 255);
    m_pxPlayer->HandleInput();
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagActionPressed));

    killMove.Finish();
    // One update both drops the ended kill move and runs the player's own frame again, so the time
    // off the floor grows in the same call.
    m_pxPlayer->Update();
    EXPECT_EQ(m_pxPlayer->GetKillMove(), nullptr) << "an ended kill move is dropped";
    EXPECT_GT(m_pxPlayer->GetTimeOffFloor(), 0.0f);
    // The key slot was not touched since the held attempt. The same press now gets through, so the
    // kill move alone was blocking it.
    m_pxPlayer->HandleInput();
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagActionPressed));
}

// A flak cannon that counts its late passes.
class CountingFlak : public KX_ClientEntity_FlakCannonEmplacement {
public:
    using KX_ClientEntity_FlakCannonEmplacement::KX_ClientEntity_FlakCannonEmplacement;
    // Does not call the base version, so the test counts passes without drawing a cannon.
    void RenderLate() override { ++m_iLatePasses; }
    int m_iLatePasses = 0;
};

TEST_F(PlayerBody, AFlakGunnersLatePassIsTheCannonsOwnAndNeverDepthOnly) {
    constexpr uint32_t kFlakGuid = 6100;
    Tavik_Message create;
    create.m_uSource = kFlakGuid;
    create.m_usClassification = KX_ClientEntity_FlakCannonEmplacement::kClassification;
    // The entity takes its GUID from this shared counter while it is constructed. The counter is
    // set to the wanted value just for that and then put back, so later entities continue their
    // usual numbering.
    const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
    Tavik_Entity_System::NextClientGuid = kFlakGuid;
    auto* const flak = new CountingFlak(create);
    Tavik_Entity_System::NextClientGuid = waiting;
    ASSERT_EQ(flak->GetGuid(), kFlakGuid);

    // The player is given the cannon's GUID and not a pointer, so the cannon must be found under
    // exactly this number.
    m_pxPlayer->SetTakeFocus(kFlakGuid);
    // This is a static shared beyond this test, so it has to be false again before the test ends.
    KX_Special_Skin_Renderer::s_bRenderDepthOnly = true;
    m_pxPlayer->RenderLate();
    EXPECT_EQ(flak->m_iLatePasses, 0) << "nothing in the depth-only pass";
    KX_Special_Skin_Renderer::s_bRenderDepthOnly = false;
    m_pxPlayer->RenderLate();
    EXPECT_EQ(flak->m_iLatePasses, 1);
    m_pxPlayer->Render();
    EXPECT_EQ(flak->m_iLatePasses, 1) << "only the late pass";
    // Takes the player off the cannon before the cannon is deleted, and shows that the late pass
    // no longer goes to it.
    m_pxPlayer->SetTakeFocus(KX_ClientActor_Player::kGuidNone);
    m_pxPlayer->RenderLate();
    EXPECT_EQ(flak->m_iLatePasses, 1) << "off the cannon the player's own body is drawn";
    delete flak;
}

}  // namespace KX_ClientActor_Player_Body_test_scope
}  // namespace
