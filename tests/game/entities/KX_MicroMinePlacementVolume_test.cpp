/*
 * Drives the server and client halves of the micro mine placement volume through the loading and
 * message paths the game uses. The server fixture wraps a level record in entity bytes, lets the
 * chunk loader pass it to the game's factory and picks the result out of the class's own list by
 * guid; the client fixture does the same with a create message. The tests then change the state by
 * a use, by switch and activation messages or by a client update, and read it back through IsOn,
 * CanUse and AnyVolumesOn. Each fixture must install its factory hook before it makes a volume.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/entities/KX_ClientEntity_MicroMinePlacementVolume.h"
#include "game/entities/KX_Msg_UsableStaticObject_ClientUpdate.h"
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"
#include "game/entities/KX_ServerEntity_MicroMinePlacementVolume.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/game/entities/GameObjectTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace {
namespace KX_MicroMinePlacementVolume_test_scope {

using game_object_test::Bytes;
using physical_object_test::Encode;

constexpr uint32_t kVolumeGuid = 7100;
constexpr uint32_t kOtherVolumeGuid = 7101;
constexpr uint32_t kActorGuid = 7200;
// The same type goes into the level entity for the server half and into the create message for the
// client half, and each factory picks the class by it.
constexpr uint16_t kType = 0x801B;
// The usable flag the client half takes as switched on. Or-ed with 0xA0000000 it gives the
// 0xB0000000 that the client update below carries.
constexpr uint32_t kOn = 0x10000000u;

bool MakeThroughGameFactory(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
    return KX_LevelEntityFactory::MakeServerEntity(record.GetGuid(), record.GetType(), data);
}

// A character standing where the test puts it.
class StandingActor : public KX_ServerEntity_Actor {
public:
    // The two bases named here are virtual, so this most derived class has to construct them
    // itself; initialisers for them in the actor class are skipped, and the guid has to be given
    // here.
    StandingActor(uint32_t guid, const Tavik_Vector_3& place)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), m_xPlace(place) {}
    // Overridden so that a check against the use volume sees exactly the place the test gave.
    Tavik_Vector_3 GetPosition() const override { return m_xPlace; }

    Tavik_Vector_3 m_xPlace;
};

// A volume as a level holds it: the use volume about the origin, enabled, no toggle in the record.
Bytes VolumeRecord(uint32_t usableFlags = 0x80000000u) {
    tools::UsableStaticObjectRecord record;
    // The six numbers are a minimum and a maximum for each axis: x -1 to 1, y -2 to 1, z -1 to 1.
    // An actor at (0, -0.5, 0) is therefore inside.
    record.usable.box = {-1.0f, 1.0f, -2.0f, 1.0f, -1.0f, 1.0f};
    record.usable.flags = usableFlags;
    record.staticRecord = tools::StaticObjectRecordWriter::Record({});
    return tools::UsableStaticObjectRecordWriter::Record(record);
}

class MicroMineVolumeServer : public game_object_test::GameObjectWorld {
protected:
    void SetUp() override {
        GameObjectWorld::SetUp();
        // Load depends on this hook: it leads the loader from type 0x801B to the game's class.
        entity_test::ServerChunkHook() = &MakeThroughGameFactory;
    }

    static KX_ServerEntity_MicroMinePlacementVolume* Load(const Bytes& data) {
        const Bytes entity = tools::EntityFileWriter::EntityBytes({.guid = kVolumeGuid, .type = kType, .data = data});
        Tavik_Chunk_Entity::Process(entity.data(), static_cast<uint32_t>(entity.size()));
        // The loader's call is not asked for a pointer, so the new volume is looked up by guid.
        // The result is null when none was made, hence the assertion after each Load.
        return KX_ServerEntity_MicroMinePlacementVolume::s_xList.FindObject(kVolumeGuid);
    }
};

TEST_F(MicroMineVolumeServer, IsAToggleThatNothingCollidesWith) {
    KX_ServerEntity_MicroMinePlacementVolume* const volume = Load(VolumeRecord());
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetClassification(), kType);
    EXPECT_TRUE(volume->GetNoCollisionsFlag());
    EXPECT_TRUE(volume->IsToggle()) << "whatever the record's flags say";
    EXPECT_FALSE(volume->IsOn());
}

TEST_F(MicroMineVolumeServer, AUseSwitchesItOnForGoodUntilTheLevelSwitchesItOff) {
    KX_ServerEntity_MicroMinePlacementVolume* const volume = Load(VolumeRecord());
    ASSERT_NE(volume, nullptr);
    // The pointer is not kept because the volume is only ever given the guid. The place lies
    // inside the record's box, so position is no reason for a refusal here.
    new StandingActor(kActorGuid, {0.0f, -0.5f, 0.0f});
    EXPECT_TRUE(volume->CanUse(kActorGuid));

    volume->Use(kActorGuid);
    EXPECT_TRUE(volume->IsOn());
    EXPECT_FALSE(volume->CanUse(kActorGuid)) << "nobody uses a volume that is on";
    // The volume is a toggle, yet a switch-on message sets the state and does not flip it: a
    // volume that is already on stays on.
    Send(kVolumeGuid, KX_ServerEntity_UsableObject::kMessageSwitchOn);
    EXPECT_TRUE(volume->IsOn());

    Send(kVolumeGuid, KX_ServerEntity_UsableObject::kMessageSwitchOff);
    EXPECT_FALSE(volume->IsOn());
    EXPECT_TRUE(volume->CanUse(kActorGuid));
}

TEST_F(MicroMineVolumeServer, ADisabledVolumeIgnoresBothSwitches) {
    KX_ServerEntity_MicroMinePlacementVolume* const volume = Load(VolumeRecord());
    ASSERT_NE(volume, nullptr);
    // Each switch is tried against the state it would change. The volume is off when the ignored
    // switch-on arrives; it is then activated, switched on and deactivated again, so the ignored
    // switch-off meets a volume that is on.
    Send(kVolumeGuid, KX_ServerEntity_UsableObject::kMessageDeactivate);
    Send(kVolumeGuid, KX_ServerEntity_UsableObject::kMessageSwitchOn);
    EXPECT_FALSE(volume->IsOn());
    Send(kVolumeGuid, KX_ServerEntity_UsableObject::kMessageActivate);
    Send(kVolumeGuid, KX_ServerEntity_UsableObject::kMessageSwitchOn);
    Send(kVolumeGuid, KX_ServerEntity_UsableObject::kMessageDeactivate);
    Send(kVolumeGuid, KX_ServerEntity_UsableObject::kMessageSwitchOff);
    EXPECT_TRUE(volume->IsOn());
}

// ---- Client --------------------------------------------------------------------------------------------

class MicroMineVolumeClient : public game_object_test::GameObjectWorld {
protected:
    void SetUp() override {
        GameObjectWorld::SetUp();
        entity_test::ClientCreateHook() = [](const Tavik_Message* message) {
            return KX_Entity_System::ClientCreateEntity(message);
        };
        m_pxPlayer = KX_ClientActor_Player::Create(0, 0);
        ASSERT_NE(m_pxPlayer, nullptr);
    }
    void TearDown() override {
        // The players go while the rest of the world is still up; the base tear-down comes last,
        // the reverse of SetUp.
        KX_ClientActor_Player::DeleteAll();
        GameObjectWorld::TearDown();
    }

    // A client volume made by the client factory from the usable object create message of type 0x801B.
    static KX_ClientEntity_MicroMinePlacementVolume* MakeVolume(uint32_t guid, uint32_t usableFlags) {
        KX_Msg_UsableStaticObject_Create create;
        create.m_uUsableFlags = usableFlags;
        // The type passed here is what the client factory chooses the class by. The data pointer
        // is null because the payload is copied in below, so the size asked for must hold all that
        // Encode returns.
        Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_UsableStaticObject_Create::kMessageID,
                                                                    KX_Msg_UsableStaticObject_Create::kDataSize, kType,
                                                                    nullptr);
        EXPECT_NE(message, nullptr);
        // A fatal assertion returns without a value and cannot be used in a function that returns
        // a pointer, so the failure is recorded above and the function leaves by hand.
        if (message == nullptr) {
            return nullptr;
        }
        const Bytes data = Encode(create);
        std::copy(data.begin(), data.end(), message->m_pData);
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        // The source names the entity the message speaks for, so it becomes the guid of the new
        // volume and the key of the lookup below.
        message->m_uSource = guid;
        Tavik_Network::Send(message, true, false);
        // This works only because Send delivers before it returns; with a queued message the list
        // would still be empty.
        return KX_ClientEntity_MicroMinePlacementVolume::s_xList.FindObject(guid);
    }

    KX_ClientActor_Player* m_pxPlayer = nullptr;
};

TEST_F(MicroMineVolumeClient, OnlyAPlayerWithTheMicroMineFeatureMayUseIt) {
    KX_ClientEntity_MicroMinePlacementVolume* const volume = MakeVolume(kVolumeGuid, 0xA0000000u);
    ASSERT_NE(volume, nullptr);
    KX_Player_Dazidi* const inventory = m_pxPlayer->m_pxInventory;
    ASSERT_NE(inventory, nullptr);
    // The inventory is only unhooked for one check and must be put back, since the following
    // checks raise the feature level through the same object.
    m_pxPlayer->m_pxInventory = nullptr;
    EXPECT_FALSE(volume->CanUse(m_pxPlayer->GetGUID())) << "no inventory at all";
    m_pxPlayer->m_pxInventory = inventory;
    EXPECT_FALSE(volume->CanUse(m_pxPlayer->GetGUID())) << "feature level 0";
    inventory->SetUpgradeLevel(KX_ClientEntity_MicroMinePlacementVolume::kMicroMineFeature, 1);
    EXPECT_TRUE(volume->CanUse(m_pxPlayer->GetGUID()));
    // No player in this test has guid 999, so the same volume accepts it whatever the feature
    // level is.
    EXPECT_TRUE(volume->CanUse(999)) << "a user that is no player is not held to the inventory";
}

TEST_F(MicroMineVolumeClient, AVolumeThatIsOnCannotBeUsedAndIsSeenByAnyVolumesOn) {
    EXPECT_FALSE(KX_ClientEntity_MicroMinePlacementVolume::AnyVolumesOn()) << "no volumes";
    KX_ClientEntity_MicroMinePlacementVolume* const volume = MakeVolume(kVolumeGuid, 0xA0000000u);
    ASSERT_NE(volume, nullptr);
    // The second volume stays off to the end, which shows that a single volume that is on is
    // enough for AnyVolumesOn.
    ASSERT_NE(MakeVolume(kOtherVolumeGuid, 0xA0000000u), nullptr);
    EXPECT_FALSE(KX_ClientEntity_MicroMinePlacementVolume::AnyVolumesOn());

    KX_Msg_UsableStaticObject_ClientUpdate update;
    update.m_xPhysical.m_fHealth = 100.0f;
    update.m_uUsableFlags = 0xA0000000u | kOn;
    // 84 is the message id of the client update, the same one its field layout is registered
    // under.
    SendToClient(kVolumeGuid, 84, Encode(update));
    EXPECT_TRUE(KX_ClientEntity_MicroMinePlacementVolume::AnyVolumesOn());
    // Guid 999 is exempt from the inventory check, so the refusal can only come from the volume
    // being on.
    EXPECT_FALSE(volume->CanUse(999));
}

}  // namespace KX_MicroMinePlacementVolume_test_scope
}  // namespace
