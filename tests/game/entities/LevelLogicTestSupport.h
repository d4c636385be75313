// A world for the level-logic tests: the game's factories build level records read through the chunk
// loader, and players and NPCs that keep every message they are sent (and every respawn) stand where
// the test puts them. Messages routed to the server, to a player's machine or to every player are kept
// by the listeners below.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity_Player.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Render.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/engine/entities/Tavik_PhysicalObjectTestSupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tools/lib/EntityFileWriter.h"

namespace level_logic_test {

using Bytes = std::vector<uint8_t>;

struct Heard {
    uint16_t id = 0;
    uint32_t destination = 0;
    uint32_t source = 0;
    uint32_t flags = 0;
    Bytes data;
};

inline Heard Keep(const Tavik_Message& message) {
    return {message.m_usID, message.m_uDestination, message.m_uSource, message.m_uFlags,
            Bytes(message.m_pData, message.m_pData + message.m_uSize)};
}

template <class Payload>
Payload Decode(const Bytes& bytes) {
    Payload payload;
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(payload.Read(reader));
    return payload;
}

inline std::vector<Heard> Of(const std::vector<Heard>& heard, uint16_t id) {
    std::vector<Heard> found;
    for (const Heard& message : heard) {
        if (message.id == id) {
            found.push_back(message);
        }
    }
    return found;
}

// A player's server half that keeps its messages instead of acting on them.
class ListeningPlayer : public KX_ServerActor_Player {
public:
    ListeningPlayer(uint32_t guid, const Tavik_Vector_3& position)
        : Tavik_Entity_Server(guid),
          Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kPlayerStanding),
          KX_ServerActor_Player(guid) {
        SetPosition(position);
    }
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            m_axHeard.push_back(Keep(*message));
        }
        return true;
    }
    // Decoy mode is the player projected as a hologram: his double holds his body.
    void SetDecoy(bool decoy) {
        KX_ServerActor_DummyTolvo* dummy = GetDummyTolvo();
        if (dummy == nullptr) {
            dummy = new KX_ServerActor_DummyTolvo(GetGuid(), 999);
            m_uDummyTolvoGUID = dummy->GetGuid();
        }
        dummy->ApplyState(decoy ? DECOY_MODE_BODY : DECOY_MODE_NONE, dummy->GetPosition(), Tavik_Vector_3());
    }
    std::vector<Heard> m_axHeard;
};

// An NPC that keeps its messages and respawns.
class ListeningNPC : public KX_ServerActor_NPC {
public:
    ListeningNPC(uint32_t guid, const Tavik_Vector_3& position)
        : Tavik_Entity_Server(guid),
          Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kHumanoidStanding),
          KX_ServerActor_NPC(guid) {
        SetPosition(position);
    }
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            m_axHeard.push_back(Keep(*message));
        }
        return true;
    }
    void Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) override {
        ++m_iRespawns;
        m_xRespawnPosition = position != nullptr ? *position : Tavik_Vector_3{};
        m_xRespawnAngles = orientation != nullptr ? *orientation : Tavik_Euler_3{};
        SetNPCFlag(NPC_FLAG_ACTIVE, true);
        SetHealth(100.0f);
    }
    std::vector<Heard> m_axHeard;
    int m_iRespawns = 0;
    Tavik_Vector_3 m_xRespawnPosition;
    Tavik_Euler_3 m_xRespawnAngles;
};

// A player entity of this machine (it takes the next player GUID, from 1000): what reaches a player's
// machine (routing code 3) or every player.
class MachineListener : public Tavik_Entity_Player {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            m_axHeard.push_back(Keep(*message));
        }
        return true;
    }
    void Render() override {}
    void SetCamera() override {}
    void MakeCommandMessageForServer() override {}
    std::vector<Heard> m_axHeard;
};

inline std::vector<Heard>& ServerHeard() {
    static std::vector<Heard> heard;
    return heard;
}
inline bool KeepServerMessage(Tavik_Message* message) {
    ServerHeard().push_back(Keep(*message));
    return true;
}

class LevelWorld : public physical_object_test::PhysicalObjectWorld {
protected:
    void SetUp() override {
        PhysicalObjectWorld::SetUp();
        game_object_test::UseTheGamesFactories();
        Tavik_Network::s_pfnProject_ServerMessageHandler = &KeepServerMessage;
        ServerHeard().clear();
        m_iSavedGameType = KX_Settings::s_eGameType;
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        m_iSavedLevelStatus = KX_Game_Core::s_eLevelStatus;
        KX_Settings::s_eGameType = 0;
        KX_Game_Core::s_eLevelStatus = 0;
        Tavik_Timers::s_uFrameNumber = 0;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        Tavik_Random::Initialise();
    }
    void TearDown() override {
        PhysicalObjectWorld::TearDown();
        KX_Settings::s_eGameType = m_iSavedGameType;
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        KX_Game_Core::s_eLevelStatus = m_iSavedLevelStatus;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        ServerHeard().clear();
    }

    // The server half the game's factory made for the record; null when the record was refused.
    template <class T>
    static T* Load(uint32_t guid, uint16_t type, const Bytes& data) {
        const Bytes record = tools::EntityFileWriter::EntityBytes({.guid = guid, .type = type, .flags = 0x2, .data = data});
        if (!Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()))) {
            return nullptr;
        }
        return dynamic_cast<T*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }

    static ListeningPlayer* MakePlayer(uint32_t guid, const Tavik_Vector_3& position) {
        return new ListeningPlayer(guid, position);
    }
    static ListeningNPC* MakeNPC(uint32_t guid, const Tavik_Vector_3& position) { return new ListeningNPC(guid, position); }

    // Runs an entity's update on consecutive frames from the given frame on.
    template <class T>
    static void UpdateFrames(T& entity, uint32_t firstFrame, uint32_t frames) {
        for (uint32_t frame = firstFrame; frame < firstFrame + frames; ++frame) {
            Tavik_Timers::s_uFrameNumber = frame;
            entity.Update();
        }
    }

private:
    int32_t m_iSavedGameType = 0;
    uint32_t m_uSavedFrame = 0;
    int32_t m_iSavedLevelStatus = 0;
};

}  // namespace level_logic_test
