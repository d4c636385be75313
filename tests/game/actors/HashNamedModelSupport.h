// Models that the code under test finds by name hash: one-bone skins with markers placed by hash, and
// one-second one-bone clips, registered under a name that hashes to the wanted value.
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

namespace actor_world {

struct MarkerAt {
    uint32_t hash;
    Tavik_Vector_3 position;
};

// A one-bone skin under the name, of radius 1, with the markers on its bone, the first ones renamed to
// the hashes in order; null (and a failure) when it cannot be made.
inline Tavik_Hierarchy_Skin* OneBoneSkin(const std::string& name, const std::vector<MarkerPlace>& markers = {},
                                         const std::vector<uint32_t>& hashes = {}) {
    Tavik_Hierarchy_Skin* const skin = MakeOneBoneSkin(name.c_str(), markers);
    if (skin != nullptr) {
        skin->m_fRadius = 1.0f;
        for (size_t index = 0; index < hashes.size(); ++index) {
            skin->m_pxMarkers[index].m_uNameHash = hashes[index];
        }
    }
    return skin;
}

// The same with the markers placed by hash.
inline Tavik_Hierarchy_Skin* SkinByName(const std::string& name, const std::vector<MarkerAt>& markers = {}) {
    std::vector<MarkerPlace> places;
    std::vector<uint32_t> hashes;
    for (const MarkerAt& marker : markers) {
        places.push_back({"marker", marker.position});
        hashes.push_back(marker.hash);
    }
    return OneBoneSkin(name, places, hashes);
}

inline Tavik_Hierarchy_Skin* SkinByHash(uint32_t hash, const std::vector<MarkerAt>& markers = {}) {
    return SkinByName(tools::NameForHash(hash, "skin_", ""), markers);
}

// A clip of one bone under the name, one second long unless told, its one key at the start; a name
// already taken fails the test.
inline void ClipByName(const std::string& name, float seconds = 1.0f) {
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

// The rest clip keeps its own name (the code asks for it by that name); any other is found by hash.
inline void ClipByHash(uint32_t hash) {
    ClipByName(hash == Tavik_GetHashID("standard_rest_anim") ? std::string("standard_rest_anim")
                                                             : tools::NameForHash(hash, "clip_", ""));
}

}  // namespace actor_world
