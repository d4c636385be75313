// The drone launcher's client half: what its updates show and the sweep of its beam fan.
#include "game/machines/KX_ClientEntity_DecapLauncher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/machines/DroneTestSupport.h"

namespace {
namespace KX_ClientEntity_DecapLauncher_test_scope {

// Checks the client launcher by feeding it the messages a server would send and reading back what
// it shows. Update packs a state, a disabled flag and a range into a message, Make builds a
// launcher from one, and Deliver hands it a later one. The fixtures stack: LitLauncher adds the
// skins and clips that let the head light exist, and ClientOnlyLauncher also takes away the server
// message handler, so that the launcher makes its own body. Each test deletes its launcher before
// the fixture tears the world down. The beam sweep is a static function and is tested without a
// world.
class ClientLauncher : public drone_test::DroneWorld {
protected:
    // The caller owns the message returned and must destroy it, which Make and Deliver both do. If
    // the message can't be created the failure is recorded here and null is returned.
    static Tavik_Message* Update(uint32_t state, uint8_t disabled, float range = 10.0f) {
        KX_Msg_DecapLauncher_ClientUpdate update;
        update.m_uState = state;
        update.m_ucDisabled = disabled;
        update.m_fLaunchRange = range;
        update.m_xPhysical.m_fHealth = 120.0f;
        update.m_xPhysical.m_xOrientation.SetIdentity();
        Tavik_Message* const message = Tavik_Network::CreateMessage(84, update.kDataSize, 0x803D, nullptr);
        EXPECT_NE(message, nullptr);
        if (message != nullptr) {
            EXPECT_TRUE(Tavik_MessageData::Write(update, *message));
        }
        return message;
    }
    // The message is destroyed as soon as Create returns, so whatever the launcher needs from it
    // must have been taken by then.
    static KX_ClientEntity_DecapLauncher* Make(uint32_t state, uint8_t disabled) {
        Tavik_Message* const message = Update(state, disabled);
        KX_ClientEntity_DecapLauncher* const launcher = KX_ClientEntity_DecapLauncher::Create(message);
        Tavik_Network::DestroyMessage(message);
        return launcher;
    }
    // Uses the message up, so every call needs a fresh one from Update. The ASSERT leaves only
    // this helper: a null message marks the test failed but the test body runs on.
    static void Deliver(KX_ClientEntity_DecapLauncher* launcher, Tavik_Message* message) {
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(launcher->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
};

TEST_F(ClientLauncher, AHiddenLauncherJoinsTheRadarOnlyOnceArmed) {
    // The count is taken first and later ones are compared with it, so entries already in the list
    // don't matter.
    const auto before = KX_HUD_Radar::s_xRadarList.GetEntryCount();
    KX_ClientEntity_DecapLauncher* const launcher = Make(0, 0);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), before);
    EXPECT_FALSE(launcher->ShouldRenderBlip());
    // The range of 12 differs from the 10 that Make sent, so reading 12 back shows that this later
    // message was applied.
    Deliver(launcher, Update(1, 0, 12.0f));
    EXPECT_EQ(launcher->GetState(), 1u);
    EXPECT_FLOAT_EQ(launcher->GetLaunchRange(), 12.0f);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), before + 1);
    EXPECT_TRUE(launcher->ShouldRenderBlip());
    // Deleting the launcher must also take it off the radar list, or the list would keep an entry
    // for an entity that is gone.
    delete launcher;
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), before);
}

TEST_F(ClientLauncher, AStateOutsideTheThreeIsTakenAsHiddenAndDisablingIsShownOnce) {
    // The states run from 0 to 2, so 9 is out of range and must read back as 0 instead of being
    // stored.
    KX_ClientEntity_DecapLauncher* const launcher = Make(9, 0);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetState(), 0u);
    Deliver(launcher, Update(2, 1));
    EXPECT_TRUE(launcher->IsDisabledShown());
    EXPECT_FALSE(launcher->HaveBeams());
    EXPECT_GE(launcher->GetHeadPhase(), 0.0f);
    delete launcher;
}

TEST_F(ClientLauncher, OnlyAShownLauncherIsHitAndTheBoxAnswersABoxOnlyRequest) {
    KX_ClientEntity_DecapLauncher* const launcher = Make(0, 0);
    ASSERT_NE(launcher, nullptr);
    // The ray starts at x = -10 and runs along +x at y = -1. A hit at distance 8.5 therefore lies
    // at x = -10 + 8.5 = -1.5, on the near face of the box.
    Tavik_LOS_InputData input({-10.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 999, 100.0f, true);
    Tavik_LOS_OutputData output;
    // Starts at the ray's full length of 100, so the 8.5 read below can only have come from the
    // hit.
    output.m_fDistance = 100.0f;
    EXPECT_FALSE(launcher->LOSTest(&input, &output));
    // The same ray and output are used again, so only the change of state from 0 to 1 can turn the
    // miss into a hit.
    Deliver(launcher, Update(1, 0));
    ASSERT_TRUE(launcher->LOSTest(&input, &output));
    EXPECT_NEAR(output.m_fDistance, 8.5f, 1.0e-4f);
    EXPECT_EQ(output.m_uEntityGUID, launcher->GetGuid());
    // Above the box the ray misses.
    Tavik_LOS_InputData above({-10.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 999, 100.0f, true);
    Tavik_LOS_OutputData missed;
    EXPECT_FALSE(launcher->LOSTest(&above, &missed));
    delete launcher;
}

TEST(LauncherSweep, TheFirstBeamSweepsBackAndForthWithinAnEighthOfARadian) {
    float angle = 0.0f;
    // Sweep returns the new angle but flips this flag in place, so both have to be carried from
    // one frame to the next.
    uint8_t towardsNegative = 1;
    float lowest = 0.0f;
    float highest = 0.0f;
    int turns = 0;
    uint8_t last = towardsNegative;
    // 20000 frames of 1/60 s are about 333 seconds of sweeping, enough to see several turns.
    for (int frame = 0; frame < 20000; ++frame) {
        angle = KX_ClientEntity_DecapLauncher::Sweep(angle, towardsNegative, 1.0f / 60.0f);
        lowest = std::fmin(lowest, angle);
        highest = std::fmax(highest, angle);
        // A turn is a frame in which the flag differs from the frame before. Since last starts
        // equal to the flag, the starting direction is not counted as a turn.
        turns += towardsNegative != last ? 1 : 0;
        last = towardsNegative;
    }
    // The limit is 0.125 either way, with 0.0001 allowed on top. The two checks after these make
    // sure the beam comes close to both ends, since one that stood still at 0 would pass the
    // limits alone.
    EXPECT_GE(lowest, -0.1251f);
    EXPECT_LE(highest, 0.1251f);
    EXPECT_LT(lowest, -0.12f);
    EXPECT_GT(highest, 0.12f);
    EXPECT_GE(turns, 4);
}

// The launcher's models with the markers its head and light hang on, so the light is really made.
class LitLauncher : public ClientLauncher {
protected:
    // The skins and clips have to be registered before a test makes its launcher. The markers form
    // a chain: the main skin says where the head goes, and the head skin says where the light
    // goes.
    void SetUp() override {
        ClientLauncher::SetUp();
        Tavik_Animation_System::Initialise();
        using Launcher = KX_ClientEntity_DecapLauncher;
        ASSERT_NE(actor_world::SkinByHash(Launcher::kMainSkin, {{Launcher::kHeadMarker, {0.0f, -1.0f, 0.0f}}}), nullptr);
        ASSERT_NE(actor_world::SkinByHash(Launcher::kHeadSkin, {{Launcher::kLightMarker, {0.0f, 0.0f, 0.5f}}}), nullptr);
        for (const uint32_t clip : {Launcher::kIdleAnimation, Launcher::kEmergeAnimation, Launcher::kHeadAnimation}) {
            actor_world::ClipByHash(clip);
        }
    }
    // The world goes first, while the animation system its entities may still use is up.
    void TearDown() override {
        ClientLauncher::TearDown();
        Tavik_Animation_System::Reset();
    }
    // False means either no light or a hidden one, so a test that must tell them apart also looks
    // at GetHeadLight.
    static bool LightShows(const KX_ClientEntity_DecapLauncher& launcher) {
        const Tavik_Corona* const light = launcher.GetHeadLight();
        return light != nullptr && (light->m_uFlags & Tavik_Corona::FLAG_HIDDEN) == 0;
    }
};

TEST_F(LitLauncher, TheHeadLightIsMadeHiddenAndShowsOnceTheLauncherIsFoundArmed) {
    KX_ClientEntity_DecapLauncher* const hidden = Make(0, 0);
    ASSERT_NE(hidden, nullptr);
    const Tavik_Corona* const light = hidden->GetHeadLight();
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->m_fSize, 0.4f);
    EXPECT_FLOAT_EQ(light->m_afColour[2], 1.0f);
    EXPECT_FALSE(LightShows(*hidden)) << "buried: dark";
    // No frame is run after this message, so the launcher has been armed but has had no time to
    // come out.
    Deliver(hidden, Update(1, 0));
    EXPECT_FALSE(LightShows(*hidden)) << "armed live: dark until it is out of the ground";
    delete hidden;

    KX_ClientEntity_DecapLauncher* const armed = Make(1, 0);
    ASSERT_NE(armed, nullptr);
    EXPECT_TRUE(LightShows(*armed)) << "already armed when first heard of";
    // Disabling removes the light altogether, so the getter must give null, not a light with its
    // hidden flag set.
    Deliver(armed, Update(1, 1));
    EXPECT_EQ(armed->GetHeadLight(), nullptr) << "the light goes with the head";
    delete armed;
}

// The armed head turns at 0.6 rad/s and its phase stays within one turn whatever the step: a step so
// large that a turn no longer changes the phase, or an infinite one, still ends the update, and the
// head turns on from a phase within the turn.
TEST_F(LitLauncher, TheHeadPhaseStaysWithinOneTurnWhateverTheStep) {
    constexpr float kTurn = 6.2831853f;
    KX_ClientEntity_DecapLauncher* const launcher = Make(1, 0);
    ASSERT_NE(launcher, nullptr);
    const float start = launcher->GetHeadPhase();
    // This is the length of the frame, not a running clock: 0.5 s at 0.6 rad/s adds 0.3. From a
    // phase of 6.2, for instance, 6.5 wraps to about 0.217.
    Tavik_Timers::s_fGameTime = 0.5f;
    launcher->Update();
    EXPECT_NEAR(launcher->GetHeadPhase(), std::fmod(start + 0.3f, kTurn), 1e-5f);
    // At 4.0e8 the head would turn 2.4e8 radians, where neighbouring floats are 16 apart. Taking
    // off one turn of 6.28 rounds back to the same number, so a loop that subtracts turns would
    // never end. Infinity less a turn is likewise still infinity.
    for (const float step : {4.0e8f, std::numeric_limits<float>::infinity(), 1.0e30f}) {
        SCOPED_TRACE(step);
        Tavik_Timers::s_fGameTime = step;
        launcher->Update();
        // These bounds also catch a NaN, which fails every ordered comparison.
        EXPECT_GE(launcher->GetHeadPhase(), 0.0f);
        EXPECT_LE(launcher->GetHeadPhase(), kTurn);
        const float before = launcher->GetHeadPhase();
        // An ordinary step after the huge one shows that the phase left behind is still usable and
        // moves on by 0.3.
        Tavik_Timers::s_fGameTime = 0.5f;
        launcher->Update();
        EXPECT_NEAR(launcher->GetHeadPhase(), std::fmod(before + 0.3f, kTurn), 1e-5f);
    }
    delete launcher;
}

// A machine that runs no server half: the client launcher needs a body of its own.
class ClientOnlyLauncher : public LitLauncher {
protected:
    void SetUp() override {
        LitLauncher::SetUp();
        // The handler is static and outlives the test, so it is saved here and put back in
        // TearDown. It must be cleared before a launcher is made, because the body is already
        // expected when Create returns.
        m_pfnSavedServerHandler = Tavik_Network::s_pfnProject_ServerMessageHandler;
        Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
    }
    void TearDown() override {
        Tavik_Network::s_pfnProject_ServerMessageHandler = m_pfnSavedServerHandler;
        LitLauncher::TearDown();
    }
    // Reads through the body pointer, so callers first assert that there is a body.
    static bool Inert(const KX_ClientEntity_DecapLauncher& launcher) {
        return (launcher.GetClientBody()->GetFlags() & Tavik_Dynamic_Object::FLAG_INACTIVE) != 0;
    }

    Tavik_ProjectMessageHandler m_pfnSavedServerHandler = nullptr;
};

TEST_F(LitLauncher, WithAServerHalfInTheProcessItMakesNoBodyOfItsOwn) {
    // The fixture leaves the server handler as the world set it up, which is the one difference
    // from ClientOnlyLauncher, where the same call yields a body.
    KX_ClientEntity_DecapLauncher* const launcher = Make(1, 0);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetClientBody(), nullptr);
    delete launcher;
}

TEST_F(ClientOnlyLauncher, ItsOwnBodyIsBox9InertWhileBuriedAndSolidAndFollowingOnceFoundArmed) {
    KX_ClientEntity_DecapLauncher* const buried = Make(0, 0);
    ASSERT_NE(buried, nullptr);
    ASSERT_NE(buried->GetClientBody(), nullptr);
    // The body must use the very object the bounding box system hands out for box 9, not a copy of
    // it.
    EXPECT_EQ(buried->GetClientBody()->GetCollisionObject(), KX_BoundingBox_System::GetDynamicBoundingBox(9, 0, 999));
    EXPECT_TRUE(Inert(*buried));
    Deliver(buried, Update(1, 0));
    EXPECT_TRUE(Inert(*buried)) << "armed live: inert until the crush";
    delete buried;

    KX_ClientEntity_DecapLauncher* const armed = Make(1, 0);
    ASSERT_NE(armed, nullptr);
    ASSERT_NE(armed->GetClientBody(), nullptr);
    EXPECT_FALSE(Inert(*armed));
    // One frame is run, then the body is compared with the launcher's own current position, so the
    // check doesn't depend on fixed coordinates.
    armed->Update();
    const Tavik_Vector_3 body = armed->GetClientBody()->GetPosition();
    const Tavik_Vector_3 position = armed->GetCurrentPosition();
    EXPECT_FLOAT_EQ(body.x, position.x);
    EXPECT_FLOAT_EQ(body.y, position.y);
    EXPECT_FLOAT_EQ(body.z, position.z);
    delete armed;
}

}  // namespace KX_ClientEntity_DecapLauncher_test_scope
}  // namespace
