// A world for the server player's tests: the game's factories and dynamics, and a record of every
// message that leaves an entity, by where the router hands it (a server entity, the client halves, the
// player's machine, the server, every client). Delivery goes on as usual after the record is taken.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_CheatSystem.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/entities/LevelLogicTestSupport.h"

namespace server_player_test {

// Puts the game's message routing under watch while a server player runs in a level world. The
// fixture's set-up installs the To... functions as the network's delivery points; each copies the
// message into the one static Outbox, tagged with the route it took. The entity routes then pass
// the message on to the entity system, while the server and client routes end at the record. A
// test steps the player, then filters the Outbox with SentOf and decodes the payloads.
enum class Route { SERVER_ENTITY, CLIENT_ENTITY, PLAYER_MACHINE, SERVER, CLIENT };

struct Sent {
    Route route;
    uint16_t id;
    uint32_t destination;
    uint32_t source;
    bool reliable;
    std::vector<uint8_t> data;
    float time = 0.0f;

    // Decodes the recorded bytes as the given payload type. A failed read marks the test failed
    // but doesn't stop it, so the caller still gets the payload as far as it was filled.
    template <class Payload>
    Payload As() const {
        Payload payload;
        Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(payload.Read(reader)) << "message " << id;
        return payload;
    }
    // Reads one 32-bit word without knowing the payload type, counting words from zero: index 2
    // starts at byte 8, so a 12-byte payload leaves 4 bytes to read. The payload must reach past
    // the word asked for.
    uint32_t Word(uint32_t index) const {
        Tavik_DataReader reader(data.data() + 4 * index, static_cast<uint32_t>(data.size()) - 4 * index);
        uint32_t word = 0;
        reader >> word;
        return word;
    }
};

inline std::vector<Sent>& Outbox() {
    static std::vector<Sent> sent;
    return sent;
}

inline void Record(Route route, const Tavik_Message* message) {
    Sent sent{route, message->m_usID, message->m_uDestination, message->m_uSource,
              (message->m_uFlags & Tavik_Message::kFlagReliable) != 0, {}};
    // The bytes are copied so the record stays readable after the sender's buffer is gone; a
    // message without a payload leaves the data empty.
    if (message->m_pData != nullptr) {
        sent.data.assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    sent.time = message->m_fTime;
    Outbox().push_back(sent);
}

// Recording comes before delivery, so whatever the receiver sends in response lands later in the
// Outbox. The entity system's own result goes back to the sender.
inline bool ToServerEntity(Tavik_Message* message) {
    Record(Route::SERVER_ENTITY, message);
    return Tavik_Entity_System::DeliverMessageToServerEntity(message);
}
inline bool ToClientEntity(Tavik_Message* message) {
    Record(Route::CLIENT_ENTITY, message);
    return Tavik_Entity_System::DeliverMessageToClientEntity(message);
}
inline bool ToPlayerEntity(Tavik_Message* message) {
    Record(Route::PLAYER_MACHINE, message);
    return Tavik_Entity_System::DeliverMessageToPlayerEntity(message);
}
// Nothing is delivered here: the message stops at the record and the sender is told it succeeded.
inline bool ToServer(Tavik_Message* message) {
    Record(Route::SERVER, message);
    return true;
}
inline bool ToClient(Tavik_Message* message) {
    Record(Route::CLIENT, message);
    return true;
}

// The messages of one id (and, when given, one route), in order.
inline std::vector<Sent> SentOf(uint16_t id) {
    std::vector<Sent> found;
    for (const Sent& sent : Outbox()) {
        if (sent.id == id) {
            found.push_back(sent);
        }
    }
    // These are copies, so they stay valid when later sends make the Outbox grow.
    return found;
}
inline std::vector<Sent> SentOf(uint16_t id, Route route) {
    std::vector<Sent> found;
    for (const Sent& sent : SentOf(id)) {
        if (sent.route == route) {
            found.push_back(sent);
        }
    }
    return found;
}

class ServerPlayerWorld : public level_logic_test::LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        Tavik_Network_EntityDelivery delivery;
        // SetEntityDelivery takes a whole set of callbacks, so the current client-updates callback
        // is read first and carried over.
        m_pfnSavedUpdates = Tavik_Network::s_xEntityDelivery.m_pfnGetClientUpdates;
        delivery.m_pfnGetClientUpdates = m_pfnSavedUpdates;
        delivery.m_pfnDeliverToServerEntity = &ToServerEntity;
        delivery.m_pfnDeliverToClientEntity = &ToClientEntity;
        delivery.m_pfnDeliverToPlayerEntity = &ToPlayerEntity;
        // The two broadcast routes go straight to the entity system and take no record of their
        // own.
        delivery.m_pfnDeliverToAllPlayers = &Tavik_Entity_System::DeliverMessageToAllPlayers;
        delivery.m_pfnDeliverToOtherPlayers = &Tavik_Entity_System::DeliverMessageToOtherPlayers;
        Tavik_Network::SetEntityDelivery(delivery);
        Tavik_Network::s_pfnProject_ServerMessageHandler = &ToServer;
        m_pfnSavedClientHandler = Tavik_Network::s_pfnProject_ClientMessageHandler;
        Tavik_Network::s_pfnProject_ClientMessageHandler = &ToClient;
        // The Outbox is static and outlives a test, so each one starts by emptying it.
        Outbox().clear();
        for (bool& cheat : KX_CheatSystem::s_abCheatStatus) {
            cheat = false;
        }
        KX_ServerActor_Player::ResetKillMoveLists();
        KX_Cutscene_KillMove::DisableCamera(false);
    }
    void TearDown() override {
        Tavik_Network::s_pfnProject_ClientMessageHandler = m_pfnSavedClientHandler;
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &Tavik_Entity_System::DeliverMessageToServerEntity;
        delivery.m_pfnDeliverToClientEntity = &Tavik_Entity_System::DeliverMessageToClientEntity;
        delivery.m_pfnDeliverToPlayerEntity = &Tavik_Entity_System::DeliverMessageToPlayerEntity;
        delivery.m_pfnDeliverToAllPlayers = &Tavik_Entity_System::DeliverMessageToAllPlayers;
        delivery.m_pfnDeliverToOtherPlayers = &Tavik_Entity_System::DeliverMessageToOtherPlayers;
        delivery.m_pfnGetClientUpdates = m_pfnSavedUpdates;
        // The plain delivery is back before the level world comes down, so entity messages sent
        // during that teardown bypass the recorders.
        Tavik_Network::SetEntityDelivery(delivery);
        for (bool& cheat : KX_CheatSystem::s_abCheatStatus) {
            cheat = false;
        }
        KX_ServerActor_Player::ResetKillMoveLists();
        KX_Cutscene_KillMove::DisableCamera(false);
        LevelWorld::TearDown();
        Outbox().clear();
    }

    // A server player as the game makes one, at a place, with the time step of one update.
    static KX_ServerActor_Player* MakeServerPlayer(uint32_t guid = 1000, const Tavik_Vector_3& position = {}) {
        KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(guid, position, Tavik_Matrix_3x3(), false);
        // A null player fails the test here but is still returned.
        EXPECT_NE(player, nullptr);
        return player;
    }
    // Runs the player's update with this time step.
    static void Step(KX_ServerActor_Player& player, float seconds) {
        const float saved = Tavik_Timers::s_fGameTime;
        // The time step is a global that Update reads, so it is swapped in for this call alone:
        // with 0.5 passed, the update sees 0.5 and the earlier value returns afterwards.
        Tavik_Timers::s_fGameTime = seconds;
        player.Update();
        Tavik_Timers::s_fGameTime = saved;
    }

    Tavik_ProjectMessageHandler m_pfnSavedClientHandler = nullptr;
    void (*m_pfnSavedUpdates)(bool) = nullptr;
};

}  // namespace server_player_test
