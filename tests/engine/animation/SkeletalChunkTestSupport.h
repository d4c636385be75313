// A fixture for the skeletal and animation-table chunk readers: the animation system is started, each
// of the nine readers' answers is recorded, and LoadOne(chunk) loads one chunk and tells whether its
// reader processed it. Simple skins and clips for the readers' tables are built here.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/animation/AnimationTestCharacter.h"
#include "tools/lib/SkeletalChunkWriter.h"

inline constexpr const char* kSkeletalTags[] = {"HSKN", "HSKL", "HMPT", "HSBB", "HSND",
                                                "HANM", "HCAN", "ATBL", "ATEX"};

class SkeletalChunkTest : public AnimationCharacterTest {
protected:
    void SetUp() override {
        AnimationCharacterTest::SetUp();
        for (const char* tag : kSkeletalTags) Watch(tag);
    }
    // A chunk written by fn into a writer of its own.
    template <class FN>
    static tools::ChunkWriter Chunk(FN&& fn) {
        tools::ChunkWriter writer;
        fn(writer);
        return writer;
    }

    // The chunk in `whole` with its last `drop` bytes cut off (its size field follows).
    static tools::ChunkWriter Truncated(const tools::ChunkWriter& whole, size_t drop) {
        std::vector<uint8_t> bytes(whole.Data().begin(), whole.Data().end() - static_cast<std::ptrdiff_t>(drop));
        tools::ChunkWriter writer;
        writer.Bytes(bytes);
        writer.PatchU32(4, static_cast<uint32_t>(bytes.size()));
        return writer;
    }

    // Runs the registered reader of one chunk over a memory stream, the way the loader does, without a
    // file (for tables of many chunks). False when the reader refused the chunk; readPastEnd is set
    // when the reader left the stream in error, which in a file would end the whole load.
    static bool ReadInMemory(const tools::ChunkWriter& chunk, bool& readPastEnd) {
        Tavik_Chunk_Memory_Stream stream(chunk.Data().data(), static_cast<uint32_t>(chunk.Size()));
        Tavik_Chunk_Header header;
        readPastEnd = true;
        if (!stream.ReadChunk_GetNextID(header) ||
            !stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
            return false;
        }
        const Tavik_ChunkReader reader = Tavik_ChunkLoading_System::GetChunkReader(header.GetID());
        const bool processed = reader != nullptr && reader(header, stream);
        readPastEnd = stream.IsInError() || !stream.ReadChunk_End();
        return processed;
    }

    static Tavik_Hierarchy_Skin* SkinNamed(const std::string& name) {
        return Tavik_Animation_System::s_xHandler.GetSkin(name.c_str());
    }
    static Tavik_Hierarchy_Anim* ClipNamed(const std::string& name) {
        return Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID(name.c_str()));
    }
};

// A chain of bones straight up the y axis, one unit apart.
inline tools::SkinRecord ChainSkin(const std::string& name, int32_t bones) {
    tools::SkinRecord skin{.name = name};
    for (int32_t bone = 0; bone < bones; ++bone) {
        skin.parents.push_back(bone - 1);
        skin.restFrames.push_back({{0.0f, bone == 0 ? 0.0f : 1.0f, 0.0f}, {}});
    }
    return skin;
}

// A clip of the given bones, each track two keys (identity to a quarter turn about y) at one position.
inline tools::ClipRecord TwoKeyClip(const std::string& name, uint32_t bones, uint32_t version = 12) {
    tools::ClipRecord clip{.name = name, .version = version, .bones = bones};
    for (uint32_t bone = 0; bone < bones; ++bone) {
        clip.tracks.push_back({.keys = {{{}, 0.0f}, {{0.0f, 0.70710677f, 0.0f, 0.70710677f}, 1.0f}},
                               .constantPosition = true,
                               .positions = {{0.0f, static_cast<float>(bone), 0.0f}}});
    }
    return clip;
}
