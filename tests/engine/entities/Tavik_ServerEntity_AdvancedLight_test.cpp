// The server half of an advanced light: its part of the level data by version (old colours, the active
// bit of version 2, no marker before version 4), the saved forms, the switch by messages 3 and 4 as the
// update's byte 117 carries it, the create record sent to the machine that asks, and the body following
// its parent's position (turned by the parent's orientation when flagged).
#include "engine/entities/Tavik_ServerEntity_AdvancedLight.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/entities/Tavik_LightTestSupport.h"

namespace light_test {
namespace Tavik_ServerEntity_AdvancedLight_test_scope {
namespace {

using Light = Tavik_ServerEntity_AdvancedLight;

constexpr uint32_t kGuid = 6300;
// The parent the test part names. Only the parent-following fixture puts an entity behind this
// GUID; elsewhere it is just a value to carry through.
constexpr uint32_t kParentGuid = 6390;

// A part with every field filled in. The timing values all differ, so two fields read in the wrong
// order show up. The first colour stays within 1.0 while the second passes it, which separates the
// scaling rules, and the low four bits of the flags are ones the light is expected to drop.
tools::AdvancedLightPart FullPart(uint32_t version) {
    return {.version = version,
            .offTimeMin = 0.1f,
            .offTimeMax = 0.2f,
            .onTimeMin = 0.3f,
            .onTimeMax = 0.4f,
            .firstColour = {1.0f, 0.5f, 0.0f},
            .secondColour = {2.0f, 1.0f, 0.0f},
            .colourFadeToFirst = {1.5f, 2.5f},
            .colourFadeToSecond = {3.5f, 4.5f},
            .colourHoldAtSecond = {5.5f, 6.5f},
            .colourHoldAtFirst = {7.5f, 8.5f},
            .firstRange = 3.0f,
            .secondRange = 9.0f,
            .rangeFadeToSecond = {0.25f, 0.5f},
            .rangeFadeToFirst = {0.75f, 1.25f},
            .rangeHoldAtFirst = {1.75f, 2.25f},
            .rangeHoldAtSecond = {2.75f, 3.25f},
            .advancedFlags = 0x4000000Fu,
            .parentGuid = kParentGuid,
            .offset = {1.0f, 2.0f, 3.0f},
            .parentMarkerHash = 0x4D4B0001u};
}

// What the light should hold after loading FullPart in the given version. These are the converted
// values, not the ones in the record.
struct VersionRow {
    const char* name;
    uint32_t version;
    std::array<float, 3> firstColour;
    std::array<float, 3> secondColour;
    uint32_t flags;
    uint32_t parent;
    uint32_t marker;
};
void PrintTo(const VersionRow& row, std::ostream* out) { *out << row.name; }

class AdvancedLightVersions : public LightWorld, public testing::WithParamInterface<VersionRow> {};

TEST_P(AdvancedLightVersions, ReadWhatTheirVersionHoldsThenTheDestructiblePart) {
    const VersionRow& row = GetParam();
    // The range of 4.5 belongs to the destructible part. Reading it correctly shows that the
    // advanced part ended at the right byte for its version.
    Light* const light = Load<Light>(kGuid, kAdvancedType, AdvancedRecord(FullPart(row.version), {.range = 4.5f}));
    ASSERT_NE(light, nullptr);
    const Tavik_AdvancedLight_Settings& settings = light->GetSettings();
    for (int component = 0; component < 3; ++component) {
        EXPECT_FLOAT_EQ(settings.m_afFirstColour[component], row.firstColour[component]) << component;
        EXPECT_FLOAT_EQ(settings.m_afSecondColour[component], row.secondColour[component]) << component;
    }
    EXPECT_EQ(light->GetAdvancedFlags(), row.flags);
    EXPECT_EQ(light->GetParentGuid(), row.parent);
    EXPECT_EQ(light->GetParentMarkerHash(), row.marker);
    EXPECT_FLOAT_EQ(light->GetRange(), 4.5f) << "the destructible part follows at once";
    EXPECT_FLOAT_EQ(light->GetHealth(), 25.0f) << "then the body's";
    // The table has no column for this. A row without a parent is one with an unknown version,
    // where the light keeps its defaults: -1 for the times and a zero offset.
    const bool known = row.parent != Tavik_Entity::kGuidNone;
    EXPECT_FLOAT_EQ(settings.m_fOnTimeMax, known ? 0.4f : -1.0f);
    EXPECT_FLOAT_EQ(settings.m_fRangeHoldAtSecondB, known ? 3.25f : -1.0f);
    EXPECT_FLOAT_EQ(light->GetOffset().z, known ? 3.0f : 0.0f);
}

// In versions 3 and 4 the first colour becomes 1.0 * 255 = 255 and 0.5 * 255 = 127.5, while the
// second stays, since 2.0 passes 1.0. Version 2 scales regardless, so 2.0 turns into 510. The
// flags 0x4000000F lose their low bits, and version 2 adds 0x10000000 for active. An unknown
// version is not refused; the light loads with default settings.
INSTANTIATE_TEST_SUITE_P(
    Table, AdvancedLightVersions,
    testing::Values(
        // A colour none of whose components passes 1.0 is an old unit colour.
        VersionRow{"Version4", 4, {255.0f, 127.5f, 0.0f}, {2.0f, 1.0f, 0.0f}, 0x40000000u, kParentGuid, 0x4D4B0001u},
        VersionRow{"Version3HasNoMarker", 3, {255.0f, 127.5f, 0.0f}, {2.0f, 1.0f, 0.0f}, 0x40000000u, kParentGuid, 0},
        VersionRow{"Version2ScalesBothColoursAndIsActive", 2, {255.0f, 127.5f, 0.0f}, {510.0f, 255.0f, 0.0f},
                   0x50000000u, kParentGuid, 0},
        VersionRow{"Version1IsUnknown", 1, {0.0f, 0.0f, 0.0f}, {255.0f, 255.0f, 255.0f}, 0xF0000000u,
                   Tavik_Entity::kGuidNone, 0},
        VersionRow{"Version5IsUnknown", 5, {0.0f, 0.0f, 0.0f}, {255.0f, 255.0f, 255.0f}, 0xF0000000u,
                   Tavik_Entity::kGuidNone, 0}),
    [](const testing::TestParamInfo<VersionRow>& info) { return std::string(info.param.name); });

TEST_F(LightWorld, AnAdvancedPartCutShortIsRefused) {
    for (uint32_t version : {2u, 3u, 4u}) {
        Bytes data;
        tools::LightRecordWriter::AdvancedLight(data, FullPart(version));
        // Two bytes off the end leave the last word of the part half present, whichever version
        // wrote it.
        data.resize(data.size() - 2);
        EXPECT_EQ(Load<Light>(kGuid, kAdvancedType, data), nullptr) << "version " << version;
    }
}

// The level part FullPart(4) made, as a light saves it: with the colours it keeps, scaled to 0-255, and
// only the flags it knows.
Bytes SavedAdvancedPart(const Light& light) {
    // Starts from the part that was loaded and replaces only the fields the light converts, the
    // flags and the two colours. Everything else has to be saved exactly as it was read.
    tools::AdvancedLightPart part = FullPart(4);
    part.advancedFlags = light.GetAdvancedFlags();
    for (size_t index = 0; index < 3; ++index) {
        part.firstColour[index] = light.GetSettings().m_afFirstColour[index];
        part.secondColour[index] = light.GetSettings().m_afSecondColour[index];
    }
    Bytes bytes;
    tools::LightRecordWriter::AdvancedLight(bytes, part);
    return bytes;
}

TEST_F(LightWorld, TheAdvancedChunkBufferIsBothPartsAndRebuildsTheLight) {
    Light* const light = Load<Light>(kGuid, kAdvancedType, AdvancedRecord(FullPart(4), {.range = 4.5f}));
    ASSERT_NE(light, nullptr);
    // The qualified name turns virtual dispatch off, so this is the size as this class counts it:
    // 140 bytes of its own and 60 for the destructible part.
    EXPECT_EQ(light->Tavik_ServerEntity_AdvancedLight::GetChunkBufferSize(), 200u);
    Bytes data(light->GetChunkBufferSize());
    Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(light->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.BytesLeft(), 0u);
    // Words are stored with the highest byte first, so the version number shows in the fourth
    // byte. The same holds for byte 143, which is 140 + 3.
    EXPECT_EQ(data[3], 4);
    EXPECT_EQ(data[143], 5) << "the destructible part follows the advanced part's 140 bytes";
    const Bytes advancedPart = SavedAdvancedPart(*light);
    ASSERT_EQ(advancedPart.size(), 140u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 140), advancedPart) << "the advanced part in the level layout";

    // Loaded under the next GUID because the first light still exists.
    Light* const rebuilt = Load<Light>(kGuid + 1, kAdvancedType, data);
    ASSERT_NE(rebuilt, nullptr);
    const Tavik_AdvancedLight_Settings& settings = rebuilt->GetSettings();
    // The saved 255 passes 1.0, so the reader takes it as already scaled. Were it multiplied
    // again, each save and load would brighten the light.
    EXPECT_FLOAT_EQ(settings.m_afFirstColour[0], 255.0f);
    EXPECT_FLOAT_EQ(settings.m_fColourHoldAtFirstB, 8.5f);
    EXPECT_FLOAT_EQ(settings.m_fRangeFadeToFirstB, 1.25f);
    EXPECT_EQ(rebuilt->GetAdvancedFlags(), 0x40000000u);
    EXPECT_EQ(rebuilt->GetParentGuid(), kParentGuid);
    EXPECT_EQ(rebuilt->GetParentMarkerHash(), 0x4D4B0001u);
    EXPECT_FLOAT_EQ(rebuilt->GetOffset().y, 2.0f);
    EXPECT_FLOAT_EQ(rebuilt->GetRange(), 4.5f);
}

TEST_F(LightWorld, TheAdvancedStreamRecordIsOneTheLevelDataReaderReadsBack) {
    Light* const light = Load<Light>(kGuid, kAdvancedType, AdvancedRecord(FullPart(4), {.range = 4.5f}));
    ASSERT_NE(light, nullptr);
    // Larger than needed; the write position afterwards tells how much was really written, and the
    // vector is cut to that before the sizes are compared.
    Bytes data(512);
    Tavik_Chunk_Memory_Stream stream(data.data(), static_cast<uint32_t>(data.size()), false, false);
    ASSERT_TRUE(light->Tavik_ServerEntity_AdvancedLight::WriteToChunkStream(stream));
    data.resize(stream.GetPosition());
    ASSERT_EQ(data.size(), 200u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 140), SavedAdvancedPart(*light))
        << "the stream holds the chunk buffer's bytes";
    // The qualified write above stops after the destructible part, so the physical part is added
    // by hand before the record goes through the loader.
    PhysicalPart(data);
    Light* const rebuilt = Load<Light>(kGuid + 1, kAdvancedType, data);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FLOAT_EQ(rebuilt->GetSettings().m_fOffTimeMin, 0.1f);
    EXPECT_EQ(rebuilt->GetParentMarkerHash(), 0x4D4B0001u);
    EXPECT_FLOAT_EQ(rebuilt->GetRange(), 4.5f);
}

// ---- Messages ------------------------------------------------------------------------------------------------

class AdvancedLightMessages : public LightWorld {
protected:
    void SetUp() override {
        LightWorld::SetUp();
        // Updates are caught on their way to the client halves; create records still make the light.
        entity_test::ClientCreateHook() = [](const Tavik_Message* message) {
            // The copied message still points at the sender's data, so the payload bytes are
            // copied into a vector of their own and stay readable after the send has finished.
            s_xCaught.push_back(*message);
            s_xCaughtData.emplace_back(message->m_pData, message->m_pData + message->m_uSize);
            return false;
        };
        // The lists are static because the capture-free hook has to reach them, so they would
        // otherwise carry messages over from the test before.
        s_xCaught.clear();
        s_xCaughtData.clear();
        // Loaded after the hook is in place. The tests rely on loading itself sending nothing that
        // the hook would catch.
        m_pxLight = Load<Light>(kGuid, kAdvancedType, AdvancedRecord(FullPart(4)));
        ASSERT_NE(m_pxLight, nullptr);
    }
    // Sends a message without payload through the network layer instead of calling HandleMessage,
    // so the delivery to the light by its GUID is tested as well. The source matters only where
    // the light answers the sender.
    static void Tell(uint16_t id, uint32_t source = 1000) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
        ASSERT_NE(message, nullptr);
        message->m_uDestination = kGuid;
        message->m_uSource = source;
        Tavik_Network::Send(message, true, false);
    }
    // Asks the light for one update and returns byte 117 of its payload. A payload too short for
    // that gives 0xFF, which matches neither of the two values the test expects, 0x00 and 0x80.
    static uint8_t ActiveByteOfNextUpdate(Light& light) {
        const size_t before = s_xCaught.size();
        light.MakeClientUpdateMessage();
        EXPECT_EQ(s_xCaught.size(), before + 1);
        EXPECT_EQ(s_xCaught.back().m_usClassification, 17);
        EXPECT_EQ(s_xCaught.back().m_uSize, 120u);
        return s_xCaughtData.back().size() > 117 ? s_xCaughtData.back()[117] : 0xFF;
    }

    Light* m_pxLight = nullptr;
    // Entry n here and entry n of the data list below belong to the same message.
    static inline std::vector<Tavik_Message> s_xCaught;
    static inline std::vector<Bytes> s_xCaughtData;
};

// The record's flags are 0x4000000F, without the active bit 0x10000000, so the light starts
// switched off. Message 3 sets the bit and 4 clears it, and the update shows the state as 0x80 or
// 0x00. At the end the flags are back at 0x40000000, so switching touched no other bit.
TEST_F(AdvancedLightMessages, ActivateAndDeactivateSwitchTheActiveByte) {
    EXPECT_FALSE(m_pxLight->IsActive()) << "the record's word has no active bit";
    EXPECT_EQ(ActiveByteOfNextUpdate(*m_pxLight), 0x00);
    Tell(3);
    EXPECT_TRUE(m_pxLight->IsActive());
    EXPECT_EQ(ActiveByteOfNextUpdate(*m_pxLight), 0x80);
    Tell(4);
    EXPECT_FALSE(m_pxLight->IsActive());
    EXPECT_EQ(ActiveByteOfNextUpdate(*m_pxLight), 0x00);
    EXPECT_EQ(m_pxLight->GetAdvancedFlags(), 0x40000000u) << "the other flags stay";
}

TEST_F(AdvancedLightMessages, AskingForTheLightSendsTheCreateRecordToThatMachine) {
    // The request carries a player's GUID as its source in place of the default, since the answer
    // goes to the machine that asked.
    Tell(87, Tavik_Network::kFirstPlayerGuid);
    ASSERT_EQ(s_xCaught.size(), 1u);
    const Tavik_Message& message = s_xCaught[0];
    EXPECT_EQ(message.m_usID, 113);
    EXPECT_EQ(message.m_usClassification, 17);
    EXPECT_EQ(message.m_uSource, kGuid);
    ASSERT_EQ(message.m_uSize, 256u);
    Tavik_Msg_AdvancedLightCreate record;
    Tavik_DataReader reader(s_xCaughtData[0].data(), static_cast<uint32_t>(s_xCaughtData[0].size()));
    // The payload is read back with the message's own reader, and the fields are only compared if
    // that succeeds.
    ASSERT_TRUE(record.Read(reader));
    EXPECT_FLOAT_EQ(record.m_xSettings.m_afFirstColour[0], 255.0f) << "colours on the 0 to 255 scale";
    EXPECT_FLOAT_EQ(record.m_xSettings.m_fRangeHoldAtFirstA, 1.75f);
    EXPECT_EQ(record.m_uParentGuid, kParentGuid);
    EXPECT_FLOAT_EQ(record.m_xOffset.x, 1.0f);
    EXPECT_EQ(record.m_uParentMarkerHash, 0x4D4B0001u);
    EXPECT_EQ(record.m_uAdvancedFlags, 0x40000000u);
    // The fixture gives no range for the destructible part, so 8 is the default of the test
    // record.
    EXPECT_FLOAT_EQ(record.m_xUpdate.m_fRange, 8.0f);
}

TEST_F(AdvancedLightMessages, EveryOtherMessageIsLeftToTheBases) {
    // The qualified calls reach this class's handler alone. False means it passed the message on,
    // even for ids that a base class would take.
    EXPECT_FALSE(m_pxLight->Tavik_ServerEntity_AdvancedLight::HandleMessage(nullptr));
    Tavik_Message message;
    // Messages 3, 4 and 87 are left out because the light acts on those itself.
    for (uint16_t id : {2, 5, 10, 84, 113}) {
        message.m_usID = id;
        EXPECT_FALSE(m_pxLight->Tavik_ServerEntity_AdvancedLight::HandleMessage(&message)) << id;
    }
}

// ---- Parent following -------------------------------------------------------------------------------------

class ServerParentFollowing : public LightWorld {
protected:
    void SetUp() override {
        LightWorld::SetUp();
        // The parent exists before any light is loaded, and the light refers to it only by GUID.
        m_pxParent = new ServerBody(kParentGuid);
        m_pxParent->SetPosition({10.0f, 0.0f, -4.0f});
        // A quarter turn about y: x goes to -z.
        Tavik_Matrix_3x3 turn;
        // Only the four elements that mix x and z are set. The offset is multiplied as a column,
        // so an offset along x picks up m[0][0] = 0 and m[2][0] = -1 and ends up along -z.
        turn.m[0][0] = 0.0f;
        turn.m[0][2] = 1.0f;
        turn.m[2][0] = -1.0f;
        turn.m[2][2] = 0.0f;
        m_pxParent->SetOrientation(turn);
    }
    // Loads a light with an offset of 2 along x. The flags decide whether that offset is turned,
    // and a test can name another parent to see what happens when it is not found.
    Light* LoadFollower(uint32_t flags, uint32_t parent = kParentGuid) {
        tools::AdvancedLightPart part;
        part.advancedFlags = flags;
        part.parentGuid = parent;
        part.offset = {2.0f, 0.0f, 0.0f};
        part.parentMarkerHash = 0x4D4B0001u;  // the server does not use the marker
        return Load<Light>(kGuid, kAdvancedType, AdvancedRecord(part));
    }
    ServerBody* m_pxParent = nullptr;
};

TEST_F(ServerParentFollowing, TheBodyGoesToTheParentPlusTheTurnedOffset) {
    Light* const light = LoadFollower(Light::kFlagFollowOrientation);
    ASSERT_NE(light, nullptr);
    // The light moves during Update, so the position is checked only after this call.
    light->Update();
    // The offset (2, 0, 0) turns into (0, 0, -2), and added to the parent's (10, 0, -4) that gives
    // (10, 0, -6).
    EXPECT_EQ(light->GetPosition(), Tavik_Vector_3(10.0f, 0.0f, -6.0f));
}

TEST_F(ServerParentFollowing, WithoutTheOrientationFlagTheOffsetIsNotTurned) {
    Light* const light = LoadFollower(Light::kFlagActive);
    ASSERT_NE(light, nullptr);
    light->Update();
    // The parent is still turned, but the offset is added as it stands: 10 + 2 = 12 along x.
    EXPECT_EQ(light->GetPosition(), Tavik_Vector_3(12.0f, 0.0f, -4.0f));
    // A second move shows that the position is worked out afresh from the parent in each update.
    // Adding to the light's previous place would not give (2, 1, 0).
    m_pxParent->SetPosition({0.0f, 1.0f, 0.0f});
    light->Update();
    EXPECT_EQ(light->GetPosition(), Tavik_Vector_3(2.0f, 1.0f, 0.0f));
}

TEST_F(ServerParentFollowing, AMissingDestroyedOrSelfParentLeavesTheLightWhereItIs) {
    // No entity has the GUID one past the parent's, so the lookup during the update finds nothing.
    Light* const light = LoadFollower(Light::kFlagActive, kParentGuid + 1);
    ASSERT_NE(light, nullptr);
    // A place that none of the parents below would give. The light has to stay on it through all
    // four cases.
    light->SetPosition({1.0f, 1.0f, 1.0f});
    light->Update();
    EXPECT_EQ(light->GetPosition(), Tavik_Vector_3(1.0f, 1.0f, 1.0f));

    // With this parent alive the light would jump to (12, 0, -4), so staying put is due to the
    // parent being marked destroyed before the update.
    light->SetParent(kParentGuid, {2.0f, 0.0f, 0.0f}, 0);
    m_pxParent->SetAsDestroyed();
    light->Update();
    EXPECT_EQ(light->GetPosition(), Tavik_Vector_3(1.0f, 1.0f, 1.0f));

    light->SetParent(Tavik_Entity::kGuidNone, {2.0f, 0.0f, 0.0f}, 0);
    light->Update();
    EXPECT_EQ(light->GetPosition(), Tavik_Vector_3(1.0f, 1.0f, 1.0f));

    // A light that followed itself would add its offset to its own position, going to x = 3 after
    // one update and x = 5 after two. The second call would expose such a drift.
    light->SetParent(kGuid, {2.0f, 0.0f, 0.0f}, 0);
    light->Update();
    light->Update();
    EXPECT_EQ(light->GetPosition(), Tavik_Vector_3(1.0f, 1.0f, 1.0f)) << "its own parent";
}

}  // namespace
}  // namespace Tavik_ServerEntity_AdvancedLight_test_scope
}  // namespace light_test
