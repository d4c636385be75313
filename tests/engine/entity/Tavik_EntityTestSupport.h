// Shared by the entity tests: entity halves that record what happens to them, and a fixture that brings
// the lists, the entity system and a one-console network (server and client, one local player) up and
// takes them down again, leaving every registry empty.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Player.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_Network.h"

namespace entity_test {

// Everything the test entities and handlers did, in order.
inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}
inline void Record(const std::string& event) { Events().push_back(event); }

// What the game's client-factory hook does in these tests (nothing by default).
inline std::function<bool(const Tavik_Message*)>& ClientCreateHook() {
    static std::function<bool(const Tavik_Message*)> hook;
    return hook;
}

// Stands in for the game's entity-system and level-entity hooks while it lives (what they do is in
// Tavik_EntityTestHooks.h); the game's own hooks answer again once it is gone.
class GameHooksStandIn {
public:
    GameHooksStandIn();

private:
    Tavik_ProjectHooksOverride<Tavik_Entity_System::ProjectHooks> m_xEntitySystemHooks;
    Tavik_ProjectHooksOverride<Tavik_Chunk_Entity::ProjectHooks> m_xChunkEntityHooks;
};

class TestServer : public Tavik_Entity_Server {
public:
    explicit TestServer(uint16_t classification, uint32_t guid = Tavik_Entity::kGuidNone, std::string name = "")
        : Tavik_Entity_Server(guid), m_strName(name.empty() ? "S" + std::to_string(GetGuid()) : name) {
        m_usClassification = classification;
    }
    ~TestServer() override {
        Record("~" + m_strName);
        if (m_fnOnDestroy) {
            m_fnOnDestroy();
        }
    }
    void Update() override {
        Record("update " + m_strName);
        if (m_fnOnUpdate) {
            m_fnOnUpdate();
        }
    }
    bool HandleMessage(const Tavik_Message* message) override {
        Record(m_strName + " got " + std::to_string(message != nullptr ? message->m_usID : 0));
        return Tavik_Entity_Server::HandleMessage(message);
    }
    void MakeClientUpdateMessage() override {
        ++m_iClientUpdates;
        if (m_fnOnClientUpdate) {
            m_fnOnClientUpdate();
        }
    }

    std::string m_strName;
    int m_iClientUpdates = 0;
    std::function<void()> m_fnOnUpdate;
    std::function<void()> m_fnOnDestroy;
    std::function<void()> m_fnOnClientUpdate;
};

class TestClient : public Tavik_Entity_Client {
public:
    // Registers like an entity made from a message (the GUID comes from the entity system).
    explicit TestClient(uint16_t classification, std::string name = "") {
        Init(classification, name);
    }
    TestClient(uint16_t classification, uint32_t guid, std::string name) : Tavik_Entity_Client(guid) {
        Init(classification, name);
    }
    ~TestClient() override {
        Record("~" + m_strName);
        if (m_bInUpdateList) {
            RemoveFromUpdateableList();
        }
        if (m_fnOnDestroy) {
            m_fnOnDestroy();
        }
    }
    void JoinUpdates() {
        AddToUpdateableList();
        m_bInUpdateList = true;
    }
    void Update() override { Record("update " + m_strName); }
    bool HandleMessage(const Tavik_Message* message) override {
        Record(m_strName + " got " + std::to_string(message != nullptr ? message->m_usID : 0));
        return Tavik_Entity_Client::HandleMessage(message);
    }

    std::string m_strName;
    bool m_bInUpdateList = false;
    std::function<void()> m_fnOnDestroy;

private:
    void Init(uint16_t classification, const std::string& name) {
        m_usClassification = classification;
        m_strName = name.empty() ? "C" + std::to_string(GetGuid()) : name;
    }
};

// A local player's character: one object that is a client entity and a player entity.
class TestPlayerCharacter : public Tavik_Entity_Client, public Tavik_Entity_Player {
public:
    explicit TestPlayerCharacter(uint16_t classification) { m_usClassification = classification; }
    ~TestPlayerCharacter() override { Record("~P" + std::to_string(GetGuid())); }
    bool HandleMessage(const Tavik_Message* message) override {
        Record("P" + std::to_string(GetGuid()) + " got " + std::to_string(message->m_usID) + " dest " +
               std::to_string(message->m_uDestination));
        return Tavik_Entity_Client::HandleMessage(message);
    }
    void Render() override {}
    void SetCamera() override {}
    void MakeCommandMessageForServer() override {}
};

// A player entity alone (another machine's player, as seen here).
class TestPlayer : public Tavik_Entity_Player {
public:
    ~TestPlayer() override { Record("~P" + std::to_string(GetGuid())); }
    bool HandleMessage(const Tavik_Message* message) override {
        Record("P" + std::to_string(GetGuid()) + " got " + std::to_string(message->m_usID) + " dest " +
               std::to_string(message->m_uDestination));
        return Tavik_Entity::HandleMessage(message);
    }
    void Render() override {}
    void SetCamera() override {}
    void MakeCommandMessageForServer() override {}
};

inline bool RecordServerMessage(Tavik_Message* message) {
    Record("server handler " + std::to_string(message->m_usID));
    return true;
}
inline bool RecordClientMessage(Tavik_Message* message) {
    Record("client handler " + std::to_string(message->m_usID));
    return true;
}

class EntityWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Events().clear();
        ClientCreateHook() = nullptr;
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        // The engine's kinds, as start-up registers them.
        Tavik_EngineEntity_Factory::Register();
        Tavik_CutsceneEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, RecordServerMessage, RecordClientMessage, 1, 1, 1, nullptr);
    }

    void TearDown() override {
        Tavik_Entity_System::DestroyAllEntities();
        // The local players' characters survive the sweep, as they survive a level change.
        std::vector<Tavik_Entity_Player*> players;
        for (Tavik_Hashed_List_ConstIt<Tavik_Entity_Player> it(Tavik_Entity_Player::s_xList); !it.Done(); it.Next()) {
            players.push_back(it.GetCurrent());
        }
        for (Tavik_Entity_Player* player : players) {
            delete player;
        }
        Tavik_Entity_System::Reset();
        EXPECT_EQ(Tavik_Entity_Server::s_xList.GetHashed().GetEntryCount(), 0);
        EXPECT_EQ(Tavik_Entity_Client::s_xList.GetHashed().GetEntryCount(), 0);
        EXPECT_EQ(Tavik_Entity_Player::s_xList.GetEntryCount(), 0);
        EXPECT_EQ(Tavik_Entity_System::s_xPeriodicClientUpdateList.GetEntryCount(), 0);
        EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        ClientCreateHook() = nullptr;
    }

    // Messages of the events, without the destructor lines.
    static std::vector<std::string> Without(const std::string& prefix) {
        std::vector<std::string> kept;
        for (const std::string& event : Events()) {
            if (event.rfind(prefix, 0) != 0) {
                kept.push_back(event);
            }
        }
        return kept;
    }

private:
    GameHooksStandIn m_xGameHooks;
};

// A world whose replicated update layouts start empty and are dropped again, for the tests of the
// records that register them.
class UpdateLayoutWorld : public EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Tavik_NetMsg::DestroyAll();
    }
    void TearDown() override {
        Tavik_NetMsg::DestroyAll();
        EntityWorld::TearDown();
    }
};

}  // namespace entity_test

// The stand-in's hooks are defined inline so that every test folder using this header gets them.
#include "tests/engine/entity/Tavik_EntityTestHooks.h"
