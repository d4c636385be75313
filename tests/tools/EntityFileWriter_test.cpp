// The level entity file writer lays its chunks out byte for byte as the engine's readers expect.
#include "tools/lib/EntityFileWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace EntityFileWriter_test_scope {

using tools::ChunkWriter;
using tools::EntityFileWriter;

TEST(EntityFileWriter, EntityChunkHeaderCarriesGuidTypeAndPadding) {
    const std::vector<uint8_t> bytes =
        EntityFileWriter::EntityBytes({.guid = 0x01020304, .type = 0x8005, .flags = 2, .version = 0, .data = {9, 8}});
    const std::vector<uint8_t> expected = {'I', 'T', 'N', 'E', 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 2,
                                           1,   2,   3,   4,   0x80, 5, 0, 0, 9, 8};
    EXPECT_EQ(bytes, expected);
}

TEST(EntityFileWriter, StaticMessageChunkPadsCountsAndCarriesExtraBytes) {
    tools::StaticMessageRecord message;
    message.id = 7;
    message.destination = 2;
    message.delay = 0.0f;
    message.probability = 1.0f;
    message.data = {0xAA};
    ChunkWriter chunks;
    EntityFileWriter::StaticMessages(chunks, {.version = 5, .paddedCounts = true, .extraBytes = true, .set = 1,
                                              .blocks = {{message}}, .blockCountField = -1});
    const std::vector<uint8_t> expected = {
        'G', 'S', 'M', 'S', 0, 0, 0, 52, 0, 1, 0, 5, 0, 0, 0, 1, 0, 0, 0, 1,  // header: padded version 5, 1 block
        0, 0, 0, 1,                                                          // set 1
        1, 0, 0, 0,                                                          // one count, three padding bytes
        0, 7, 0, 1, 0, 0, 0, 2,                                              // id, data size, destination
        0, 0, 0, 0, 0x3F, 0x80, 0, 0,                                        // delay 0.0, probability 1.0
        0xDE, 0xAD, 0xBE, 0xEF,                                              // the extra bytes
        0xAA, 0, 0, 0};                                                      // data padded to 4
    EXPECT_EQ(chunks.Data(), expected);
}

}  // namespace EntityFileWriter_test_scope
}  // namespace
