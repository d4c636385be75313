// Shared pieces of the wave NPC client tests: one console with a loaded wave cutscene whose skin and
// idle clip are registered in memory, and the server's messages delivered to the client halves as the
// router would deliver them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/vehicles/KX_Msg_WaveNPC_Dead.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"
#include "tools/testing/PayloadBytes.h"

namespace wave_npc_client_test {

using Bytes = std::vector<uint8_t>;

using tools::Encode;

// A server half standing for the NPC's own, so that a finished client half has one to wait for.
class StandInServer : public Tavik_Entity_Server {
public:
    explicit StandInServer(uint32_t guid) : Tavik_Entity_Server(guid) {}
};

inline bool AnyMessage(Tavik_Message*) { return true; }

class WaveNPCClientTest : public cutscene_test::CutsceneTest {
protected:
    static constexpr float kFrameStep = 0.25f;

    void SetUp() override {
        CutsceneTest::SetUp();
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        m_fSavedClock = Tavik_Timers::s_fLocalScaledTime;
        Tavik_Timers::s_fLocalScaledTime = 0.0f;
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_EngineEntity_Factory::Register();
        Tavik_CutsceneEntity_Factory::Register();
        Tavik_Network::Initialise(false, true, &AnyMessage, &AnyMessage, 1, 1, 1, nullptr);
        m_pxScene = Make("wave", 60.0f, 0, 0);
        ASSERT_TRUE(m_pxScene->m_xSkinNames.Resize(1));
        m_pxScene->m_xSkinNames.m_pxEntries[0].Set("soldier");
        ASSERT_TRUE(m_pxScene->m_xAnimationNames.Resize(1));
        m_pxScene->m_xAnimationNames.m_pxEntries[0].Set("idle");
        m_pxSkin = animation_play_test::AnimationRegistryTest::MakeSkin("soldier", 2);
        ASSERT_NE(m_pxSkin, nullptr);
        // The root bone keyed at the origin: the compass point is the NPC's own position.
        animation_play_test::AnimationRegistryTest::MakeClip("idle", 1.0f, 0.0f, 2, {.positionScale = 0.0f});
        Tavik_Random::s_xSharedGenerator.Seed(Tavik_RandomGenerator::INITIAL_A, Tavik_RandomGenerator::INITIAL_B);
        Tavik_Timers::s_fGameTime = kFrameStep;
    }
    void TearDown() override {
        // The entity system frees the stand-in server halves with everything else.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        m_xServers.clear();
        EXPECT_EQ(KX_ClientEntity_WaveNPC::s_xWaveNPCClientList.GetEntryCount(), 0);
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        Tavik_Timers::s_fLocalScaledTime = m_fSavedClock;
        CutsceneTest::TearDown();
    }

    // Adds a marker of the name on the root bone of the soldier's skin, at the offset.
    void AddMarker(const char* name, const Tavik_Vector_3& offset) {
        auto* const markers = new Tavik_Hierarchy_Marker_Point[m_pxSkin->m_iNumMarkers + 1];
        for (int32_t index = 0; index < m_pxSkin->m_iNumMarkers; ++index) {
            markers[index].m_xPos = m_pxSkin->m_pxMarkers[index].m_xPos;
            markers[index].m_uNameHash = m_pxSkin->m_pxMarkers[index].m_uNameHash;
            markers[index].m_xName.Set(m_pxSkin->m_pxMarkers[index].m_xName.GetTextOrEmpty());
        }
        Tavik_Hierarchy_Marker_Point& added = markers[m_pxSkin->m_iNumMarkers];
        added.m_xPos = offset;
        added.m_uNameHash = Tavik_GetHashID(name);
        added.m_xName.Set(name);
        delete[] m_pxSkin->m_pxMarkers;
        m_pxSkin->m_pxMarkers = markers;
        ++m_pxSkin->m_iNumMarkers;
    }

    static KX_Msg_WaveNPC_ClientUpdateStandard Update(int32_t kind, uint32_t flags = 0,
                                                      const Tavik_Vector_3& position = {}) {
        KX_Msg_WaveNPC_ClientUpdateStandard update;
        update.m_uCutsceneHash = Tavik_GetHashID("wave");
        update.m_sSkinIndex = 0;
        update.m_sAnimationIndex = 0;
        update.m_iAnimationMode = 1;
        update.m_uFlags = flags;
        update.m_xPosition = position;
        update.m_iKind = kind;
        return update;
    }

    // Delivers a message from the NPC's server half to its client half (making the client half on the
    // first update, as the router does).
    static bool Send(uint32_t guid, uint16_t id, Bytes data = {}) {
        Tavik_Message message{};
        message.m_uSource = guid;
        message.m_uDestination = guid;
        message.m_usID = id;
        message.m_usClassification = 5;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.empty() ? nullptr : data.data();
        return Tavik_Entity_System::DeliverMessageToClientEntity(&message);
    }
    // The server half's word that the NPC died, with the time it has been dead.
    static void Dead(uint32_t guid, float deadTime) {
        KX_Msg_WaveNPC_Dead dead;
        dead.m_fDeadTime = deadTime;
        Send(guid, KX_Msg_WaveNPC_Dead::kMessageID, Encode(dead));
    }
    static KX_ClientEntity_WaveNPC* Find(uint32_t guid) {
        return dynamic_cast<KX_ClientEntity_WaveNPC*>(Tavik_Entity_Client::s_xList.FindObject(guid, true));
    }
    // The client half of a new NPC of the kind, posed by one drawn frame.
    KX_ClientEntity_WaveNPC* MakeNPC(int32_t kind, uint32_t guid, uint32_t flags = 0,
                                     const Tavik_Vector_3& position = {}) {
        Send(guid, KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID, Encode(Update(kind, flags, position)));
        KX_ClientEntity_WaveNPC* const npc = Find(guid);
        EXPECT_NE(npc, nullptr) << "kind " << kind;
        return npc;
    }
    void KeepServerHalf(uint32_t guid) { m_xServers.push_back(new StandInServer(guid)); }
    // One frame of the render pass for the NPC, the clock moved on by the frame's step.
    static void Frame(KX_ClientEntity_WaveNPC* npc) {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
        npc->Render();
    }

    cutscene_test::TestCutscene* m_pxScene = nullptr;
    Tavik_Hierarchy_Skin* m_pxSkin = nullptr;
    std::vector<StandInServer*> m_xServers;
    uint32_t m_uSavedFrame = 0;
    float m_fSavedClock = 0.0f;
};

}  // namespace wave_npc_client_test
