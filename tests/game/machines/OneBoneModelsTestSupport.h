// The models the machines' tests draw with: one-bone skins with their markers named by hash, and
// one-bone clips under a name or a hash the machine plays.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace one_bone_models {

// A one-bone skin of radius 1 under the name with the markers on it, the first ones renamed to the hashes in
// order; null (and a failure) when it cannot be made.
inline Tavik_Hierarchy_Skin* Skin(const std::string& name, const std::vector<actor_world::MarkerPlace>& markers = {},
                                  const std::vector<uint32_t>& hashes = {}) {
    Tavik_Hierarchy_Skin* const skin = actor_world::MakeOneBoneSkin(name.c_str(), markers);
    if (skin != nullptr) {
        skin->m_fRadius = 1.0f;
        for (size_t index = 0; index < hashes.size(); ++index) {
            skin->m_pxMarkers[index].m_uNameHash = hashes[index];
        }
    }
    return skin;
}

// A one-bone clip of the length under the name, its one key at the start.
inline void ClipNamed(const std::string& name, float seconds = 1.0f) {
    Tavik_Hierarchy_Anim* clip = nullptr;
    ASSERT_TRUE(Tavik_Animation_System::s_xHandler.NewAnimation(name.c_str(), clip));
    ASSERT_NE(clip, nullptr);
    clip->m_xName.Set(name.c_str());
    clip->m_fDuration = seconds;
    clip->m_iNumBones = 1;
    ASSERT_TRUE(clip->AllocatePlainTracks(1));
    ASSERT_TRUE(clip->m_pxBoneAnims[0].Allocate(1, true));
    clip->m_pxBoneAnims[0].m_pxKeys[0].m_fTime = 0.0f;
}

// A one-second, one-bone clip that hashes to the value ("standard_rest_anim" under its own name).
inline void Clip(uint32_t hash) {
    ClipNamed(hash == Tavik_GetHashID("standard_rest_anim") ? std::string("standard_rest_anim")
                                                            : tools::NameForHash(hash, "clip_", ""));
}

}  // namespace one_bone_models
