// The patrol boat's client half: its engine idling, running up once active and wandering in pitch,
// fading after death; the driver's hit effect; made from the actor create fields.
#include "game/vehicles/KX_ClientVehicle_PatrolBoat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientVehicle_PatrolBoat_test_scope {

using Boat = KX_ClientVehicle_PatrolBoat;
using sound_test::SS;

// MakeBoat gives this to the boat through NextClientGuid, and the hit test puts the same value in
// the impact sink and in the ray's result, so all three must stay equal.
constexpr uint32_t kBoatGuid = 7500;
// Written into the engine sound's properties so that the run-up has a known end: the idle radius
// of 20 must grow to 60 here.
constexpr float kFullRadius = 60.0f;

// SetUp builds the sound, entity and animation worlds that a boat needs before it can be made.
// MakeBoat then creates it, Deliver feeds it encoded server updates, and Engine reads back the
// sample it is playing. Each test owns its boat and deletes it before TearDown takes those worlds
// away.
class ClientPatrolBoat : public sound_test::SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        // The sample has to be loaded first, because the next line dereferences its properties
        // without a check.
        ASSERT_TRUE(sound_test::LoadSample(Boat::kEngineSound, "boat_engine.wav"));
        SS::GetSoundPropertiesByID(Boat::kEngineSound)->m_fOuterRadius = kFullRadius;
        // The hull, with the marker the driver stands on: without it the driver is out of sight.
        static const std::string driverMarker = tools::NameForHash(Boat::kDriverAttachment, "driver_", "");
        // Markers are looked up by hash while the skin builder takes names, so a name that hashes
        // to the driver's attachment has to be found; an empty result means there is none.
        ASSERT_FALSE(driverMarker.empty());
        ASSERT_NE(actor_world::MakeOneBoneSkin("patrol_boat", {{driverMarker.c_str(), {0.0f, -1.0f, -2.0f}}}), nullptr);
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // A step of 0.1 s makes ten updates one second, which the loops of ten below count on.
        Tavik_Timers::s_fGameTime = 0.1f;
        m_bSavedExternal = Tavik_Network::s_bExternalNetworkActive;
    }
    void TearDown() override {
        // The network flag and the step are globals that outlive the fixture, so they go back to
        // their saved values even though only one test changes the flag.
        Tavik_Network::s_bExternalNetworkActive = m_bSavedExternal;
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        SoundSystemTest::TearDown();
    }
    static Boat* MakeBoat() {
        // The next client entity made takes this GUID, so it must be set right before Create.
        Tavik_Entity_System::NextClientGuid = kBoatGuid;
        return Boat::Create(Tavik_Vector_3(0.0f, -1.25f, 10.0f), 0.0f, 200.0f, Boat::kSkin, -1);
    }
    // A vehicle update at the time, active or not, with the health.
    static void Deliver(Boat& boat, float time, bool active, float health = 200.0f) {
        KX_Msg_Vehicle_ClientUpdate update;
        // The same place MakeBoat uses, so an update changes only the activity and the health.
        update.m_xActor.m_xPosition = Tavik_Vector_3(0.0f, -1.25f, 10.0f);
        update.m_xActor.m_fHealth = health;
        update.m_xActor.m_uSkin = Boat::kSkin;
        update.m_xActor.m_ucCharacterType = 15;
        update.m_xActor.m_usFlags = active ? KX_Message_Actor_ClientUpdate::FLAG_ACTIVE : 0;
        std::vector<uint8_t> data = client_actor_test::Encode(update);
        client_actor_test::DeliverTo(boat, 0x8043, data, time);
    }
    static const Tavik_ActiveSoundSample& Engine(const Boat& boat) {
        const Tavik_ActiveSoundSample* const sample = SS::GetActiveSound(boat.GetEngineSound());
        EXPECT_NE(sample, nullptr);
        // Static, so that the reference returned after a failed lookup stays valid; the failure is
        // already recorded by the EXPECT above.
        static const Tavik_ActiveSoundSample kNone;
        return sample != nullptr ? *sample : kNone;
    }
    float m_fSavedStep = 0.0f;
    bool m_bSavedExternal = false;
};

TEST_F(ClientPatrolBoat, MadeFromTheCreateFieldsWithItsEngineIdling) {
    Boat* const boat = MakeBoat();
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(boat->GetClassification(), 0x8025);
    EXPECT_EQ(boat->GetGuid(), kBoatGuid);
    EXPECT_FLOAT_EQ(boat->GetHealth(), 200.0f);
    ASSERT_NE(boat->GetEngineSound(), -1);
    EXPECT_EQ(SS::GetSoundID(boat->GetEngineSound()), Boat::kEngineSound);
    EXPECT_TRUE(SS::SoundIsLooping(boat->GetEngineSound()));
    EXPECT_FLOAT_EQ(Engine(*boat).m_fVolume, 0.5f);
    EXPECT_FLOAT_EQ(Engine(*boat).m_fInnerRadius, 1.0f);
    // The idle radius is 20 even though the sound's own properties say 60.
    EXPECT_FLOAT_EQ(Engine(*boat).m_fOuterRadius, 20.0f);
    EXPECT_TRUE(boat->IsHostile(1000));
    delete boat;
}

TEST_F(ClientPatrolBoat, AWaitingBoatIdlesAtAnUnchangingPitchAndRunsUpOverASecondOnceActive) {
    Boat* const boat = MakeBoat();
    ASSERT_NE(boat, nullptr);
    Deliver(*boat, 1.0f, false);
    for (int update = 0; update < 10; ++update) {
        boat->Update();
    }
    EXPECT_FLOAT_EQ(Engine(*boat).m_fVolume, 0.5f);
    EXPECT_FLOAT_EQ(Engine(*boat).m_fOuterRadius, 20.0f);
    EXPECT_FLOAT_EQ(Engine(*boat).m_fPitch, 1.0f);
    // Compared exactly: ten updates of a waiting boat must not move the level at all, whereas a
    // level that has run up is compared with a tolerance for summed steps of 0.1.
    EXPECT_EQ(boat->GetEngineLevel(), 0.0f);

    Deliver(*boat, 2.0f, true);
    ASSERT_TRUE(boat->IsActive());

    for (int update = 0; update < 10; ++update) {
        boat->Update();
    }
    EXPECT_NEAR(boat->GetEngineLevel(), 1.0f, 1.0e-5f);
    // At level 0 the volume is 0.5 and the radius 20; at level 1 they are 1.0 and the full 60.
    EXPECT_NEAR(Engine(*boat).m_fVolume, 1.0f, 1.0e-5f);
    EXPECT_NEAR(Engine(*boat).m_fOuterRadius, kFullRadius, 1.0e-3f);
    // The pitch wanders towards a wanted pitch between 0.9 and 1.1.
    for (int update = 0; update < 100; ++update) {
        boat->Update();
        ASSERT_GE(boat->GetWantedPitch(), 0.9f);
        ASSERT_LT(boat->GetWantedPitch(), 1.1f);
        // The wanted pitch is checked strictly, but the played pitch approaches it in steps and
        // gets a small allowance for rounding.
        ASSERT_GE(Engine(*boat).m_fPitch, 0.9f - 1.0e-5f);
        ASSERT_LE(Engine(*boat).m_fPitch, 1.1f + 1.0e-5f);
    }
    // Without this, a pitch that never left 1.0 would pass every bound in the loop.
    EXPECT_NE(Engine(*boat).m_fPitch, 1.0f);

    // Back to waiting: down to the idle level over a second.
    Deliver(*boat, 3.0f, false);
    for (int update = 0; update < 10; ++update) {
        boat->Update();
    }
    EXPECT_NEAR(Engine(*boat).m_fVolume, 0.5f, 1.0e-5f);
    EXPECT_NEAR(Engine(*boat).m_fOuterRadius, 20.0f, 1.0e-3f);
    delete boat;
}

TEST_F(ClientPatrolBoat, AfterDeathTheEngineFadesToSilenceWithinASecond) {
    Boat* const boat = MakeBoat();
    ASSERT_NE(boat, nullptr);
    Deliver(*boat, 1.0f, true);
    // Run up to full volume first, so the fade is measured from 1.0 rather than from the idle 0.5.
    for (int update = 0; update < 10; ++update) {
        boat->Update();
    }
    ASSERT_NEAR(Engine(*boat).m_fVolume, 1.0f, 1.0e-5f);
    // The active flag stays set while the health drops to 0, so the silence checked below comes
    // from death; merely going inactive would leave the volume at 0.5.
    Deliver(*boat, 2.0f, true, 0.0f);
    std::vector<uint8_t> none;
    client_actor_test::DeliverTo(*boat, 0x804F, none, 2.0f);
    for (int update = 0; update < 10; ++update) {
        boat->Update();
    }
    EXPECT_NEAR(Engine(*boat).m_fVolume, 0.0f, 1.0e-5f);
    EXPECT_NEAR(boat->GetEngineLevel(), 0.0f, 1.0e-5f);
    EXPECT_TRUE(boat->IsDriverHidden()) << "the driver goes with the boat's death";
    // Counted just before the delete, so that only the engine's own sound can account for the
    // difference of one.
    const int32_t before = SS::GetNumActiveSounds();
    delete boat;
    EXPECT_EQ(SS::GetNumActiveSounds(), before - 1) << "the engine goes with the boat";
}

TEST_F(ClientPatrolBoat, TheDriverShowsTheHumanHitEffectButForWeapons79And82) {
    Tavik_Network::s_bExternalNetworkActive = true;
    auto* const sink = new actor_world::ImpactReportSink(kBoatGuid);
    Boat* const boat = MakeBoat();
    ASSERT_NE(boat, nullptr);
    struct Case {
        const char* name;
        uint32_t weapon;
        int32_t attachment;
        std::vector<uint32_t> effects;
    };
    const uint32_t human = KX_ClientActor_Human::GetStandardHitPFXHashID(false);
    const uint32_t surface = KX_ClientEntity_PhysicalObject::kDefaultImpactEffect;
    // Weapons 79 and 82 leave no impact at all on a surface, so on the driver they show nothing either.
    const Case cases[] = {
        {"rifle on the driver", 4, static_cast<int32_t>(Boat::kDriverAttachment), {human}},
        {"cannon on the driver", 11, static_cast<int32_t>(Boat::kDriverAttachment), {human}},
        {"weapon 79 on the driver", 79, static_cast<int32_t>(Boat::kDriverAttachment), {}},
        {"weapon 82 on the driver", 82, static_cast<int32_t>(Boat::kDriverAttachment), {}},
        {"rifle on the hull", 4, -1, {surface}},
        {"rifle on another attachment", 4, 0x1234, {surface}},
    };
    for (const Case& c : cases) {
        // One sink serves all the cases and gathers effects, so each case starts from an empty
        // list.
        sink->m_auEffects.clear();
        Tavik_LOS_InputData input;
        input.m_xOrigin = Tavik_Vector_3(0.0f, -1.25f, 0.0f);
        input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
        Tavik_LOS_OutputData output;
        output.m_uEntityGUID = kBoatGuid;
        // The attachment hit decides the effect: only the driver's id gives the human one, while
        // -1 for the hull and the unrelated 0x1234 both give the surface one.
        output.m_iSubPart = c.attachment;
        output.m_xNormal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
        boat->MakeImpactEffect(static_cast<KX_WEAPON_ID>(c.weapon), Tavik_Vector_3(0.0f, -1.25f, 9.0f), input, output,
                               0, false);
        EXPECT_EQ(sink->m_auEffects, c.effects) << c.name;
    }
    delete boat;
    delete sink;
}

}  // namespace KX_ClientVehicle_PatrolBoat_test_scope
}  // namespace
