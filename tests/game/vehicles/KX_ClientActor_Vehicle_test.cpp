// The vehicles' client half: the three-axis pose of the vehicle update, hostility and the lock-on lists.
#include "game/vehicles/KX_ClientActor_Vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"
#include "game/weapons/KX_Weapon_HellCannon.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientActor_Vehicle_test_scope {

using namespace client_actor_test;

// Walks the whole list and compares addresses only. The entity is not dereferenced, so the
// question can also be asked about one that has been deleted.
bool Listed(Tavik_Hashed_List<KX_ClientEntity_HittableObject>& list, const KX_ClientEntity_HittableObject* entity) {
    for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(list); !it.Done(); it.Next()) {
        if (it.GetCurrent() == entity) {
            return true;
        }
    }
    return false;
}

// Client actor world with a clock the tests set by hand. Messages are delivered with a time stamp,
// the clock is moved past it, and the pose is then read from the vehicle. The clock values are
// static, so they are saved and put back around each test.
class ClientVehicle : public ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        m_fSavedServerTime = Tavik_Timers::s_fServerAbsoluteTime;
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fServerAbsoluteTime = 0.0f;
    }
    void TearDown() override {
        Tavik_Timers::s_fServerAbsoluteTime = m_fSavedServerTime;
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        ClientActorWorld::TearDown();
    }
    // The clock runs on to the time; the pose interpolator shows what it had by then.
    static void RunClockTo(float time) {
        Tavik_Timers::s_fServerAbsoluteTime = time;
        ++Tavik_Timers::s_uFrameNumber;
    }
    float m_fSavedServerTime = 0.0f;
    uint32_t m_uSavedFrame = 0;
};

TEST_F(ClientVehicle, TheRollOfTheUpdateTiltsTheModelAboutItsForwardAxis) {
    auto* vehicle = new KX_ClientActor_Vehicle();
    vehicle->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
    KX_Msg_Vehicle_ClientUpdate update;
    update.m_xActor.m_xPosition = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
    update.m_xActor.m_fHealth = 100.0f;
    // Roll is the only angle given, so a turn seen in the model can come from nothing else.
    update.m_fRoll = 0.5f;
    std::vector<uint8_t> bytes = Encode(update);
    EXPECT_TRUE(DeliverTo(*vehicle, 0x8043, bytes, 1.0f));
    // The clock goes well past the update's time of 1 second, so the delivered pose is the one
    // shown.
    RunClockTo(10.0f);
    vehicle->UpdateAnimation();
    const Tavik_Matrix_3x3& model = vehicle->GetBodyOrientation();
    // The forward axis (third column) stays; the sides turn about it by the roll.
    EXPECT_NEAR(model.m[0][2], 0.0f, 1e-5f);
    EXPECT_NEAR(model.m[1][2], 0.0f, 1e-5f);
    EXPECT_NEAR(model.m[2][2], 1.0f, 1e-5f);
    // For a roll of 0.5 the sine is about 0.479 and the cosine about 0.878. The sign of the sine
    // fixes the direction of the tilt, which the cosine alone would not show.
    EXPECT_NEAR(model.m[1][0], std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(model.m[0][0], std::cos(0.5f), 1e-5f);
    Tavik_Euler_3 angles;
    angles.FromMatrix(model);
    EXPECT_NEAR(angles.z, 0.5f, 1e-5f);
    // A short update builds no pose and a null message is not handled.
    bytes.resize(40);
    // A true result means that the message id was recognised, not that its contents were used.
    EXPECT_TRUE(DeliverTo(*vehicle, 0x8043, bytes, 2.0f));
    EXPECT_FALSE(vehicle->HandleMessage(nullptr));
}

TEST_F(ClientVehicle, TheQuaternionMatchesTheEulerMatrix) {
    // The first two cases turn about all three axes, so a wrong order of rotations would show; a
    // turn about one axis cannot reveal it. The third is a lone turn close to half a circle.
    const Tavik_Euler_3 cases[] = {{0.3f, -1.2f, 0.5f}, {-0.7f, 2.5f, -0.2f}, {0.0f, 3.0f, 0.0f}};
    for (const Tavik_Euler_3& angles : cases) {
        Tavik_Matrix_3x3 expected;
        expected.FromEuler(angles);
        // The comparison is made on matrices because a quaternion and its negative stand for the
        // same rotation.
        const Tavik_Matrix_3x3 actual = KX_ClientActor_Vehicle::QuaternionFromEuler(angles.x, angles.y, angles.z).ToMatrix();
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t column = 0; column < 3; ++column) {
                EXPECT_NEAR(actual.m[row][column], expected.m[row][column], 1e-5f);
            }
        }
    }
}

TEST_F(ClientVehicle, HostileToEveryoneAndALockOnTargetUntilDestroyed) {
    auto* vehicle = new KX_ClientActor_Vehicle();
    EXPECT_TRUE(vehicle->IsHostile(1000));
    EXPECT_TRUE(vehicle->IsHostile(999));
    EXPECT_FALSE(vehicle->IsCurrentlySuitableForMelee(1000));
    EXPECT_FALSE(vehicle->IsInContactWithFloor());
    EXPECT_EQ(vehicle->GetBlipColour(), 0xFFFF4040u);
    EXPECT_NE(vehicle->GetStateFlags() & 0x80, 0);
    // The pointer is taken as the type the lists hold, before the delete, so that the same address
    // can be looked for afterwards.
    const KX_ClientEntity_HittableObject* const target = vehicle;
    EXPECT_TRUE(Listed(KX_Weapon_VizazLauncher::s_xVizazTargetList, target));
    EXPECT_TRUE(Listed(KX_Weapon_HellCannon::s_xHellCannonTargetList, target));
    // Deletion has to take the vehicle out of both lists, or they would keep a pointer to freed
    // memory.
    delete vehicle;
    EXPECT_FALSE(Listed(KX_Weapon_VizazLauncher::s_xVizazTargetList, target));
    EXPECT_FALSE(Listed(KX_Weapon_HellCannon::s_xHellCannonTargetList, target));
}

}  // namespace KX_ClientActor_Vehicle_test_scope
}  // namespace
