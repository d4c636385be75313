// What the drone tests build on: the entity world with a moving-body system, a network whose client
// and server deliveries are recorded, and characters standing where a test puts them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_CheatSystem.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace drone_test {

struct Sent {
    uint16_t id;
    uint32_t destination;
    uint32_t source;
    std::vector<uint8_t> data;
};

inline std::vector<Sent>& SentMessages() {
    static std::vector<Sent> sent;
    return sent;
}

inline bool Record(Tavik_Message* message) {
    Sent sent{message->m_usID, message->m_uDestination, message->m_uSource, {}};
    if (message->m_pData != nullptr) {
        sent.data.assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    SentMessages().push_back(sent);
    return true;
}

inline int CountSent(uint16_t id, uint32_t source) {
    int count = 0;
    for (const Sent& sent : SentMessages()) {
        count += sent.id == id && sent.source == source ? 1 : 0;
    }
    return count;
}

inline int CountId(uint16_t id) {
    int count = 0;
    for (const Sent& sent : SentMessages()) {
        count += sent.id == id ? 1 : 0;
    }
    return count;
}

inline int CountFrom(uint32_t source) {
    int count = 0;
    for (const Sent& sent : SentMessages()) {
        count += sent.source == source ? 1 : 0;
    }
    return count;
}

// A character of the given type standing where the test puts it.
class StandingActor : public KX_ServerEntity_Actor {
public:
    StandingActor(uint32_t guid, const Tavik_Vector_3& place, int32_t charType)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), m_xPlace(place) {
        SetCharType(charType);
        SetBBIndex(-1);
        SetHealth(100.0f);
    }
    Tavik_Vector_3 GetPosition() const override { return m_xPlace; }

    Tavik_Vector_3 m_xPlace;
};

class DroneWorld : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Network::Shutdown();
        Tavik_Network::Initialise(false, true, actor_world::IgnoreMessage, &Record, 1, 1, 1, nullptr);
        Tavik_Dynamics_System::Initialise();
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &Record;
        delivery.m_pfnDeliverToClientEntity = &Record;
        Tavik_Network::SetEntityDelivery(delivery);
        SentMessages().clear();
        Tavik_Random::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_fSavedTime = Tavik_Timers::s_fLocalScaledTime;
        Tavik_Timers::s_fGameTime = 0.125f;
        Tavik_Timers::s_fLocalScaledTime = 0.0f;
        KX_AI_System::ravid_bBlindAI = false;
        KX_CheatSystem::Reset(true);
    }
    void TearDown() override {
        KX_AI_System::ravid_bBlindAI = false;
        KX_CheatSystem::Reset(true);
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Timers::s_fLocalScaledTime = m_fSavedTime;
        Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
        actor_world::StopEntityWorld();
        Tavik_Dynamics_System::Shutdown();
    }

    static StandingActor* Stand(uint32_t guid, const Tavik_Vector_3& place, int32_t charType) {
        return new StandingActor(guid, place, charType);
    }

    float m_fSavedStep = 0.0f;
    float m_fSavedTime = 0.0f;
};

}  // namespace drone_test
