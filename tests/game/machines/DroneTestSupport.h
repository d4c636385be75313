// What the drone tests build on: the entity world with a moving-body system, a network whose client
// and server deliveries are recorded, and characters standing where a test puts them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"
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

// The damage record a real shot makes: a client weapon reports a hit on the victim's attached part the way
// its line-of-sight result names it (the part's attachment id, the bone it hangs on), a server weapon of the
// same kind takes that report and deals the damage. Nothing in between is built by hand, so the test sees
// the words where the weapons really put them. False when no damage message to the victim came out.
inline bool RealWeaponHitDamage(uint32_t weapon, uint32_t shooter, uint32_t victim, uint32_t attachment,
                                int32_t bone, const Tavik_Vector_3& point, KX_Msg_Damage& damage) {
    // The server's weapon deals damage for a live player that holds it.
    KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(shooter) == nullptr
                                              ? KX_ServerActor_Player::Create(shooter, {}, Tavik_Matrix_3x3(), false)
                                              : nullptr;
    KX_Weapon* const client = KX_Weapon::CreateClientWeapon(weapon, shooter);
    KX_Weapon* const server = KX_Weapon::CreateServerWeapon(shooter, weapon);
    bool dealt = false;
    if (client != nullptr && server != nullptr) {
        Tavik_LOS_InputData input;
        Tavik_LOS_OutputData output;
        output.m_uEntityGUID = victim;
        output.m_iPart = bone;
        output.m_iSubPart = static_cast<int32_t>(attachment);
        output.m_xNormal = Tavik_Vector_3(0.0f, 1.0f, 0.0f);
        if (Tavik_Message* const hit = client->ProcessHit(weapon, point, input, output, false)) {
            const size_t before = SentMessages().size();
            server->HandleMessage(hit);
            Tavik_Network::DestroyMessage(hit);
            for (size_t index = before; index < SentMessages().size(); ++index) {
                const Sent& sent = SentMessages()[index];
                if (sent.id == KX_Msg_Damage::kMessageID && sent.destination == victim) {
                    Tavik_DataReader reader(sent.data.data(), static_cast<uint32_t>(sent.data.size()));
                    dealt = damage.Read(reader);
                }
            }
        }
    }
    KX_Weapon::DestroyWeapon(client);
    KX_Weapon::DestroyWeapon(server);
    delete player;
    return dealt;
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
