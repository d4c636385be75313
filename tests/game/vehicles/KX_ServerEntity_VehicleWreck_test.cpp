// The falling wrecks on the server: the kinds the projectile factory makes, whose orientation they start
// with, the nose turning into the flight, and the one explosion of a wreck.
#include "game/vehicles/KX_ServerEntity_VehicleWreck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_Random.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/fx/KX_Msg_GlobalPFX.h"
#include "game/vehicles/KX_ServerActor_Vehicle.h"
#include "tests/game/weapons/MachineProjectileWorld.h"

namespace {
namespace KX_ServerEntity_VehicleWreck_test_scope {

using namespace machine_world;
using Wreck = KX_ServerEntity_VehicleWreck;

// Launches wrecks through the projectile factory in the machine world and reads back their state
// and the messages they send. A launch gives the wreck a type, a velocity and an owner GUID; the
// type settles its model and whether it asks the owner for an orientation. Fly then advances it
// frame by frame, and the explosion tests read the recorded messages. A launched wreck belongs to
// the test, which deletes it. The random generator is shared state, reset before each test so that
// roll speeds repeat. Height is measured along -y, so a positive y velocity falls.
constexpr uint32_t kOwner = 6300;

// Only the y angle is written, so the other two keep whatever a default Tavik_Euler_3 holds. The
// tests use the result both as the orientation given and as the one expected back.
Tavik_Matrix_3x3 Yawed(float yaw) {
    Tavik_Matrix_3x3 matrix;
    Tavik_Euler_3 angles;
    angles.y = yaw;
    matrix.FromEuler(angles);
    return matrix;
}

// Takes the largest absolute gap between matching elements, so one wrong element is enough to fail
// a comparison and errors of opposite sign cannot cancel out.
float Difference(const Tavik_Matrix_3x3& a, const Tavik_Matrix_3x3& b) {
    float largest = 0.0f;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            largest = std::fmax(largest, std::fabs(a.m[row][column] - b.m[row][column]));
        }
    }
    return largest;
}

class VehicleWrecks : public World {
protected:
    // Each wreck draws its roll speed from the shared generator, and the roll bends the nose's turn: every
    // test starts from the generator's first state, whatever ran before it.
    void SetUp() override {
        World::SetUp();
        // Comes after World::SetUp, so any numbers drawn while the world is built cannot shift the
        // sequence the wrecks see.
        Tavik_Random::Initialise();
    }
    // Starts at y = -30, which is 30 units above the origin, to leave room for falling. The owner
    // is passed as a GUID, so the wreck has to look it up itself.
    static Wreck* LaunchWreck(uint16_t type, uint32_t owner, const Tavik_Vector_3& velocity = {0.0f, 0.0f, 0.0f}) {
        return Launch<Wreck>(type, Tavik_Vector_3(1.0f, -30.0f, 2.0f), velocity, owner, Tavik_Vector_3());
    }
    // A vehicle on no track, turned by the yaw.
    static KX_ServerActor_Vehicle* MakeVehicle(float yaw) {
        // Made under the GUID the tests pass as owner, which is the one link between this vehicle
        // and a wreck. The caller deletes it, after the last launch that should find it.
        auto* const vehicle = new KX_ServerActor_Vehicle(kOwner, -1);
        vehicle->SetOrientation(Yawed(yaw));
        return vehicle;
    }
    static size_t GlobalEffects(uint32_t effect) {
        size_t count = 0;
        for (const KX_Msg_GlobalPFX& sent : SentPayloads<KX_Msg_GlobalPFX>()) {
            count += sent.m_uEffect == effect ? 1 : 0;
        }
        return count;
    }
};

// One row of expectations: the type is what the factory is given, and the other values are read
// back from the wreck it makes.
struct Kind {
    const char* name;
    uint16_t type;
    uint32_t skin;
    uint32_t shape;
    int32_t box;
};

TEST_F(VehicleWrecks, TheFactoryMakesEachPlainKindWithItsModelTimerAndRoll) {
    const Kind kinds[] = {
        {"AttackDropship", 0x8044, 0x317F2F43u, 0x7D40AEB4u, 15},
        {"TroopDropshipNose", 0x804C, 0x7CD451D7u, 0x052D9CABu, 6},
        {"TroopDropshipTail", 0x804D, 0xC203EDAEu, 0x1C7D3D82u, 6},
        {"BoatPieceOne", 0x8051, 0x7A74F33Cu, 0x212E1797u, 6},
        {"BoatPieceTwo", 0x8052, 0x5405FC3Cu, 0x2415BED7u, 6},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Wreck* const wreck = LaunchWreck(kind.type, kNobody, {0.0f, 0.0f, 5.0f});
        ASSERT_NE(wreck, nullptr);
        EXPECT_EQ(wreck->GetClassification(), kind.type);
        EXPECT_EQ(wreck->GetSkinHash(), kind.skin);
        EXPECT_EQ(wreck->GetShapeHash(), kind.shape);
        EXPECT_EQ(wreck->GetAnimationHash(), 0x581FF49Au);
        EXPECT_NE(wreck->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_SKINNED, 0u);
        EXPECT_EQ(wreck->GetBBIndex(), kind.box);
        EXPECT_EQ(wreck->GetTimer(), 10.0f);
        EXPECT_EQ(wreck->GetSpinVelocity().x, 0.0f);
        // The roll is random, so only its range can be checked for a single wreck; the spread is
        // tested over many wrecks below.
        EXPECT_GE(wreck->GetSpinVelocity().z, -2.0f);
        EXPECT_LE(wreck->GetSpinVelocity().z, 2.0f);
        ASSERT_NE(wreck->GetDynamicObject(), nullptr);
        EXPECT_TRUE(wreck->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS));
        EXPECT_NE(wreck->GetGuid(), 999u) << "a run-time GUID";
        // The lookup has to come before the delete, while the wreck is still alive to be found in
        // the shared projectile list.
        EXPECT_EQ(KX_ServerEntity_Projectile::s_xList.FindObject(wreck->GetGuid()), wreck);
        delete wreck;
    }
}

TEST_F(VehicleWrecks, RollSpeedsSpreadOverTheWholeRange) {
    Tavik_Random::Initialise();
    // Both start values lie outside the roll range, each beyond the opposite end, so the first
    // wreck replaces both of them.
    float lowest = 3.0f;
    float highest = -3.0f;
    for (int i = 0; i < 200; ++i) {
        Wreck* const wreck = LaunchWreck(0x804D, kNobody);
        ASSERT_NE(wreck, nullptr);
        lowest = std::fmin(lowest, wreck->GetSpinVelocity().z);
        highest = std::fmax(highest, wreck->GetSpinVelocity().z);
        delete wreck;
    }
    EXPECT_GE(lowest, -2.0f);
    EXPECT_LT(highest, 2.0f);
    // The range is 4 wide and the last 0.2 at each end is 5 % of it, so an even spread would miss
    // one end in 200 draws with a chance of about 0.95^200, or 0.004 %. The fixed generator state
    // makes the outcome repeatable.
    EXPECT_LT(lowest, -1.8f);
    EXPECT_GT(highest, 1.8f);
}

TEST_F(VehicleWrecks, AHullTakesItsOwnersOrientationButTheLoosePiecesNever) {
    const Tavik_Matrix_3x3 turned = Yawed(1.2f);
    KX_ServerActor_Vehicle* const vehicle = MakeVehicle(1.2f);
    // The last column says whether the wreck should match the owner's 1.2 yaw. Where it is false,
    // the expected orientation is a default matrix, even when the owner exists.
    struct Case {
        const char* name;
        uint16_t type;
        uint32_t owner;
        bool takesIt;
    };
    const Case cases[] = {
        {"attack dropship hull", 0x8044, kOwner, true},
        {"boat piece", 0x8051, kOwner, true},
        {"troop dropship nose", 0x804C, kOwner, false},
        {"troop dropship tail", 0x804D, kOwner, false},
        {"no owner", 0x8044, kNobody, false},
        {"an owner that is no vehicle", 0x8044, kOwner + 1, false},
    };
    for (const Case& c : cases) {
        Wreck* const wreck = LaunchWreck(c.type, c.owner);
        ASSERT_NE(wreck, nullptr) << c.name;
        const Tavik_Matrix_3x3 expected = c.takesIt ? turned : Tavik_Matrix_3x3();
        EXPECT_LT(Difference(wreck->GetOrientation(), expected), 1.0e-5f) << c.name;
        delete wreck;
    }
    // The vehicle has to outlive the loop, since each launch looks its owner up again.
    delete vehicle;
}

TEST_F(VehicleWrecks, AWaveNPCOwnerGivesItsCutsceneActorsOrientation) {
    KX_ProjectileVehicleLinks links;
    // Stands in for the lookup that knows wave NPCs. Returning false means the GUID belongs to
    // none of them; on true the orientation has been written. It captures nothing, so it can
    // convert to a plain function pointer.
    links.m_pfnWaveNPCOrientation = [](uint32_t guid, Tavik_Matrix_3x3& orientation) {
        if (guid != kOwner) {
            return false;
        }
        orientation = Yawed(-0.7f);
        return true;
    };
    KX_ProjectileVehicleLinks::Set(links);
    // No vehicle is made in this test, so the -0.7 yaw can come only through the link set above.
    Wreck* const hull = LaunchWreck(0x8044, kOwner);
    ASSERT_NE(hull, nullptr);
    EXPECT_LT(Difference(hull->GetOrientation(), Yawed(-0.7f)), 1.0e-5f);
    Wreck* const piece = LaunchWreck(0x804D, kOwner);
    ASSERT_NE(piece, nullptr);
    EXPECT_LT(Difference(piece->GetOrientation(), Tavik_Matrix_3x3()), 1.0e-5f);
    delete hull;
    delete piece;
}

TEST_F(VehicleWrecks, AWreckFallingStraightDownTurnsItsNoseDownOverAboutASecond) {
    Wreck* const wreck = LaunchWreck(0x8044, kNobody, {0.0f, 10.0f, 0.0f});
    ASSERT_NE(wreck, nullptr);
    const Tavik_Vector_3 down(0.0f, 1.0f, 0.0f);
    // Column 2 of the orientation is the nose direction. Its dot product with down is the cosine
    // of the angle between them: 0 when level, 1 when pointing straight down.
    EXPECT_NEAR(wreck->GetOrientation().GetColumn(2).Dot(down), 0.0f, 1.0e-5f) << "launched level";
    float previous = 0.0f;
    for (int second = 1; second <= 3; ++second) {
        // Sixty frames of 1/60 s. The blend works per frame, so the step length is part of what
        // the limits below assume.
        Fly(*wreck, 1.0f, 1.0f / 60.0f);
        const float along = wreck->GetOrientation().GetColumn(2).Dot(down);
        EXPECT_GT(along, previous) << second << " s";
        previous = along;
        if (second == 1) {
            // The blend closes the whole turn (the pitch and the facing's own roll) by the frame time
            // each frame, so the nose is well over half way down after a second.
            EXPECT_GT(along, 0.5f) << "within 60 degrees after a second";
        }
    }
    // The cosine of 13 degrees is about 0.974, so a value above 0.975 puts the nose inside that
    // angle.
    EXPECT_GT(previous, 0.975f) << "within 13 degrees after three";
    // The facing is the direction of flight that the orientation turns towards. It already points
    // straight down to within 1e-5, while the nose is allowed to lag behind it.
    EXPECT_LT(wreck->GetFacing().Rotate(Tavik_Vector_3(0.0f, 0.0f, 1.0f)).Dot(down), 1.0f + 1.0e-5f);
    EXPECT_GT(wreck->GetFacing().Rotate(Tavik_Vector_3(0.0f, 0.0f, 1.0f)).Dot(down), 1.0f - 1.0e-5f);
    EXPECT_FALSE(wreck->IsDestroyed());
    delete wreck;
}

TEST_F(VehicleWrecks, TheBlendGoesTheShorterWayAndIsLinearWhenNearlyEqual) {
    Tavik_Quat quarter;
    quarter.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 1.5707964f);
    const Tavik_Quat identity;
    // Negating all four parts gives the same rotation, but its dot product with the identity is
    // -0.707 instead of 0.707. Unless the blend flips the sign, half way would come out 135
    // degrees the other way, whose dot product with the expected eighth turn is 0.
    const Tavik_Quat negatedQuarter(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    Tavik_Quat eighth;
    eighth.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 0.78539816f);
    Tavik_Quat tiny;
    tiny.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 0.02f);
    Tavik_Quat tinyHalf;
    tinyHalf.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 0.01f);
    struct Case {
        const char* name;
        Tavik_Quat from;
        Tavik_Quat to;
        float t;
        Tavik_Quat expected;
    };
    const Case cases[] = {
        {"none of the way", identity, quarter, 0.0f, identity},
        {"all the way", identity, quarter, 1.0f, quarter},
        {"half way", identity, quarter, 0.5f, eighth},
        {"the negated target is the same turn", identity, negatedQuarter, 0.5f, eighth},
        {"nearly equal", identity, tiny, 0.5f, tinyHalf},
    };
    for (const Case& c : cases) {
        const Tavik_Quat blended = Wreck::Blend(c.from, c.to, c.t);
        // The absolute value accepts either sign of the quaternion, as both describe the same
        // turn.
        EXPECT_NEAR(std::fabs(blended.Dot(c.expected)), 1.0f, 1.0e-5f) << c.name;
        // The result has to stay of unit length. A plain average of the identity and the quarter
        // turn would have a squared length of (1 + 0.707) / 2, about 0.854.
        EXPECT_NEAR(blended.LengthSquared(), 1.0f, 1.0e-5f) << c.name;
    }
}

TEST_F(VehicleWrecks, TimerAndImpactInOneFrameMakeOneExplosion) {
    EXPECT_EQ(KX_ServerActor_Vehicle::xDEATH_DAMAGE[KX_DamageBlock::COMPONENT_FLAG8], 30.0f);
    EXPECT_EQ(KX_ServerActor_Vehicle::xDEATH_DAMAGE.GetTotal(), 30.0f);
    Wreck* const wreck = LaunchWreck(0x8044, kNobody, {0.0f, 5.0f, 0.0f});
    ASSERT_NE(wreck, nullptr);
    // Shorter than a frame, so the timer runs out in the same Update that sees the collision flag
    // set below. The two direct calls afterwards try both triggers again on a wreck that is
    // already destroyed.
    wreck->SetTimer(0.01f);
    wreck->GetDynamicObject()->AddFlags(Tavik_Dynamic_Object::FLAG_COLLIDED);
    Record().clear();
    wreck->Update();
    wreck->ProcessImpact();
    wreck->TimerReachedZero();
    EXPECT_TRUE(wreck->IsDestroyed());
    EXPECT_EQ(ExplosionTotals(), (std::vector<float>{30.0f}));
    const std::vector<KX_Msg_ClientExplosion> explosions = SentPayloads<KX_Msg_ClientExplosion>();
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].m_fRadius, 10.0f);
    EXPECT_EQ(explosions[0].m_ucBurning, 0);
    EXPECT_EQ(GlobalEffects(Wreck::kExplosionEffect), 1u);
    delete wreck;
}

TEST_F(VehicleWrecks, AWreckStillInTheAirAfterTenSecondsExplodesWhereItIs) {
    Wreck* const wreck = LaunchWreck(0x8052, kNobody, {3.0f, 0.0f, 0.0f});
    ASSERT_NE(wreck, nullptr);
    Fly(*wreck, 9.9f, 0.1f);
    EXPECT_FALSE(wreck->IsDestroyed());
    EXPECT_TRUE(ExplosionTotals().empty());
    Fly(*wreck, 0.2f, 0.1f);
    EXPECT_TRUE(wreck->IsDestroyed());
    const std::vector<KX_Msg_ClientExplosion> explosions = SentPayloads<KX_Msg_ClientExplosion>();
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_NEAR(explosions[0].m_xCentre.x, wreck->GetPosition().x, 1.0e-4f);
    // From x = 1 at 3 units a second the wreck passes 30 after about 9.7 s, so an explosion placed
    // at the launch point or set off much too early would fail here.
    EXPECT_GT(explosions[0].m_xCentre.x, 30.0f) << "it flew on until then";
    delete wreck;
}

TEST_F(VehicleWrecks, ASavedWreckReadsBackItsFlightAndAShortRecordIsRefused) {
    Wreck* const wreck = LaunchWreck(0x804C, kNobody, {0.0f, 4.0f, 1.0f});
    ASSERT_NE(wreck, nullptr);
    // Differs from the 10 s a launch sets, so a timer that was not read back would show.
    wreck->SetTimer(6.5f);
    std::vector<uint8_t> record(wreck->GetChunkBufferSize());
    Tavik_DataWriter writer(record.data(), static_cast<uint32_t>(record.size()));
    ASSERT_TRUE(wreck->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), record.size());
    // Starts with zeros for its first three arguments and under another GUID, so the skin hash and
    // position compared below have to come from the record.
    Wreck loaded(0, 0, 0, kNobody, 0x804C, 7777);
    Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
    ASSERT_TRUE(loaded.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(loaded.GetClassification(), 0x804C);
    EXPECT_EQ(loaded.GetTimer(), 6.5f);
    EXPECT_EQ(loaded.GetSkinHash(), wreck->GetSkinHash());
    EXPECT_NEAR((loaded.GetPosition() - wreck->GetPosition()).Length(), 0.0f, 1.0e-5f);
    Wreck cutShort(0, 0, 0, kNobody, 0x804C, 7778);
    // Only the first 20 bytes are offered, so the reader runs out part of the way through and the
    // load has to report failure.
    Tavik_DataReader shortReader(record.data(), 20);
    EXPECT_FALSE(cutShort.InitialiseFromChunkBuffer(shortReader));
    delete wreck;
}

}  // namespace KX_ServerEntity_VehicleWreck_test_scope
}  // namespace
