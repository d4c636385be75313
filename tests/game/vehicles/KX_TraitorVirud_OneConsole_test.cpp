// The traitor dropship with both halves on one console: the server's own create and update messages
// and the level's hide and show messages reach the client twin through the router. Showing it starts
// the engines, fans and camera shake with the turret in line with the hull, hiding silences them at once;
// the fans ride their markers and end with the dropship, the turret swings towards the cannon's target,
// and the engines' pitch follows the dropship's approach to the only local player.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/vehicles/KX_ClientVehicle_TraitorVirud.h"
#include "game/vehicles/KX_ServerVehicle_TraitorVirud.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_TraitorVirud_OneConsole_test_scope {

using namespace server_player_test;
using namespace vehicle_test;
using Server = KX_ServerVehicle_TraitorVirud;
using Client = KX_ClientVehicle_TraitorVirud;
using sound_test::SS;

constexpr uint32_t kGuid = 7450;
// The server and client halves of the player share this number, so the target the server picks can
// be compared with the one its twin receives.
constexpr uint32_t kPlayer = 1000;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kTurretSkin = 0x4EADE170u;
// Marker places are relative to the hull. The turret's bearing is measured from this marker, not
// from the hull's centre.
const Tavik_Vector_3 kGunPlace(0.0f, 0.5f, 2.0f);
// The two places differ only in the sign of x, so fans hung at each other's markers would be
// noticed.
const Tavik_Vector_3 kFanPlaces[2] = {{3.0f, 0.0f, -1.0f}, {-3.0f, 0.0f, -1.0f}};

// Holds both halves of one dropship. The server half is made by the test, the client half by the
// create message, and a frame always plays the two together.
class TraitorOnOneConsole : public OneConsoleWorld {
protected:
    void SetUp() override {
        OneConsoleWorld::SetUp();
        Tavik_Animation_System::Initialise();
        // The hull with the turret's marker "gun" and the two fans' markers; the turret's own model.
        ASSERT_NE(actor_world::SkinByHash(Client::kSkin, {{Client::kGunMarker, kGunPlace},
                                                          {Client::kFanMarkers[0], kFanPlaces[0]},
                                                          {Client::kFanMarkers[1], kFanPlaces[1]}}),
                  nullptr);
        // The turret is a model of its own, hung at the hull's gun marker, so it needs its own
        // skin.
        ASSERT_NE(actor_world::SkinByHash(kTurretSkin), nullptr);
        // Effects and samples are set up before any dropship is made, because the twin already has
        // its fan effects when the create message returns.
        StartEffects({Client::kFanTemplate});
        LoadSamples({Client::kEngineSounds[0], Client::kEngineSounds[1]});
    }
    void TearDown() override {
        // The entities go first: a client twin ends its fans and sounds as it is deleted, so the
        // effect system must still be running then.
        ClearEntities();
        StopEffects();
        Tavik_Animation_System::Reset();
        OneConsoleWorld::TearDown();
    }

    // A traitor dropship on a straight track along +z (speed 0 unless given), not yet active (as the level
    // leaves it until its activation message), and the client twin that its create message made.
    void Make(float speed = 0.0f) {
        LoadTrack(StraightTrack("traitor_route", {0.0f, 1000.0f}, -20.0f));
        MakeOn("traitor_route", speed);
    }
    // Makes the pair on a track that is already loaded. The start, current and target speeds are
    // all the same, so the dropship has no speed to gain or lose during a test.
    void MakeOn(const char* track, float speed) {
        m_pxServer = new Server(kGuid);
        m_pxServer->SetTrackName(track);
        m_pxServer->SetStartSpeed(speed);
        m_pxServer->SetSpeed(speed);
        m_pxServer->SetTargetSpeed(speed);
        // This comes before the create message, so the twin is made from a dropship that is not
        // yet active.
        m_pxServer->SetActive(false);
        m_pxServer->MakeCreateMessage();
        // The cast gives null both when no twin was made and when the entity is of another class.
        // The ASSERT leaves only this function, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        m_pxClient = dynamic_cast<Client*>(KX_ClientEntity_Actor::s_xList.FindObject(kGuid));
        ASSERT_NE(m_pxClient, nullptr) << "the create message makes the client twin";
    }
    // The base class must be named: this overload hides the one that takes a vehicle, and an
    // unqualified call would not compile. MakeLocalPlayer below does the same.
    void Activate() { OneConsoleWorld::Activate(*m_pxServer); }
    // Needs both halves alive, so no frame may be played once a test has deleted the twin.
    void Frame() { PlayFrame(*m_pxServer, *m_pxClient); }
    void Frames(int32_t count) {
        for (int32_t frame = 0; frame < count; ++frame) {
            Frame();
        }
    }
    static KX_ClientActor_Player* MakeLocalPlayer(const Tavik_Vector_3& place) {
        return OneConsoleWorld::MakeLocalPlayer(kPlayer, place);
    }
    // A player without a camera counts as having no shakes. A result of 1 therefore also proves
    // that there is a camera, which the tests rely on when they read its shake.
    static uint32_t ShakesOf(const KX_ClientActor_Player& player) {
        return player.GetCamera() != nullptr ? player.GetCamera()->GetNumActiveShakes() : 0;
    }
    // Looks the effect up by its handle each time instead of keeping a pointer, and gives null
    // once the effect is gone.
    Tavik_PFX_Entity_Effect* Fan(uint32_t which) const {
        return Tavik_PFX_System::s_xHandler.GetEffect(m_pxClient->GetFanEffect(which));
    }
    // One missing or stopped fan is enough for false, so a false result does not mean that both
    // are off. Tests that need both off look at each fan.
    bool FansRunning() const {
        for (uint32_t which = 0; which < 2; ++which) {
            const Tavik_PFX_Entity_Effect* const fan = Fan(which);
            if (fan == nullptr || fan->m_uState != Tavik_PFX_Effect::STATE_RUNNING) {
                return false;
            }
        }
        return true;
    }
    // Like FansRunning, true only when both are on; a single engine does not count.
    bool EnginesHeard() const {
        return SS::SoundHandleIsInUse(m_pxClient->GetEngineSound(0)) && SS::SoundHandleIsInUse(m_pxClient->GetEngineSound(1));
    }

    Server* m_pxServer = nullptr;
    Client* m_pxClient = nullptr;
};

TEST_F(TraitorOnOneConsole, NotYetActiveItIsSilentAndOnceShownItsEnginesFansAndShakeRun) {
    KX_ClientActor_Player* const player = MakeLocalPlayer(Tavik_Vector_3(0.0f, 0.0f, -30.0f));
    ASSERT_NO_FATAL_FAILURE(Make());
    // The fans exist from creation, before activation; only their state changes when the dropship
    // is shown.
    ASSERT_NE(Fan(0), nullptr);
    Frames(3);
    EXPECT_FALSE(EnginesHeard()) << "an inactive dropship is not drawn and not heard";
    EXPECT_NE(Fan(0)->m_uState, Tavik_PFX_Effect::STATE_RUNNING) << "its fans do not burn";
    EXPECT_EQ(ShakesOf(*player), 0u);

    Activate();
    Frame();
    EXPECT_TRUE(EnginesHeard());
    EXPECT_EQ(SS::GetSoundID(m_pxClient->GetEngineSound(0)), 1750u);
    EXPECT_TRUE(SS::SoundIsLooping(m_pxClient->GetEngineSound(1)));
    EXPECT_TRUE(FansRunning());
    ASSERT_EQ(ShakesOf(*player), 1u) << "one light shake for the only local player";
    EXPECT_EQ(player->GetCamera()->GetShake(0).m_uAnchorID, kGuid);
    // The handle is kept to tell an engine that plays on from one restarted every frame, which
    // would also be heard but under another handle.
    const int32_t engine = m_pxClient->GetEngineSound(0);
    Frames(5);
    EXPECT_EQ(m_pxClient->GetEngineSound(0), engine) << "the same engine goes on";
}

TEST_F(TraitorOnOneConsole, ShownOnAYawedTrackTheTurretStartsInLineWithTheHull) {
    // A track along x turns the hull to about 1.57 radians. On the usual track along z the hull's
    // yaw is 0 and a turret that wrongly started at 0 would pass.
    LoadTrack(TrackAlongX("east", {0.0f, 1000.0f}, -20.0f));
    ASSERT_NO_FATAL_FAILURE(MakeOn("east", 0.0f));
    Frame();
    Activate();  // it is placed at the start of its track, facing along it
    Frame();
    Tavik_Euler_3 hull;
    hull.FromMatrix(m_pxClient->GetCurrentOrientation());
    ASSERT_NEAR(hull.y, kPi / 2.0f, 0.05f);
    // The turret turns 0.2 radians a frame, so one that began at 0 would be near 0.2 by now, far
    // outside the 0.1 allowed around 1.57.
    EXPECT_NEAR(m_pxClient->GetTurretYaw(), hull.y, 0.1f) << "no swing round from world yaw 0";
}

TEST_F(TraitorOnOneConsole, HiddenByTheLevelItFallsSilentAtOnceAndComesBackWhenShown) {
    KX_ClientActor_Player* const player = MakeLocalPlayer(Tavik_Vector_3(0.0f, 0.0f, -30.0f));
    ASSERT_NO_FATAL_FAILURE(Make());
    Activate();
    Frames(2);
    ASSERT_TRUE(EnginesHeard());
    ASSERT_EQ(ShakesOf(*player), 1u);
    // Copied while the engines run, because the twin forgets its handles when hidden and the
    // sounds themselves could no longer be checked.
    const int32_t engines[2] = {m_pxClient->GetEngineSound(0), m_pxClient->GetEngineSound(1)};

    // The level hides the dropship: the server passes the message on to its twin.
    Send(kGuid, Tavik_PhysicalObjectMessages::kMessageInvisible);
    // No frame is played between the message and these checks, so the silence must come from
    // handling the message, not from the next update.
    EXPECT_EQ(m_pxClient->GetEngineSound(0), -1);
    EXPECT_FALSE(SS::SoundHandleIsInUse(engines[0]));
    EXPECT_FALSE(SS::SoundHandleIsInUse(engines[1]));
    EXPECT_NE(Fan(0)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    EXPECT_NE(Fan(1)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    EXPECT_EQ(ShakesOf(*player), 0u);
    Frames(3);
    EXPECT_EQ(m_pxClient->GetEngineSound(0), -1) << "nothing starts while it is hidden";
    EXPECT_EQ(ShakesOf(*player), 0u);

    Send(kGuid, Tavik_PhysicalObjectMessages::kMessageVisible);
    // The fans restart with the message itself, while the engines and the shake are checked after
    // one more frame.
    EXPECT_TRUE(FansRunning());
    Frame();
    EXPECT_TRUE(EnginesHeard());
    EXPECT_EQ(ShakesOf(*player), 1u) << "the shake starts again at once";
}

TEST_F(TraitorOnOneConsole, TheFansRideTheirMarkersAndEndWithTheDropship) {
    ASSERT_NO_FATAL_FAILURE(Make());
    Activate();
    Frames(2);
    // The hull faces along z with no yaw, so a marker's world place is simply the hull's position
    // plus the marker's: fan 0 belongs 3 further along x and 1 back along z.
    const Tavik_Vector_3 hull = m_pxClient->GetCurrentPosition();
    for (uint32_t which = 0; which < 2; ++which) {
        ASSERT_NE(Fan(which), nullptr);
        const Tavik_Vector_3 at = Fan(which)->m_xPosition;
        EXPECT_NEAR(at.x, hull.x + kFanPlaces[which].x, 1e-3f) << "fan " << which;
        EXPECT_NEAR(at.y, hull.y + kFanPlaces[which].y, 1e-3f) << "fan " << which;
        EXPECT_NEAR(at.z, hull.z + kFanPlaces[which].z, 1e-3f) << "fan " << which;
        EXPECT_EQ(Fan(which)->m_fVelocityScale, 1.0f);
        EXPECT_EQ(Fan(which)->m_fSizeScale, 1.0f);
    }
    // Read before the twin is deleted, as it can no longer be asked for its handles afterwards.
    const uint32_t fans[2] = {m_pxClient->GetFanEffect(0), m_pxClient->GetFanEffect(1)};
    const int32_t engine = m_pxClient->GetEngineSound(1);
    ASSERT_TRUE(SS::SoundHandleIsInUse(engine));
    // Only the client half is deleted; the server half stays for TearDown to clear.
    delete m_pxClient;
    m_pxClient = nullptr;
    EXPECT_FALSE(SS::SoundHandleIsInUse(engine));
    for (uint32_t fan : fans) {
        const Tavik_PFX_Entity_Effect* const ended = Tavik_PFX_System::s_xHandler.GetEffect(fan);
        // The effect may already be gone from the handler or still be there marked dead; either
        // counts as ended.
        EXPECT_TRUE(ended == nullptr || ended->m_uState == Tavik_PFX_Effect::STATE_DEAD) << "no fan burns on where it was";
    }
}

TEST_F(TraitorOnOneConsole, TheTurretSwingsTowardsTheCannonsTargetAtTwoRadiansASecond) {
    // The player stands ahead and to the right, within the cannon's cone; the dropship holds still.
    const Tavik_Vector_3 target(20.0f, -20.0f, 60.0f);
    // Both halves of the player stand at the same place: the server's cannon picks its target on
    // its side, and the twin aims the turret on the other.
    MakeServerPlayer(kPlayer, target);
    MakeLocalPlayer(target);
    ASSERT_NO_FATAL_FAILURE(Make());
    Activate();
    std::vector<float> yaws;
    for (int32_t frame = 0; frame < 12; ++frame) {
        Frame();
        // The yaw of each frame is kept, so the size of the steps and the stop can be checked as
        // well as the end.
        yaws.push_back(m_pxClient->GetTurretYaw());
    }
    ASSERT_EQ(m_pxServer->GetGunTarget(), kPlayer);
    ASSERT_EQ(m_pxClient->GetGunTarget(), kPlayer) << "the update carries the target";
    Tavik_AnimationAttachment* const gun =
        m_pxClient->GetPosableAnimation()->GetAttachmentByID(static_cast<int>(Client::kGunMarker));
    ASSERT_NE(gun, nullptr) << "the turret hangs at the gun marker";
    Tavik_Vector_3 base;
    ASSERT_TRUE(gun->GetWorldRelativePosition(&base, nullptr));
    // Yaw is 0 along z and grows towards x, hence x before z in atan2.
    const float bearing = std::atan2(target.x - base.x, target.z - base.z);
    // Above 0.3, the first step to 0.2 still leaves more than a tenth to go, so a second step to
    // 0.4 must follow. At 0.4 the turret is within a tenth for bearings up to 0.5, so it stops
    // there.
    ASSERT_GT(bearing, 0.3f);
    // In line with the hull until the target is taken, then 0.2 a frame (2 radians a second) until within
    // a tenth of the bearing, and no further.
    size_t first = 0;
    // Skips the frames before the target is taken. The yaw is exactly 0 until then, so an exact
    // comparison is enough.
    while (first < yaws.size() && yaws[first] == 0.0f) {
        ++first;
    }
    // Makes the three readings from the first step valid and leaves at least one later frame.
    // Without that, the last comparison could set a reading against itself.
    ASSERT_LT(first + 3, yaws.size());
    EXPECT_NEAR(yaws[first], 0.2f, 1e-4f);
    EXPECT_NEAR(yaws[first + 1], 0.4f, 1e-4f);
    EXPECT_LE(std::fabs(yaws.back() - bearing), 0.1f);
    EXPECT_EQ(yaws[first + 2], yaws.back()) << "it stops within a tenth of the bearing";
    // The turret's model is drawn with that yaw.
    Tavik_Matrix_3x3 drawn;
    // Asks for the turret's orientation instead of its position, to show that the yaw reaches the
    // model and is not just a number the twin keeps.
    ASSERT_TRUE(gun->GetWorldRelativePosition(nullptr, &drawn));
    Tavik_Euler_3 angles;
    angles.FromMatrix(drawn);
    EXPECT_NEAR(angles.y, yaws.back(), 1e-3f);
}

TEST_F(TraitorOnOneConsole, WithoutATargetTheTurretFollowsTheHull) {
    ASSERT_NO_FATAL_FAILURE(Make());
    Activate();
    Frames(3);
    // 999 means no target; this test makes no player for the cannon to find.
    ASSERT_EQ(m_pxClient->GetGunTarget(), 999u);
    EXPECT_NEAR(m_pxClient->GetTurretYaw(), 0.0f, 1e-4f);
}

// Takes one row of the pitch table for each test: the number of local players, where the player
// stands and the pitch expected.
class TraitorEnginePitch : public TraitorOnOneConsole, public testing::WithParamInterface<PitchRow> {};

// The dropship flies along +z at 80 units a second.
TEST_P(TraitorEnginePitch, FollowsTheApproachToTheOnlyLocalPlayer) {
    const PitchRow& row = GetParam();
    // Set before the player and the dropship are made, so that every frame is played with the
    // row's number of players.
    KX_Settings::s_uNumberOfLocalPlayers = row.localPlayers;
    MakeLocalPlayer(row.player);
    ASSERT_NO_FATAL_FAILURE(Make(80.0f));
    Activate();
    Frames(10);
    EXPECT_NEAR(m_pxClient->GetEnginePitch(), row.pitch, 0.02f);
    for (uint32_t which = 0; which < 2; ++which) {
        ASSERT_TRUE(SS::SoundHandleIsInUse(m_pxClient->GetEngineSound(which)));
        // The handle is also the index into the list of active sounds, so it is checked to be in
        // use first. The pitch is compared exactly because both engines must carry the very value
        // the twin holds.
        EXPECT_EQ(SS::s_pxActiveSoundList[m_pxClient->GetEngineSound(which)].m_fPitch, m_pxClient->GetEnginePitch());
    }
}

// Every row runs as a separate test with a fixture of its own, so no dropship or sound carries
// over to the next.
INSTANTIATE_TEST_SUITE_P(Table, TraitorEnginePitch, testing::ValuesIn(EnginePitchRows()), PitchRowName);

TEST_F(TraitorOnOneConsole, ItsBoxIsBoxSevenAtItsPlace) {
    ASSERT_NO_FATAL_FAILURE(Make());
    Activate();
    Frame();
    const Tavik_Collision_Object* const seven = KX_BoundingBox_System::GetDynamicBoundingBox(7, 0, 999);
    ASSERT_NE(seven, nullptr);
    Tavik_Bounding_Box local;
    Tavik_Bounding_Box world;
    // The flag chooses between the box around the hull's own origin and the box in the world. The
    // hull is not turned here, so the two differ only by its position.
    m_pxClient->GetBB(local, false);
    m_pxClient->GetBB(world, true);
    const Tavik_Vector_3 at = m_pxClient->GetCurrentPosition();
    EXPECT_FLOAT_EQ(world.minY, local.minY + at.y);
    EXPECT_FLOAT_EQ(world.maxZ, local.maxZ + at.z);
    // Guards the checks above: a box of no width would pass them just as well.
    EXPECT_LT(local.minX, local.maxX);
}

}  // namespace KX_TraitorVirud_OneConsole_test_scope
}  // namespace
