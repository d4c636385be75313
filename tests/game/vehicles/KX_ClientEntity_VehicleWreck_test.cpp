// The client wrecks: made only from a projectile update, classified 0x804A and listed; the trail that
// follows the wreck and is not made again once it has ended; the attack dropship wreck's second trail
// and its sounds bending in pitch over two seconds.
#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"

#include <gtest/gtest.h>

#include <string>

#include "game/vehicles/KX_ClientEntity_AttackVirudWreck.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/vehicles/WreckTwinSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_VehicleWreck_test_scope {

using namespace wreck_twin_test;
using Wreck = KX_ClientEntity_VehicleWreck;
using AttackWreck = KX_ClientEntity_AttackVirudWreck;

// The plain wreck is handed this hash through Create, while the attack dropship wreck is expected
// to report the same hash without being given one.
constexpr uint32_t kTrail = 0x7820A90B;

class WreckTwins : public ::testing::Test {
protected:
    void SetUp() override { actor_world::StartEntityWorld(); }
    void TearDown() override { actor_world::StopEntityWorld(); }
};

TEST_F(WreckTwins, OnlyAWholeProjectileUpdateMakesOneAndPlacesIt) {
    EXPECT_EQ(Wreck::Create(kTrail, 0, nullptr), nullptr);
    // At 80 bytes this update is not short (the one cut to 79 below is), so both Create functions
    // have to refuse it for its foreign message id.
    Update foreign = MakeUpdate(0x804C, {1.0f, -20.0f, 3.0f}, 80, 0x8043);
    EXPECT_EQ(Wreck::Create(kTrail, 0, &foreign.message), nullptr);
    EXPECT_EQ(AttackWreck::Create(&foreign.message), nullptr);

    Update whole = MakeUpdate(0x804C);
    Wreck* const wreck = Wreck::Create(kTrail, 0, &whole.message);
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->GetClassification(), 0x804A);
    EXPECT_EQ(wreck->GetGuid(), kSource);
    EXPECT_EQ(Wreck::s_xList.FindObject(kSource), wreck);
    // One object sits in two lists under the same GUID, its own class's and the projectiles', so a
    // walk over the projectiles meets wrecks too.
    EXPECT_EQ(KX_ClientEntity_Projectile::s_xList.FindObject(kSource), wreck);
    // No Update has run yet, so the position has to come from the message while Create handles it.
    EXPECT_NEAR((wreck->GetCurrentPosition() - Tavik_Vector_3(1.0f, -20.0f, 3.0f)).Length(), 0.0f, 1.0e-5f);
    EXPECT_EQ(wreck->GetTrailTemplateHash(), kTrail);
    delete wreck;
    EXPECT_EQ(Wreck::s_xList.FindObject(kSource), nullptr) << "it leaves the list";

    // A short update makes no wreck: there is no place to put it.
    Update cut = MakeUpdate(0x804D, {9.0f, 9.0f, 9.0f}, 79);
    EXPECT_EQ(Wreck::Create(0, 0, &cut.message), nullptr);

    // The update carries 0x8044, yet the wreck still classifies as 0x804A. Create takes only the
    // message here, so the trail template and the marker hash come from the class itself.
    Update attack = MakeUpdate(0x8044);
    AttackWreck* const attackWreck = AttackWreck::Create(&attack.message);
    ASSERT_NE(attackWreck, nullptr);
    EXPECT_EQ(attackWreck->GetClassification(), 0x804A);
    EXPECT_EQ(attackWreck->GetTrailTemplateHash(), kTrail);
    EXPECT_EQ(attackWreck->GetTrailMarkerHash(), 0x3016C1B3u);
    delete attackWreck;
}

// ---- Trails ----

class WreckTrails : public PfxTest {
protected:
    // The base fixture is set up before the entity world and torn down after it. The effect is
    // registered by name but looked up by hash, so the name has to be one that hashes to kTrail;
    // without one the setup fails and the test body does not run.
    void SetUp() override {
        PfxTest::SetUp();
        actor_world::StartEntityWorld();
        tools::PfxEffectTemplate effect;
        effect.name = tools::NameForHash(kTrail, "wreck_", "");
        ASSERT_FALSE(effect.name.empty());
        effect.sources = {Entry("source")};
        RegisterEffect(effect, {Source("source")});
    }
    void TearDown() override {
        actor_world::StopEntityWorld();
        PfxTest::TearDown();
    }
    // An id of 0 means no effect was made. A non-zero id gives null once its effect has gone,
    // which is what the waiting loops below test, so they look the effect up again each time
    // instead of keeping a pointer.
    static Tavik_PFX_Entity_Effect* Effect(uint32_t id) {
        return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr;
    }
    static void MoveTo(Wreck& wreck, const Tavik_Vector_3& position, float time) {
        Update next = MakeUpdate(0x804C, position, KX_Msg_Projectile_ClientUpdate::kDataSize,
                                 KX_Msg_Projectile_ClientUpdate::kMessageID, time);
        // The interpolator goes before the message is handled, so the new position is taken
        // without the one built up from earlier updates.
        wreck.DeleteInterpolator();
        wreck.HandleMessage(&next.message);
    }
};

TEST_F(WreckTrails, TheTrailFollowsTheWreckAndIsNotRemadeOnceItEnded) {
    Update first = MakeUpdate(0x804C);
    Wreck* const wreck = Wreck::Create(kTrail, 0, &first.message);
    ASSERT_NE(wreck, nullptr);
    wreck->Update();
    const uint32_t id = wreck->GetTrailEffect();
    Tavik_PFX_Entity_Effect* trail = Effect(id);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetTemplate(), Tavik_PFX_System::GetEffectTempByHash(kTrail));

    MoveTo(*wreck, {4.0f, -10.0f, 8.0f}, 2.0f);
    wreck->Update();
    ASSERT_EQ(wreck->GetTrailEffect(), id);
    EXPECT_EQ(Effect(id)->m_xPosition, wreck->GetCurrentPosition()) << "the trail follows the wreck";

    Effect(id)->Stop(true);
    // The stopped effect may need some frames to end. The limit of 600 keeps a trail that never
    // ends from hanging the test, and the assertion after the loop reports it.
    for (int frame = 0; frame < 600 && Effect(id) != nullptr; ++frame) {
        Frame();
    }
    ASSERT_EQ(Effect(id), nullptr);
    // Counted after the old trail has gone, so a replacement made by the next Update would raise
    // the number by one.
    const uint32_t before = Tavik_PFX_System::s_xHandler.GetNumEffects();
    wreck->Update();
    EXPECT_EQ(wreck->GetTrailEffect(), id) << "the handle stays";
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), before) << "no new trail";
    delete wreck;
}

TEST_F(WreckTrails, AWreckWithoutATrailTemplateMakesNone) {
    Update first = MakeUpdate(0x804D);
    // The fixture has registered an effect, but a template hash of 0 asks for none, so both the
    // handle and the count of running effects stay at 0.
    Wreck* const wreck = Wreck::Create(0, 0, &first.message);
    ASSERT_NE(wreck, nullptr);
    wreck->Update();
    EXPECT_EQ(wreck->GetTrailEffect(), 0u);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), 0u);
    delete wreck;
}

TEST_F(WreckTrails, TheAttackDropshipWreckTrailsTwiceAndStopsBothWhenItGoes) {
    Update first = MakeUpdate(0x8044);
    AttackWreck* const wreck = AttackWreck::Create(&first.message);
    ASSERT_NE(wreck, nullptr);
    wreck->Update();
    // Both ids are copied out now because they are still needed after the wreck is deleted.
    // Nothing else stops these effects, so the destructor has to.
    const uint32_t firstTrail = wreck->GetTrailEffect();
    const uint32_t secondTrail = wreck->GetSecondTrailEffect();
    ASSERT_NE(Effect(firstTrail), nullptr);
    ASSERT_NE(Effect(secondTrail), nullptr);
    EXPECT_NE(firstTrail, secondTrail);
    // Without a model the markers fall back to the wreck's own place.
    EXPECT_EQ(Effect(secondTrail)->m_xPosition, wreck->GetCurrentPosition());
    delete wreck;
    for (int frame = 0; frame < 600 && (Effect(firstTrail) != nullptr || Effect(secondTrail) != nullptr); ++frame) {
        Frame();
    }
    EXPECT_EQ(Effect(firstTrail), nullptr);
    EXPECT_EQ(Effect(secondTrail), nullptr);
}

// ---- The attack dropship wreck's sounds ----

class AttackWreckSounds : public sound_test::SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        actor_world::StartEntityWorld();
        for (Tavik_Sound_ID id : {1752u, 1753u, 1754u}) {
            ASSERT_TRUE(sound_test::LoadSample(id, ("wreck" + std::to_string(id) + ".wav").c_str()));
        }
        // The step is a global shared with other tests, so it is saved here and put back in
        // TearDown. At 0.25 s each Update moves the pitch ramp by 0.125.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.25f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        actor_world::StopEntityWorld();
        SoundSystemTest::TearDown();
    }
    // The -1 for a handle with no active sound lies outside the expected pitches, so a missing
    // sound fails the comparison instead of reading through null.
    static float Pitch(int32_t handle) {
        const Tavik_ActiveSoundSample* const sample = sound_test::SS::GetActiveSound(handle);
        return sample != nullptr ? sample->m_fPitch : -1.0f;
    }
    float m_fSavedStep = 0.0f;
};

TEST_F(AttackWreckSounds, TheEnginesSinkAndTheDamageLoopRisesForTwoSecondsThenHold) {
    Update first = MakeUpdate(0x8044);
    AttackWreck* const wreck = AttackWreck::Create(&first.message);
    ASSERT_NE(wreck, nullptr);
    for (int update = 0; update < 4; ++update) {
        wreck->Update();
    }
    // Four updates of 0.25 s make 1 s, half of the two-second ramp.
    EXPECT_FLOAT_EQ(wreck->GetPitchRamp(), 0.5f);
    const uint32_t ids[] = {1752, 1753, 1754};
    for (uint32_t index = 0; index < 3; ++index) {
        ASSERT_NE(wreck->GetSoundHandle(index), -1) << ids[index];
        EXPECT_EQ(sound_test::SS::GetSoundID(wreck->GetSoundHandle(index)), ids[index]);
        EXPECT_TRUE(sound_test::SS::SoundIsLooping(wreck->GetSoundHandle(index)));
    }
    // At half ramp the pitch has moved by half of its 0.1 range: 1 - 0.05 = 0.95 for the engine
    // and 1 + 0.05 = 1.05 for the damage loop.
    EXPECT_NEAR(Pitch(wreck->GetSoundHandle(0)), 0.95f, 1.0e-5f);
    EXPECT_NEAR(Pitch(wreck->GetSoundHandle(2)), 1.05f, 1.0e-5f);
    // Eight more updates bring the total to 3 s. Without a limit the ramp would reach 1.5 and the
    // engine pitch 0.85; it has to hold at 1.0 and 0.9.
    for (int update = 0; update < 8; ++update) {
        wreck->Update();
    }
    EXPECT_FLOAT_EQ(wreck->GetPitchRamp(), 1.0f);
    EXPECT_NEAR(Pitch(wreck->GetSoundHandle(0)), 0.9f, 1.0e-5f);
    EXPECT_NEAR(Pitch(wreck->GetSoundHandle(1)), 0.9f, 1.0e-5f);
    EXPECT_NEAR(Pitch(wreck->GetSoundHandle(2)), 1.1f, 1.0e-5f);
    const int32_t before = sound_test::SS::GetNumActiveSounds();
    delete wreck;
    EXPECT_EQ(sound_test::SS::GetNumActiveSounds(), before - 3) << "its sounds end with it";
}

}  // namespace KX_ClientEntity_VehicleWreck_test_scope
}  // namespace
