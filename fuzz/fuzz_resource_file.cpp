// Resource files in each storage (plain, zlib, Huffman) through the chunk loader, from a scratch disc
// folder, with the engine's and the game's own chunk readers: text, fonts, subtitles, entity records,
// tools data and static messages among them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Tavik_FileAccess.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/KX_ChunkParser.h"
#include "tools/lib/AILocationsWriter.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/TextFileWriter.h"

using tools::ResourceFileWriter;

namespace {

// Builds one unstored stream of text chunks; MakeSeeds wraps the same bytes in each storage, so
// nothing here depends on how the file is packed.
std::vector<uint8_t> TextChunks() {
    tools::ChunkWriter writer;
    // Entries 0 and 2 are given and 1 is left out, so the seed has a gap in its ids.
    tools::TextFileWriter::LocalText(writer, 4, 0, {{0, u"Hello"}, {2, u"world"}});
    tools::TextFileWriter::LocalTextPage(writer, 5, 1, 0, "page", {u"one", u"two"});
    tools::TextFileWriter::HashedText(writer, {{0x1234u, u"hashed"}});
    tools::TextFileWriter::StartupFontChunks(writer);
    // The subtitle carries 0x1234, the hash written by HashedText above; change both together or
    // it no longer matches a text in this stream.
    tools::TextFileWriter::Subtitles(writer, {{0.0f, 1.0f, 0x1234u}});
    writer.Terminator();
    return writer.Data();
}

std::vector<uint8_t> EntityChunks() {
    tools::ChunkWriter chunks;
    tools::EntityFileWriter::Entity(chunks, {.guid = 5000, .type = 1, .data = {0, 0, 0, 1}});
    tools::EntityFileWriter::ToolsData(chunks, {1, 2, 3, 4, 5, 6, 7, 8});
    // Both message sets are addressed to 5000, the guid of the entity record above. This one
    // carries no data, while the next sets version 1 and adds two bytes.
    tools::EntityFileWriter::StaticMessages(chunks, {.set = 0, .blocks = {{{.id = 3, .destination = 5000}}}});
    tools::EntityFileWriter::StaticMessages(
        chunks, {.version = 1, .set = 0, .blocks = {{{.id = 4, .destination = 5000, .data = {9, 9}}}}});
    // Game chunks, which the game's parser takes.
    chunks.BeginUnchecked(tools::ChunkWriter::TagID("gmst"), 0, 0, {0xFFFFFFFFu, 0xFFFFFFFFu}).End();
    chunks.BeginUnchecked(tools::ChunkWriter::TagID("plrd"), 8, 0, {1000}).Float(5.0f).End();
    chunks.BeginUnchecked(tools::ChunkWriter::TagID("ailc"), 0, 0, {}).U32(0x10000).U32(0x10000).U32(4).U32(2).End();
    // The capacities exceed what is filled: two coverpoints of 4, and two emerge points of 3, both
    // on the second coverpoint.
    tools::AILocationsWriter::Write(
        chunks, {.coverpoints = {{.position = {1, 0, 1}, .lowCover = true},
                                 {.position = {5, 0, 5}, .emergePoints = {{6, 0, 5}, {5, 0, 6}}}},
                 .coverpointCapacity = 4,
                 .emergePointCapacity = 3});
    chunks.Terminator();
    return chunks.Data();
}

void InitialiseLoader() {
    Tavik_FileAccess::Initialise();
    // Registers the game's parser, which the game chunks from EntityChunks need to be read.
    SetProjectSpecificChunkParser(KX_ChunkParser);
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    // Two streams in three storages give six seeds, the text ones first.
    for (const std::vector<uint8_t>& chunks : {TextChunks(), EntityChunks()}) {
        for (auto storage : {ResourceFileWriter::Storage::Plain, ResourceFileWriter::Storage::Zlib,
                             ResourceFileWriter::Storage::Huffman}) {
            seeds.push_back(ResourceFileWriter::Store(chunks, storage));
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is passed on whole, with no selector byte, so a seed is simply a complete stored
    // file.
    fuzz::LoadResourceFile("fuzz.tvkBE", data, size, InitialiseLoader);
    return 0;
}
