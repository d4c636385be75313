// The local player's aim: the reticle when the pointer leaves the screen, the sniper gyro and drift,
// and the micro-mine throw speed and remote detonation.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Tavik_Cursor.h"
#include "engine/render/Tavik_Camera.h"
#include "game/entities/KX_ClientEntity_MicroMinePlacementVolume.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/player/KX_Msg_MicroMines.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_ClientActor_Player_Aiming_test_scope {

using namespace player_body_test;

// Gives the local player a body and a cursor in a known state and leaves the calls to the tests,
// which step HandleAiming, HandleMines or ApplySniperViewDrift by hand, one call per frame, after
// setting the timers and keys those read.
class PlayerAiming : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
        KX_Upgradeable_Object::Initialise();
        // Cursor 0 is the one the tests move, so it is selected and its position put back to the
        // default before the first frame.
        Tavik_Cursor::SetCursorIndex(0);
        Tavik_Cursor::s_axCursorPosInfo[0] = Tavik_Cursor_PosInfo();
        m_fSavedFrameTime = Tavik_Timers::s_fFrameTime;
    }
    void TearDown() override {
        Tavik_Timers::s_fFrameTime = m_fSavedFrameTime;
        Tavik_Cursor::SetCursorOffscreen(false);
        Tavik_Cursor::s_axCursorPosInfo[0] = Tavik_Cursor_PosInfo();
        // Clears the upgrade levels that the gyro rows set, which would otherwise reach later
        // tests.
        KX_Upgradeable_Object::Initialise();
        BodyTest::TearDown();
    }
    // Frames of the input pass, each a frame of the given length; the game step is the frame's times the
    // game time scale (0 while game time stops).
    void Frames(int count, float slice = kFrame, float gameTimeScale = 1.0f) {
        // The two clocks are set apart from each other so that a test can tell which one a timer
        // follows: with a scale of 0 the frame still lasts its slice while the game step is 0.
        Tavik_Timers::s_fFrameTime = slice;
        Tavik_Timers::s_fGameTime = slice * gameTimeScale;
        for (int frame = 0; frame < count; ++frame) {
            m_pxPlayer->HandleAiming();
        }
        // Both clocks return to the standard frame, so calls made outside this helper are not run
        // with its slice.
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
    }

    float m_fSavedFrameTime = 0.0f;
};

// The reticle's return counts frames of real time, whatever the game clock does.
struct ReticleClockRow {
    const char* name;
    float gameTimeScale;
};

// Found through the namespace of the row type, so it has to stay in the same namespace as
// ReticleClockRow.
void PrintTo(const ReticleClockRow& row, std::ostream* out) { *out << row.name; }

// WithParamInterface adds the parameter without a second test base; TestWithParam would bring in
// testing::Test again beside the one from PlayerAiming.
class ReticleReturn : public PlayerAiming, public ::testing::WithParamInterface<ReticleClockRow> {};

// The expected times and distances do not contain the scale: the rows with stopped and slowed game
// time must give the same numbers as the running game.
TEST_P(ReticleReturn, FollowsThePointerAndGlidesHomeOnlyAfterASecondAwayOnTheFrameClock) {
    const float scale = GetParam().gameTimeScale;
    Tavik_CameraData* const camera = Tavik_Camera::s_pxCurrentCamera;
    ASSERT_NE(camera, nullptr);
    const Tavik_ViewingArea area = camera->m_xViewingArea;
    const float centreX = area.m_fX + 0.5f * area.m_fWidth;

    // A tenth of the way across and halfway down: left of the centre, so that the later glide has
    // a distance to cover and a known direction.
    Tavik_Cursor::s_axCursorPosInfo[0].m_fX = area.m_fX + 0.1f * area.m_fWidth;
    Tavik_Cursor::s_axCursorPosInfo[0].m_fY = area.m_fY + 0.5f * area.m_fHeight;
    Frames(1, kFrame, scale);
    const float left = m_pxPlayer->m_xAimPosition.x;
    EXPECT_NEAR(left, area.m_fX + 0.1f * area.m_fWidth, 1.0e-6f);
    EXPECT_LT(m_pxPlayer->m_xAimDirection.x, 0.0f) << "aimed left of the view";

    Tavik_Cursor::SetCursorOffscreen(true);
    // 0.125 is a power of two, so the steps add up without rounding and the eighth lands on
    // exactly 1.0. That makes the boundary testable: at 1.0 the reticle still rests, and beyond it
    // the glide begins.
    Frames(7, 0.125f, scale);  // 0.875 s
    EXPECT_NEAR(m_pxPlayer->m_fPointerOffScreenTime, 0.875f, 1.0e-6f);
    EXPECT_NEAR(m_pxPlayer->m_xAimPosition.x, left, 1.0e-6f) << "the reticle stays where it was";
    Frames(1, 0.125f, scale);  // 1.0 s: not past the second yet
    EXPECT_NEAR(m_pxPlayer->m_xAimPosition.x, left, 1.0e-6f);
    // Frames nine and ten are the first past the second, and each moves the reticle by 0.125 x 0.5
    // = 0.0625, together 0.125.
    Frames(2, 0.125f, scale);  // 1.25 s: two steps of 0.125 s at 0.5 per second
    EXPECT_NEAR(m_pxPlayer->m_xAimPosition.x, left + 0.5f * 0.25f, 1.0e-4f);
    // 12.5 s at 0.5 per second would carry the reticle 6.25 on, so a glide that did not stop at
    // the centre would show.
    Frames(100, 0.125f, scale);
    EXPECT_NEAR(m_pxPlayer->m_xAimPosition.x, centreX, 1.0e-6f) << "it stops at the centre";
    EXPECT_NEAR(m_pxPlayer->m_xAimDirection.x, 0.0f, 1.0e-5f);

    Tavik_Cursor::SetCursorOffscreen(false);
    // One frame with the pointer back on the screen must drop the whole time away, so the next
    // absence starts from 0.
    Frames(1, kFrame, scale);
    EXPECT_EQ(m_pxPlayer->m_fPointerOffScreenTime, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, ReticleReturn,
                         ::testing::Values(ReticleClockRow{"GameRunning", 1.0f},
                                           // The pause page, the bio-chip menu, the time-freeze cheat.
                                           ReticleClockRow{"GameTimeStopped", 0.0f},
                                           ReticleClockRow{"SlowMotion", 0.1f}),
                         [](const ::testing::TestParamInfo<ReticleClockRow>& info) {
                             return std::string(info.param.name);
                         });

struct GyroRow {
    const char* name;
    uint32_t level;
    // Seconds until the gyro flag clears, measured by stepping the drift. At level 0 this is not
    // what GetGyroDuration returns: that gives 0, yet the gyro holds for 1 second.
    float lasts;
};

void PrintTo(const GyroRow& row, std::ostream* out) { *out << row.name; }

class SniperGyro : public PlayerAiming, public ::testing::WithParamInterface<GyroRow> {};

TEST_P(SniperGyro, LastsByTheScopeLevel) {
    const GyroRow& row = GetParam();
    m_pxPlayer->HoldWeapon(4);
    KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, row.level, 0, m_pxPlayer->GetGuid());
    EXPECT_FLOAT_EQ(m_pxPlayer->GetGyroDuration(), row.level == 0 ? 0.0f : (row.level == 1 ? 4.0f : 6.0f));
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagGyroActive, true);
    // The time the gyro has already run; it grows by the game step with each drift call, so it has
    // to start from 0 here.
    m_pxPlayer->m_fSniperDriftAmount = 0.0f;
    Tavik_Timers::s_fGameTime = 0.05f;
    int frames = 0;
    // The limit of 1000 frames, 50 s of game time, turns a gyro that never ends into a failure
    // instead of a hang.
    while (m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagGyroActive) && frames < 1000) {
        m_pxPlayer->ApplySniperViewDrift();
        ++frames;
    }
    // The end is seen only on whole frames, so the tolerance is just over one step of 0.05: for 4
    // s, 79 to 81 frames pass.
    EXPECT_NEAR(static_cast<float>(frames) * 0.05f, row.lasts, 0.051f);
    // The drift takes over at once: a new period of 0.5 to 1 second has begun.
    EXPECT_GE(m_pxPlayer->m_fSniperDriftState, 0.5f);
    EXPECT_LE(m_pxPlayer->m_fSniperDriftState, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, SniperGyro,
                         ::testing::Values(GyroRow{"Level0LastsASecond", 0, 1.0f},
                                           GyroRow{"Level1LastsFourSeconds", 1, 4.0f},
                                           // Set-up data and saves may hold any level: past the table, its
                                           // last entry.
                                           GyroRow{"Level9ReadsTheLastEntry", 9, 6.0f}),
                         [](const ::testing::TestParamInfo<GyroRow>& info) { return std::string(info.param.name); });

TEST_F(PlayerAiming, AFrameOfUpdateAndCameraRunsTheScopeDriftOnce) {
    // The drift belongs to the camera step; the frame's update must not run it a second time, or the
    // gyro would last half its time and its cooldown run down twice as fast.
    m_pxPlayer->HoldWeapon(4);
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagGyroActive, true);
    m_pxPlayer->m_fSniperDriftAmount = 0.0f;
    Tavik_Timers::s_fGameTime = 0.05f;
    m_pxPlayer->Update();
    m_pxPlayer->SetCamera();
    Tavik_Timers::s_fGameTime = kFrame;
    // Update and SetCamera together must add one step of 0.05; a second drift call would leave
    // 0.1.
    EXPECT_NEAR(m_pxPlayer->m_fSniperDriftAmount, 0.05f, 1.0e-6f);
}

// A settled view takes the resting angles, 0.1 and 0.3, as its new drift target. Both lie far
// above the 0.02 that limits the sway, so the first half also shows that the limit is not applied
// to them.
TEST_F(PlayerAiming, ASettledScopeDriftsBackTowardWhereItCameToRestWithoutTheSwayLimit) {
    m_pxPlayer->HoldWeapon(4);
    KX_GameCamera* const camera = m_pxPlayer->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetQuaternion(Tavik_Quat(), true);
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_SNIPING;
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagSniperViewSettled, true);
    m_pxPlayer->m_fSniperDriftPhase = 0.5f;
    m_pxPlayer->m_xSniperLookAngles = Tavik_Euler_3(0.1f, 0.3f, 0.0f);
    m_pxPlayer->m_fSniperDriftState = 0.0f;  // a new period starts at once
    m_pxPlayer->ApplySniperViewDrift();
    EXPECT_NEAR(m_pxPlayer->m_afSniperDrift[2], 0.1f, 1.0e-5f);
    EXPECT_NEAR(m_pxPlayer->m_afSniperDrift[3], 0.3f, 1.0e-5f);

    // Not settled: the sway, scaled and limited to 0.02.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagSniperViewSettled, false);
    // Far too large on purpose, so that the limit and not the scaling decides the result.
    m_pxPlayer->m_afSniperSway[0] = 1000.0f;
    m_pxPlayer->m_afSniperSway[1] = 1000.0f;
    // A period is over once the drift amount reaches the drift state, so making them equal has the
    // next call start a new one.
    m_pxPlayer->m_fSniperDriftAmount = m_pxPlayer->m_fSniperDriftState;
    m_pxPlayer->ApplySniperViewDrift();
    EXPECT_LE(std::fabs(m_pxPlayer->m_afSniperDrift[2]), 0.02f);
    EXPECT_LE(std::fabs(m_pxPlayer->m_afSniperDrift[3]), 0.02f);
    // Choosing the new target uses up the gathered sway, which starts again from 0.
    EXPECT_EQ(m_pxPlayer->m_afSniperSway[0], 0.0f);
}

// ---- Micro mines -------------------------------------------------------------------------------------------

class PlayerMines : public PlayerAiming {
protected:
    // HandleMines needs the detonation upgrade for the remote trigger and mines to lay. The count
    // of 4 comes back below: the launch message carries 4, and dropping one leaves 3.
    void SetUp() override {
        PlayerAiming::SetUp();
        m_pxPlayer->m_pxInventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_MINE_DETONATION, 1);
        m_pxPlayer->m_pxInventory->SetNumInInventory(KX_Player_Dazidi::INV_MICRO_MINE, 4, false);
    }
};

TEST_F(PlayerMines, PushingTheStickForFiveSecondsRaisesTheThrowSpeedFrom10To30) {
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_AIMING_MINES;
    m_pxPlayer->SetPrimaryAnimNumber(81);
    m_pxPlayer->m_fPrimaryTimer = 1.0f;
    m_pxPlayer->m_fThrowSpeed = 10.0f;
    SetKeySlot(20, 255, 255);  // the throw key held: the aiming goes on
    // The stick is pushed fully forward, the input that raises the speed.
    SetStick(0.0f, 1.0f);
    for (int frame = 0; frame < 60; ++frame) {
        m_pxPlayer->HandleMines();
    }
    EXPECT_NEAR(m_pxPlayer->m_fThrowSpeed, 20.0f, 1.0e-3f) << "10 per second";
    // From 20, another second at 10 per second reaches 30; the remaining three seconds show that
    // the speed stays at its limit.
    for (int frame = 0; frame < 240; ++frame) {
        m_pxPlayer->HandleMines();
    }
    EXPECT_FLOAT_EQ(m_pxPlayer->m_fThrowSpeed, 30.0f);
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_AIMING_MINES);

    // The fire key let go: the mine leaves along the aim, lifted by 0.5.
    SetKeySlot(9, 255, 0);
    m_pxPlayer->m_xAimDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    m_pxPlayer->HandleMines();
    const std::vector<Sent> sent = SentWithId(KX_Msg_MineLaunch::kMessageID);
    ASSERT_EQ(sent.size(), 1u);
    KX_Msg_MineLaunch launch;
    ASSERT_TRUE(sent[0].Read(launch));
    // Up is negative y. The aim (0, 0, 1) with the lift becomes (0, -0.5, 1), and times 30 that is
    // (0, -15, 30); the direction is not brought back to length 1 after the lift.
    EXPECT_NEAR(launch.m_xVelocity.y, -0.5f * 30.0f, 1.0e-3f);
    EXPECT_NEAR(launch.m_xVelocity.z, 30.0f, 1.0e-3f);
    EXPECT_EQ(launch.m_uMineCount, 4u);
    // The throw also puts the speed back to 15 for the next one.
    EXPECT_EQ(m_pxPlayer->m_fThrowSpeed, 15.0f);
}

TEST_F(PlayerMines, LettingGoOfTheThrowKeyForMoreThan0_35EndsTheAiming) {
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_AIMING_MINES;
    m_pxPlayer->SetPrimaryAnimNumber(81);
    m_pxPlayer->SetCrouched(true);  // a crouched player leaves at once
    for (int frame = 0; frame < 20; ++frame) {
        m_pxPlayer->HandleMines();
    }
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_AIMING_MINES) << "a third of a second is not enough";
    // 20 frames are 0.333 s. The 21st lands on 0.35, where rounding could decide either way, so
    // the check waits for the 22nd, at 0.367 s.
    m_pxPlayer->HandleMines();
    m_pxPlayer->HandleMines();
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
}

TEST_F(PlayerMines, AfterAThrowTheAimingWaitsForTheServersLastMinePlacedAnswer) {
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_AIMING_MINES;
    m_pxPlayer->SetPrimaryAnimNumber(81);
    m_pxPlayer->m_fPrimaryTimer = 1.0f;
    m_pxPlayer->SetCrouched(true);  // a crouched player leaves at once
    SetKeySlot(19, 0, 255);         // thrown
    m_pxPlayer->HandleMines();
    ASSERT_EQ(SentWithId(KX_Msg_MineLaunch::kMessageID).size(), 1u);
    ASSERT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMineLaunched));

    // The grenade key is let go, well past the hold time: the mines are still being laid.
    SetKeySlot(19, 255, 255);
    // A full second, nearly three times the 0.35 s that ends the aiming otherwise. The launched
    // flag holds the release timer at 0, so no time gathers while the server is still answering.
    for (int frame = 0; frame < 60; ++frame) {
        m_pxPlayer->HandleMines();
    }
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_AIMING_MINES);
    EXPECT_EQ(m_pxPlayer->m_fThrowHoldTime, 0.0f);

    // The server's answers: mines left, then none.
    KX_Msg_MicroMinePlaced placed;
    // The state is checked before each answer is sent, so the pass for 0 also proves that the
    // answer of 1 left the aiming running. After the 0 a single HandleMines ends it, without
    // another wait for the hold time.
    for (uint32_t left : {2u, 1u, 0u}) {
        EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_AIMING_MINES) << left;
        placed.m_xValue = left;
        std::vector<uint8_t> bytes = Encode(placed);
        Tavik_Message message;
        message.m_usID = KX_Msg_MicroMinePlaced::kMessageID;
        message.m_uDestination = m_pxPlayer->GetGuid();
        message.m_uSource = m_pxPlayer->GetGuid();
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        // The message points into the byte buffer and does not own it, so the buffer has to live
        // until HandleMessage returns.
        message.m_pData = bytes.data();
        EXPECT_TRUE(m_pxPlayer->HandleMessage(&message));
        m_pxPlayer->HandleMines();
    }
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagMineLaunched));
}

TEST_F(PlayerMines, HoldingSlot21ForAThirdOfASecondSetsThePlacedMinesOffASecondAndAHalfLater) {
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
    SetKeySlot(21, 255, 255);
    for (int frame = 0; frame < 20; ++frame) {
        m_pxPlayer->HandleMines();
    }
    EXPECT_EQ(m_pxPlayer->m_fRemoteDetonationTime, 0.0f);
    m_pxPlayer->HandleMines();  // 21 frames: 0.35 s
    // The countdown starts at about 1.5; the margin leaves room for time taken off in the same
    // call.
    EXPECT_GT(m_pxPlayer->m_fRemoteDetonationTime, 1.4f);
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagRemoteDetonationRunning));
    // 1.5 s are 90 frames, so 95 are enough with a little slack. The key stays held throughout,
    // and the countdown still has to run out to exactly 0.
    for (int frame = 0; frame < 95 && m_pxPlayer->m_fRemoteDetonationTime > 0.0f; ++frame) {
        m_pxPlayer->HandleMines();
    }
    EXPECT_EQ(m_pxPlayer->m_fRemoteDetonationTime, 0.0f);
    SetKeySlot(21, 255, 0);
    m_pxPlayer->HandleMines();
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagRemoteDetonationRunning));
}

TEST_F(PlayerMines, ReleasingTheThrowKeyWithMinesSelectedDropsOne) {
    m_pxPlayer->m_uSelectedGrenadeType = 0x8014;
    SetKeySlot(19, 255, 0);
    m_pxPlayer->HandleMines();
    EXPECT_EQ(m_pxPlayer->m_pxInventory->GetNumInInventory(KX_Player_Dazidi::INV_MICRO_MINE), 3u);
    // Only the mine bit is compared here, since other commands may be pending too; after the bits
    // are cleared below, the whole field must stay 0.
    EXPECT_EQ(m_pxPlayer->m_usPendingCommandBits & KX_ClientActor_Player::kCommandMineLaid,
              KX_ClientActor_Player::kCommandMineLaid);
    // Not while hugging.
    m_pxPlayer->m_usPendingCommandBits = 0;
    // The key slot still reads as a release, so hugging is the one thing that can stop a second
    // mine.
    m_pxPlayer->SetHugging(true);
    m_pxPlayer->HandleMines();
    EXPECT_EQ(m_pxPlayer->m_pxInventory->GetNumInInventory(KX_Player_Dazidi::INV_MICRO_MINE), 3u);
    EXPECT_EQ(m_pxPlayer->m_usPendingCommandBits, 0);
}

}  // namespace KX_ClientActor_Player_Aiming_test_scope
}  // namespace

namespace {
namespace KX_ClientActor_Player_Aiming_test_scope {

using namespace player_body_test;

// A client micro-mine placement volume at a place, switched on, as its create message makes it.
KX_ClientEntity_MicroMinePlacementVolume* MakeVolumeOn(uint32_t guid, const Tavik_Vector_3& place) {
    KX_Msg_UsableStaticObject_Create create;
    create.m_xPhysical.m_xPosition = place;
    create.m_xPhysical.m_fHealth = 100.0f;
    create.m_uUsableFlags = 0xA0000000u | KX_ClientEntity_UsableObject::USABLE_FLAG_ON;
    std::vector<uint8_t> bytes = Encode(create);
    Tavik_Message message;
    message.m_usID = KX_Msg_UsableStaticObject_Create::kMessageID;
    message.m_usClassification = KX_ClientEntity_MicroMinePlacementVolume::kClassification;
    message.m_uSource = guid;
    message.m_pData = bytes.data();
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    // Set for this one Create call, with the same guid the message names as its source, and put
    // back to none afterwards so that it does not linger for later entities.
    Tavik_Entity_System::NextClientGuid = guid;
    KX_ClientEntity_MicroMinePlacementVolume* const volume = KX_ClientEntity_MicroMinePlacementVolume::Create(&message);
    Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
    return volume;
}

// Mines are already placed and a volume is switched on at the origin, where the player stands.
// From there the tests move the player away or press the remote trigger.
class MineVolumes : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3());
        m_pxPlayer->m_pxInventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_MINE_DETONATION, 1);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMicroMinesPlaced, true);
        m_pxVolume = MakeVolumeOn(7000, Tavik_Vector_3());
        // A fatal failure in SetUp keeps the test body from running, so the tests may count on a
        // volume that exists and is on.
        ASSERT_NE(m_pxVolume, nullptr);
        ASSERT_TRUE(KX_ClientEntity_MicroMinePlacementVolume::AnyVolumesOn());
    }
    KX_ClientEntity_MicroMinePlacementVolume* m_pxVolume = nullptr;
};

TEST_F(MineVolumes, Walking4_1MetresFromTheOnlyVolumeSetsTheMinesOffASecondAndAHalfLater) {
    m_pxPlayer->SetPosition(Tavik_Vector_3(4.1f, 0.0f, 0.0f));
    m_pxPlayer->UpdateMines();
    // The call that starts the countdown already takes one frame off it.
    EXPECT_NEAR(m_pxPlayer->m_fMineDetonationDelay, 1.5f - kFrame, 1.0e-5f);
    // Half a second passes, leaving about one, so the step back interrupts a countdown that is
    // well under way.
    for (int frame = 0; frame < 30; ++frame) {
        m_pxPlayer->UpdateMines();
    }
    // Back within 4.0: the countdown is called off.
    m_pxPlayer->SetPosition(Tavik_Vector_3(3.9f, 0.0f, 0.0f));
    m_pxPlayer->UpdateMines();
    EXPECT_EQ(m_pxPlayer->m_fMineDetonationDelay, 0.0f);

    // The same distance along z instead of x. The countdown must start over from the full 1.5 s
    // and not from what was left before.
    m_pxPlayer->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 4.1f));
    int frames = 0;
    // The delay is still 0 here, so the first update has to run before the condition is tested. 90
    // updates are expected; the tolerance of one and a half frames accepts 89 to 91.
    do {
        m_pxPlayer->UpdateMines();
        ++frames;
    } while (m_pxPlayer->m_fMineDetonationDelay > 0.0f && frames < 200);
    EXPECT_NEAR(static_cast<float>(frames) * kFrame, 1.5f, 1.5f * kFrame);
}

// The upgrade and the placed flag are set as in the remote detonation test, where 21 held frames
// were enough. Here 60 change nothing, which leaves the active volume as the reason.
TEST_F(MineVolumes, WhileAVolumeIsOnHoldingSlot21DoesNothing) {
    SetKeySlot(21, 255, 255);
    for (int frame = 0; frame < 60; ++frame) {
        m_pxPlayer->HandleMines();
    }
    EXPECT_EQ(m_pxPlayer->m_fRemoteDetonationTime, 0.0f);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagRemoteDetonationRunning));
}

}  // namespace KX_ClientActor_Player_Aiming_test_scope
}  // namespace
