// The demo level's props, read from its own records through the game's factories together with the
// trigger circuit: each is the game's class where the camera of the start position looks, and the door
// stands shut until the circuit's last round and then slides open.
#include "tools/lib/DemoProps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/entities/KX_ServerEntity_AdvancedLight.h"
#include "game/entities/KX_ServerEntity_Door.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"
#include "tests/engine/entities/Tavik_LevelLogicTestSupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tests/tools/DemoLevelChunks.h"
#include "tools/lib/DemoTriggerCircuit.h"

namespace level_logic_test {
namespace DemoProps_test_scope {
namespace {

using tools::DemoDoorPlacement;
using tools::DemoPropGuids;

class DemoProps : public LevelLogicWorld {
protected:
    void SetUp() override {
        LevelLogicWorld::SetUp();
        Tavik_Dynamics_System::Initialise();
        game_object_test::UseTheGamesFactories();
    }
    void TearDown() override {
        LevelLogicWorld::TearDown();
        entity_test::ServerChunkHook() = nullptr;
        Tavik_Dynamics_System::Shutdown();
    }

    // The props, the circuit and its messages, as a level load reads them.
    static void LoadLevelEntities() {
        tools::ChunkWriter chunks;
        tools::AddDemoTriggerMessages(chunks);
        tools::AddDemoTriggerCircuit(chunks);
        tools::DemoProps::AddEntities(chunks);
        demo_level_test::ReadEntityChunks(chunks);
    }

    // Whether the position is in front of the start position's camera, within the hall.
    static bool InView(const Tavik_Vector_3& position) {
        return position.z > 4.0f && position.z < 10.0f && std::fabs(position.x) < 0.6f * position.z &&
               position.y <= 0.0f && position.y > -5.0f;
    }
};

TEST_F(DemoProps, EachPropIsTheGamesClassInView) {
    LoadLevelEntities();
    auto* const prop = Server<KX_ServerEntity_StaticObject>(DemoPropGuids::kProp);
    auto* const crate = Server<KX_ServerEntity_StaticObject>(DemoPropGuids::kDestructibleProp);
    auto* const door = Server<KX_ServerEntity_Door>(DemoPropGuids::kDoor);
    auto* const lamp = Server<KX_ServerEntity_AdvancedLight>(DemoPropGuids::kLamp);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(prop->GetDestructibilityData(), nullptr);
    EXPECT_NE(crate->GetDestructibilityData(), nullptr);
    for (const Tavik_ServerEntity_PhysicalObject* body :
         {static_cast<const Tavik_ServerEntity_PhysicalObject*>(prop),
          static_cast<const Tavik_ServerEntity_PhysicalObject*>(crate),
          static_cast<const Tavik_ServerEntity_PhysicalObject*>(door),
          static_cast<const Tavik_ServerEntity_PhysicalObject*>(lamp)}) {
        EXPECT_TRUE(InView(body->GetPosition())) << body->GetGuid();
        EXPECT_NE(body->GetShapeHash(), 0u) << body->GetGuid();
    }
    EXPECT_TRUE(InView(door->GetOpenPosition()));
}

TEST_F(DemoProps, TheCircuitsLastRoundOpensTheDoor) {
    LoadLevelEntities();
    auto* const door = Server<KX_ServerEntity_Door>(DemoPropGuids::kDoor);
    ASSERT_NE(door, nullptr);
    // The circuit's last round comes 75 frames into play.
    int frame = 0;
    for (; frame < 75; ++frame) {
        Frame(1.0f / 60.0f);
        ASSERT_FALSE(door->IsOpen()) << "frame " << frame;
    }
    Frame(1.0f / 60.0f);
    EXPECT_TRUE(door->IsOpen());
    EXPECT_TRUE(door->IsMoving());
    const int travelFrames = static_cast<int>(DemoDoorPlacement::kTravelTime * 60.0f) + 2;
    for (int step = 0; step < travelFrames; ++step) {
        Frame(1.0f / 60.0f);
    }
    EXPECT_FALSE(door->IsMoving());
    EXPECT_NEAR(door->GetPosition().x, DemoDoorPlacement::kOpenX, 1e-4f);
}

}  // namespace
}  // namespace DemoProps_test_scope
}  // namespace level_logic_test
