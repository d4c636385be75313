// The server half of a destructible light: its part of the level data in every version (old unit-scale
// colours, the flag bits each version carries, unknown versions, parts cut short) with the body's part
// read after it, the saved forms that
// the level-data reader must read back, and the update it sends: every light value in its place, and
// reliable once the lamp is broken.
#include "engine/entities/Tavik_ServerEntity_DestructibleLight.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Message_DestructibleLight_ClientUpdate.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/entities/Tavik_LightTestSupport.h"

namespace light_test {
namespace Tavik_ServerEntity_DestructibleLight_test_scope {
namespace {

using Light = Tavik_ServerEntity_DestructibleLight;
using Update = Tavik_Message_DestructibleLight_ClientUpdate;

constexpr uint32_t kGuid = 6100;

// The values a light must report after a read. The flags are the whole 32-bit word that
// GetLightFlags returns, not the single byte that travels in an update.
struct LightValues {
    float colour[3];
    float range;
    float brightness;
    Tavik_Bounding_Box box;
    float coronaSize;
    uint32_t coronaTexture;
    uint32_t flags;
};

// Uses non-fatal checks, so one run shows each field that differs. Floats are compared with
// gtest's few-ulp tolerance, the box with its own equality.
void ExpectLight(const Light& light, const LightValues& expected) {
    EXPECT_FLOAT_EQ(light.GetColour()[0], expected.colour[0]);
    EXPECT_FLOAT_EQ(light.GetColour()[1], expected.colour[1]);
    EXPECT_FLOAT_EQ(light.GetColour()[2], expected.colour[2]);
    EXPECT_FLOAT_EQ(light.GetRange(), expected.range);
    EXPECT_FLOAT_EQ(light.GetBrightness(), expected.brightness);
    EXPECT_EQ(light.GetPhotonBox(), expected.box);
    EXPECT_FLOAT_EQ(light.GetCoronaSize(), expected.coronaSize);
    EXPECT_EQ(light.GetCoronaTextureHash(), expected.coronaTexture);
    EXPECT_EQ(light.GetLightFlags(), expected.flags);
}

// A part with every field away from its default; the version decides which of them are written.
tools::DestructibleLightPart FullPart(uint32_t version, std::array<float, 3> colour = {40.0f, 80.0f, 120.0f}) {
    // The flags set the top four bits and the low four. The low four act as bait: no row expects
    // them back, so a reader that copied the stored word unmasked would fail even for version 5.
    return {.version = version,
            .colour = colour,
            .range = 6.5f,
            .brightness = 2.0f,
            .photonBox = {-1.0f, 1.0f, -2.0f, 2.0f, -3.0f, 3.0f},
            .coronaSize = 1.25f,
            .coronaTextureHash = 0xC0C0A000u,
            .lightFlags = 0xF000000Fu};
}

// Must stay equal to the photonBox in FullPart, which lists the same six numbers as a minimum and
// maximum for x, then y, then z.
const Tavik_Bounding_Box kBox(-1.0f, 1.0f, -2.0f, 2.0f, -3.0f, 3.0f);
// The default-constructed box, which a light keeps when its version carries none (here versions 0
// to 2 and the unknown one).
const Tavik_Bounding_Box kNoBox;

struct VersionRow {
    const char* name;
    tools::DestructibleLightPart part;
    LightValues expected;
};
// gtest finds this by argument-dependent lookup and prints the row's name in a failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const VersionRow& row, std::ostream* out) { *out << row.name; }

class DestructibleLightVersions : public LightWorld, public testing::WithParamInterface<VersionRow> {};

TEST_P(DestructibleLightVersions, ReadWhatTheirVersionHolds) {
    const VersionRow& row = GetParam();
    // DestructibleRecord puts a physical object's part behind the light's part, so one load
    // exercises both readers in sequence.
    Light* const light = Load<Light>(kGuid, kDestructibleType, DestructibleRecord(row.part));
    ASSERT_NE(light, nullptr);
    ExpectLight(*light, row.expected);
    // The physical object's part was read right where the light's part ended.
    EXPECT_EQ(light->GetPosition(), Tavik_Vector_3(5.0f, -1.0f, 2.0f));
    // Position and health come from the body's part. If a version read one field too many or too
    // few, the body would start at the wrong byte and these two would be wrong.
    EXPECT_FLOAT_EQ(light->GetHealth(), 25.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DestructibleLightVersions,
    testing::Values(
        VersionRow{"Version5TakesAllFourFlags", FullPart(5),
                   {{40.0f, 80.0f, 120.0f}, 6.5f, 2.0f, kBox, 1.25f, 0xC0C0A000u, 0xF0000000u}},
        VersionRow{"Version4LeavesBit28", FullPart(4),
                   {{40.0f, 80.0f, 120.0f}, 6.5f, 2.0f, kBox, 1.25f, 0xC0C0A000u, 0xE0000000u}},
        VersionRow{"Version3HasNoCorona", FullPart(3),
                   {{40.0f, 80.0f, 120.0f}, 6.5f, 2.0f, kBox, 0.5f, 0u, 0xC0000000u}},
        VersionRow{"Version2UnitColourIsScaled", FullPart(2, {1.0f, 0.5f, 0.0f}),
                   {{255.0f, 127.5f, 0.0f}, 6.5f, 2.0f, kNoBox, 0.5f, 0u, 0x80000000u}},
        VersionRow{"Version2ColourAboveOneStaysAsStored", FullPart(2, {2.0f, 0.5f, 0.0f}),
                   {{2.0f, 0.5f, 0.0f}, 6.5f, 2.0f, kNoBox, 0.5f, 0u, 0x80000000u}},
        VersionRow{"Version1AlwaysScalesTheColour", FullPart(1, {2.0f, 0.5f, 0.0f}),
                   {{510.0f, 127.5f, 0.0f}, 6.5f, 1.0f, kNoBox, 0.5f, 0u, 0x80000000u}},
        VersionRow{"Version0HasColourAndRangeOnly", FullPart(0, {0.5f, 0.25f, 1.0f}),
                   {{0.5f, 0.25f, 1.0f}, 6.5f, 1.0f, kNoBox, 0.5f, 0u, 0u}},
        VersionRow{"UnknownVersionKeepsTheDefaults", FullPart(6),
                   {{128.0f, 128.0f, 128.0f}, 8.0f, 1.0f, kNoBox, 0.5f, 0u, 0u}}),
    [](const testing::TestParamInfo<VersionRow>& info) { return std::string(info.param.name); });

// Reads parts whose flags are zero into a light that has all four bits set. Bits the version
// carries come back clear and the others survive: version 4 carries bits 31 to 29, so 0x10000000
// is left, and version 3 carries 31 and 30, so 0x30000000 is left.
TEST_F(LightWorld, OlderDestructibleVersionsKeepTheFlagBitsTheyDoNotCarry) {
    Light* const light = Load<Light>(kGuid, kDestructibleType, DestructibleRecord(FullPart(5)));
    ASSERT_NE(light, nullptr);
    light->SetLightFlags(0xF0000000u);
    const struct {
        uint32_t version;
        uint32_t expected;
    } rows[] = {{4, 0x10000000u}, {3, 0x30000000u}, {2, 0x70000000u}, {1, 0x70000000u}, {0, 0xF0000000u}};
    for (const auto& row : rows) {
        // Set again on each pass, because the read in the pass before has cleared some of the
        // bits.
        light->SetLightFlags(0xF0000000u);
        tools::DestructibleLightPart part = FullPart(row.version);
        part.lightFlags = 0;
        Bytes data;
        tools::LightRecordWriter::DestructibleLight(data, part);
        Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
        // The qualified call skips virtual dispatch and runs this class's own reader. The data
        // holds just the light's part, so no bytes may be left over.
        EXPECT_TRUE(light->Tavik_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(reader)) << row.version;
        EXPECT_EQ(reader.BytesLeft(), 0u) << row.version;
        EXPECT_EQ(light->GetLightFlags(), row.expected) << "version " << row.version;
    }
}

TEST_F(LightWorld, ADestructiblePartCutShortIsRefusedWhole) {
    for (uint32_t version : {0u, 1u, 2u, 3u, 4u, 5u}) {
        Bytes data;
        tools::LightRecordWriter::DestructibleLight(data, FullPart(version));
        // One byte is enough: the last field of the part is then incomplete, whichever version
        // wrote it.
        data.resize(data.size() - 1);
        EXPECT_EQ(Load<Light>(kGuid, kDestructibleType, data), nullptr) << "version " << version;
        // A refused load must also take the entity out of the server's list, or its guid would
        // still lead to a half-read light.
        EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kGuid), nullptr) << "version " << version;
    }
    // The reader leaves a light it could not read as it was.
    Light* const light = Load<Light>(kGuid, kDestructibleType, DestructibleRecord(FullPart(5)));
    ASSERT_NE(light, nullptr);
    Bytes data;
    tools::LightRecordWriter::DestructibleLight(data, FullPart(5, {1.0f, 2.0f, 3.0f}));
    // The buffer is whole, but the reader is told it is four bytes shorter, so 56 of the 60 bytes
    // of a version 5 part are readable. The new colour lies within them.
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size() - 4));
    EXPECT_FALSE(light->Tavik_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(reader));
    EXPECT_TRUE(reader.IsInError());
    // Still the 40 from the first load, not the 1 of the short part: values may reach the light
    // once the entire part has been read, not field by field.
    EXPECT_FLOAT_EQ(light->GetColour()[0], 40.0f);
}

TEST_F(LightWorld, ADestructibleLightIsADamageableInactiveBodyWithoutCollisionsWhenItHasNoModel) {
    // A body part of a version the physical object does not know leaves the light as constructed.
    Light* const light = Load<Light>(kGuid, kDestructibleType, DestructibleRecord(FullPart(5), {.version = 0}));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetClassification(), 9);
    EXPECT_TRUE(light->IsDamageable());
    // The light is registered in its own class's list, besides the server entity list that the
    // test above looks in.
    EXPECT_EQ(Light::s_xList.FindObject(kGuid), light);
    ASSERT_NE(light->GetDynamicObject(), nullptr);
    EXPECT_TRUE(light->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));

    // No shape and no skin: the light part turns the body's collisions off.
    light->SetPhysicalObjectFlags(0);
    Bytes data;
    tools::LightRecordWriter::DestructibleLight(data, FullPart(5));
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(light->Tavik_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(reader));
    EXPECT_NE(light->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_NO_COLLISIONS, 0u);
    // With a shape they are on.
    light->SetShapeHash(0x5A5A0001u);
    // The first reader has used up its bytes, so a second one starts over on the same data. The
    // read before has set the no-collisions bit, so this also shows that the reader clears it and
    // doesn't just set it.
    Tavik_DataReader again(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(light->Tavik_ServerEntity_DestructibleLight::InitialiseFromChunkBuffer(again));
    EXPECT_EQ(light->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_NO_COLLISIONS, 0u);
}

// ---- Saved forms -------------------------------------------------------------------------------------------

TEST_F(LightWorld, TheChunkBufferRebuildsTheSameLight) {
    // Starts from version 3, which has no corona fields. Corona size and texture in the saved form
    // can therefore come from the setters alone.
    Light* const light = Load<Light>(kGuid, kDestructibleType, DestructibleRecord(FullPart(3)));
    ASSERT_NE(light, nullptr);
    light->SetColour(1.0f, 0.5f, 0.25f);  // would be scaled if it were read as an old unit colour
    light->SetCoronaSize(3.0f);
    light->SetCoronaTextureHash(0x12345678u);
    light->SetLightFlags(0x50000000u);
    // Version 4, colour 12, range 4, brightness 4, box 24, corona size 4, corona texture 4 and
    // flags 4 make 60 bytes.
    EXPECT_EQ(light->Tavik_ServerEntity_DestructibleLight::GetChunkBufferSize(), 60u);

    Bytes data(light->GetChunkBufferSize());
    Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(light->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.BytesLeft(), 0u);
    // The version is a four-byte word with its highest byte first, so the 5 sits in the fourth
    // byte.
    EXPECT_EQ(data[3], 5) << "written as version 5";

    // Loaded under the next guid, because the original is still in the world.
    Light* const rebuilt = Load<Light>(kGuid + 1, kDestructibleType, data);
    ASSERT_NE(rebuilt, nullptr);
    // Range, brightness and box come from the part that was loaded, the rest from the setters. The
    // colour has no component above one and still comes back unscaled, which a version 1 or 2
    // record would not allow.
    ExpectLight(*rebuilt, {{1.0f, 0.5f, 0.25f}, 6.5f, 2.0f, kBox, 3.0f, 0x12345678u, 0x50000000u});
}

TEST_F(LightWorld, TheStreamRecordIsOneTheLevelDataReaderReadsBack) {
    Light* const light = Load<Light>(kGuid, kDestructibleType, DestructibleRecord(FullPart(5)));
    ASSERT_NE(light, nullptr);
    // Larger than needed; the stream position after writing tells how much to keep.
    Bytes data(256);
    Tavik_Chunk_Memory_Stream stream(data.data(), static_cast<uint32_t>(data.size()), false, false);
    ASSERT_TRUE(light->Tavik_ServerEntity_DestructibleLight::WriteToChunkStream(stream));
    data.resize(stream.GetPosition());
    ASSERT_EQ(data.size(), 60u);
    // The qualified call has written the light's own 60 bytes, so a body's part is appended to
    // make a record that Load can read to its end.
    PhysicalPart(data);

    Light* const rebuilt = Load<Light>(kGuid + 1, kDestructibleType, data);
    ASSERT_NE(rebuilt, nullptr);
    ExpectLight(*rebuilt, {{40.0f, 80.0f, 120.0f}, 6.5f, 2.0f, kBox, 1.25f, 0xC0C0A000u, 0xF0000000u});
}

// ---- Updates -----------------------------------------------------------------------------------------------

// Catches the light's updates on their way to the client halves.
class DestructibleLightUpdates : public LightWorld {
protected:
    // Installs a hook that copies client update messages and ignores other ids. Tests then read
    // s_xCaught for the header fields and s_xCaughtData for the payload.
    void SetUp() override {
        LightWorld::SetUp();
        entity_test::ClientCreateHook() = [](const Tavik_Message* message) {
            if (message->m_usID == Light::kMessageClientUpdate) {
                s_xCaught.push_back(*message);
                // The copied message still points at the sender's buffer, so the payload is copied
                // here, while that pointer can be read.
                s_xCaughtData.emplace_back(message->m_pData, message->m_pData + message->m_uSize);
            }
            return false;
        };
        // The vectors are static, since the hook captures nothing, and so outlive a single test.
        // Without this a test would also count the updates of the one before.
        s_xCaught.clear();
        s_xCaughtData.clear();
    }
    static inline std::vector<Tavik_Message> s_xCaught;
    static inline std::vector<Bytes> s_xCaughtData;
};

TEST_F(DestructibleLightUpdates, CarryTheBodyAndEveryLightValue) {
    Light* const light = Load<Light>(kGuid, kDestructibleType, DestructibleRecord(FullPart(5)));
    ASSERT_NE(light, nullptr);
    // Health and position differ from what was loaded, so the update must be built from the
    // light's present state.
    light->SetHealth(40.0f);
    light->SetPosition({1.0f, -2.0f, 3.0f});
    light->MakeClientUpdateMessage();

    ASSERT_EQ(s_xCaught.size(), 1u);
    const Tavik_Message& message = s_xCaught[0];
    EXPECT_EQ(message.m_uSize, 120u);
    EXPECT_EQ(message.m_usClassification, 9);
    EXPECT_EQ(message.m_uSource, kGuid);
    EXPECT_EQ(message.m_uFlags & Tavik_Message::kFlagReliable, 0u);
    Update update;
    Tavik_DataReader reader(s_xCaughtData[0].data(), static_cast<uint32_t>(s_xCaughtData[0].size()));
    ASSERT_TRUE(update.Read(reader));
    EXPECT_FLOAT_EQ(update.m_xPhysical.m_fHealth, 40.0f);
    EXPECT_FLOAT_EQ(update.m_xPhysical.m_xPosition.y, -2.0f);
    EXPECT_FLOAT_EQ(update.m_fRange, 6.5f);
    EXPECT_FLOAT_EQ(update.m_afColour[2], 120.0f);
    EXPECT_FLOAT_EQ(update.m_fBrightness, 2.0f);
    EXPECT_EQ(update.m_xPhotonBox, kBox);
    EXPECT_FLOAT_EQ(update.m_fCoronaSize, 1.25f);
    EXPECT_EQ(update.m_uCoronaTextureHash, 0xC0C0A000u);
    // The update carries the top byte of the flag word: 0xF0000000 shifted down by 24 bits gives
    // 0xF0.
    EXPECT_EQ(update.m_ucLightFlags, 0xF0);
    EXPECT_EQ(update.m_ucAdvancedFlags, 0) << "only the advanced light fills byte 117";
}

TEST_F(DestructibleLightUpdates, AreReliableExactlyWhenTheHealthIsZero) {
    Light* const light = Load<Light>(kGuid, kDestructibleType, DestructibleRecord(FullPart(5)));
    ASSERT_NE(light, nullptr);
    // The order matches expectedReliable below. Negative zero compares equal to zero and so is
    // reliable, while -5 and 0.001 are not: the test is for equality, not for zero or less.
    for (float health : {10.0f, 0.0f, -0.0f, -5.0f, 0.001f}) {
        light->SetHealth(health);
        light->MakeClientUpdateMessage();
    }
    // Fatal on purpose, because the loop below indexes an array of five by the number of caught
    // updates.
    ASSERT_EQ(s_xCaught.size(), 5u) << "a destructible light sends whenever it is asked";
    const bool expectedReliable[] = {false, true, true, false, false};
    for (size_t index = 0; index < s_xCaught.size(); ++index) {
        EXPECT_EQ((s_xCaught[index].m_uFlags & Tavik_Message::kFlagReliable) != 0, expectedReliable[index])
            << "update " << index;
    }
}

TEST_F(LightWorld, TheDestructibleLightHandlesNoMessageOfItsOwn) {
    Light* const light = Load<Light>(kGuid, kDestructibleType, DestructibleRecord(FullPart(5)));
    ASSERT_NE(light, nullptr);
    Tavik_Message message;
    for (uint16_t id : {2, 3, 4, 84, 87}) {
        message.m_usID = id;
        // Qualified, so that the answer is that of this class's handler and not of an override.
        EXPECT_FALSE(light->Tavik_ServerEntity_DestructibleLight::HandleMessage(&message)) << id;
    }
}

}  // namespace
}  // namespace Tavik_ServerEntity_DestructibleLight_test_scope
}  // namespace light_test
