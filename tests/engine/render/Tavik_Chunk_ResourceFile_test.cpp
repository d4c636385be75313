// The embedded-resource chunk: each kind reaches its store, names from the file choose no path outside
// the disc, and sizes and counts never take the reader past its chunk.
#include "engine/render/Tavik_Chunk_ResourceFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/graphics.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/platform/Tavik_Wii_Sound.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "tests/engine/render/ResourceChunkFixture.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/TplWriter.h"

namespace {
namespace Tavik_Chunk_ResourceFile_test_scope {

using tools::ChunkWriter;
using tools::ResourceChunkWriter;
using tools::ResourceFileRecord;
using TM = Tavik_Texture_Management;
using GXTM = Tavik_GX_Texture_Management;

// The pictures are square and differ in size only, so the width of a loaded texture tells which
// picture it came from.
std::vector<uint8_t> Picture(uint16_t size) {
    return tools::WriteTpl({tools::TplImage::Filled(size, size, console::gfx::TexelFormat::RGBA8, {1, 2, 3, 255})});
}

// For a texture the record's parameter carries the texture flags.
ResourceFileRecord Texture(const std::string& name, std::vector<uint8_t> data, uint32_t flags = 0) {
    ResourceFileRecord record;
    record.kind = ResourceFileRecord::TEXTURE;
    record.name = name;
    record.parameter = flags;
    record.data = std::move(data);
    return record;
}

// Looks a texture up by the hash of its name without the extension; -1 means that the name was
// never registered.
int32_t TextureIndex(const char* name) { return TM::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(name)); }

class ResourceFileChunk : public ResourceChunkTest {
protected:
    // The console resources live in a static store, so what one test loads would otherwise be
    // found by the next.
    void TearDown() override {
        ResourceChunkTest::TearDown();
        Tavik_ConsoleResource_Store::Reset();
    }
};

// Leading blanks go first, then nine characters whatever they spell: "textures\" and "graphics/"
// are both nine long. What is left is the name that is registered, and it must not climb out of
// the folder.
TEST_F(ResourceFileChunk, ATextureNameLosesItsBlanksAndNineCharacterFolderAndShortNamesAreRefused) {
    struct Case {
        const char* stored;
        const char* registered;  // null: refused
    };
    const Case cases[] = {
        {"textures\\wall.tga", "wall.tga"},
        {"   graphics/floor.tga", "floor.tga"},
        {"textures\\w", "w"},
        {"texture\\", nullptr},        // nine characters, nothing behind them
        {"tex\\a.tga", nullptr},       // shorter than the prefix: never read past its end
        {"", nullptr},
        {"textures\\..\\..\\etc\\passwd", nullptr},
    };
    for (const Case& c : cases) {
        ChunkWriter writer;
        // The picture is a good one in every case, so only the name can be the reason for a
        // refusal.
        ResourceChunkWriter::ResourceFile(writer, Texture(c.stored, Picture(8), 0x40));
        // A refused resource does not fail the file; the load still reports success.
        ASSERT_TRUE(Load(writer)) << c.stored;
        if (c.registered != nullptr) {
            const int32_t index = TextureIndex(c.registered);
            ASSERT_GE(index, 0) << c.stored;
            // Loaded holds the reset group the texture came in under, not a plain yes or no.
            EXPECT_EQ(TM::Loaded[index], static_cast<int32_t>(TM::s_uCurResetGroup)) << c.stored;
            EXPECT_EQ(TM::TextureFlags[index] & 0x40u, 0x40u) << "the parameter is ORed into the flags";
            ASSERT_NE(GXTM::s_apxTextureStorage[index], nullptr) << c.stored;
            EXPECT_EQ(console::gfx::GetTexObjWidth(GXTM::s_apxTextureStorage[index]), 8) << c.stored;
        }
    }
    // The store is not reset between the cases, so this is the sum of all seven: three accepted
    // names and four refused ones.
    EXPECT_EQ(TM::NumberOfTextures, 3) << "refused names register nothing";
}

// The mark for a loaded texture is the number of its group. Under group 0 that mark is 0, which
// reads as not loaded, so the second copy is taken as well and replaces the first.
TEST_F(ResourceFileChunk, ASecondCopyOfATextureIsSkippedUnlessTheFirstLoadedUnderGroupZero) {
    struct Case {
        uint32_t group;
        uint16_t widthAfterSecondCopy;
    };
    // The first copy is 8 wide and the second 16, so the width shows which of them is in the
    // store.
    const Case cases[] = {{3, 8}, {7, 8}, {0, 16}};
    for (const Case& c : cases) {
        TM::Shutdown();
        TM::Initialise();
        TM::s_uCurResetGroup = c.group;
        ChunkWriter writer;
        ResourceChunkWriter::ResourceFile(writer, Texture("textures\\twice.tga", Picture(8)));
        ResourceChunkWriter::ResourceFile(writer, Texture("textures\\twice.tga", Picture(16)));
        ASSERT_TRUE(Load(writer)) << c.group;
        const int32_t index = TextureIndex("twice");
        ASSERT_GE(index, 0);
        ASSERT_NE(GXTM::s_apxTextureStorage[index], nullptr);
        EXPECT_EQ(console::gfx::GetTexObjWidth(GXTM::s_apxTextureStorage[index]), c.widthAfterSecondCopy) << c.group;
        EXPECT_EQ(TM::Loaded[index], static_cast<int32_t>(c.group));
    }
    // The group is static and the last round leaves it at 0, under which later tests would load
    // their textures twice.
    TM::s_uCurResetGroup = TM::INITIAL_RESET_GROUP;
}

TEST_F(ResourceFileChunk, ATextureWithoutDataOrWithMoreDataThanTheChunkLoadsNothing) {
    ChunkWriter writer;
    ResourceChunkWriter::ResourceFile(writer, Texture("textures\\empty.tga", {}));
    ResourceFileRecord tooBig = Texture("textures\\big.tga", Picture(8));
    // The record claims four bytes more than it holds, while the chunk around it keeps its true
    // length.
    tooBig.dataSizeField = static_cast<uint32_t>(tooBig.data.size()) + 4;
    ResourceChunkWriter::ResourceFile(writer, tooBig);
    // A good texture behind the two bad ones shows that the loader steps on by the length of the
    // chunk, not by the size the record claims.
    ResourceChunkWriter::ResourceFile(writer, Texture("textures\\after.tga", Picture(8)));
    ASSERT_TRUE(Load(writer)) << "no reader went past its chunk";
    // A texture without data is refused before its name is registered, too.
    EXPECT_EQ(TextureIndex("empty"), -1);
    EXPECT_EQ(TextureIndex("big"), -1) << "the chunk is refused before the name is registered";
    EXPECT_GE(TextureIndex("after"), 0);
}

// The parameter of a console resource picks the kind it is kept under. Every record gets a version
// and flags computed from its parameter, so a resource filed under the wrong kind is noticed.
TEST_F(ResourceFileChunk, ConsoleResourcesAreKeptForTheRenderersAndOtherParametersSkipped) {
    ChunkWriter writer;
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    for (uint32_t parameter = 0; parameter < 5; ++parameter) {
        ResourceFileRecord record;
        record.kind = ResourceFileRecord::CONSOLE_RESOURCE;
        record.parameter = parameter;
        record.name = "resource" + std::to_string(parameter);
        record.data = bytes;
        record.version = 10 + parameter;
        record.flags = 20 + parameter;
        ResourceChunkWriter::ResourceFile(writer, record);
    }
    ResourceFileRecord secondGeometry;
    secondGeometry.kind = ResourceFileRecord::CONSOLE_RESOURCE;
    // Parameter 0 is the level geometry, of which the store keeps one: this record takes the place
    // of the one from the loop.
    secondGeometry.parameter = 0;
    secondGeometry.name = "geometry2";
    secondGeometry.data = {9, 9, 9, 9};
    ResourceChunkWriter::ResourceFile(writer, secondGeometry);
    ResourceFileRecord unknown;
    unknown.kind = ResourceFileRecord::CONSOLE_RESOURCE;
    // No kind has this number; the file must still load.
    unknown.parameter = 9;
    unknown.data = bytes;
    ResourceChunkWriter::ResourceFile(writer, unknown);
    ASSERT_TRUE(Load(writer));

    using Store = Tavik_ConsoleResource_Store;
    const Store::Resource* geometry = Store::GetFirst(Store::KIND_LEVEL_GEOMETRY);
    ASSERT_NE(geometry, nullptr);
    EXPECT_STREQ(geometry->m_xName.GetText(), "geometry2") << "a new level geometry replaces the old";
    EXPECT_EQ(Store::GetCount(Store::KIND_LEVEL_GEOMETRY), 1u);
    // Starts at 1 because kind 0 now holds the second geometry, with other bytes and without the
    // numbered version and flags.
    for (uint32_t kind = 1; kind < Store::KIND_COUNT; ++kind) {
        const Store::Resource* resource = Store::GetFirst(kind);
        ASSERT_NE(resource, nullptr) << kind;
        // Compares the whole content, so a wrong size fails as well as a wrong byte.
        EXPECT_EQ(std::vector<uint8_t>(resource->m_pBytes, resource->m_pBytes + resource->m_uSize), bytes) << kind;
        EXPECT_EQ(resource->m_uVersion, 10 + kind);
        EXPECT_EQ(resource->m_uFlags, 20 + kind);
    }
    // Resetting the textures also empties the resource store, so pointers from GetFirst are not to
    // be kept across it.
    TM::Reset();
    EXPECT_EQ(Store::GetFirst(Store::KIND_SHAPE_RENDER_DATA), nullptr) << "they go with the level";
}

// The alpha mapping a resource file embeds reaches the texture slots as the file loads, whether the file
// is stored plain or compressed, and leaves nothing behind in the store once it is read.
TEST_F(ResourceFileChunk, AnEmbeddedAlphaMappingGivesTheTexturesItNamesTheirPartners) {
    using Store = Tavik_ConsoleResource_Store;
    using Storage = tools::ResourceFileWriter::Storage;
    // The same chunks are stored in three forms; a mapping that pointed into a buffer used only
    // for unpacking would fail in the compressed ones.
    const std::pair<Storage, const char*> storages[] = {
        {Storage::Plain, "plain"}, {Storage::Zlib, "zlib"}, {Storage::Huffman, "huffman"}};
    for (const auto& [storage, label] : storages) {
        // Without a fresh store the partners set in the first round would satisfy the checks of
        // the other two.
        TM::Shutdown();
        TM::Initialise();
        ChunkWriter writer;
        ResourceChunkWriter::ResourceFile(writer, Texture("textures\\leaf.tga", Picture(8)));
        ResourceChunkWriter::ResourceFile(writer, Texture("textures\\mask.tga", Picture(4)));
        ResourceFileRecord table;
        table.kind = ResourceFileRecord::CONSOLE_RESOURCE;
        table.parameter = Store::KIND_TEXTURE_ALPHA_MAPPING;
        table.name = "alphamap";
        // Each entry names a texture, its partner and the colour channel to use. leaf appears
        // twice, to show which entry counts, and bark appears nowhere else in the file, so only
        // the table can register it.
        table.data = ResourceChunkWriter::AlphaMappingData({{"textures\\leaf.tga", "textures\\mask.tga", 1},
                                                            {"textures\\leaf.tga", "textures\\other.tga", 2},
                                                            {"textures\\bark.tga", "textures\\mask.tga", 2}});
        ResourceChunkWriter::ResourceFile(writer, table);
        writer.Terminator();
        // The file is put together by hand here because the test has to choose the form it is
        // stored in.
        disc_.WriteFile("alpha.tvkBE", tools::ResourceFileWriter::Store(writer.Data(), storage));
        ASSERT_TRUE(LoadTavikFile("alpha.tvkBE")) << label;

        const int32_t leaf = TextureIndex("leaf");
        const int32_t mask = TextureIndex("mask");
        const int32_t bark = TextureIndex("bark");
        ASSERT_GE(leaf, 0) << label;
        ASSERT_GE(bark, 0) << label << ": a name the table brings is registered under the current group";
        EXPECT_EQ(GXTM::s_axAlphaStorage[leaf].m_iPartnerIndex, mask) << label << ": the first mapping wins";
        EXPECT_EQ(GXTM::s_axAlphaStorage[leaf].m_uColourChannel, 1u) << label;
        EXPECT_EQ(GXTM::s_axAlphaStorage[bark].m_iPartnerIndex, mask) << label;
        EXPECT_EQ(GXTM::s_axAlphaStorage[bark].m_uColourChannel, 2u) << label;
        EXPECT_EQ(Store::GetFirst(Store::KIND_TEXTURE_ALPHA_MAPPING), nullptr) << label << ": read, then released";
    }
}

// An entry is applied as soon as it is read, so those before the cut keep their effect. The table
// is released only after it was read to the end, so in both cases it is still in the store
// afterwards.
TEST_F(ResourceFileChunk, AnAlphaMappingCutShortMapsWhatCameBeforeAndStaysWithTheStore) {
    using Store = Tavik_ConsoleResource_Store;
    struct Case {
        const char* label;
        std::vector<uint8_t> data;
        bool firstEntryMapped;
    };
    const tools::AlphaMappingRecord entry{"textures\\leaf.tga", "textures\\mask.tga", 0};
    // The second argument of AlphaMappingData replaces the true count in the table, which holds a
    // single entry each time.
    const Case cases[] = {
        // The count promises a second entry the table does not hold.
        {"cut short", ResourceChunkWriter::AlphaMappingData({entry}, 2), true},
        // A count that could never fit the bytes is refused before any entry is read.
        {"count too large", ResourceChunkWriter::AlphaMappingData({entry}, 0x10000000u), false},
    };
    for (const Case& c : cases) {
        TM::Shutdown();
        TM::Initialise();
        // The table of the round before is still in the store, and the check for a kept table
        // would find that one.
        Store::Reset();
        ChunkWriter writer;
        ResourceChunkWriter::ResourceFile(writer, Texture("textures\\leaf.tga", Picture(8)));
        ResourceFileRecord table;
        table.kind = ResourceFileRecord::CONSOLE_RESOURCE;
        table.parameter = Store::KIND_TEXTURE_ALPHA_MAPPING;
        table.data = c.data;
        ResourceChunkWriter::ResourceFile(writer, table);
        ResourceChunkWriter::ResourceFile(writer, Texture("textures\\after.tga", Picture(8)));
        ASSERT_TRUE(Load(writer)) << c.label;
        const int32_t leaf = TextureIndex("leaf");
        ASSERT_GE(leaf, 0) << c.label;
        // A partner index of -1 means that no entry named this texture.
        EXPECT_EQ(GXTM::s_axAlphaStorage[leaf].m_iPartnerIndex != -1, c.firstEntryMapped) << c.label;
        EXPECT_NE(Store::GetFirst(Store::KIND_TEXTURE_ALPHA_MAPPING), nullptr) << c.label;
        EXPECT_GE(TextureIndex("after"), 0) << c.label << ": loading goes on";
    }
}

// A reader that counts how often the chunk after an RSCF is reached, to see the loader go on.
int g_followingChunks = 0;
// Stands in for the fog reader. It accepts every chunk without reading it, which is enough here
// because the chunk it is given has no payload.
bool FollowingReader(const Tavik_Chunk_Header&, Tavik_Chunk_Stream&) {
    ++g_followingChunks;
    return true;
}

TEST_F(ResourceFileChunk, KindsOneAndUnknownKindsAreRefusedAndLoadingGoesOn) {
    // SetChunkReader hands back the reader it replaces. The table of readers is shared by all
    // tests, so the old one has to be put back at the end.
    const Tavik_ChunkReader previous = Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FOG "), FollowingReader);
    g_followingChunks = 0;
    for (uint32_t kind : {1u, 7u, 0xFFFFFFFFu}) {
        ChunkWriter writer;
        writer.Begin("RSCF", 0, 0, {kind, 0, 4}).String("name").U32(0).End();
        writer.Begin("FOG ").End();
        Write("kind.tvkBE", writer);
        // The file counts as loaded although its first chunk was refused.
        EXPECT_TRUE(LoadTavikFile("kind.tvkBE")) << kind;
    }
    // One count for each of the three files: the chunk after the refused one was reached every
    // time.
    EXPECT_EQ(g_followingChunks, 3);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FOG "), previous);
}

TEST_F(ResourceFileChunk, AFurtherFileLoadsOnlyUnderAPlainRelativeName) {
    // The further file registers a texture name, so whether it was loaded shows in the registry.
    ChunkWriter inner;
    ResourceChunkWriter::TextureNames(inner, {"inner.tga"});
    Write("levels/inner.tvkBE", inner);
    // A second copy lies in the root on purpose. "levels\..\inner.tvkBE" then leads to a file that
    // exists, so the name itself must be what gets it refused.
    Write("inner.tvkBE", inner);
    struct Case {
        const char* name;
        bool loads;
    };
    const Case cases[] = {
        {"levels\\inner.tvkBE", true},
        {"levels/inner.tvkBE", true},
        {"levels\\..\\inner.tvkBE", false},
        {"..\\..\\etc\\passwd", false},
        {"/etc/passwd", false},
        {"\\levels\\inner.tvkBE", false},
        {"C:\\levels\\inner.tvkBE", false},
        {"missing.tvkBE", false},
    };
    for (const Case& c : cases) {
        // Clears the registry, since a name left over from an accepted case would make the next
        // one look loaded.
        TM::Shutdown();
        TM::Initialise();
        ResourceFileRecord record;
        record.kind = ResourceFileRecord::FURTHER_FILE;
        record.name = c.name;
        ChunkWriter writer;
        ResourceChunkWriter::ResourceFile(writer, record);
        // Neither a refused name nor a missing file fails the file that asked for it.
        ASSERT_TRUE(Load(writer)) << c.name;
        EXPECT_EQ(TextureIndex("inner") >= 0, c.loads) << c.name;
    }
}

// One file carries two sounds, then a property table, then a mapping table. The order matters to
// the checks: both sounds are in the store by the time the tables refer to them.
TEST_F(ResourceFileChunk, SoundBanksPropertiesAndMappingsReachTheSoundStore) {
    ChunkWriter writer;
    ResourceFileRecord bank;
    bank.kind = ResourceFileRecord::SOUND_BANK;
    bank.parameter = 0x500;  // the sound id
    bank.name = "\\sounds\\gun.wav";
    // A real sample entry: the console's voice path reads and checks what it is given.
    bank.data = tools::AdpcmEncoder::SoundBankEntry(tools::AdpcmEncoder::Tone(1000.0f, 0.5f, 32000, 28), 32000, false);
    ResourceChunkWriter::ResourceFile(writer, bank);
    ResourceFileRecord assigned = bank;
    // The record asks the store to choose the id, so the sound can be found afterwards only
    // through its name.
    assigned.parameter = Tavik_Sound_System::ASSIGN_ID;
    assigned.name = "sounds\\door.wav";
    ResourceChunkWriter::ResourceFile(writer, assigned);

    ResourceFileRecord properties;
    properties.kind = ResourceFileRecord::SOUND_PROPERTIES;
    // The four values are pitch, volume, inner and outer radius. A negative one leaves the field
    // alone, while 0 is stored. The id 0x999 belongs to no sound, and its properties must not
    // create one.
    properties.data = ResourceChunkWriter::SoundPropertiesData({{0x500, {2.0f, -1.0f, 0.0f, 30.0f}}, {0x999, {5, 5, 5, 5}}});
    ResourceChunkWriter::ResourceFile(writer, properties);

    ResourceFileRecord mapping;
    mapping.kind = ResourceFileRecord::SOUND_ID_MAPPING;
    // An entry holds the new id, the id it stands for and the hash of a name. A hash of 0 means go
    // by the id, as for 0x600. Any other hash decides alone: 0x601 finds the door although its
    // target id is unknown, and 0x602 is dropped although 0x500 exists.
    mapping.data = ResourceChunkWriter::SoundIDMappingData(
        1, {{0x600, 0x500, 0}, {0x601, 0x12345, Tavik_GetHashID("sounds\\door.wav")}, {0x602, 0x500, 0xBADu}});
    ResourceChunkWriter::ResourceFile(writer, mapping);
    ASSERT_TRUE(Load(writer));

    const Tavik_Sound_Properties* gun = Tavik_Sound_System::GetSoundPropertiesByID(0x500);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->m_fPitch, 2.0f);
    EXPECT_EQ(gun->m_fVolume, 1.0f) << "a negative value keeps the field";
    EXPECT_EQ(gun->m_fInnerRadius, 0.0f) << "0 is a value";
    EXPECT_EQ(gun->m_fOuterRadius, 30.0f);
    EXPECT_EQ(gun->m_uNameHash, Tavik_GetHashID("sounds\\gun.wav")) << "leading slashes are not hashed";
    // Going from an id to its record takes two steps: GetLoadedIndex gives the place in the store
    // and GetLoadedSound the record there.
    const Tavik_LoadedSound* gunRecord = Tavik_Sound_System::GetLoadedSound(Tavik_Sound_System::GetLoadedIndex(0x500));
    ASSERT_NE(gunRecord, nullptr);
    EXPECT_EQ(gunRecord->m_uSize, bank.data.size());
    // The stored name keeps the leading slash that its hash leaves out.
    EXPECT_STREQ(gunRecord->m_xName.GetText(), "\\sounds\\gun.wav");

    const Tavik_Sound_ID door = Tavik_Sound_System::GetSoundIDFromHash(Tavik_GetHashID("sounds\\door.wav"));
    EXPECT_EQ(door, Tavik_Sound_System::FIRST_ASSIGNED_ID + 0x8000u);
    EXPECT_FALSE(Tavik_Sound_System::SoundIsLoaded(0x999));

    const Tavik_Sound_Properties* mapped = Tavik_Sound_System::GetSoundPropertiesByID(0x600);
    ASSERT_NE(mapped, nullptr);
    // The substitute is kept as an index of the store, not as a sound id.
    EXPECT_EQ(mapped->m_iSubstitute, Tavik_Sound_System::GetLoadedIndex(0x500));
    // The gun's own pitch was already 2 when the mapping was read, so a shared or copied set of
    // properties would show 2 here.
    EXPECT_EQ(mapped->m_fPitch, 1.0f) << "a mapping has properties of its own";
    const Tavik_Sound_Properties* byHash = Tavik_Sound_System::GetSoundPropertiesByID(0x601);
    ASSERT_NE(byHash, nullptr);
    EXPECT_EQ(byHash->m_iSubstitute, Tavik_Sound_System::GetLoadedIndex(door)) << "the hash names the target";
    EXPECT_FALSE(Tavik_Sound_System::SoundIsLoaded(0x602)) << "an unknown target hash drops the mapping";
}

// A streamed table brings only offsets and sizes; the data stays in the file. The loader therefore
// remembers the file being read, and each sound keeps that file's index.
TEST_F(ResourceFileChunk, TheStreamedSoundTableRegistersTheOpenFile) {
    ChunkWriter writer;
    ResourceFileRecord table;
    table.kind = ResourceFileRecord::CONSOLE_RESOURCE;
    table.parameter = Tavik_Chunk_ResourceFile::CONSOLE_STREAMED_SOUNDS;
    // The regions lie inside the file: the console refuses one that does not.
    table.data = ResourceChunkWriter::StreamedSoundsData({{0x700, 16, 32}, {0x701, 48, 24}});
    // The regions lie end to end: 16 + 32 = 48, where the second starts, and 48 + 24 = 72.
    ResourceChunkWriter::ResourceFile(writer, table);
    ResourceFileRecord empty = table;
    empty.data = ResourceChunkWriter::StreamedSoundsData({});
    ResourceChunkWriter::ResourceFile(writer, empty);
    Write("sounds/streamed.tvkBE", writer);
    // The path is asked for with a backslash and kept with a forward slash, as the check below
    // expects.
    ASSERT_TRUE(LoadTavikFile("sounds\\streamed.tvkBE"));

    ASSERT_EQ(Tavik_Sound_System::GetNumStreamedSoundFiles(), 1u) << "an empty table registers no file";
    EXPECT_STREQ(Tavik_Sound_System::GetStreamedSoundFile(0)->m_xPath.GetText(), "sounds/streamed.tvkBE");
    const Tavik_LoadedSound* second = Tavik_Sound_System::GetLoadedSound(Tavik_Sound_System::GetLoadedIndex(0x701));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_ucStatus, Tavik_LoadedSound::STATUS_STREAMED);
    EXPECT_EQ(second->m_uStreamOffset, 48u);
    EXPECT_EQ(second->m_uStreamSize, 24u);
    EXPECT_EQ(second->m_uStreamFile, 0u);
}

// The files registered while the core bank loads outlive a level reset on the console; the core keeps
// them too, so that a file index means the same file to both after the reset.
TEST_F(ResourceFileChunk, ALevelResetKeepsTheCoresStreamedFilesInStepWithTheConsole) {
    // Makes the chunks of a file with one streamed sound, so the three files below differ only in
    // the id they carry.
    const auto table = [](int32_t id) {
        ChunkWriter writer;
        ResourceFileRecord record;
        record.kind = ResourceFileRecord::CONSOLE_RESOURCE;
        record.parameter = Tavik_Chunk_ResourceFile::CONSOLE_STREAMED_SOUNDS;
        record.data = ResourceChunkWriter::StreamedSoundsData({{id, 16, 16}});
        ResourceChunkWriter::ResourceFile(writer, record);
        return writer;
    };
    Write("core.tvkBE", table(0x900));
    Write("level.tvkBE", table(0x901));
    Write("next.tvkBE", table(0x902));
    // Core sounds are loaded inside Initialise, so the sound system has to go down and come up
    // again with the hook in place.
    Tavik_Sound_System::Shutdown();
    const auto savedHooks = Tavik_Sound_System::s_xProjectHooks;
    // The lambda captures nothing, so it can serve as a plain function pointer.
    Tavik_Sound_System::s_xProjectHooks.pfnLoadCoreProjectSounds = []() -> int32_t {
        return LoadTavikFile("core.tvkBE") ? 1 : 0;
    };
    Tavik_Sound_System::Initialise();
    // The hook is needed during Initialise only. Left in place, it would make a later test look
    // for a core file that is not there.
    Tavik_Sound_System::s_xProjectHooks = savedHooks;
    ASSERT_EQ(Tavik_Sound_System::GetNumStreamedSoundFiles(), 1u);
    ASSERT_TRUE(LoadTavikFile("level.tvkBE"));
    ASSERT_EQ(Tavik_Sound_System::GetNumStreamedSoundFiles(), 2u);

    // Drops the level's file, index 1, and keeps the core's, index 0. The next file registered
    // must then get index 1 again on both sides.
    Tavik_Sound_System::Reset();
    ASSERT_EQ(Tavik_Sound_System::GetNumStreamedSoundFiles(), 1u) << "the level's file goes, the core's stays";
    EXPECT_STREQ(Tavik_Sound_System::GetStreamedSoundFile(0)->m_xPath.GetText(), "core.tvkBE");
    const Tavik_LoadedSound* const core = Tavik_Sound_System::GetLoadedSound(Tavik_Sound_System::GetLoadedIndex(0x900));
    ASSERT_NE(core, nullptr);
    // A core sound still holds its file index after the reset, so that entry must not have been
    // removed or moved.
    EXPECT_NE(Tavik_Sound_System::GetStreamedSoundFile(core->m_uStreamFile), nullptr) << "its file is still known";

    ASSERT_TRUE(LoadTavikFile("next.tvkBE"));
    const int32_t index = Tavik_Sound_System::GetLoadedIndex(0x902);
    const Tavik_LoadedSound* const next = Tavik_Sound_System::GetLoadedSound(index);
    ASSERT_NE(next, nullptr);
    // The freed index is used again: the core's file is 0, so this one is 1.
    EXPECT_EQ(next->m_uStreamFile, 1u);
    ASSERT_NE(Tavik_Sound_System::GetStreamedSoundFile(1), nullptr);
    EXPECT_STREQ(Tavik_Sound_System::GetStreamedSoundFile(1)->m_xPath.GetText(), "next.tvkBE");
    // The console's table is read with the index of the loaded sound, the same one the core uses
    // for its own record.
    EXPECT_EQ(Tavik_Wii_Sound::s_axSoundFileData[index].m_iFilenameIndex, 1) << "the console names the same file";
}

TEST_F(ResourceFileChunk, AFifthStreamedSoundFileIsRefused) {
    for (int file = 0; file < 5; ++file) {
        ChunkWriter writer;
        ResourceFileRecord table;
        table.kind = ResourceFileRecord::CONSOLE_RESOURCE;
        table.parameter = Tavik_Chunk_ResourceFile::CONSOLE_STREAMED_SOUNDS;
        // Each file brings an id of its own, 0x800 to 0x804, so the ids show which files were
        // taken.
        table.data = ResourceChunkWriter::StreamedSoundsData({{0x800 + file, 0, 16}});
        ResourceChunkWriter::ResourceFile(writer, table);
        // The names differ so that each load counts as another file. The fifth load reports
        // success as well, although its table is refused.
        ASSERT_TRUE(Load(writer, "streamed" + std::to_string(file) + ".tvkBE"));
    }
    EXPECT_EQ(Tavik_Sound_System::GetNumStreamedSoundFiles(), 4u);
    EXPECT_TRUE(Tavik_Sound_System::SoundIsLoaded(0x803));
    // Without a file entry the fifth table's sound has nothing to stream from, so it must not
    // count as loaded.
    EXPECT_FALSE(Tavik_Sound_System::SoundIsLoaded(0x804));
}

}  // namespace Tavik_Chunk_ResourceFile_test_scope
}  // namespace
