// What the client-actor tests build on: the registries and the network a client actor needs to exist,
// a one-bone skin at rest with markers on its bone, registered by name, and a server half that keeps
// the impact reports its client sends.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "tools/lib/OneBoneSkin.h"

namespace actor_world {

inline bool IgnoreMessage(Tavik_Message* /*message*/) { return false; }

// Before any actor is made.
inline void StartEntityWorld() {
    Tavik_ClassifiedList_System::Initialise();
    Tavik_Entity_System::Initialise();
    Tavik_EngineEntity_Factory::Register();
    Tavik_CutsceneEntity_Factory::Register();
    Tavik_Network::Initialise(false, true, IgnoreMessage, IgnoreMessage, 1, 1, 1, nullptr);
}

// Deletes every entity; an actor that stays listed after its deletion fails the test.
inline void StopEntityWorld() {
    Tavik_Entity_System::Reset();
    EXPECT_EQ(KX_ClientEntity_Actor::s_xList.GetEntryCount(), 0);
    Tavik_Network::Shutdown();
    Tavik_ClassifiedList_System::Shutdown();
}

struct MarkerPlace {
    const char* name;
    Tavik_Vector_3 position;
};

// One bone at the origin, at rest, with the markers on it; null (and a failure) when the name is taken.
inline Tavik_Hierarchy_Skin* MakeOneBoneSkin(const char* name, const std::vector<MarkerPlace>& markers = {}) {
    Tavik_Hierarchy_Skin* const skin = tools::NewOneBoneSkin(name);
    if (skin == nullptr) {
        ADD_FAILURE() << "skin " << name << " not registered";
        return nullptr;
    }
    skin->m_iNumMarkers = static_cast<int32_t>(markers.size());
    skin->m_pxMarkers = markers.empty() ? nullptr : new Tavik_Hierarchy_Marker_Point[markers.size()];
    for (size_t index = 0; index < markers.size(); ++index) {
        skin->m_pxMarkers[index].m_xPos = markers[index].position;
        skin->m_pxMarkers[index].m_iBoneIndex = 0;
        skin->m_pxMarkers[index].m_uNameHash = Tavik_GetHashID(markers[index].name);
    }
    return skin;
}

// The actor's server half (same GUID), keeping the effect and place of every impact report it is sent.
class ImpactReportSink : public Tavik_Entity_Server {
public:
    explicit ImpactReportSink(uint32_t guid) : Tavik_Entity_Server(guid) {}
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr && message->m_usID == KX_Msg_ImpactReport::kMessageID) {
            Tavik_DataReader reader(message->m_pData, message->m_uSize);
            KX_Msg_ImpactReport report;
            EXPECT_TRUE(report.Read(reader));
            m_auEffects.push_back(report.m_uEffect);
            m_axPositions.push_back(report.m_xRelativePosition);
            return true;
        }
        return Tavik_Entity_Server::HandleMessage(message);
    }
    std::vector<uint32_t> m_auEffects;
    std::vector<Tavik_Vector_3> m_axPositions;
};

}  // namespace actor_world
