// Shared by the game object tests: a server prop and a client prop derived from the game's physical
// objects as the game's classes derive, a world with a one-console network, the dynamics pools and a
// scoring record for the attacking player, and a server world in which that player is alive and every
// other GUID is an enemy NPC, so damage and kills show up in the player's statistics.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_DamageBlock.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_ServerWorld.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "tests/engine/entities/Tavik_PhysicalObjectTestSupport.h"

namespace game_object_test {

using physical_object_test::Bytes;

constexpr uint16_t kPropType = 0x8178;
constexpr uint32_t kPlayer = 1000;
constexpr uint32_t kOtherAttacker = 1001;

class ServerProp : public KX_ServerEntity_PhysicalObject {
public:
    explicit ServerProp(uint32_t guid, bool withBody = true)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
        m_usClassification = kPropType;
        if (withBody) {
            Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        }
    }
    ServerProp(uint32_t guid, Tavik_Chunk_Stream& data) : ServerProp(guid) { m_bLevelDataRead = ReadLevelData(data); }

    const KX_DamageBlock* GetResistance() const override { return m_bHasResistance ? &m_xResistance : nullptr; }
    bool ShouldDieFromFire() const override { return m_bDiesFromFire; }
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            m_axReceived.push_back(message->m_usID);
        }
        return KX_ServerEntity_PhysicalObject::HandleMessage(message);
    }

    void SetFlagsRaw(uint32_t flags) { m_uPhysicalObjectFlags = flags; }

    bool m_bLevelDataRead = false;
    bool m_bDiesFromFire = true;
    bool m_bHasResistance = false;
    KX_DamageBlock m_xResistance;
    std::vector<uint16_t> m_axReceived;
};

class ClientProp : public KX_ClientEntity_PhysicalObject {
public:
    ClientProp() { m_usClassification = kPropType; }
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            m_axReceived.push_back(message->m_usID);
            m_xLastData.assign(message->m_pData, message->m_pData + message->m_uSize);
        }
        return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }

    std::vector<uint16_t> m_axReceived;
    Bytes m_xLastData;
};

inline ClientProp* MakeClientProp(uint32_t guid) {
    Tavik_Entity_System::NextClientGuid = guid;
    return new ClientProp();
}

// The attacking players are alive; everything else is an enemy soldier.
class EnemyWorld : public KX_ServerWorld {
public:
    bool IsLivePlayer(uint32_t guid) override { return guid == kPlayer || guid == kOtherAttacker; }
    bool GetNPCCharacterType(uint32_t guid, int32_t& characterType) override {
        if (IsLivePlayer(guid) || guid == kGuidNone) {
            return false;
        }
        characterType = 10;
        return true;
    }
    int32_t CharTypeToAllegiance(int32_t /*characterType*/) override { return 0; }

private:
    static constexpr uint32_t kGuidNone = 999;
};

class GameObjectWorld : public physical_object_test::PhysicalObjectWorld {
protected:
    void SetUp() override {
        PhysicalObjectWorld::SetUp();
        KX_ServerWorld::Install(&m_xWorld);
        m_bSavedIsServer = KX_Settings::s_bIsServer;
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_bIsServer = true;
        KX_Settings::s_eGameType = 0;
        KX_MP_Scoring::Shutdown();
        KX_GameStats::Reset();
        KX_GameStats::StartLogging();
        m_pxPlayer = KX_MP_Scoring::Client_CreatePlayer(kPlayer);
        ASSERT_NE(m_pxPlayer, nullptr);
        Tavik_Random::Initialise();
        Tavik_Cutscene_System::StopAllCutscenes();
        Tavik_Network::s_bExternalNetworkActive = false;
    }
    void TearDown() override {
        Tavik_Network::s_bExternalNetworkActive = false;
        Tavik_Cutscene_System::StopAllCutscenes();
        KX_GameStats::StopLogging();
        KX_GameStats::Reset();
        KX_MP_Scoring::Shutdown();
        KX_Settings::s_bIsServer = m_bSavedIsServer;
        KX_Settings::s_eGameType = m_iSavedGameType;
        KX_ServerWorld::Install(nullptr);
        PhysicalObjectWorld::TearDown();
    }

    // A damageable prop with a body at a position and with a health.
    static ServerProp* MakeProp(uint32_t guid, const Tavik_Vector_3& position = {}, float health = 100.0f,
                                bool damageable = true) {
        ServerProp* const prop = new ServerProp(guid);
        prop->SetPosition(position);
        prop->SetHealth(health);
        prop->SetDamageable(damageable);
        return prop;
    }

    static KX_Msg_Damage Damage(float total, uint32_t flags = 0, uint32_t attacker = kPlayer, uint32_t weapon = 0) {
        KX_Msg_Damage damage;
        damage.m_fTotalDamage = total;
        damage.m_uFlags = flags;
        damage.m_uAttackerGuid = attacker;
        damage.m_uWeapon = weapon;
        return damage;
    }

    // Sends a damage message through the router, as the damage service does.
    static void SendDamage(uint32_t guid, const KX_Msg_Damage& damage) {
        Send(guid, KX_Msg_Damage::kMessageID, physical_object_test::Encode(damage));
    }

    // Sends a message to the client half of an entity, as its server half does.
    static void SendToClient(uint32_t guid, uint16_t id, const Bytes& data = {}) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        ASSERT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        message->m_uSource = guid;
        Tavik_Network::Send(message, true, false);
    }

    // The object's save record, written into a buffer of exactly the size it announces.
    static Bytes Save(Tavik_Entity_Server& object) {
        Bytes bytes(object.GetChunkBufferSize(), 0xEE);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(object.FillInChunkBuffer(writer));
        EXPECT_EQ(writer.GetPosition(), bytes.size()) << "the record fills exactly its announced size";
        return bytes;
    }

    // Runs updates of the given step until the object dies or the time is up; the seconds it took.
    static float SecondsUntilDead(KX_ServerEntity_PhysicalObject& object, float step, float limit) {
        Tavik_Timers::s_fGameTime = step;
        float elapsed = 0.0f;
        while (object.GetHealth() > 0.0f && elapsed < limit) {
            object.Update();
            elapsed += step;
        }
        return elapsed;
    }

    KX_PlayerInfo* m_pxPlayer = nullptr;

private:
    EnemyWorld m_xWorld;
    bool m_bSavedIsServer = false;
    int32_t m_iSavedGameType = 0;
};

}  // namespace game_object_test
