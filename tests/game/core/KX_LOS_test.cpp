// The game's cast against the level and the client doors: only entities of the door classification are
// asked, nearer doors win over the level, and the level flag keeps the level cast's answer.
#include "game/core/KX_LOS.h"

#include <gtest/gtest.h>

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_Message_Door_ClientUpdate.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/entities/KX_ClientEntity_Door.h"
#include "tests/engine/physics/LOSTestSupport.h"
#include "tests/engine/render/ShapeTestSupport.h"

namespace {
namespace KX_LOS_test_scope {

using los_test::kRayY;
using los_test::kRayZ;
using los_test::SphereRenderable;
using los_test::Wall;

// Taken from the client door class itself, so the test spheres carry the same classification the
// cast filters on; kDoor + 1 then gives a value that must be passed over.
constexpr uint16_t kDoor = KX_ClientEntity_Door::kClassification;

// Each test starts with one wall at x = 10, so a cast that no door stops reports distance 10 and
// entity GUID 0. Doors placed at a smaller x compete with that hit.
class DoorsLOS : public los_test::LOSEntityWorld {
protected:
    void SetUp() override {
        LOSEntityWorld::SetUp();
        Load({Wall(10.0f)});
    }
};

TEST_F(DoorsLOS, NearerDoorIsTheHitAndTheLevelFlagStays) {
    // The sphere is centred at x = 5 and the expected distance is 4, because the line stops at its
    // near surface, one unit before the centre. That beats the wall at 10.
    auto* const pxDoor = Sphere(kDoor, {5, kRayY, kRayZ});
    const Tavik_LOS_OutputData* const pxOutput = KX_LOS::TestAgainstEnvironmentAndDoors(Ray());
    // The result is a pointer to one static record, not a fresh object, so its fields should be
    // read before another cast is made.
    EXPECT_EQ(pxOutput, &KX_LOS::s_xOutputData);
    EXPECT_EQ(pxOutput->m_uEntityGUID, pxDoor->GetGuid());
    EXPECT_NEAR(pxOutput->m_fDistance, 4.0f, 1e-4f);
    // The flag is the level cast's own: it hit the wall behind the door.
    EXPECT_TRUE(pxOutput->m_bHitEnvironment);
}

TEST_F(DoorsLOS, DoorBehindTheWallAndOtherEntitiesAreNotHits) {
    auto* const pxFarDoor = Sphere(kDoor, {15, kRayY, kRayZ});
    // At x = 3 this entity is nearer than the wall and would win if it were asked, so the result
    // shows that classification, not distance, rules it out.
    auto* const pxNotADoor = Sphere(kDoor + 1, {3, kRayY, kRayZ});
    const Tavik_LOS_OutputData* const pxOutput = KX_LOS::TestAgainstEnvironmentAndDoors(Ray());
    EXPECT_EQ(pxOutput->m_uEntityGUID, 0u);
    EXPECT_NEAR(pxOutput->m_fDistance, 10.0f, 1e-4f);
    // The far door is still asked once; it loses on distance, not by being skipped. The entity of
    // the other classification is never asked at all.
    EXPECT_EQ(pxFarDoor->m_iTests, 1);
    EXPECT_EQ(pxNotADoor->m_iTests, 0);
}

TEST_F(DoorsLOS, IgnoredAndDestroyedDoorsRecordNothing) {
    auto* const pxIgnored = Sphere(kDoor, {3, kRayY, kRayZ});
    auto* const pxDestroyed = Sphere(kDoor, {5, kRayY, kRayZ});
    pxDestroyed->SetAsDestroyed();
    // Both doors stand in front of the wall, at 3 and 5, so a hit on either would change the GUID
    // and the distance. The ignored one is excluded by the GUID passed to the ray, the other by
    // its destroyed state.
    const Tavik_LOS_OutputData* const pxOutput = KX_LOS::TestAgainstEnvironmentAndDoors(Ray(pxIgnored->GetGuid()));
    EXPECT_EQ(pxOutput->m_uEntityGUID, 0u);
    EXPECT_NEAR(pxOutput->m_fDistance, 10.0f, 1e-4f);
    EXPECT_EQ(pxDestroyed->m_iTests, 0);
}

TEST_F(DoorsLOS, OwnRecordLeavesTheEngineRecordAlone) {
    Sphere(kDoor, {5, kRayY, kRayZ});
    const Tavik_LOS_OutputData* const pxDoors = KX_LOS::TestAgainstEnvironmentAndDoors(Ray());
    // The engine's record holds the level cast only.
    EXPECT_NE(pxDoors, &Tavik_LOS::s_xData);
    // The door at x = 5 must not show up here: the engine record keeps GUID 0 and the wall's
    // distance of 10.
    EXPECT_EQ(Tavik_LOS::s_xData.m_uEntityGUID, 0u);
    EXPECT_NEAR(Tavik_LOS::s_xData.m_fDistance, 10.0f, 1e-4f);
}

// A real client door, made from its create message with a box-shaped model, stops the line.
TEST_F(DoorsLOS, AClosedClientDoorStopsTheLine) {
    constexpr uint32_t kSlab = 0x51AB0001u;
    // The slab is thin along x, reaching 0.1 either side of its origin, and is registered under
    // the hash that the create message names as its model.
    ASSERT_NE(shape_test::RegisterBoxShape(kSlab, {-0.1f, -1.5f, -1.5f}, {0.1f, 1.5f, 1.5f}), nullptr);
    Tavik_Msg_DoorCreate create;
    // The identity rotation keeps the thin side facing the line. A quarter turn about z would put
    // the near face at 6 - 1.5 = 4.5 instead.
    create.m_xUpdate.m_xPhysical.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
    create.m_xUpdate.m_xPhysical.m_xPosition = Tavik_Vector_3(6.0f, kRayY, kRayZ);
    create.m_xUpdate.m_xPhysical.m_fHealth = 100.0f;
    create.m_xUpdate.m_xPhysical.m_uModelHash = kSlab;
    create.m_xUpdate.m_uState = TAVIK_DOOR_CLOSED;
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(Tavik_Msg_DoorCreate::kMessageID, Tavik_Msg_DoorCreate::kDataSize, kDoor, nullptr);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(Tavik_MessageData::Write(create, *message));
    // The GUID is supplied through this static just for the Create call, then set back to
    // kGuidNone so that it does not carry over to later entities.
    Tavik_Entity_System::NextClientGuid = m_uNextGuid;
    KX_ClientEntity_Door* const door = KX_ClientEntity_Door::Create(message);
    Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(door, nullptr);

    const Tavik_LOS_OutputData* const pxOutput = KX_LOS::TestAgainstEnvironmentAndDoors(Ray());
    EXPECT_EQ(pxOutput->m_uEntityGUID, door->GetGuid());
    // The door's origin is at x = 6 and its near face 0.1 before that, giving 5.9.
    EXPECT_NEAR(pxOutput->m_fDistance, 5.9f, 1e-3f);

    // The door goes first, since it was created with the model hash whose shape is removed next.
    // Removing the shape keeps the shared handler free of this test's entry.
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Shape_System::s_xHandler.RemoveNode(kSlab);
}

}  // namespace KX_LOS_test_scope
}  // namespace
