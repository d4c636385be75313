// The resource and atmosphere writers write, for each version a reader takes, exactly the fields that
// version carries: the chunk sizes per version, and the reordered or left-out fields byte by byte.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/lib/AtmosphereWriter.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace {
namespace ChunkWriterVersions_test_scope {

using tools::AtmosphereWriter;
using tools::ChunkWriter;
using tools::ResourceChunkWriter;

// One writer call and the byte count it must produce. The size covers the whole output, header
// included: MaterialVersion0 expects 20 bytes of header, 4 of layers and 4 of trailing words, 28
// in all.
struct SizeCase {
    std::string name;
    std::function<void(ChunkWriter&)> write;
    size_t size;
};

// Cases print as their names (the writer function has no useful printed form).
void PrintTo(const SizeCase& sizeCase, std::ostream* out) { *out << sizeCase.name; }

// The sizes are written as sums, header first and then the fields in groups, so that a failing
// case can be matched to the group that changed. They do not simply grow with the version: a
// phonon record takes 124 bytes in version 3, 56 in version 4 and 124 again in version 10, and sky
// box version 11 is 32 bytes shorter than version 10.
std::vector<SizeCase> SizeCases() {
    tools::MusicStateRecord state;
    state.name = "abc";                 // 4 bytes
    state.files = {{.name = "abc"}};    // a string and, from version 1, a float
    tools::SkyBoxRecord sky;            // empty names: 4 bytes each
    // Two differing objects cover both stored lengths: the second takes 4 bytes more than the
    // first, 56 and 60 in version 7, 60 and 64 in version 9.
    sky.objects = {{.hash = 1, .word = 0}, {.hash = 2, .word = 1}};
    tools::PhononRecord emitter;
    emitter.name = "abc";
    // The cases run after this function has returned, so the lambdas capture state, sky and
    // emitter by copy; a reference would point to a dead local.
    return {
        // Materials: per material, per layer A (+B from 3, +C from 5), then 1 to 4 words.
        {"MaterialVersion0", [](ChunkWriter& w) { ResourceChunkWriter::Materials(w, {{}}, 0); }, 20 + 4 + 4},
        {"MaterialVersion1", [](ChunkWriter& w) { ResourceChunkWriter::Materials(w, {{}}, 1); }, 20 + 4 + 8},
        {"MaterialVersion2", [](ChunkWriter& w) { ResourceChunkWriter::Materials(w, {{}}, 2); }, 20 + 8 + 8},
        {"MaterialVersion3", [](ChunkWriter& w) { ResourceChunkWriter::Materials(w, {{}}, 3); }, 20 + 16 + 8},
        {"MaterialVersion4", [](ChunkWriter& w) { ResourceChunkWriter::Materials(w, {{}}, 4); }, 20 + 16 + 12},
        {"MaterialVersion6", [](ChunkWriter& w) { ResourceChunkWriter::Materials(w, {{}}, 6); }, 20 + 24 + 16},
        // Texture animations: a name, a count, per sequence 3 words, per frame 3 or 5 words.
        {"TextureAnimationVersion0",
         [](ChunkWriter& w) { ResourceChunkWriter::TextureAnimation(w, "abc", {{.frames = {{}, {}}}}, 0); },
         16 + 4 + 4 + 12 + 24},
        {"TextureAnimationVersion1",
         [](ChunkWriter& w) { ResourceChunkWriter::TextureAnimation(w, "abc", {{.frames = {{}, {}}}}, 1); },
         16 + 4 + 4 + 12 + 40},
        {"ShapeDataWithBox", [](ChunkWriter& w) { ResourceChunkWriter::ShapeData(w, 1, 1, std::nullopt); }, 16 + 8 + 24},
        {"ShapeDataWithoutBox", [](ChunkWriter& w) { ResourceChunkWriter::ShapeData(w, 1, 2, std::nullopt); }, 16 + 8},
        {"Fragment", [](ChunkWriter& w) { ResourceChunkWriter::Fragment(w, {.fragments = {{}, {}}}); }, 16 + 8 + 48},
        {"ResourceFileTexture",
         [](ChunkWriter& w) { ResourceChunkWriter::ResourceFile(w, {.name = "abcd", .data = {1, 2, 3}}); },
         28 + 8 + 3},
        {"SoundIDMappingVersion0", [](ChunkWriter& w) {
             // SoundIDMappingData returns bare bytes instead of writing a chunk, so they are
             // appended here and the sum has no chunk header: 8 bytes, then 8 for each of the two
             // entries.
             w.Bytes(ResourceChunkWriter::SoundIDMappingData(0, {{}, {}}));
         }, 8 + 16},
        {"SoundIDMappingVersion1", [](ChunkWriter& w) {
             // Version 1 entries take 12 bytes instead of 8, so two of them add 24.
             w.Bytes(ResourceChunkWriter::SoundIDMappingData(1, {{}, {}}));
         }, 8 + 24},
        // Fog: data only in version 1.
        {"FogVersion0", [](ChunkWriter& w) { AtmosphereWriter::Fog(w, {}, 0); }, 16},
        {"FogVersion1", [](ChunkWriter& w) { AtmosphereWriter::Fog(w, {}, 1); }, 56},
        // Sky box: orientation, names, cloud word, objects, colour, last name.
        {"SkyBoxVersion1", [sky](ChunkWriter& w) { AtmosphereWriter::SkyBox(w, sky, 1); }, 28},
        {"SkyBoxVersion2", [sky](ChunkWriter& w) { AtmosphereWriter::SkyBox(w, sky, 2); }, 28 + 4 + 24},
        {"SkyBoxVersion3", [sky](ChunkWriter& w) { AtmosphereWriter::SkyBox(w, sky, 3); }, 28 + 4 + 28},
        {"SkyBoxVersion4", [sky](ChunkWriter& w) { AtmosphereWriter::SkyBox(w, sky, 4); }, 28 + 4 + 28 + 4},
        {"SkyBoxVersion6", [sky](ChunkWriter& w) { AtmosphereWriter::SkyBox(w, sky, 6); }, 28 + 4 + 32 + 4},
        {"SkyBoxVersion7", [sky](ChunkWriter& w) { AtmosphereWriter::SkyBox(w, sky, 7); },
         28 + 4 + 32 + 4 + 4 + (56 + 60)},
        {"SkyBoxVersion9", [sky](ChunkWriter& w) { AtmosphereWriter::SkyBox(w, sky, 9); },
         28 + 4 + 32 + 4 + 4 + (60 + 64) + 12},
        {"SkyBoxVersion10", [sky](ChunkWriter& w) { AtmosphereWriter::SkyBox(w, sky, 10); },
         28 + 4 + 32 + 4 + 4 + (60 + 64) + 12 + 4},
        {"SkyBoxVersion11", [sky](ChunkWriter& w) { AtmosphereWriter::SkyBox(w, sky, 11); },
         28 + 4 + 4 + 4 + (60 + 64) + 12 + 4},
        {"LightsTwo", [](ChunkWriter& w) { AtmosphereWriter::Lights(w, {.lights = {{}, {}}}); }, 32 + 28 + 216},
        {"GIVersion2", [](ChunkWriter& w) { AtmosphereWriter::GISolution(w, {.samples = {{}}}, 2); }, 116 + 24},
        {"GIVersion3", [](ChunkWriter& w) { AtmosphereWriter::GISolution(w, {.samples = {{}}}, 3); }, 116 + 4 + 24},
        {"WeatherVersion9", [](ChunkWriter& w) { AtmosphereWriter::Weather(w, {.oldRecordCount = 2}, 9); },
         16 + 24 + 72 + 44},
        {"WeatherVersion10", [](ChunkWriter& w) { AtmosphereWriter::Weather(w, {.oldRecordCount = 2}, 10); }, 16 + 44},
        {"WaterPacket", [](ChunkWriter& w) { AtmosphereWriter::WaterPacket(w, {.vertices = {{}, {}}}); }, 24 + 64},
        {"WaterControlVersion1", [](ChunkWriter& w) { AtmosphereWriter::WaterControl(w, {}, 1); }, 16 + 144 + 16},
        {"WaterControlVersion2", [](ChunkWriter& w) { AtmosphereWriter::WaterControl(w, {}, 2); }, 16 + 152 + 16},
        {"WaterControlVersion3", [](ChunkWriter& w) { AtmosphereWriter::WaterControl(w, {}, 3); }, 16 + 160 + 16},
        {"PhononVersion4", [emitter](ChunkWriter& w) { AtmosphereWriter::Phonons(w, {emitter}, 4); }, 20 + 56},
        {"PhononVersion5", [emitter](ChunkWriter& w) { AtmosphereWriter::Phonons(w, {emitter}, 5); }, 20 + 80},
        {"PhononVersion6", [emitter](ChunkWriter& w) { AtmosphereWriter::Phonons(w, {emitter}, 6); }, 20 + 84},
        {"PhononVersion7", [emitter](ChunkWriter& w) { AtmosphereWriter::Phonons(w, {emitter}, 7); }, 20 + 108},
        {"PhononVersion3", [emitter](ChunkWriter& w) { AtmosphereWriter::Phonons(w, {emitter}, 3); }, 20 + 124},
        {"PhononVersion10", [emitter](ChunkWriter& w) { AtmosphereWriter::Phonons(w, {emitter}, 10); }, 20 + 124},
        {"PhononVersion11Named", [emitter](ChunkWriter& w) { AtmosphereWriter::Phonons(w, {emitter}, 11, true); },
         20 + 128 + 4},
        // Background sounds: per sound 4 skipped bytes (version 0), a word, 12 floats, 4 floats (from 2),
        // a mixer word (from 4), a name; then the root box and count - 1 nodes of 12 bytes.
        {"BackgroundSoundsVersion0",
         [](ChunkWriter& w) { AtmosphereWriter::BackgroundSounds(w, {.sounds = {{}, {}}}, 0); },
         28 + 4 + 2 * (4 + 4 + 48 + 4) + 24 + 12},
        {"BackgroundSoundsVersion4",
         [](ChunkWriter& w) { AtmosphereWriter::BackgroundSounds(w, {.sounds = {{}, {}}}, 4); },
         28 + 4 + 4 + 2 * (4 + 48 + 16 + 4 + 4) + 24 + 12},
        // Music: name, word, 3 floats, [4 floats from 4], [float from 1], [word from 3], [count from 5],
        // 11 or 13 groups, file count and files.
        {"MusicVersion0", [state](ChunkWriter& w) { AtmosphereWriter::MetaMusic(w, {state}, 0); },
         20 + 4 + 4 + 12 + 11 * 16 + 4 + 4},
        {"MusicVersion2", [state](ChunkWriter& w) { AtmosphereWriter::MetaMusic(w, {state}, 2); },
         20 + 4 + 4 + 12 + 4 + 13 * 16 + 4 + 8},
        {"MusicVersion6Tail",
         [state](ChunkWriter& w) { AtmosphereWriter::MetaMusic(w, {state}, 6, std::vector<uint8_t>{1, 2, 3, 4}); },
         20 + 4 + 4 + 12 + 16 + 4 + 4 + 4 + 13 * 16 + 4 + 8 + 4},
    };
}

class ChunkSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ChunkSizes, WritesExactlyTheVersionsFields) {
    ChunkWriter writer;
    GetParam().write(writer);
    // This compares the length alone, so two swapped fields of equal size would pass. The tests
    // further down compare bytes for the places where order matters.
    EXPECT_EQ(writer.Size(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Writers, ChunkSizes, testing::ValuesIn(SizeCases()),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// Reads count zero-terminated strings that are each padded to a multiple of 4 bytes. The caller
// must give an offset where a string begins and a count the data really holds, since nothing here
// checks the end of the buffer.
std::vector<std::string> StringsAfter(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
    std::vector<std::string> strings;
    for (size_t index = 0; index < count; ++index) {
        std::string text(reinterpret_cast<const char*>(bytes.data() + offset));
        strings.push_back(text);
        // Adds the terminator and rounds up to 4: an empty string and "s0" both advance by 4,
        // while a text of 4 letters advances by 8.
        offset += (text.size() + 4) / 4 * 4;
    }
    return strings;
}

TEST(AtmosphereWriter, SkyBoxBeforeVersion6StoresSlots3And2Swapped) {
    tools::SkyBoxRecord sky;
    // Each slot has a name of its own, so a swapped or left-out slot shows in the result.
    sky.slots = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"};
    for (uint32_t version : {3u, 6u}) {
        ChunkWriter writer;
        AtmosphereWriter::SkyBox(writer, sky, version);
        // The names begin after the 28-byte header and the 4-byte field before them. Version 3
        // stores seven names and version 6 eight, so asking for eight in version 3 would read on
        // into the next field.
        const std::vector<std::string> names = StringsAfter(writer.Data(), 32, version == 3 ? 7 : 8);
        const std::vector<std::string> expected =
            version == 3 ? std::vector<std::string>{"s0", "s1", "s3", "s2", "s4", "s5", "s6"}
                         : std::vector<std::string>{"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"};
        EXPECT_EQ(names, expected) << "version " << version;
    }
}

TEST(AtmosphereWriter, MusicBeforeVersion2LeavesOutGroups2And3) {
    tools::MusicStateRecord state;
    state.name = "m";
    // Each group carries its own index as its first value, which tells in the output which groups
    // were written and in what order.
    for (int group = 0; group < 13; ++group) {
        state.groups[group].first = group;
    }
    ChunkWriter writer;
    // Version 1 is the last one without groups 2 and 3. It already has the level float that
    // version 0 lacks, hence the 24 bytes before the groups.
    AtmosphereWriter::MetaMusic(writer, {state}, 1);
    // After the header, the name (4), the word (4), 3 floats (12) and the level float (4).
    ChunkWriter expected;
    for (int group : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        // A group is two words and two floats, 16 bytes, so the eleven groups make the 176 bytes
        // cut out below.
        expected.S32(group).S32(0).Float(0).Float(0);
    }
    // The slice runs from byte 44, after the 20-byte header and 24 bytes of fields, up to byte
    // 220, where the file count follows.
    const std::vector<uint8_t> groups(writer.Data().begin() + 20 + 24, writer.Data().begin() + 20 + 24 + 176);
    EXPECT_EQ(groups, expected.Data());
}

TEST(AtmosphereWriter, PhononDefaultsOfOlderVersionsAreTheNewestFields) {
    // A version-5 record stops before the key; a version-6 record carries the default key 999 at byte 80.
    ChunkWriter writer;
    // A record with no field set shows the defaults. Version 6 is the shortest layout holding both
    // checked fields: 84 bytes with the key as its last word.
    AtmosphereWriter::Phonons(writer, {tools::PhononRecord{}}, 6);
    const std::vector<uint8_t>& bytes = writer.Data();
    // Words are stored with the high byte first, so 999, which is 0x3E7, reads 0, 0, 3, 0xE7.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20 + 80, bytes.begin() + 20 + 84), (std::vector<uint8_t>{0, 0, 3, 0xE7}));
    // The extents at 56 default to 5, 5, 5, 10, 10, 10.
    ChunkWriter extents;
    extents.Float(5).Float(5).Float(5).Float(10).Float(10).Float(10);
    // The six floats fill bytes 56 to 79 of the record, which is the part version 5 adds to the 56
    // bytes of version 4.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20 + 56, bytes.begin() + 20 + 80), extents.Data());
}

TEST(ResourceChunkWriter, MaterialLayersInFileOrder) {
    tools::MaterialRecord material;
    // The values 1 to 10 are given out in the order the file must hold them: the three textures of
    // layer 0, those of layer 1, then the four trailing words.
    material.layers[0] = {.textureA = 1, .textureB = 2, .textureC = 3};
    material.layers[1] = {.textureA = 4, .textureB = 5, .textureC = 6};
    material.flags = 7;
    material.surface = 8;
    material.textureAnimationHash = 9;
    material.specularColour = 10;
    ChunkWriter writer;
    ResourceChunkWriter::Materials(writer, {material}, 6);
    ChunkWriter expected;
    // The extra header word is the number of materials. The header comes from the same ChunkWriter
    // on both sides, so this test checks the fields and not the header's layout.
    expected.Begin("MTRL", 6, 0, {1});
    // Ten distinct words in rising order make a swap of two fields visible, which the size cases
    // cannot show.
    for (uint32_t word = 1; word <= 10; ++word) {
        expected.U32(word);
    }
    expected.End();
    EXPECT_EQ(writer.Data(), expected.Data());
}

}  // namespace ChunkWriterVersions_test_scope
}  // namespace
