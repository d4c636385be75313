// A field list read from a chunk stream through the bounded cursor: outside a chunk the bound decides
// whether the stream's own bytes may be read (a save buffer) or nothing may (a chunk reader out of its
// chunk, which then takes nothing from the stream).
#include "engine/resource/Tavik_Chunk_FieldCursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_FieldList.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

namespace {
namespace Tavik_Chunk_FieldCursor_test_scope {

using Bytes = std::vector<uint8_t>;

struct Named {
    template <class Archive> void Fields(Archive& archive) { archive(m_uId, m_xName, m_fValue); }

    uint32_t m_uId = 0;
    Tavik_String m_xName;
    float m_fValue = 0.0f;
};

const Bytes kRecord = {0, 0, 0, 7, 'a', 'b', 0, 0, 0x3F, 0x80, 0, 0};

TEST(ChunkFieldCursor, OutsideAChunkTheBoundSaysWhetherTheStreamMayBeRead) {
    struct Row {
        const char* name;
        Tavik_OutsideChunk bound;
        size_t size;
        bool read;
    };
    const Row rows[] = {
        {"save buffer", Tavik_OutsideChunk::STREAM, kRecord.size(), true},
        {"save buffer cut short", Tavik_OutsideChunk::STREAM, kRecord.size() - 2, false},
        {"chunk reader out of its chunk", Tavik_OutsideChunk::REFUSE, kRecord.size(), false},
    };
    for (const Row& row : rows) {
        Tavik_Chunk_Memory_Stream stream(kRecord.data(), static_cast<uint32_t>(row.size));
        Tavik_Chunk_FieldCursor cursor(stream, row.bound);
        Tavik_FieldReader<Tavik_Chunk_FieldCursor> reader(cursor);
        Named named;
        named.Fields(reader);
        EXPECT_EQ(!reader.HasFailed(), row.read) << row.name;
        if (row.read) {
            EXPECT_EQ(named.m_uId, 7u) << row.name;
            EXPECT_STREQ(named.m_xName.GetText(), "ab") << row.name;
            EXPECT_FLOAT_EQ(named.m_fValue, 1.0f) << row.name;
        }
        if (row.bound == Tavik_OutsideChunk::REFUSE) {
            EXPECT_EQ(stream.GetPosition(), 0u) << "nothing is taken: " << row.name;
            EXPECT_FALSE(stream.IsInError()) << row.name;
        }
    }
}

}  // namespace Tavik_Chunk_FieldCursor_test_scope
}  // namespace
