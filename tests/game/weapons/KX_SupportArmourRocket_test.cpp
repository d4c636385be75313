// The support armour's rocket: straight flight, homing on a point or a live head at constant speed, the
// blast by target kind, the save block and the client twin with its trail and flight sound.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "game/weapons/KX_ClientEntity_SupportArmourRocket.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_SupportArmourRocket.h"
#include "tests/game/weapons/MachineProjectileWorld.h"

namespace {
namespace KX_SupportArmourRocket_test_scope {

using machine_world::kNobody;

constexpr uint32_t kSoldier = 7300;

class Rocket : public machine_world::World {
protected:
    // The rocket starts at the origin with an impulse of 20 along z, so a target on the x axis
    // lies exactly to its side. The guid is set only on a rocket that was made; a null result goes
    // back to the test, which has to assert on it before use.
    KX_ServerEntity_SupportArmourRocket* Fire(const Tavik_Vector_3& target, uint32_t targetGuid = kNobody) {
        auto* const rocket = Launch<KX_ServerEntity_SupportArmourRocket>(0x803E, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f},
                                                                         kNobody, target);
        if (rocket != nullptr) {
            rocket->SetTargetGuid(targetGuid);
        }
        return rocket;
    }
};

TEST_F(Rocket, FliesStraightForHalfASecondWhateverItsTarget) {
    KX_ServerEntity_SupportArmourRocket* const rocket = Fire({50.0f, 0.0f, 0.0f});
    ASSERT_NE(rocket, nullptr);
    EXPECT_NEAR((rocket->GetTargetPosition() - Tavik_Vector_3(50.0f, 0.0f, 0.0f)).Length(), 0.0f, 1.0e-6f)
        << "the factory hands the rocket its target point";
    // The two flights bracket the half second: 0.45 s must leave the impulse exactly as launched,
    // and the further 0.1 s brings the total to 0.55 s, where x must have begun to grow.
    Fly(*rocket, 0.45f, 1.0f / 60.0f);
    const Tavik_Vector_3 impulse = rocket->GetDynamicObject()->GetLinImpulse();
    EXPECT_FLOAT_EQ(impulse.x, 0.0f);
    EXPECT_FLOAT_EQ(impulse.z, 20.0f);
    Fly(*rocket, 0.1f, 1.0f / 60.0f);
    EXPECT_GT(rocket->GetDynamicObject()->GetLinImpulse().x, 0.0f) << "steering from 0.5 s";
}

TEST_F(Rocket, OneFrameTurnsATenthTowardsASideTargetAtConstantSpeed) {
    KX_ServerEntity_SupportArmourRocket* const rocket = Fire({100.0f, 0.0f, 0.0f});
    ASSERT_NE(rocket, nullptr);
    // With the timer at 59.4 a single update already steers, so the straight phase need not be
    // flown first.
    rocket->SetTimer(59.4f);
    // One sixtieth of a second at speed 20 covers a third of a unit. Placing the rocket there by
    // hand gives the update a displacement straight along z from which to measure its velocity.
    rocket->SetPosition({0.0f, 0.0f, 20.0f / 60.0f});
    rocket->Update();
    const Tavik_Vector_3 impulse = rocket->GetDynamicObject()->GetLinImpulse();
    EXPECT_NEAR(impulse.Length(), 20.0f, 1.0e-4f);
    // Sideways to forward must be 1 to 10, as when 2 is added sideways to 20 forward and the
    // result is scaled back to length 20: about 5.7 degrees. Mixing nine tenths forward with one
    // tenth sideways would give 1 to 9 and fall outside the tolerance.
    EXPECT_NEAR(std::atan2(impulse.x, impulse.z), std::atan(0.1f), 1.0e-4f);
    // The facing trails the steering by design of the check: the impulse has turned already, but
    // the distance covered so far was all along z.
    Tavik_Vector_3 facing = rocket->GetOrientation().GetColumn(2);
    EXPECT_NEAR(facing.z, 1.0f, 1.0e-4f) << "faces the velocity it measured";
}

TEST_F(Rocket, FollowsARunningHeadAndKeepsTheLastPointAndTheHeavyBlastWhenItsTargetDies) {
    // The server object and the client head share the guid given to the rocket, whose target point
    // then follows the head and not the point it was fired at. The test owns both and deletes them
    // below to stand for the target's death.
    auto* const soldier = new machine_world::ServerObject(kSoldier);
    machine_world::ClientHead* const head = MakeClientHead(kSoldier, {5.0f, -1.8f, 30.0f});
    KX_ServerEntity_SupportArmourRocket* const rocket = Fire({0.0f, 0.0f, 30.0f}, kSoldier);
    ASSERT_NE(rocket, nullptr);
    rocket->Update();
    EXPECT_NEAR((rocket->GetTargetPosition() - Tavik_Vector_3(5.0f, -1.8f, 30.0f)).Length(), 0.0f, 1.0e-5f);
    head->m_xHead = {8.0f, -1.8f, 28.0f};
    rocket->Update();
    EXPECT_NEAR((rocket->GetTargetPosition() - Tavik_Vector_3(8.0f, -1.8f, 28.0f)).Length(), 0.0f, 1.0e-5f)
        << "the head moved on";
    delete soldier;
    delete head;
    // The rocket still holds the guid, but nothing answers to it any more. The update has to cope
    // with the failed lookup and leave the target point alone.
    rocket->Update();
    EXPECT_NEAR((rocket->GetTargetPosition() - Tavik_Vector_3(8.0f, -1.8f, 28.0f)).Length(), 0.0f, 1.0e-5f)
        << "the last point stays";
    // An impact and a timer end in a row must give one blast, hence the list of a single value. It
    // is 250 and not 75 although the target is gone, so the amount does not depend on the target
    // still being alive.
    rocket->ProcessImpact();
    rocket->TimerReachedZero();
    EXPECT_EQ(ExplosionTotals(), std::vector<float>({250.0f})) << "once, and still the targeted rocket's 250";
}

TEST_F(Rocket, ARocketFiredAtAPointBlastsForSeventyFive) {
    KX_ServerEntity_SupportArmourRocket* const rocket = Fire({0.0f, 0.0f, 30.0f});
    ASSERT_NE(rocket, nullptr);
    rocket->TimerReachedZero();
    const std::vector<KX_Msg_ClientExplosion> blasts = machine_world::SentPayloads<KX_Msg_ClientExplosion>();
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_FLOAT_EQ(blasts[0].m_fTotalDamage, 75.0f);
    EXPECT_FLOAT_EQ(blasts[0].m_fRadius, 6.0f);
    EXPECT_TRUE(rocket->IsDestroyed());
}

TEST_F(Rocket, SavesItsTargetPointAndTarget) {
    KX_ServerEntity_SupportArmourRocket* const rocket = Fire({4.0f, -2.0f, 40.0f}, kSoldier);
    ASSERT_NE(rocket, nullptr);
    rocket->SetTimer(59.0f);
    const uint32_t size = rocket->GetChunkBufferSize();
    // The qualified call asks the base class for its own size, so 72 is everything added on top of
    // the physical object's block. Adding or widening a saved field changes this number.
    EXPECT_EQ(size, rocket->KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + 72);
    std::vector<uint8_t> bytes(size);
    Tavik_DataWriter writer(bytes.data(), size);
    ASSERT_TRUE(rocket->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), size);
    // The copy is built without a target or a launch, so the point and guid checked below can only
    // come from the block. No object with the guid exists in this test; it is restored as a plain
    // number.
    KX_ServerEntity_SupportArmourRocket copy(kNobody);
    Tavik_DataReader reader(bytes.data(), size);
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(copy.GetTargetGuid(), kSoldier);
    EXPECT_NEAR((copy.GetTargetPosition() - Tavik_Vector_3(4.0f, -2.0f, 40.0f)).Length(), 0.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ(copy.GetTimer(), 59.0f);
}

// ---- Client twin ----

Tavik_Message* UpdateMessage(uint16_t classification, uint32_t size) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Projectile_ClientUpdate::kMessageID,
                                                                KX_Msg_Projectile_ClientUpdate::kDataSize,
                                                                classification, nullptr);
    if (message == nullptr) {
        return nullptr;
    }
    KX_Msg_Projectile_ClientUpdate update;
    update.m_usEntityType = classification;
    update.m_xPhysical.m_xPosition = {1.0f, 2.0f, 3.0f};
    Tavik_MessageData::Write(update, *message);
    // The payload is always allocated and written at full length; only the declared size changes.
    // A short message therefore tests the check on the size field and never makes the test itself
    // write out of bounds.
    message->m_uSize = size;
    message->m_uSource = 200100;
    return message;
}

TEST_F(Rocket, TheTwinNeedsAWholeUpdateAndStartsItsFlightSoundOnce) {
    Tavik_Message* const shortMessage = UpdateMessage(0x803E, KX_Msg_Projectile_ClientUpdate::kDataSize - 1);
    ASSERT_NE(shortMessage, nullptr);
    // One byte short is enough for a refusal. The message stays with the caller after success and
    // failure alike, so the test destroys it both times.
    EXPECT_EQ(KX_ClientEntity_SupportArmourRocket::Create(shortMessage), nullptr);
    Tavik_Network::DestroyMessage(shortMessage);

    Tavik_Message* const message = UpdateMessage(0x803E, KX_Msg_Projectile_ClientUpdate::kDataSize);
    ASSERT_NE(message, nullptr);
    Tavik_Entity_System::NextClientGuid = 200100;
    KX_ClientEntity_SupportArmourRocket* const rocket = KX_ClientEntity_SupportArmourRocket::Create(message);
    // The message is gone before the twin is examined, so the twin must have taken over its values
    // and may not keep pointing into the payload.
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(rocket->GetClassification(), 0x803E);
    EXPECT_NEAR((rocket->GetCurrentPosition() - Tavik_Vector_3(1.0f, 2.0f, 3.0f)).Length(), 0.0f, 1.0e-5f);
    rocket->Update();
    const int32_t sound = rocket->GetFlightSound();
    rocket->Update();
    EXPECT_EQ(rocket->GetFlightSound(), sound) << "made once, then moved";
    delete rocket;
}

}  // namespace KX_SupportArmourRocket_test_scope
}  // namespace
