// The drone's client half: what its update shows (hidden, state, spin speed) and the lists it joins.
#include "game/machines/KX_ClientEntity_Decapitator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_ClientEntity_DecapitatorLeader.h"
#include "game/machines/KX_Msg_Decapitator_ClientUpdate.h"
#include "game/machines/KX_ServerEntity_DecapitatorLeader.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/machines/DroneTestSupport.h"

namespace {
namespace KX_ClientEntity_Decapitator_test_scope {

// Checks the client drone and its leader variant through the updates that create and change them.
// Update packs a team state, a hidden flag and a position into a message; the tests pass the first
// one to Create and destroy it themselves, and Deliver sends later ones through HandleMessage and
// destroys them. The state chooses the spin speed, which a table test checks without a world. The
// leader is built from the same update and also takes a zap message, which draws an arc to a
// target looked up by guid.
class ClientDrone : public drone_test::DroneWorld {
protected:
    // The caller owns the message. Orientation is set to identity so that the drone gets a valid
    // rotation, and the position defaults to the origin for tests that don't use it.
    static Tavik_Message* Update(uint8_t state, uint8_t hidden, const Tavik_Vector_3& position = {}) {
        KX_Msg_Decapitator_ClientUpdate update;
        update.m_ucState = state;
        update.m_ucHidden = hidden;
        update.m_xPhysical.m_xPosition = position;
        update.m_xPhysical.m_fHealth = 25.0f;
        update.m_xPhysical.m_xOrientation.SetIdentity();
        Tavik_Message* const message = Tavik_Network::CreateMessage(84, update.kDataSize, 0x8016, nullptr);
        EXPECT_NE(message, nullptr);
        if (message != nullptr) {
            EXPECT_TRUE(Tavik_MessageData::Write(update, *message));
        }
        return message;
    }
    // Destroys the message after handling, so it can't be delivered twice. Handling must return
    // true even for messages that are then ignored.
    static void Deliver(KX_ClientEntity_Decapitator* drone, Tavik_Message* message) {
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(drone->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
};

struct SpeedCase {
    const char* name;
    uint32_t state;
    float speed;
};

void PrintTo(const SpeedCase& row, std::ostream* out) { *out << row.name; }

class Speeds : public ::testing::TestWithParam<SpeedCase> {};

// The speed depends on the state alone. A state outside the table, such as 9, gets the dormant
// speed of 1.0.
TEST_P(Speeds, TheSpinQuickensWithTheTeamsAgitation) {
    EXPECT_FLOAT_EQ(KX_ClientEntity_Decapitator::SpeedForState(GetParam().state), GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Table, Speeds,
                         ::testing::Values(SpeedCase{"Dormant", 0, 1.0f}, SpeedCase{"Searching", 1, 1.5f},
                                           SpeedCase{"Attacking", 2, 2.5f}, SpeedCase{"Scrambled", 3, 3.0f},
                                           SpeedCase{"Unknown", 9, 1.0f}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST_F(ClientDrone, TheFirstUpdateMakesAHostileDroneThatTheRadarAndWeaponsSee) {
    // Counted before the drone exists, so the test sees exactly one entry join the radar list on
    // creation and leave on deletion.
    const auto radarBefore = KX_HUD_Radar::s_xRadarList.GetEntryCount();
    Tavik_Message* const message = Update(2, 0, {1.0f, 2.0f, 3.0f});
    ASSERT_NE(message, nullptr);
    KX_ClientEntity_Decapitator* const drone = KX_ClientEntity_Decapitator::Create(message);
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->GetClassification(), KX_ClientEntity_Decapitator::kClassification);
    EXPECT_EQ(drone->GetTeamState(), 2u);
    EXPECT_FLOAT_EQ(drone->GetAnimationSpeed(), 2.5f);
    // The jitter lies from -0.01 up to but not including 0.01. It is kept apart from the animation
    // speed, which is why that reads exactly 2.5 above.
    EXPECT_GE(drone->GetSpeedJitter(), -0.01f);
    EXPECT_LT(drone->GetSpeedJitter(), 0.01f);
    EXPECT_TRUE(drone->IsHostile(1000));
    EXPECT_FLOAT_EQ(drone->GetInaccuracyModifier(), 0.25f);
    EXPECT_EQ(drone->GetBlipColour(), 0xFFFF4040u);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), radarBefore + 1);
    delete drone;
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), radarBefore);
}

// The drone draws through its animation: a fade given to its body reaches the animation on each render.
TEST_F(ClientDrone, AFadingDroneDrawsItsAnimationAtTheBodysAlpha) {
    // The animation system must be up and the skin registered before Create, which looks for the
    // model by its hash. Otherwise the drone would have no animation to test.
    Tavik_Animation_System::Initialise();
    actor_world::OneBoneSkin("drone_body_for_fading");
    Tavik_Message* const message = Update(1, 0);
    ASSERT_NE(message, nullptr);
    KX_Msg_Decapitator_ClientUpdate update;
    // The written message is read back, two fields are changed and it is written again in place,
    // so the rest stays as Update made it.
    ASSERT_TRUE(Tavik_MessageData::Read(*message, update));
    update.m_xPhysical.m_uModelHash = Tavik_GetHashID("drone_body_for_fading");
    update.m_xPhysical.m_uPhysicalObjectFlags = 0x400;  // a skinned body, as the server says of its drones
    ASSERT_TRUE(Tavik_MessageData::Write(update, *message));
    KX_ClientEntity_Decapitator* const drone = KX_ClientEntity_Decapitator::Create(message);
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(drone, nullptr);
    ASSERT_NE(drone->GetAnimation(), nullptr);
    // Ends with 1.0 after 0.0, so an animation that has faded out completely must also be brought
    // back.
    for (const float alpha : {0.25f, 0.0f, 1.0f}) {
        drone->GetShapeInstance().SetAlpha(alpha);
        // SetAlpha changes only the body's shape. Render is the step that carries the value over
        // to the animation, so checking before it would read the old alpha.
        drone->Render();
        EXPECT_FLOAT_EQ(drone->GetAnimation()->GetAlpha(), alpha);
    }
    // The drone holds an animation, so it is deleted before the system that runs it is reset.
    delete drone;
    Tavik_Animation_System::Reset();
}

TEST_F(ClientDrone, AHiddenTeamHidesTheDroneUntilItShowsAgain) {
    Tavik_Message* const message = Update(0, 1);
    KX_ClientEntity_Decapitator* const drone = KX_ClientEntity_Decapitator::Create(message);
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(drone, nullptr);
    EXPECT_NE(drone->GetInvisibleFlags(), 0);
    // One update both clears the hidden flag and moves the state from 0 to 1, so the speed rises
    // to 1.5 at the same time.
    Deliver(drone, Update(1, 0));
    EXPECT_EQ(drone->GetInvisibleFlags(), 0);
    EXPECT_FLOAT_EQ(drone->GetAnimationSpeed(), 1.5f);
    delete drone;
}

TEST_F(ClientDrone, AnUpdateTooShortChangesNothing) {
    Tavik_Message* const message = Update(1, 0);
    KX_ClientEntity_Decapitator* const drone = KX_ClientEntity_Decapitator::Create(message);
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(drone, nullptr);
    Tavik_Message* const shorter = Tavik_Network::CreateMessage(84, 64, 0x8016, nullptr);
    ASSERT_NE(shorter, nullptr);
    // Filled with 0xFF so that reading any of it would show: a state byte taken from here would be
    // 255, not the 1 that the drone must keep.
    for (uint32_t index = 0; index < 64; ++index) {
        shorter->m_pData[index] = 0xFF;
    }
    Deliver(drone, shorter);
    EXPECT_EQ(drone->GetTeamState(), 1u);
    EXPECT_FLOAT_EQ(drone->GetAnimationSpeed(), 1.5f);
    delete drone;
}

TEST_F(ClientDrone, ALeadIsADroneWithoutCoronasThatIgnoresAZapOfNobody) {
    Tavik_Message* const message = Update(2, 0);
    KX_ClientEntity_DecapitatorLeader* const leader = KX_ClientEntity_DecapitatorLeader::Create(message);
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->GetClassification(), KX_ClientEntity_DecapitatorLeader::kClassification);
    EXPECT_FLOAT_EQ(leader->GetAnimationSpeed(), 2.5f);
    KX_Msg_DecapitatorLeader_Zap zap;
    // No entity has this guid, so the lookup finds nothing and the last arc stays at -1, the value
    // before any arc is made.
    zap.m_uTarget = 4242;
    Tavik_Message* const zapMessage = Tavik_Network::CreateMessage(zap.kMessageID, zap.kDataSize, 0, nullptr);
    ASSERT_NE(zapMessage, nullptr);
    ASSERT_TRUE(Tavik_MessageData::Write(zap, *zapMessage));
    Deliver(leader, zapMessage);
    EXPECT_EQ(leader->GetLastArc(), -1);
    // Without its data the zap is taken and changes nothing.
    Deliver(leader, Tavik_Network::CreateMessage(zap.kMessageID, 0, 0, nullptr));
    EXPECT_EQ(leader->GetLastArc(), -1);
    delete leader;
}

TEST_F(ClientDrone, ALeadsZapArcsToItsLiveTargetsAimPointAndNotToOneOnItsWayOut) {
    Tavik_Message* const message = Update(2, 0);
    KX_ClientEntity_DecapitatorLeader* const leader = KX_ClientEntity_DecapitatorLeader::Create(message);
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(leader, nullptr);
    constexpr uint32_t kVictim = 4343;
    const auto makeVictim = [](const Tavik_Vector_3& place) {
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        // A client entity takes its guid from this counter when it is created. Setting it to 4343
        // for a moment gives the victim a known guid for the zap to name, and restoring it
        // afterwards leaves the numbering of later entities alone.
        Tavik_Entity_System::NextClientGuid = kVictim;
        Tavik_Message* const update = Update(2, 0, place);
        KX_ClientEntity_Decapitator* const victim = KX_ClientEntity_Decapitator::Create(update);
        Tavik_Network::DestroyMessage(update);
        Tavik_Entity_System::NextClientGuid = waiting;
        return victim;
    };
    // Deliver destroys the message made here. A null result is reported here and stopped by the
    // assertion in Deliver.
    const auto zapOf = [](uint32_t target) {
        KX_Msg_DecapitatorLeader_Zap zap;
        zap.m_uTarget = target;
        Tavik_Message* const zapMessage = Tavik_Network::CreateMessage(zap.kMessageID, zap.kDataSize, 0, nullptr);
        EXPECT_NE(zapMessage, nullptr);
        if (zapMessage != nullptr) {
            EXPECT_TRUE(Tavik_MessageData::Write(zap, *zapMessage));
        }
        return zapMessage;
    };

    KX_ClientEntity_Decapitator* const live = makeVictim({0.0f, 0.0f, 4.0f});
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(live->GetGuid(), kVictim);
    Deliver(leader, zapOf(kVictim));
    const KX_SFX_ElectricArc* const arc = KX_ElectricArc_System::GetArc(leader->GetLastArc());
    ASSERT_NE(arc, nullptr);
    Tavik_Vector_3 aim;
    // The expected end point is asked of the victim itself, since the aim point need not be the
    // position it was placed at.
    live->GetAutoTargetPosition(aim, 0);
    EXPECT_FLOAT_EQ(arc->m_xEnd.z, aim.z);
    EXPECT_FLOAT_EQ(arc->m_xEnd.x, aim.x);
    KX_ElectricArc_System::DestroyArc(leader->GetLastArc());
    // Deleted before the next victim is made, because that one takes the same guid and two
    // entities must not share it.
    delete live;

    // The server sends the zap as it kills: a target already flagged destroyed gets no arc.
    KX_ClientEntity_Decapitator* const dying = makeVictim({0.0f, 0.0f, 4.0f});
    ASSERT_NE(dying, nullptr);
    // The victim is flagged but not deleted, so it is the flag, and not a failed lookup, that must
    // stop the arc.
    dying->SetAsDestroyed();
    // The first zap has already set the last arc, so the comparison is with its value now and not
    // with -1.
    const int32_t before = leader->GetLastArc();
    Deliver(leader, zapOf(kVictim));
    EXPECT_EQ(leader->GetLastArc(), before);
    delete dying;
    delete leader;
}

}  // namespace KX_ClientEntity_Decapitator_test_scope
}  // namespace
