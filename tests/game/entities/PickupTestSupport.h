// Shared by the pickup and salvage-pile tests: records written by the tools writers and loaded through
// the real chunk loader and the game's level factory, client halves made by the game's client factory
// from the messages their server halves send, a local player whose inventory and HUD the test fills,
// characters standing where a test puts them, and the texts the HUD is given.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/game/entities/StaticObjectTestSupport.h"
#include "tools/lib/PickupRecordWriter.h"
#include "tools/lib/StaticObjectRecordWriter.h"
#include "tools/lib/UsableStaticObjectRecordWriter.h"

namespace pickup_test {

using game_object_test::Bytes;

// A character on the server, standing where the test puts it.
class ServerUser : public KX_ServerEntity_Actor {
public:
    ServerUser(uint32_t guid, const Tavik_Vector_3& place)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), m_xPlace(place) {}
    Tavik_Vector_3 GetPosition() const override { return m_xPlace; }

    Tavik_Vector_3 m_xPlace;
};

// A character on this machine, standing where the test puts it, hostile to everybody when asked.
class ClientUser : public KX_ClientEntity_Actor {
public:
    Tavik_Vector_3 GetCurrentPosition() const override { return m_xPlace; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return m_bHostile; }

    Tavik_Vector_3 m_xPlace;
    bool m_bHostile = false;
};

inline ClientUser* MakeClientUser(uint32_t guid, const Tavik_Vector_3& place, bool hostile = false) {
    Tavik_Entity_System::NextClientGuid = guid;
    ClientUser* const user = new ClientUser();
    user->m_xPlace = place;
    user->m_bHostile = hostile;
    return user;
}

// The usable static object's record (version 2) of a prop at a position, enabled.
inline Bytes UsableStaticRecord(const std::array<float, 3>& position) {
    tools::UsableStaticObjectRecord record;
    record.engine.position = position;
    record.engine.health = 100.0f;
    // The use volume is held in the world: 2 m wide and 2 m high over the prop.
    record.usable.box = {position[0] - 1.0f, position[0] + 1.0f, position[1] - 2.0f,
                         position[1],        position[2] - 1.0f, position[2] + 1.0f};
    record.usable.usePosition = position;
    tools::StaticObjectRecord prop;
    prop.physical.position = position;
    record.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
    return tools::UsableStaticObjectRecordWriter::Record(record);
}

class PickupWorld : public static_object_test::StaticObjectWorld {
protected:
    void SetUp() override {
        StaticObjectWorld::SetUp();
        entity_test::ServerChunkHook() = [](const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
            return KX_LevelEntityFactory::MakeServerEntity(record.GetGuid(), record.GetType(), data);
        };
        entity_test::ClientCreateHook() = &KX_Entity_System::ClientCreateEntity;
        ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(kTextCount));
        for (const TextEntry& text : kTexts) {
            Tavik_LocalisedText::AddString(text.id, text.text);
        }
        m_pxLocalPlayer = KX_ClientActor_Player::Create(0, 0);
        ASSERT_NE(m_pxLocalPlayer, nullptr);
        // The player's own inventory and HUD.
        m_pxInventory = m_pxLocalPlayer->GetInventory();
        m_pxHUD = m_pxLocalPlayer->GetHUD();
        ASSERT_NE(m_pxInventory, nullptr);
        ASSERT_NE(m_pxHUD, nullptr);
    }
    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        Tavik_LocalisedText::Shutdown();
        entity_test::ClientCreateHook() = nullptr;
        StaticObjectWorld::TearDown();
    }

    // The texts of the HUD messages, in order.
    std::vector<std::u16string> HudTexts() const {
        std::vector<std::u16string> texts;
        for (uint32_t position = 0; position < m_pxHUD->GetNumMessages(); ++position) {
            texts.push_back(m_pxHUD->GetMessage(position)->m_awszText);
        }
        return texts;
    }

    static const char16_t* Text(int32_t id) { return Tavik_LocalisedText::GetString(id); }

    KX_ClientActor_Player* m_pxLocalPlayer = nullptr;
    KX_Player_Dazidi* m_pxInventory = nullptr;
    KX_HUD* m_pxHUD = nullptr;

private:
    struct TextEntry {
        uint32_t id;
        const char16_t* text;
    };
    static constexpr uint32_t kTextCount = 1100;
    static constexpr TextEntry kTexts[] = {
        {422, u"ammo"},      {424, u"shells"},   {432, u"medipak"},  {739, u"search"},   {965, u"got ammo"},
        {967, u"got shells"}, {969, u"got vizaz"}, {975, u"got medipak"}, {1010, u"full"}, {1012, u"no weapon"},
    };
};

}  // namespace pickup_test
