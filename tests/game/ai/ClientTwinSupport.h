// The client half of an NPC for AI tests: a client actor under the NPC's GUID on a one-bone skin, able to
// play a clip made in memory whose root motion moves at a chosen speed, and to hold a dialogue handle as
// a line being spoken does.
#pragma once

#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "tools/lib/OneBoneSkin.h"

namespace ai_test {

constexpr const char* kTwinSkinName = "ai_twin_skin";

class TwinActor : public KX_ClientEntity_Actor {
public:
    using KX_ClientEntity_Actor::SetPrimaryAnim;
    void SetDialogueHandle(int32_t handle) { m_iDialogueHandle = handle; }
};

// Before any twin is made; StopTwins after the entities are gone.
inline void StartTwins() {
    Tavik_Animation_System::Initialise();
    Tavik_Hierarchy_Skin* const skin = tools::NewOneBoneSkin(kTwinSkinName);
    ASSERT_NE(skin, nullptr);
    skin->m_fRadius = 1.0f;
}
inline void StopTwins() { Tavik_Animation_System::Reset(); }

// A one-second clip whose root moves forwards at the speed; its hash.
inline uint32_t MakeMovingClip(const char* name, float speed) {
    Tavik_Hierarchy_Anim* clip = nullptr;
    EXPECT_TRUE(Tavik_Animation_System::s_xHandler.NewAnimation(name, clip));
    if (clip == nullptr) {
        return 0;
    }
    clip->m_xName.Set(name);
    clip->m_fDuration = 1.0f;
    clip->m_fSpeed = speed;
    clip->m_iNumBones = 1;
    EXPECT_TRUE(clip->AllocatePlainTracks(1));
    Tavik_Hierarchy_Bone_Anim& track = clip->m_pxBoneAnims[0];
    EXPECT_TRUE(track.Allocate(1, true));
    track.m_pxKeys[0].m_fTime = 0.0f;
    return clip->m_uNameHash;
}

// The entity system deletes it with the other entities.
inline TwinActor* MakeTwin(uint32_t guid) {
    Tavik_Entity_System::NextClientGuid = guid;
    auto* const twin = new TwinActor();
    twin->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kTwinSkinName));
    return twin;
}

}  // namespace ai_test
