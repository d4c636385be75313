// Objective marker points: records v1 to v3 (and an unknown version) through the game's factory and
// saves, the server's messages and HUD texts, the colour packed into update 84 and its replicated
// description, and the client half: made by its first update, on the radar exactly while active,
// following an entity (turned with it on request) and staying put once that entity is gone.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"
#include "game/entities/KX_ClientEntity_MarkerPoint.h"
#include "game/entities/KX_Msg_MarkerPoint_Update.h"
#include "game/entities/KX_ServerEntity_MarkerPoint.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "tests/game/entities/LevelLogicTestSupport.h"
#include "tools/lib/PeripheryPropWriter.h"

namespace {
namespace KX_MarkerPoint_test_scope {

using level_logic_test::Bytes;
using level_logic_test::Decode;
using level_logic_test::Heard;
using level_logic_test::MachineListener;
using level_logic_test::Of;
using tools::MarkerPointRecord;
using tools::PeripheryPropWriter;
using Server = KX_ServerEntity_MarkerPoint;
using Client = KX_ClientEntity_MarkerPoint;

constexpr uint32_t kMarker = 8600;
constexpr uint32_t kCarrier = 8601;

// The number, text and counter differ from each other and from zero, so a swapped or skipped field
// shows up. With followed at 999 the marker stands at its own position.
MarkerPointRecord Record(uint32_t version) {
    return {.version = version, .position = {1.0f, 2.0f, 3.0f}, .offset = {0.0f, -1.0f, 0.0f}, .followed = 999,
            .colour = {0.5f, 0.25f, 1.0f, 1.0f}, .objectiveNumber = 4, .objectiveText = 12, .counter = 7,
            .state = 1, .flags = 0x40000000u};
}

// A renderable the marker can follow.
class Carrier : public Tavik_Entity_Renderable {
public:
    // Nothing is drawn, as the tests use only the carrier's position and orientation.
    void Render() override {}
};

// Drives the server half by messages and hands its updates to the client half by hand. A change on
// the server therefore shows on the client only after a SendUpdate.
class Markers : public level_logic_test::LevelWorld {
protected:
    static Server* LoadMarker(const MarkerPointRecord& record) {
        return Load<Server>(kMarker, PeripheryPropWriter::kMarkerPointType, PeripheryPropWriter::MarkerPoint(record));
    }
    // Null until the first accepted update has made the client half.
    static Client* ClientHalf() { return Client::s_xList.FindObject(kMarker); }
    static bool OnRadar() { return KX_HUD_Radar::s_xRadarList.FindObject(kMarker) != nullptr; }
    // Returns the ids of the HUD texts in the order they were heard, checking the source,
    // reliability and size of each on the way. The listener must have existed before the messages
    // were sent.
    static std::vector<uint32_t> Texts(const MachineListener& listener) {
        std::vector<uint32_t> ids;
        for (const Heard& heard : Of(listener.m_axHeard, 0x8004)) {
            EXPECT_EQ(heard.source, kMarker);
            EXPECT_NE(heard.flags & Tavik_Message::kFlagReliable, 0u) << "HUD texts are reliable";
            EXPECT_EQ(heard.data.size(), 8u);
            ids.push_back(Decode<KX_Msg_PlayerHUDText>(heard.data).m_xValue);
        }
        return ids;
    }
    static void Counter(uint32_t word, int32_t amount, bool whole = true) {
        KX_Msg_MarkerPoint_Counter counter;
        counter.m_uWord = word;
        counter.m_iAmount = amount;
        Bytes data = physical_object_test::Encode(counter);
        // Dropping one byte leaves the first word intact, so only a size check can reject the
        // message.
        if (!whole) {
            data.pop_back();
        }
        Send(kMarker, KX_Msg_MarkerPoint_Counter::kMessageID, data);
    }
    // The client update as the server half would send it now, delivered to its twin.
    static void SendUpdate(Server& server, Bytes* sent = nullptr) {
        KX_Msg_MarkerPoint_Update update;
        // Reads the server's state at this moment, so messages that change the marker must be sent
        // first.
        server.FillUpdate(update);
        Bytes data = physical_object_test::Encode(update);
        if (sent != nullptr) {
            *sent = data;
        }
        SendUpdateBytes(data);
    }
    // Takes raw bytes and a classification so that tests can send updates the client has to
    // ignore.
    static void SendUpdateBytes(const Bytes& data, uint16_t classification = Server::kClassification) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(84, static_cast<uint32_t>(data.size()),
                                                                    classification, nullptr);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(message, nullptr);
        std::copy(data.begin(), data.end(), message->m_pData);
        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
        // The source carries the marker's guid, under which ClientHalf then finds the twin.
        message->m_uSource = kMarker;
        Tavik_Network::Send(message, true, false);
    }
};

// ---- Records ---------------------------------------------------------------------------------------------

struct RecordRow {
    const char* name;
    MarkerPointRecord record;
    uint32_t state;
    uint32_t flags;
    uint32_t objectiveNumber;
    int32_t counter;
    // Shows whether the record's colour was taken: 0.5 comes from the record, 1.0 is the default.
    float red;
};

class Records : public Markers, public testing::WithParamInterface<RecordRow> {};

TEST_P(Records, ReadThroughTheFactory) {
    const RecordRow& row = GetParam();
    Server* const marker = LoadMarker(row.record);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetState(), row.state);
    EXPECT_EQ(marker->GetFlags(), row.flags);
    EXPECT_EQ(marker->GetObjectiveNumber(), row.objectiveNumber);
    EXPECT_EQ(marker->GetCounter(), row.counter);
    EXPECT_FLOAT_EQ(marker->GetColour()[0], row.red);
}

// Version 1 keeps state and flags in one word: the top bit is the state and the bits below it,
// shifted up by one, are the flags. 0xA0000000 gives state 1 and flags 0x40000000; 0x60000000
// gives state 0 and flags 0xC0000000.
MarkerPointRecord VersionOne(uint32_t packed) {
    MarkerPointRecord record = Record(1);
    record.state = packed;
    return record;
}

// Fields that a version lacks read as 0: the counter in version 2, and the objective number as
// well in version 1. An unknown version still makes a marker, but one with default values, so its
// red is 1.0 and not the record's 0.5.
INSTANTIATE_TEST_SUITE_P(
    Markers, Records,
    testing::Values(RecordRow{"Version3", Record(3), 1, 0x40000000u, 4, 7, 0.5f},
                    RecordRow{"Version2HasNoCounter", Record(2), 1, 0x40000000u, 4, 0, 0.5f},
                    RecordRow{"Version1ActiveTurning", VersionOne(0xC0000000u), 1, 0x80000000u, 0, 0, 0.5f},
                    RecordRow{"Version1ActiveOwnColour", VersionOne(0xA0000000u), 1, 0x40000000u, 0, 0, 0.5f},
                    RecordRow{"Version1Inactive", VersionOne(0x60000000u), 0, 0xC0000000u, 0, 0, 0.5f},
                    RecordRow{"Version4KeepsTheDefaults", Record(4), 0, 0, 0, 0, 1.0f}),
    [](const testing::TestParamInfo<RecordRow>& info) { return std::string(info.param.name); });

TEST_F(Markers, AVersionTwoRecordIsSixtyFourBytesAndTheSaveIsVersionThree) {
    const Bytes v2 = PeripheryPropWriter::MarkerPoint(Record(2));
    ASSERT_EQ(v2.size(), 64u);
    Bytes data = v2;
    // The 16 extra bytes let a loader that wrongly reads a counter succeed, so the mistake shows
    // as a position past 64 and a counter that isn't 0.
    data.resize(80, 0xAB);
    // Built directly and not through the factory, so that the test keeps the reader and can see
    // where it stopped.
    Server marker(Tavik_Entity::kGuidNone);
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(marker.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.GetPosition(), 64u);
    EXPECT_EQ(marker.GetCounter(), 0);

    Server* const loaded = LoadMarker(Record(3));
    ASSERT_NE(loaded, nullptr);
    // The buffer has the size the marker asks for and is filled with 0xEE, so a byte the save
    // leaves out differs from the expected record.
    Bytes saved(loaded->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(loaded->FillInChunkBuffer(writer));
    const Bytes expected = PeripheryPropWriter::MarkerPoint(Record(3));
    // Must be fatal, because the loop below indexes both buffers by the size of one.
    ASSERT_EQ(saved.size(), expected.size());
    for (size_t index = 0; index < saved.size(); ++index) {
        EXPECT_EQ(saved[index], expected[index]) << "byte " << index;
    }

    // A short record makes nothing.
    Bytes cut = PeripheryPropWriter::MarkerPoint(Record(3));
    // One byte short of a version 3 record.
    cut.pop_back();
    // Uses the next guid because the marker loaded above still holds kMarker.
    EXPECT_EQ(Load<Server>(kMarker + 1, PeripheryPropWriter::kMarkerPointType, cut), nullptr);
}

// ---- Server messages -------------------------------------------------------------------------------------

TEST_F(Markers, ActivationAndCompletionEachAnnounceTheirText) {
    // Made before the first message so that no text is missed.
    MachineListener listener;
    MarkerPointRecord record = Record(3);
    // Starts inactive so that the first 3 is a real change from state 0 to 1.
    record.state = 0;
    Server* const marker = LoadMarker(record);
    ASSERT_NE(marker, nullptr);

    Send(kMarker, 4);
    EXPECT_EQ(marker->GetState(), 0u) << "4 changes nothing";
    Send(kMarker, 3);
    EXPECT_EQ(marker->GetState(), 1u);
    Send(kMarker, 3);
    Send(kMarker, 0x801A);
    EXPECT_EQ(marker->GetState(), 2u);
    // Sent to a completed marker: neither the state nor the list of texts may change.
    Send(kMarker, 3);
    EXPECT_EQ(marker->GetState(), 2u) << "3 never leaves a completed marker";
    // In order: 870 for each of the two activations, then 869 for the completion.
    EXPECT_EQ(Texts(listener), (std::vector<uint32_t>{870, 870, 869})) << "repeats repeat; 3 on complete is silent";
}

TEST_F(Markers, CompletingANeverActivatedMarkerCompletesItAtOnce) {
    MachineListener listener;
    MarkerPointRecord record = Record(3);
    record.state = 0;
    Server* const marker = LoadMarker(record);
    ASSERT_NE(marker, nullptr);
    Send(kMarker, 0x801A);
    EXPECT_EQ(marker->GetState(), 2u);
    // Only the completion text: skipping the active state must not announce an activation
    // afterwards.
    EXPECT_EQ(Texts(listener), (std::vector<uint32_t>{869}));

    // This first update makes the client half with the marker already complete, so the twin has to
    // cope with never having been active.
    SendUpdate(*marker);
    Client* const twin = ClientHalf();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetState(), 2u);
    EXPECT_FALSE(OnRadar()) << "a completed marker is never on the radar";
}

TEST_F(Markers, TheCounterCountsOnlyWholeMessagesWhoseFirstWordIsZero) {
    Server* const marker = LoadMarker(Record(3));
    ASSERT_NE(marker, nullptr);
    Counter(0, 5);
    // The record's 7 plus 5.
    EXPECT_EQ(marker->GetCounter(), 12);
    // The same amount with a first word of 1 must be ignored.
    Counter(1, 5);
    EXPECT_EQ(marker->GetCounter(), 12);
    Counter(0, 5, false);
    EXPECT_EQ(marker->GetCounter(), 12) << "a short 0x8026 is no data";
    Counter(0, -20);
    // The amount is signed and the result isn't held at zero: 12 - 20 = -8.
    EXPECT_EQ(marker->GetCounter(), -8);
}

// ---- Update 84 -------------------------------------------------------------------------------------------

TEST_F(Markers, ColoursPackAlphaRedGreenBlueHeldToABytePerComponent) {
    struct Row {
        const char* name;
        // In the order red, green, blue, alpha, whereas the packed word has alpha in its top byte.
        float colour[4];
        uint32_t packed;
    };
    // Components are scaled by 255 and rounded, so 0.5 gives 127.5 and then 128, or 0x80. They are
    // held to the range first: 1.1 would give 280.5, which doesn't fit a byte and could spill into
    // the neighbouring component.
    const Row rows[] = {{"Default", {1.0f, 1.0f, 0.0f, 1.0f}, 0xFFFFFF00u},
                        {"Half", {0.5f, 0.5f, 0.5f, 0.5f}, 0x80808080u},
                        {"AboveOneHeld", {1.1f, 0.0f, 0.0f, 1.0f}, 0xFFFF0000u},
                        {"BelowZeroHeld", {-0.2f, 0.0f, 1.0f, 1.0f}, 0xFF0000FFu}};
    for (const Row& row : rows) {
        EXPECT_EQ(KX_Msg_MarkerPoint_Update::PackColour(row.colour), row.packed) << row.name;
    }
}

// The colour is the level record's: any float may stand there, and one past an integer's range or NaN
// must still pack to a byte (NaN to 0) with its neighbours untouched.
TEST_F(Markers, ARecordsColourBeyondAnyIntegerOrNaNPacksHeldToAByte) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        std::array<float, 4> colour;
        uint32_t packed;
    };
    // Converting NaN or a float beyond the integer's range to an integer is undefined in C++, so
    // the value has to be held before the conversion. In the last row 254.6 must round up to 255;
    // cutting the fraction off would give 0xFE.
    const Row rows[] = {{"HugeRed", {1e20f, 0.0f, 0.0f, 0.0f}, 0x00FF0000u},
                        {"HugeNegativeAlpha", {0.0f, 0.0f, 1.0f, -1e20f}, 0x000000FFu},
                        {"NaNGreenBesideWhite", {1.0f, nan, 1.0f, 1.0f}, 0xFFFF00FFu},
                        {"Infinities", {infinity, -infinity, infinity, 0.5f}, 0x80FF00FFu},
                        {"JustUnderTheTopRoundsUp", {254.6f / 255.0f, 0.0f, 0.0f, 1.0f}, 0xFFFF0000u}};
    // Each marker stays loaded while the next one is made, so each row takes a new guid.
    uint32_t guid = kMarker + 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MarkerPointRecord record = Record(3);
        record.colour = row.colour;
        Server* const marker =
            Load<Server>(guid++, PeripheryPropWriter::kMarkerPointType, PeripheryPropWriter::MarkerPoint(record));
        ASSERT_NE(marker, nullptr);
        KX_Msg_MarkerPoint_Update update;
        // Goes by way of the record and the update, not PackColour alone, which shows that the
        // loader passes such floats on unchanged.
        marker->FillUpdate(update);
        EXPECT_EQ(update.m_uPackedColour, row.packed);
    }
}

TEST_F(Markers, TheUpdateIsFiftyTwoBytesAndItsDescriptionLeavesTheCounterOut) {
    EXPECT_EQ(Tavik_FieldList::GetSize(KX_Msg_MarkerPoint_Update{}), 52u);
    // The description can be found only after it has been registered for this message and
    // classification.
    ASSERT_TRUE(KX_Msg_MarkerPoint_Update::RegisterFields(84, 0x8006));
    const Tavik_NetMsg* const description = Tavik_NetMsg::Find(84, 0x8006);
    ASSERT_NE(description, nullptr);
    ASSERT_EQ(description->GetNumFields(), 10);
    // The step from 36 to 44 is where the counter is left out. It still takes up four of the 52
    // bytes, so a whole update carries it although the description does not.
    const uint8_t offsets[] = {0, 12, 24, 28, 32, 36, 44, 48, 49, 50};
    for (uint32_t field = 0; field < 10; ++field) {
        EXPECT_EQ(description->GetField(field).m_ucOffset, offsets[field]) << field;
    }
    EXPECT_EQ(description->GetField(0).m_ucType, TAVIK_NETMSG_FIELD_COMPRESSED_POSITION);
    EXPECT_EQ(description->GetField(9).m_ucPackedBits, 1);
}

// ---- Client half -----------------------------------------------------------------------------------------

TEST_F(Markers, TheClientTakesTheUpdateAndIsOnTheRadarExactlyWhileActive) {
    // Starts inactive so that the client half exists before it first belongs on the radar.
    MarkerPointRecord record = Record(3);
    record.state = 0;
    record.flags = 0xE0000000u;
    Server* const marker = LoadMarker(record);
    ASSERT_NE(marker, nullptr);
    Bytes sent;
    // The bytes of this first update, with state 0, are kept to be replayed at the end of the
    // test.
    SendUpdate(*marker, &sent);
    ASSERT_EQ(sent.size(), 52u);
    Client* const twin = ClientHalf();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetCurrentPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(twin->GetObjectiveNumber(), 4u);
    EXPECT_EQ(twin->GetObjectiveTextNumber(), 12u);
    EXPECT_EQ(twin->GetCounter(), 7);
    EXPECT_EQ(twin->GetFlags(), 0xE0000000u);
    // The colour has been through one byte per component: 0.5 comes back as 128/255, and 0.25 as
    // 64/255 because 63.75 rounds up.
    EXPECT_NEAR(twin->GetColour()[0], 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(twin->GetColour()[1], 64.0f / 255.0f, 1e-6f);
    EXPECT_FALSE(OnRadar());

    // Changes the server half only; the radar follows with the next update.
    Send(kMarker, 3);
    SendUpdate(*marker);
    EXPECT_TRUE(OnRadar());
    // A repeated update in the same state must not add the marker again.
    SendUpdate(*marker);
    EXPECT_TRUE(OnRadar()) << "listed once";
    Send(kMarker, 0x801A);
    SendUpdate(*marker);
    // One removal has to be enough, so this would also fail if the repeated update had listed the
    // marker twice.
    EXPECT_FALSE(OnRadar());

    // A short update or one of another classification changes nothing.
    Bytes cut = sent;
    cut.pop_back();
    // The replayed bytes hold state 0, so accepting either this cut copy or the next one with a
    // foreign classification would take the twin out of state 2.
    SendUpdateBytes(cut);
    SendUpdateBytes(sent, 7);
    EXPECT_EQ(twin->GetState(), 2u);
}

TEST_F(Markers, AFollowingMarkerRidesItsEntityAndStaysWhenItGoes) {
    // The next client entity made takes its guid from here, which gives the carrier the guid that
    // the record follows. It is reset right after so that later entities don't claim it too.
    Tavik_Entity_System::NextClientGuid = kCarrier;
    auto* const carrier = new Carrier();
    Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
    // A quarter turn about y: the offset along x becomes one along -z.
    const Tavik_Matrix_3x3 turned(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    carrier->TeleportTo({10.0f, 0.0f, 0.0f}, turned);

    MarkerPointRecord record = Record(3);
    record.followed = kCarrier;
    record.offset = {2.0f, 0.0f, 0.0f};
    // Without the turn flag the offset is added along the world's axes, whatever the carrier's
    // orientation.
    record.flags = 0;
    Server* const marker = LoadMarker(record);
    ASSERT_NE(marker, nullptr);
    SendUpdate(*marker);
    Client* const twin = ClientHalf();
    ASSERT_NE(twin, nullptr);
    EXPECT_NE(twin->GetCurrentPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f)) << "a follower ignores the position";
    // The place is worked out in Update, so the twin moves only now: 10 + 2 = 12 along x, despite
    // the carrier's quarter turn.
    twin->Update();
    EXPECT_EQ(twin->GetCurrentPosition(), Tavik_Vector_3(12.0f, 0.0f, 0.0f));

    record.flags = Server::FLAG_TURN_WITH_ENTITY;
    // Frees kMarker for the second server half. The client half is a separate entity and lives on,
    // so the same twin takes the new flags.
    delete marker;
    Server* const turning = LoadMarker(record);
    ASSERT_NE(turning, nullptr);
    SendUpdate(*turning);
    twin->Update();
    // The offset (2, 0, 0) turns into (0, 0, -2), so the marker belongs at (10, 0, -2).
    const Tavik_Vector_3 expected = Tavik_Vector_3(10.0f, 0.0f, 0.0f) + turned.Transform({2.0f, 0.0f, 0.0f});
    EXPECT_EQ(twin->GetCurrentPosition(), expected);

    // Marked as destroyed first and moved afterwards: a marker that still followed it would jump
    // to x = 50 on the next Update.
    carrier->SetAsDestroyed();
    carrier->TeleportTo({50.0f, 0.0f, 0.0f}, turned);
    twin->Update();
    EXPECT_EQ(twin->GetCurrentPosition(), expected) << "the carrier is gone: the marker stays where it was";
}

}  // namespace KX_MarkerPoint_test_scope
}  // namespace
