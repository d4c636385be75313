// The attack dropship's client half: the Doppler pitch of its engines, its engine sounds and the damage
// loop that starts below half health, and the update that places it by its own position field.
#include "game/vehicles/KX_ClientVehicle_AttackVirud.h"

#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation.h"
#include "game/actors/KX_Animation_Posable.h"

#include <vector>

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/core/KX_Settings.h"
#include "game/vehicles/KX_Msg_AttackVirud.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientVehicle_AttackVirud_test_scope {

using Dropship = KX_ClientVehicle_AttackVirud;
using sound_test::SS;

constexpr uint32_t kGuid = 7310;

// Gives each test a sound system with the dropship's samples and an entity world. The frame step
// and the number of local players are globals, so they are saved here and put back afterwards.
class ClientAttackVirud : public sound_test::SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        actor_world::StartEntityWorld();
        // These are the sounds the dropship asks for by number: two for its engines and one for
        // the damage loop. One recording can serve for all three, as the tests compare only the
        // numbers.
        for (Tavik_Sound_ID id : {1752u, 1753u, 1754u}) {
            ASSERT_TRUE(sound_test::LoadSample(id, "engine.wav"));
        }
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_uSavedPlayers = KX_Settings::s_uNumberOfLocalPlayers;
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        KX_Settings::s_uNumberOfLocalPlayers = m_uSavedPlayers;
        // The entity world stops before the sound system because a dropship still standing may
        // hold playing sounds.
        actor_world::StopEntityWorld();
        SoundSystemTest::TearDown();
    }
    // The default of 112.5 is full health, which puts the limit for damage effects at 56.25. The
    // GUID is set just before creation so that the tests know which one the dropship gets.
    static Dropship* Make(float health = 112.5f) {
        Tavik_Entity_System::NextClientGuid = kGuid;
        return Dropship::Create(Tavik_Vector_3(0.0f, -20.0f, 0.0f), 0.0f, health, 0x317F2F43u, 0);
    }
    // The data is taken by value and the message points into that copy, so the pointer is good
    // only during this call.
    static bool Deliver(Dropship& dropship, std::vector<uint8_t> data, float time) {
        Tavik_Message message;
        message.m_usID = 0x8043;
        message.m_fTime = time;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.data();
        return dropship.HandleMessage(&message);
    }
    float m_fSavedStep = 0.0f;
    uint32_t m_uSavedPlayers = 0;
};

TEST_F(ClientAttackVirud, DopplerPitch) {
    struct Case {
        const char* name;
        float c;
        float pitch;
    };
    // The rows fit 300 / (300 - c), where c is twice the closing speed: 100 gives 300 / 200 = 1.5.
    // At 160 the quotient would be about 2.14, but the pitch is held at 2. At -150 it is still 300
    // / 450, about 0.667, and just beyond that it drops straight to 0.5.
    const Case cases[] = {{"closing at 80", 160.0f, 2.0f},          {"across the line of sight", 0.0f, 1.0f},
                          {"closing at 50", 100.0f, 1.5f},          {"leaving at 75", -150.0f, 300.0f / 450.0f},
                          {"leaving faster than 75", -150.5f, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Dropship::DopplerPitch(c.c), c.pitch, 1e-5f) << c.name;
    }
}

TEST_F(ClientAttackVirud, BuiltWithItsCannonEffectsAndListEntries) {
    Dropship* const dropship = Make();
    ASSERT_NE(dropship, nullptr);
    EXPECT_EQ(dropship->GetGuid(), kGuid);
    EXPECT_EQ(dropship->GetClassification(), 0x8037);
    EXPECT_EQ(Dropship::FindAttackVirud(kGuid), dropship);
    EXPECT_NE(dropship->GetWeapon(), nullptr);
    // The jets are on from creation, before any update has looked at how the dropship moves.
    EXPECT_TRUE(dropship->AreJetsOn());
    // The hull casts no projected shadow.
    ASSERT_NE(dropship->GetPosableAnimation(), nullptr);
    EXPECT_NE(dropship->GetPosableAnimation()->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
    Tavik_Vector_3 aim;
    dropship->GetAutoTargetPosition(aim, 3);
    EXPECT_EQ(aim, dropship->GetCurrentPosition());
    delete dropship;
    EXPECT_EQ(Dropship::FindAttackVirud(kGuid), nullptr);
}

TEST_F(ClientAttackVirud, EnginesFadeInAndTheDamageLoopStartsBelowHalfHealth) {
    Dropship* const dropship = Make();
    ASSERT_NE(dropship, nullptr);
    dropship->Update();
    // The handle is kept to show later that the same sound plays on; -1 would mean that none is
    // playing.
    const int32_t engine = dropship->GetEngineSound(0);
    ASSERT_NE(engine, -1);
    EXPECT_EQ(SS::GetSoundID(engine), 1752u);
    EXPECT_TRUE(SS::SoundIsLooping(engine));
    EXPECT_EQ(SS::GetSoundID(dropship->GetEngineSound(1)), 1753u);
    // The volume rises by the frame step, so a single update of 0.1 s gives 0.1.
    EXPECT_NEAR(dropship->GetEngineVolume(), 0.1f, 1e-6f);
    EXPECT_EQ(dropship->GetDamageSound(), -1) << "at full health";
    // Ten steps would fill the volume. Sixteen in all go well past that, so a value of exactly 1
    // shows that it is held there.
    for (int i = 0; i < 15; ++i) {
        dropship->Update();
    }
    EXPECT_EQ(dropship->GetEngineVolume(), 1.0f) << "full after a second";
    EXPECT_EQ(dropship->GetEngineSound(0), engine) << "the same sound goes on";

    // 56.25 is exactly half of 112.5 and does not start the loop; the health has to be below it,
    // as 56 is.
    dropship->InitialiseHealth(56.25f);
    dropship->Update();
    EXPECT_EQ(dropship->GetDamageSound(), -1) << "at exactly half";
    dropship->InitialiseHealth(56.0f);
    dropship->Update();
    const int32_t damage = dropship->GetDamageSound();
    ASSERT_NE(damage, -1);
    EXPECT_EQ(SS::GetSoundID(damage), 1754u);
    EXPECT_TRUE(SS::SoundIsLooping(damage));
    // The health only decides when the loop starts. Once playing, it goes on until the dropship
    // dies.
    dropship->InitialiseHealth(100.0f);
    dropship->Update();
    EXPECT_EQ(dropship->GetDamageSound(), damage) << "not stopped when the health rises";

    // Death clears the sound handles and the jets at once, with no further update.
    dropship->MakeDead();
    EXPECT_EQ(dropship->GetEngineSound(0), -1);
    EXPECT_EQ(dropship->GetDamageSound(), -1);
    EXPECT_FALSE(dropship->AreJetsOn());
    delete dropship;
}

TEST_F(ClientAttackVirud, TwoLocalPlayersLeaveThePitchAlone) {
    Dropship* const dropship = Make();
    ASSERT_NE(dropship, nullptr);
    // With more than one local player there is no single listener to work out a Doppler shift for,
    // so the pitch stays at exactly 1.
    KX_Settings::s_uNumberOfLocalPlayers = 2;
    dropship->Update();
    EXPECT_EQ(dropship->GetEnginePitch(), 1.0f);
    delete dropship;
}

TEST_F(ClientAttackVirud, TheUpdatePlacesItByItsOwnPositionAndAShortOneIsNone) {
    Dropship* const dropship = Make();
    ASSERT_NE(dropship, nullptr);
    // Without the interpolator the position from a message is expected on the dropship as soon as
    // the message has been handled.
    dropship->DeleteInterpolator();
    KX_Msg_AttackVirud_ClientUpdate update;
    update.m_xVehicle.m_xActor.m_fHealth = 112.5f;
    // The position inside the actor part is left at its default of zero, so the result shows which
    // of the two fields is used.
    update.m_xPosition = Tavik_Vector_3(5.0f, -30.0f, 7.0f);
    std::vector<uint8_t> data(68);
    Tavik_DataWriter writer(data.data(), 68);
    ASSERT_TRUE(update.Write(writer));
    // The whole update takes 68 bytes. With 60 the dropship still accepts the message but applies
    // none of it.
    std::vector<uint8_t> cut(data.begin(), data.begin() + 60);
    EXPECT_TRUE(Deliver(*dropship, cut, 1.0f));
    EXPECT_EQ(dropship->GetCurrentPosition(), (Tavik_Vector_3{0.0f, -20.0f, 0.0f})) << "a short update moves nothing";
    EXPECT_TRUE(Deliver(*dropship, data, 2.0f));
    EXPECT_EQ(dropship->GetCurrentPosition(), (Tavik_Vector_3{5.0f, -30.0f, 7.0f})) << "not the zero actor position";
    delete dropship;
}

// ---- Effects ----

class AttackVirudEffects : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        actor_world::StartEntityWorld();
        // Effects are registered by name while the dropship asks by hash, so a name that hashes to
        // each wanted value is looked up first. An empty name means that none was found, and the
        // test cannot go on.
        for (uint32_t hash : {Dropship::kSmokeTemplate, Dropship::kJetTemplate, Dropship::kFanTemplate}) {
            tools::PfxEffectTemplate effect;
            effect.name = tools::NameForHash(hash, "fx_", "");
            ASSERT_FALSE(effect.name.empty());
            effect.sources = {Entry("source")};
            RegisterEffect(effect, {Source("source")});
        }
    }
    void TearDown() override {
        actor_world::StopEntityWorld();
        PfxTest::TearDown();
    }
};

TEST_F(AttackVirudEffects, TheSmokeStartsBelowHalfHealthAndTheEffectsEndWithIt) {
    Tavik_Entity_System::NextClientGuid = kGuid;
    Dropship* const dropship = Dropship::Create(Tavik_Vector_3(2.0f, -20.0f, 4.0f), 0.0f, 112.5f, 0x317F2F43u, 0);
    ASSERT_NE(dropship, nullptr);
    // The jet and fan effects exist from creation. A handle of 0 stands for no effect, which is
    // what the smoke has until the damage is bad enough.
    ASSERT_NE(dropship->GetJetEffect(0), 0u);
    ASSERT_NE(dropship->GetFanEffect(1), 0u);
    dropship->Update();
    EXPECT_EQ(dropship->GetSmokeEffect(), 0u) << "at full health";
    EXPECT_FALSE(dropship->AreJetsOn()) << "still: the jets go out";
    // 56 lies just under the half-health limit of 56.25, so the next update starts the smoke.
    dropship->InitialiseHealth(56.0f);
    dropship->Update();
    const uint32_t smoke = dropship->GetSmokeEffect();
    ASSERT_NE(smoke, 0u);
    Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(smoke);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetTemplate(), Tavik_PFX_System::GetEffectTempByHash(Dropship::kSmokeTemplate));
    // A second update below the limit must find the smoke already there and keep its handle, not
    // start another.
    dropship->Update();
    EXPECT_EQ(dropship->GetSmokeEffect(), smoke) << "one smoke, moved with the dropship";
    // The handle is copied before the delete, since the dropship can no longer be asked for it
    // afterwards.
    const uint32_t fan = dropship->GetFanEffect(0);
    delete dropship;
    const Tavik_PFX_Entity_Effect* const ended = Tavik_PFX_System::s_xHandler.GetEffect(fan);
    // The effect may have left the handler already or still be there marked as dead; both mean
    // that it has ended.
    EXPECT_TRUE(ended == nullptr || ended->m_uState == Tavik_PFX_Effect::STATE_DEAD) << "its effects end with it";
}

}  // namespace KX_ClientVehicle_AttackVirud_test_scope
}  // namespace
