// Every resource chunk reader given a chunk that claims more than it holds: the reader refuses it
// without reading past its end (the load still reaches the terminator) and its store keeps nothing of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "tests/engine/render/ResourceChunkFixture.h"

namespace {
namespace Tavik_ResourceChunks_Malformed_test_scope {

using tools::ChunkWriter;
using TM = Tavik_Texture_Management;

// One row of the table: write builds a single bad chunk, the test loads it, and storeIsEmpty then
// looks at the store which that chunk would have filled. The name serves both as the failure
// message and, once cleaned up, as the gtest case name, so two rows must still differ after their
// punctuation and spaces have become underscores.
struct MalformedCase {
    const char* name;
    std::function<void(ChunkWriter&)> write;
    // Takes no argument because it reads global stores. Anything left there by an earlier load
    // would fail the row, so the stores have to be empty before the chunk is loaded.
    std::function<bool()> storeIsEmpty;
};

bool NoTextures() { return TM::NumberOfTextures == 0; }
// Loaded and streamed sounds are counted separately. The sound rows share this check, so both
// counts must be zero whichever kind the chunk describes.
bool NoSounds() { return Tavik_Sound_System::GetNumLoadedSounds() == 0 && Tavik_Sound_System::GetNumStreamedSoundFiles() == 0; }
bool NoMaterials() { return Tavik_Material_System::GetMaterial(1000) == nullptr; }
bool NoAnimations() { return Tavik_TextureAnimation_System::s_xHandler.GetNumNodes() == 0; }
bool NoShapes() { return Tavik_Shape_System::s_xHandler.GetNumNodes() == 0; }
bool NoShapeSounds() { return Tavik_ShapeSound_System::s_xHandler.GetNumNodes() == 0; }
bool NoFragments() { return Tavik_Fragment_System::s_iNumberOfFragmentTypes == 0; }
bool NoTiles() { return Tavik_TiledTextureManagement::GetTileInfo(0) == nullptr; }

// Built on the first call and kept for the whole run, so the suite's size, the name generator and
// the test body index the same vector, and the references they take stay valid.
const std::vector<MalformedCase>& Cases() {
    // A bad count comes in several kinds. Plainly too large: TEXT claims 1000 names and holds one.
    // Wrapping: 0x40000000 entries of 4 bytes make 2^32, which is 0 in 32 bits, so a reader
    // comparing a 32-bit product with the bytes left would accept it; 0x80000000 wraps the same
    // way for an even entry size. Negative: the FRAG count of -1 is below a signed upper limit yet
    // huge as unsigned.
    static const std::vector<MalformedCase> cases = {
        {"RSCF name without its end",
         [](ChunkWriter& w) { w.Begin("RSCF", 0, 0, {2, 0, 0}).Bytes("textures", 8).End(); }, NoTextures},
        {"RSCF texture larger than the chunk",
         [](ChunkWriter& w) { w.Begin("RSCF", 0, 0, {2, 0, 64}).String("textures\\a.tga").U32(0).End(); }, NoTextures},
        {"RSCF console resource skipping past the chunk",
         [](ChunkWriter& w) { w.Begin("RSCF", 0, 0, {0, 9, 64}).String("x").U32(0).End(); },
         [] { return Tavik_ConsoleResource_Store::GetCount(0) == 0; }},
        {"RSCF sound bank larger than the chunk",
         [](ChunkWriter& w) { w.Begin("RSCF", 0, 0, {3, 0x500, 64}).String("a.wav").U32(0).End(); }, NoSounds},
        {"RSCF sound properties count",
         [](ChunkWriter& w) { w.Begin("RSCF", 0, 0, {4, 0, 0}).String("p").U32(0).U32(1000).U32(1).Float(1).End(); },
         NoSounds},
        {"RSCF id mapping count",
         [](ChunkWriter& w) { w.Begin("RSCF", 0, 0, {5, 0, 0}).String("m").U32(1).U32(0x40000000).U32(1).U32(2).U32(3).End(); },
         NoSounds},
        {"RSCF streamed-sound count",
         [](ChunkWriter& w) { w.Begin("RSCF", 0, 0, {0, 5, 0}).String("s").S32(0).S32(3).S32(1).S32(2).S32(3).End(); },
         NoSounds},
        {"TEXT count", [](ChunkWriter& w) { w.Begin("TEXT", 2, 0, {1000}).String("a.tga").End(); },
         [] { return NoTextures() && NoMaterials(); }},
        {"TEXT name without its end", [](ChunkWriter& w) { w.Begin("TEXT", 3, 0, {1}).Bytes("abcd", 4).End(); }, NoTextures},
        {"TEXT newer version cut short", [](ChunkWriter& w) { w.Begin("TEXT", 4, 0, {1}).Bytes("abcd", 4).End(); },
         NoTextures},
        {"TXFL count", [](ChunkWriter& w) { w.Begin("TXFL", 1, 0, {0x7FFFFFFF}).U32(1).End(); },
         [] { return TM::TextureFlags[0] == 0; }},
        {"MTRL count", [](ChunkWriter& w) { w.Begin("MTRL", 0, 0, {5}).U32(0).U32(0).End(); }, NoMaterials},
        {"MTRL count that overflows", [](ChunkWriter& w) { w.Begin("MTRL", 6, 0, {0x80000000u}).U32(0).End(); }, NoMaterials},
        {"MTRL newer version cut short", [](ChunkWriter& w) { w.Begin("MTRL", 7, 0, {1}).Padding(36).End(); }, NoMaterials},
        {"TXFL newer version cut short", [](ChunkWriter& w) { w.Begin("TXFL", 2, 0, {2}).U32(1).End(); },
         [] { return TM::TextureFlags[0] == 0; }},
        {"TXAN newer version frame cut short",
         [](ChunkWriter& w) { w.Begin("TXAN", 3).String("a").U32(1).U32(0).U32(0).U32(1).Padding(12).End(); }, NoAnimations},
        {"TXAN sequence count", [](ChunkWriter& w) { w.Begin("TXAN", 2).String("a").U32(1000).U32(0).U32(0).U32(1).End(); },
         NoAnimations},
        {"TXAN frame count",
         [](ChunkWriter& w) { w.Begin("TXAN", 2).String("a").U32(1).U32(0).U32(0).U32(50).Padding(20).End(); }, NoAnimations},
        {"TXAN frame cut short",
         [](ChunkWriter& w) { w.Begin("TXAN", 1).String("a").U32(1).U32(0).U32(0).U32(1).Padding(12).End(); }, NoAnimations},
        {"TXAN sequence without frames", [](ChunkWriter& w) { w.Begin("TXAN", 2).String("a").U32(1).U32(0).U32(0).U32(0).End(); },
         NoAnimations},
        {"TTXT count", [](ChunkWriter& w) { w.Begin("TTXT", 0, 0, {10}).String("t.tga").Padding(24).String("tile").End(); },
         [] { return Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("tile")) == nullptr; }},
        {"TTXT tile name cut short",
         [](ChunkWriter& w) { w.Begin("TTXT", 0, 0, {1}).String("t.tga").Padding(24).Bytes("tile", 4).End(); }, NoTiles},
        {"SHAP without an id", [](ChunkWriter& w) { w.Begin("SHAP").End(); }, NoShapes},
        {"SHPD box cut short", [](ChunkWriter& w) { w.Begin("SHPD").U32(1).U32(1).Float(0).End(); }, NoShapes},
        {"SHSN count", [](ChunkWriter& w) { w.Begin("SHSN", 0, 0, {0x40000000}).U32(1).U32(2).U32(3).End(); }, NoShapeSounds},
        {"FRAG count", [](ChunkWriter& w) { w.Begin("FRAG").U32(7).S32(5).Padding(24).End(); }, NoFragments},
        {"FRAG negative count", [](ChunkWriter& w) { w.Begin("FRAG").U32(7).S32(-1).Padding(24).End(); }, NoFragments},
    };
    return cases;
}

// The parameter is a row's index rather than the row itself, which keeps the std::function members
// out of gtest's parameter handling and printing.
class MalformedResourceChunk : public ResourceChunkTest, public testing::WithParamInterface<size_t> {};

TEST_P(MalformedResourceChunk, IsRefusedWithinItsEnd) {
    const MalformedCase& c = Cases()[GetParam()];
    ChunkWriter writer;
    c.write(writer);
    // Fatal on purpose: once a reader has lost its place in the stream, what the store holds says
    // nothing about this row.
    ASSERT_TRUE(Load(writer)) << c.name << ": the reader went past its chunk";
    EXPECT_TRUE(c.storeIsEmpty()) << c.name;
    // Has to come after the check. Resetting first would let the console resource row pass
    // whatever its reader had kept.
    Tavik_ConsoleResource_Store::Reset();
}

// Range leaves out its upper bound, so the indices run from 0 to size - 1 and a row added to the
// table is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Readers, MalformedResourceChunk, testing::Range<size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             // Works on a copy, as the row's own name is still needed for
                             // messages. "RSCF streamed-sound count" becomes
                             // "RSCF_streamed_sound_count".
                             std::string name = Cases()[info.param].name;
                             for (char& character : name) {
                                 // The cast matters: isalnum is undefined for a negative value
                                 // other than EOF, which a plain char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(character))) {
                                     character = '_';
                                 }
                             }
                             // gtest accepts only alphanumerics and underscores here and rejects
                             // duplicate names within the suite.
                             return name;
                         });

}  // namespace Tavik_ResourceChunks_Malformed_test_scope
}  // namespace
