// The explosion EQ effect: its strength and ring volume by the player's distance from the blast, the
// fade over its last second and its end, and no effect in a split-screen game.
#include "game/sound/KX_Sound_EQ.h"

#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/player/PlayerMessageSupport.h"

namespace dialogue_test {
namespace KX_Sound_EQ_test_scope {
namespace {

using SS = Tavik_Sound_System;

// The effect runs here against the real sound system and a real player, whose position is the
// point that blast distances are measured from. BeginEQEffect takes an EQ slot and a ring sound,
// Update counts the time down, and the tests read the results from the effect's static entry and
// from the sound system's own tables.
class ExplosionEQ : public player_message_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Tavik_FileAccess::Initialise();
        SS::Initialise();
        ASSERT_TRUE(sound_test::LoadSample(1377, "ring.wav"));
        m_uSavedPlayers = KX_Settings::s_uNumberOfLocalPlayers;
        // The player count is static and is set before KX_Sound_EQ::Initialise; the old value is
        // kept for TearDown to restore.
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        KX_Sound_EQ::Initialise();
        m_xPlayerAt = m_pxPlayer->GetCurrentPosition();
    }
    void TearDown() override {
        // The effect is shut down while the sound system that owns its handles still exists.
        KX_Sound_EQ::Shutdown();
        KX_Settings::s_uNumberOfLocalPlayers = m_uSavedPlayers;
        SS::Shutdown();
        Tavik_FileAccess::Shutdown();
        PlayerTest::TearDown();
    }
    Tavik_Vector_3 Away(float distance) const {
        return Tavik_Vector_3(m_xPlayerAt.x + distance, m_xPlayerAt.y, m_xPlayerAt.z);
    }
    static const KX_Sound_EQ::Effect& Effect() { return KX_Sound_EQ::s_axEffects[KX_EQ_EFFECT_EXPLOSION]; }
    static float RingVolume() { return SS::s_pxActiveSoundList[Effect().iSoundHandle].m_fVolume; }
    static void Run(float seconds) {
        // s_fGameTime is the length of a frame, not a running clock, so successive calls add up:
        // 2.0 and then 1.5 reach 3.5 seconds.
        Tavik_Timers::s_fGameTime = seconds;
        KX_Sound_EQ::Update();
    }

    uint32_t m_uSavedPlayers = 1;
    Tavik_Vector_3 m_xPlayerAt;
};

TEST_F(ExplosionEQ, StrengthAndRingFallWithDistance) {
    struct Case {
        const char* name;
        float distance;
        float strength;
        float ring;
    };
    // The ring plays at half the strength, so 0.9 gives 0.45 and 0.75 gives 0.375. At 5 units both
    // are 0, but the effect still starts and holds its handles.
    const Case cases[] = {
        {"1 unit: full strength, limited to 0.9", 1.0f, 0.9f, 0.45f},
        {"3.5 units: half way down to half", 3.5f, 0.75f, 0.375f},
        {"5 units: nothing", 5.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(KX_Sound_EQ::BeginEQEffect(KX_EQ_EFFECT_EXPLOSION, Away(c.distance))) << c.name;
        ASSERT_NE(Effect().iEQHandle, -1) << c.name;
        EXPECT_NEAR(Effect().fStrength, c.strength, 1e-6f) << c.name;
        EXPECT_NEAR(SS::s_afEQLevel[Effect().iEQHandle], c.strength, 1e-6f) << c.name;
        EXPECT_EQ(SS::s_aeEQType[Effect().iEQHandle], 2) << c.name;
        ASSERT_NE(Effect().iSoundHandle, -1) << c.name;
        EXPECT_NEAR(RingVolume(), c.ring, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(Effect().fTimeLeft, 4.0f) << c.name << ": it runs its four seconds either way";
        // Starting again from nothing makes each case a first blast instead of a restart of the
        // running one.
        KX_Sound_EQ::Shutdown();
        KX_Sound_EQ::Initialise();
    }
}

TEST_F(ExplosionEQ, ItFadesOverTheLastSecondAndEndsAtFour) {
    ASSERT_TRUE(KX_Sound_EQ::BeginEQEffect(KX_EQ_EFFECT_EXPLOSION, Away(3.5f)));
    // Both handles are copied now because the effect sets its own to -1 when it ends.
    const int32_t eq = Effect().iEQHandle;
    const int32_t ring = Effect().iSoundHandle;
    Run(2.0f);
    EXPECT_NEAR(SS::s_afEQLevel[eq], 0.75f, 1e-6f) << "full until the last second";
    Run(1.5f);
    // Half a second is left of the fading second, so 0.75 * 0.5 = 0.375, and the ring follows at
    // half of that.
    EXPECT_NEAR(SS::s_afEQLevel[eq], 0.375f, 1e-5f) << "half the strength at 3.5 s";
    EXPECT_NEAR(RingVolume(), 0.1875f, 1e-5f);
    Run(0.5f);
    EXPECT_EQ(Effect().iEQHandle, -1) << "released at 4 s";
    EXPECT_EQ(Effect().iSoundHandle, -1);
    EXPECT_FALSE(SS::SoundHandleIsInUse(ring)) << "the ring stops";
    EXPECT_EQ(SS::GetEQHandle(), eq) << "the slot is free again";
}

TEST_F(ExplosionEQ, ASecondBlastRestartsTheTimeAtItsOwnStrength) {
    ASSERT_TRUE(KX_Sound_EQ::BeginEQEffect(KX_EQ_EFFECT_EXPLOSION, Away(1.0f)));
    const int32_t ring = Effect().iSoundHandle;
    Run(3.0f);
    // One second is left at this point. The new blast sets the time back to four seconds without
    // adding to it, and replaces the strength of 0.9 even though its own is lower.
    ASSERT_TRUE(KX_Sound_EQ::BeginEQEffect(KX_EQ_EFFECT_EXPLOSION, Away(3.5f)));
    EXPECT_FLOAT_EQ(Effect().fTimeLeft, 4.0f);
    EXPECT_NEAR(Effect().fStrength, 0.75f, 1e-6f) << "a weaker blast lowers it";
    EXPECT_EQ(Effect().iSoundHandle, ring) << "the ring goes on";
}

TEST_F(ExplosionEQ, ASplitScreenGameHasNoEffect) {
    KX_Settings::s_uNumberOfLocalPlayers = 2;
    // Initialise runs again so that it sees the count of two players.
    KX_Sound_EQ::Initialise();
    EXPECT_FALSE(KX_Sound_EQ::BeginEQEffect(KX_EQ_EFFECT_EXPLOSION, Away(1.0f)));
    EXPECT_EQ(Effect().iEQHandle, -1);
}

}  // namespace
}  // namespace KX_Sound_EQ_test_scope
}  // namespace dialogue_test
