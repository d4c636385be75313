// The simple vehicle on one console with the game's factories: its level controller starts the route,
// the vehicle puts player 0 on the train gun it carries and its client twin is made from the first
// update; its destruction into a wreck stops the route, takes the gun down with it, hurts player 0 and
// turns his camera to the wreck.
#include <gtest/gtest.h>

#include <vector>

#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/machines/KX_ClientEntity_TrainMachineGunEmplacement.h"
#include "game/machines/KX_ServerEntity_TrainMachineGunEmplacement.h"
#include "game/player/KX_GameCamera.h"
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "tests/game/machines/TurningGunTestSupport.h"
#include "tests/game/vehicles/SimpleVehicleTestSupport.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace KX_SimpleVehicle_OneConsole_test_scope {

using namespace turning_gun_test;
using tools::CutsceneWriter;
using Entity = KX_ServerEntity_Cutscene_Actor_SimpleVehicle;
using Twin = KX_ClientEntity_Cutscene_Actor_SimpleVehicle;
using Controller = Tavik_ServerEntity_CutsceneController;

constexpr uint16_t kTrainGunType = 0x8026;
// The route's record, the controller and the messages find their entities by these numbers, so
// each must differ from the other and from the gun and player numbers the base world uses.
constexpr uint32_t kVehicle = 7100;
constexpr uint32_t kController = 7150;

// Each test starts with a gun and player 0 in both their server and client halves, but with no
// vehicle: that comes from the route the test loads and starts.
class SimpleVehicleOnOneConsole : public TurningGunWorld {
protected:
    void SetUp() override {
        TurningGunWorld::SetUp();
        // Loaded scenes and the stored health source are static and outlive a test, so both are
        // cleared here as well as in TearDown.
        Tavik_Cutscene_System::Reset();
        // The readers have to be in place before a test loads its route.
        Tavik_Chunk_Cutscene::RegisterReaders();
        Entity::s_eStoredHealthSource = Entity::HEALTH_NONE;
        // A fatal failure in SetUp makes gtest skip the test body, so the body may use both gun
        // pointers without checking them again.
        ASSERT_TRUE(MakeGun(kTrainGunType, GunRecord(3, 0.0f), m_pxServerGun, m_pxGun));
        m_pxServerPlayer = MakeServerPlayer();
        m_pxPlayer = MakeClientPlayer();
        ASSERT_NE(m_pxServerPlayer, nullptr);
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Entity::s_eStoredHealthSource = Entity::HEALTH_NONE;
        TurningGunWorld::TearDown();
    }

    // The route's level controller (a record of the oldest kind: the scene's name alone).
    static Controller* MakeController(const char* scene) {
        tools::ChunkWriter writer;
        // The constructor reads the record in the order it is written here, the number first and
        // then the name.
        writer.U32(0);
        writer.String(scene);
        Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Data().size()));
        auto* const controller = new Controller(kController, stream);
        // The error flag means something only after the constructor has read the record. EXPECT is
        // used because gtest's ASSERT macros cannot stand in a function that returns a value.
        EXPECT_FALSE(stream.IsInError());
        return controller;
    }
    // Sends a message without payload to one entity by its number. The test reads the result
    // straight after the call, so it relies on delivery within Send.
    static void Tell(uint32_t destination, uint16_t id) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
        ASSERT_NE(message, nullptr);
        // 999 stands for no entity; the gun reports the same number below once nobody holds it.
        message->m_uSource = 999;
        message->m_uDestination = destination;
        Tavik_Network::Send(message, true, true);
    }

    KX_ServerEntity_TrainMachineGunEmplacement* m_pxServerGun = nullptr;
    KX_ClientEntity_TrainMachineGunEmplacement* m_pxGun = nullptr;
    KX_ServerActor_Player* m_pxServerPlayer = nullptr;
    GunPlayer* m_pxPlayer = nullptr;
};

TEST_F(SimpleVehicleOnOneConsole, TheRoutePutsPlayerZeroOnItsGunAndAWreckReachesHim) {
    CutsceneWriter::SimpleVehicle vehicle;
    // Only the gun's entry asks for the focus and sets an offset; the player's entry gives his
    // number alone.
    vehicle.slaves = {{.guid = kGun, .offset = {0.0f, -2.0f, 1.0f}, .takeFocus = 1}, {.guid = kPlayer}};
    ASSERT_TRUE(simple_vehicle_test::LoadRoute(CutsceneWriter::SimpleVehicleFields(vehicle),
                                               {.name = "train_route", .vehicleGuid = kVehicle}));
    Tavik_Cutscene* const route = simple_vehicle_test::FindRoute("train_route");
    ASSERT_NE(route, nullptr);
    // The level's controller names the scene in its own case.
    MakeController("TRAIN_ROUTE");
    // The controller must exist before this is sent, as the message reaches it by number.
    Tell(kController, Controller::kMessageStart);
    ASSERT_TRUE(route->IsPlaying());

    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), kPlayer) << "player 0 mans the gun the vehicle carries";
    // The server gun already knows its holder; the update is sent by hand so that the client gun
    // learns of him before it is asked.
    m_pxServerGun->MakeClientUpdateMessage();
    EXPECT_EQ(m_pxGun->GetHolderGUID(), kPlayer);
    // The test creates neither half of the vehicle itself, so it picks both up through their
    // static pointers and checks them for null first.
    Entity* const entity = Entity::s_pxThis;
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(Twin::s_pxThis, nullptr) << "made by the client factory from the first update";
    EXPECT_EQ(Twin::s_pxThis->GetGuid(), kVehicle);
    EXPECT_EQ(Twin::s_pxThis->GetMaxHealth(), entity->GetMaxHealth());

    // Taken before the damage so that the loss can be measured afterwards.
    const float health = m_pxServerPlayer->GetHealth();
    // Damage equal to the whole health uses it up but does not yet make a wreck; the further hit
    // of 1 does. One large hit would not show these two steps.
    entity->TakeDamage(entity->GetHealth());
    ASSERT_FALSE(entity->IsWrecked()) << "the stage is reported first";
    entity->TakeDamage(1.0f);
    ASSERT_TRUE(entity->IsWrecked());

    // No frame is played after the last hit, so all the effects checked from here on happen within
    // that call.
    EXPECT_FALSE(route->IsPlaying()) << "the route's controller stopped it";
    EXPECT_EQ(m_pxServerGun->GetTakeFocusGuid(), 999u) << "the gun gave him back";
    EXPECT_TRUE(m_pxServerGun->IsDestroyed()) << "the gun went down with the vehicle";
    EXPECT_LT(m_pxServerPlayer->GetHealth(), health) << "the wreck hurts player 0";
    ASSERT_NE(m_pxPlayer->GetCamera(), nullptr);
    EXPECT_EQ(m_pxPlayer->GetCamera()->GetMode(), KX_GameCamera::MODE_FOLLOW_ENTITY) << "his camera watches the wreck";
    // The test does not know the wreck's number beforehand. It takes the camera's target and looks
    // it up among the server's projectiles, which shows both that the wreck exists and that the
    // camera watches it and nothing else.
    const uint32_t wreck = m_pxPlayer->GetCamera()->GetTargetGUID();
    ASSERT_NE(KX_ServerEntity_Projectile::s_xList.FindObject(wreck), nullptr);
    EXPECT_EQ(KX_ServerEntity_Projectile::s_xList.FindObject(wreck)->GetClassification(), Entity::kWreckType);
}

}  // namespace KX_SimpleVehicle_OneConsole_test_scope
}  // namespace
