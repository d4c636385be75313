// The world the simple vehicle tests run a route in: entities on one console whose every delivered
// message is recorded (player_sent_test), the cutscene readers, profile 0 at difficulty 1, no stored
// health, and the static message blocks 0, 1 and 2 that each send one message to a watcher (the
// vehicle's destroyed, damaged and badly damaged sets).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerSentMessageSupport.h"
#include "tests/game/vehicles/SimpleVehicleTestSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace simple_vehicle_test {

constexpr uint32_t kVehicleGuid = 7100;
constexpr uint32_t kWatcher = 7200;
constexpr uint16_t kDestroyedId = 0x7301, kDamagedId = 0x7302, kBadlyDamagedId = 0x7303;

class SimpleVehicleWorld : public ::testing::Test {
protected:
    using Entity = KX_ServerEntity_Cutscene_Actor_SimpleVehicle;

    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &player_sent_test::RecordServerEntityMessage;
        delivery.m_pfnDeliverToClientEntity = &player_sent_test::RecordServerEntityMessage;
        Tavik_Network::SetEntityDelivery(delivery);
        player_sent_test::SentMessages().clear();
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        Tavik_StaticMessage_System::Initialise();
        m_pxProfile = new KX_PlayerProfile(0, true);
        KX_Settings::SetPlayerProfile(m_pxProfile, 0);
        m_pxProfile->SetDifficultyLevel(1);
        Entity::s_eStoredHealthSource = Entity::HEALTH_NONE;
        Entity::s_uCutsceneFlags = 0;
        LoadSets();
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Entity_System::DestroyAllEntities();
        KX_CheatSystem::s_abCheatStatus[Entity::kCheatInvulnerableVehicle] = false;
        // The settings own the profile and free it as it is replaced.
        KX_Settings::SetPlayerProfile(nullptr, 0);
        Tavik_StaticMessage_System::Shutdown();
        actor_world::StopEntityWorld();
        Entity::s_eStoredHealthSource = Entity::HEALTH_NONE;
        Entity::s_uCutsceneFlags = 0;
    }

    // Blocks 0, 1 and 2 each send one message to the watcher: destroyed, damaged, badly damaged.
    static void LoadSets() {
        tools::StaticMessageChunk chunk;
        chunk.blocks = {{{.id = kDestroyedId, .destination = kWatcher}},
                        {{.id = kDamagedId, .destination = kWatcher}},
                        {{.id = kBadlyDamagedId, .destination = kWatcher}}};
        tools::ChunkWriter writer;
        tools::EntityFileWriter::StaticMessages(writer, chunk);
        Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
        Tavik_Chunk_Header header;
        ASSERT_TRUE(stream.ReadChunk_GetNextID(header) && stream.ReadChunk_GetNextHeader(header, 20));
        ASSERT_TRUE(Tavik_Chunk_StaticMessages(header).Process(stream));
    }

    // A dropship (its model named by its first skin) that reports its stages through the three sets.
    static tools::CutsceneWriter::SimpleVehicle Dropship() {
        tools::CutsceneWriter::SimpleVehicle vehicle;
        vehicle.shapes = {0, 0x1234};
        vehicle.skins = {KX_ServerCutscene_Actor_SimpleVehicle::kDropshipModel, 0};
        vehicle.destroyed = 0;
        vehicle.damaged = 1;
        vehicle.badlyDamaged = 2;
        return vehicle;
    }

    // The reader's answer for the vehicle's chunk of a route holding it (and, when asked, a target).
    static std::vector<bool> LoadRoute(const std::vector<uint8_t>& fields, uint32_t routeFlags = 0, bool target = false) {
        return {simple_vehicle_test::LoadRoute(fields, {.routeFlags = routeFlags, .target = target, .vehicleGuid = kVehicleGuid})};
    }
    static Route* FindRoute() { return simple_vehicle_test::FindRoute(); }
    static VehicleActor* VehicleOf(Route* route) { return simple_vehicle_test::VehicleOf(route); }

    // A started route of the vehicle given (a dropship unless given); its entity.
    Entity* StartRoute(const tools::CutsceneWriter::SimpleVehicle& vehicle, uint32_t routeFlags = 0) {
        EXPECT_EQ(LoadRoute(tools::CutsceneWriter::SimpleVehicleFields(vehicle), routeFlags), std::vector<bool>{true});
        Route* const route = FindRoute();
        if (route == nullptr) {
            return nullptr;
        }
        route->Initialise();
        return VehicleOf(route)->GetEntity();
    }
    Entity* StartDropship(uint32_t routeFlags = 0) { return StartRoute(Dropship(), routeFlags); }
    static size_t Count(uint16_t id) { return player_sent_test::SentWithId(id).size(); }
    // A damage message of the amount, handled by the entity.
    static void Hit(Entity* entity, float amount) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Damage::kMessageID, KX_Msg_Damage::kDataSize, 0, nullptr);
        KX_Msg_Damage damage;
        damage.m_fTotalDamage = amount;
        ASSERT_TRUE(Tavik_MessageData::Write(damage, *message));
        entity->HandleMessage(message);
        Tavik_Network::DestroyMessage(message);
    }

    KX_PlayerProfile* m_pxProfile = nullptr;
};

}  // namespace simple_vehicle_test
