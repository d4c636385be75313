// The generated test character (tools::SkeletalChunkWriter::MakeCharacter): a six-bone skin with markers,
// section boxes, a sound table and a lower detail, a plain walk clip with a movement track, a compressed
// wave clip and an animation table, loaded from a level file through the chunk loader into the
// animation registries. AnimationCharacterTest empties the registries after each test.
//
// The skeleton: 0 root at (0, 1, 0); 1 spine (0, 0.5, 0) above it; 2 head (0, 0.5, 0) above the spine;
// 3 left arm at (0.3, 0.4, 0) from the spine, turned a quarter about z so that its own y points along
// +x; 4 right arm at (-0.3, 0.4, 0), turned the other way; 5 left hand (0, 0.5, 0) along the left arm.
// The rest positions in model space are in kCharacterRestPositions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "tests/engine/resource/LevelFileFixture.h"
#include "tools/lib/SkeletalChunkWriter.h"

inline constexpr int32_t kCharacterBones = 6;
inline constexpr Tavik_Vector_3 kCharacterRestPositions[kCharacterBones] = {
    {0.0f, 1.0f, 0.0f},  {0.0f, 1.5f, 0.0f},  {0.0f, 2.0f, 0.0f},
    {0.3f, 1.9f, 0.0f},  {-0.3f, 1.9f, 0.0f}, {0.8f, 1.9f, 0.0f},
};

class AnimationCharacterTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        Tavik_Animation_System::Initialise();
    }
    void TearDown() override {
        Tavik_Animation_System::Reset();
        LevelFileTest::TearDown();
    }

    // Writes the character (after any chunks already in `chunks`) and loads the file.
    bool LoadCharacter(tools::ChunkWriter chunks = {}) {
        tools::SkeletalChunkWriter::Character(chunks, character_);
        return Load(chunks, "character.tvkBE");
    }

    Tavik_Hierarchy_Skin* Skin() const { return ByName<Tavik_Hierarchy_Skin>(character_.skin.name); }
    Tavik_Hierarchy_Anim* Walk() const { return ByName<Tavik_Hierarchy_Anim>(character_.walk.name); }
    Tavik_Hierarchy_Anim* Wave() const { return ByName<Tavik_Hierarchy_Anim>(character_.wave.name); }

    tools::CharacterRecord character_ = tools::SkeletalChunkWriter::MakeCharacter();

private:
    template <class T>
    static T* ByName(const std::string& name) {
        const uint32_t hash = Tavik_GetHashID(name.c_str());
        if constexpr (std::is_same_v<T, Tavik_Hierarchy_Skin>) {
            return Tavik_Animation_System::s_xHandler.GetSkinByHash(hash);
        } else {
            return Tavik_Animation_System::s_xHandler.GetAnimationByHash(hash);
        }
    }
};
