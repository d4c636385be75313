// What the client-actor tests build on: the registries and the network a client actor needs to exist,
// and a one-bone skin at rest with markers on its bone, registered by name.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientEntity_Actor.h"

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
    Tavik_Hierarchy_Skin* skin = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewSkin(name, skin) || skin == nullptr) {
        ADD_FAILURE() << "skin " << name << " not registered";
        return nullptr;
    }
    skin->m_iNumBones = 1;
    skin->m_piParentIndices = new int32_t[1]{-1};
    skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[1];
    skin->m_pxRestPos = new Tavik_Vector_3[1];
    skin->m_pxRestOri = new Tavik_Matrix_3x3[1];
    skin->CalculateRestPose();
    skin->m_iNumMarkers = static_cast<int32_t>(markers.size());
    skin->m_pxMarkers = markers.empty() ? nullptr : new Tavik_Hierarchy_Marker_Point[markers.size()];
    for (size_t index = 0; index < markers.size(); ++index) {
        skin->m_pxMarkers[index].m_xPos = markers[index].position;
        skin->m_pxMarkers[index].m_iBoneIndex = 0;
        skin->m_pxMarkers[index].m_uNameHash = Tavik_GetHashID(markers[index].name);
    }
    return skin;
}

}  // namespace actor_world
