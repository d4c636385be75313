// Volume triggers: the occupancy edges of the advanced volume trigger with objects entering and leaving
// plain and turned boxes (through a subclass that counts objects, since the engine's own test reports
// the volumes empty), inversion and deactivation after untriggering; the client volume trigger's two
// halves, relaying activation to the client and testing the cameras in use; every layout of the volume
// part on both halves; malformed records; and the saved form, which rebuilds the same trigger.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/entities/Tavik_ClientEntity_AdvancedVolumeTrigger.h"
#include "engine/entities/Tavik_ClientEntity_ClientVolumeTrigger.h"
#include "engine/entities/Tavik_ServerEntity_AdvancedVolumeTrigger.h"
#include "engine/entities/Tavik_ServerEntity_ClientVolumeTrigger.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "tests/engine/entities/Tavik_VolumeTimeTriggerTestSupport.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace entity_test {
namespace Tavik_VolumeTriggers_test_scope {
namespace {

using tools::AdvancedVolumePart;
using tools::VolumeBox;
using tools::VolumeTimeTriggerWriter;

// Entities under test take this GUID, or the next one up where a test needs two. It differs from
// the recorder's 4000, so the sender noted with each set identifies the trigger.
constexpr uint32_t kGuid = 5000;
// These are indexes of static message sets, all below kLevelSetCount, and set N shows in the
// recorded events as "set N". Message ids passed to SendTo are a separate numbering that happens
// to agree for 3 and 4: message 4 deactivates and so fires set 4, but message 2 asks for
// destruction while set 2 is the untrigger set.
constexpr uint16_t kTrigger = 1;
constexpr uint16_t kUnTrigger = 2;
constexpr uint16_t kActivation = 3;
constexpr uint16_t kDeactivation = 4;
// No expected list in these tests holds "set 5", so a destruction set fired by mistake shows up as
// an extra entry and fails the comparison.
constexpr uint16_t kDestruction = 5;

constexpr uint32_t kTriggered = Tavik_ServerEntity_AdvancedVolumeTrigger::kFlagTriggered;
constexpr uint32_t kDeactivateAfter = Tavik_ServerEntity_AdvancedVolumeTrigger::kFlagDeactivateAfterUnTrigger;
constexpr uint32_t kInverted = Tavik_ServerEntity_AdvancedVolumeTrigger::kFlagInverted;

// A plain box, and a box turned a quarter turn about y around its centre (25, 5, 2): turned, it spans
// x 23 to 27 and z -3 to 7.
const VolumeBox kPlainBox{.box = {0, 10, 0, 10, 0, 10}};
// A box lists its minimum and maximum for x, then y, then z. The rotation is a quaternion in x, y,
// z, w order: 0.7071 is the sine and cosine of 45 degrees, half of the quarter turn. The half
// sizes 5 and 2 along x and z change places, while the centre stays put.
const VolumeBox kTurnedBox{.box = {20, 30, 0, 10, 0, 4}, .rotation = {0.0f, 0.70710677f, 0.0f, 0.70710677f}};

// x = -5 lies below both boxes, turned or not, so this point counts as leaving everything.
const Tavik_Vector_3 kOutside{-5.0f, 5.0f, 5.0f};
const Tavik_Vector_3 kInPlain{5.0f, 5.0f, 5.0f};
// x equals the plain box's maximum of 10 exactly, which pins the upper bound as inclusive.
const Tavik_Vector_3 kOnPlainFace{10.0f, 5.0f, 5.0f};
// z = 6 is past the unturned maximum of 4 but within the turned range up to 7.
const Tavik_Vector_3 kInTurned{25.0f, 5.0f, 6.0f};         // inside only once turned
// x = 21 is within the unturned 20 to 30 but short of 23, where the turned box begins.
const Tavik_Vector_3 kInUnturnedOnly{21.0f, 5.0f, 2.0f};   // inside only if it were not turned

// Each event gets a set number of its own, so a recorded "set N" tells which event fired. Sharing
// a number between two events would let one stand in for the other unnoticed.
tools::TriggerPart TriggerSets() {
    return {.activationSet = kActivation,
            .deactivationSet = kDeactivation,
            .triggerSet = kTrigger,
            .destructionSet = kDestruction,
            .unTriggerSet = kUnTrigger};
}

// Both boxes go into every record made here, so an object inside either one makes the trigger
// occupied.
std::vector<uint8_t> VolumeRecord(uint32_t flags, bool active = true) {
    return VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(
        StartActive(active), TriggerSets(), {.flags = flags, .volumes = {kPlainBox, kTurnedBox}});
}

// The game's part of a volume trigger: it counts the objects placed in the test as present.
class ObjectVolumeTrigger : public Tavik_ServerEntity_AdvancedVolumeTrigger {
public:
    using Tavik_ServerEntity_AdvancedVolumeTrigger::Tavik_ServerEntity_AdvancedVolumeTrigger;
    // The counter goes up before any object is looked at, so it counts calls even when no object
    // is present. An empty list gives false, and the first object inside any of the volumes
    // settles the answer.
    bool IsVolumeOccupied() override {
        ++m_iTests;
        for (const Tavik_Vector_3& object : m_axObjects) {
            if (Contains(object)) {
                return true;
            }
        }
        return false;
    }
    // Tests replace this list between frames; the positions are in the same space as the boxes.
    std::vector<Tavik_Vector_3> m_axObjects;
    int m_iTests = 0;
};

class VolumeTriggers : public LogicTriggerWorld {
protected:
    // Makes only the server half, straight from a record and without the entity factory. The
    // classification passed on is merely written into the record; the template argument decides
    // which class is built.
    static ObjectVolumeTrigger* MakeObjectTrigger(uint32_t flags, bool active = true) {
        // Starts as true so that the check below passes only if Build really reported a stream
        // without error.
        bool inError = true;
        ObjectVolumeTrigger* const trigger =
            Build<ObjectVolumeTrigger>(kGuid, Tavik_ServerEntity_AdvancedVolumeTrigger::kClassification,
                                       VolumeRecord(flags, active), &inError);
        EXPECT_FALSE(inError);
        return trigger;
    }

    // The data part of a server entity's saved record (behind the entity chunk's header).
    static std::vector<uint8_t> SavedData(Tavik_Entity_Server* entity) {
        // The block is local, so the bytes are returned as a copy that outlives it.
        Tavik_StaticSaveBlock block(4096);
        block.Clear(true);
        EXPECT_TRUE(Tavik_Chunk_Entity::Create(entity, block));
        const uint8_t* chunk = block.GetData() + Tavik_ProtoSaveBlock::MAGIC_SIZE;
        // The size is stored big-endian four bytes into the chunk and counts from the chunk's
        // start, header included. The data therefore runs from kHeaderSize up to size, not up to
        // kHeaderSize + size.
        const uint32_t size = Tavik_BigEndian::ReadU32(chunk + 4);
        return std::vector<uint8_t>(chunk + Tavik_Chunk_Entity::kHeaderSize, chunk + size);
    }
};

// ---- Occupancy edges ----------------------------------------------------------------------------------

struct EdgeRow {
    const char* name;
    uint32_t flags;
    // One object position for each frame; the length of this list is also the number of frames
    // run.
    std::vector<Tavik_Vector_3> objectPerFrame;
    // Entries have the form "f<frame> set N", with frames counted from 1. A frame without an edge
    // adds nothing.
    Strings expected;
    int expectedTests;  // one occupancy test per active frame
};
// googletest finds this by argument lookup and prints the row's name in failure output instead of
// the struct's raw bytes.
void PrintTo(const EdgeRow& row, std::ostream* out) { *out << row.name; }

class VolumeTriggerEdges : public VolumeTriggers, public testing::WithParamInterface<EdgeRow> {};

// Runs the row's frames with a single object that is put in place ahead of each update, then
// compares both the sets fired and the number of occupancy tests. The second figure catches a
// trigger that goes on testing while inactive, which the fired sets alone would not show.
TEST_P(VolumeTriggerEdges, FireOncePerEdgeWithOneOccupancyTestPerActiveFrame) {
    const EdgeRow& row = GetParam();
    ObjectVolumeTrigger* const trigger = MakeObjectTrigger(row.flags);
    const Strings fired = RunFrames(static_cast<int>(row.objectPerFrame.size()), 0.1f, [&](int frame) {
        // Frames count from 1 and the list from 0. The assignment replaces the previous object, so
        // exactly one is present at any time.
        trigger->m_axObjects = {row.objectPerFrame[static_cast<size_t>(frame - 1)]};
    });
    EXPECT_EQ(fired, row.expected);
    EXPECT_EQ(trigger->m_iTests, row.expectedTests);
}

// In the first row the object is inside on frames 2 and 3: frame 2 is the entering edge and fires
// set 1, frame 3 changes nothing, and frame 4 is the leaving edge and fires set 2. Inversion swaps
// the edges, so an empty volume fires set 1 at once. In the last row frame 2 fires the untrigger
// set before the deactivation set, and frames 3 and 4 run no test although the object is back,
// hence 2 tests in 4 frames.
INSTANTIATE_TEST_SUITE_P(
    Objects, VolumeTriggerEdges,
    testing::Values(
        EdgeRow{"EnteringAndLeaving", 0, {kOutside, kInPlain, kInPlain, kOutside, kOutside}, {"f2 set 1", "f4 set 2"}, 5},
        EdgeRow{"AFaceOfTheBoxIsInside", 0, {kOnPlainFace, kOutside}, {"f1 set 1", "f2 set 2"}, 2},
        EdgeRow{"TheTurnedBoxCountsAsTurned",
                0,
                {kInUnturnedOnly, kInTurned, kInUnturnedOnly},
                {"f2 set 1", "f3 set 2"},
                3},
        EdgeRow{"InvertedFiresOnItsFirstFrameWhenEmpty",
                kInverted,
                {kOutside, kInPlain, kOutside},
                {"f1 set 1", "f2 set 2", "f3 set 1"},
                3},
        EdgeRow{"DeactivatesAfterItsUntriggerAndStaysOff",
                kDeactivateAfter,
                {kInPlain, kOutside, kInPlain, kInPlain},
                {"f1 set 1", "f2 set 2", "f2 set 4"},
                2}),
    [](const testing::TestParamInfo<EdgeRow>& info) { return std::string(info.param.name); });

// Deactivation must leave the triggered flag alone. If it were cleared, the object still standing
// in the box would look like a new arrival after reactivation and fire set 1 again.
TEST_F(VolumeTriggers, TheTriggeredStateSurvivesDeactivationAndReactivation) {
    ObjectVolumeTrigger* const trigger = MakeObjectTrigger(0);
    trigger->m_axObjects = {kInPlain};
    EXPECT_EQ(RunFrames(1, 0.1f), (Strings{"f1 set 1"}));
    // No frame runs inside SetsFiredBy, so the set must arrive while the message is being sent,
    // not at the next update.
    EXPECT_EQ(SetsFiredBy([] { SendTo(kGuid, 4); }), (Strings{"set 4"}));
    EXPECT_EQ(RunFrames(1, 0.1f), Strings{}) << "inactive: no test at all";
    EXPECT_EQ(SetsFiredBy([] { SendTo(kGuid, 3); }), (Strings{"set 3"}));
    EXPECT_EQ(RunFrames(2, 0.1f), Strings{}) << "still occupied and still triggered: no second trigger set";
    // The leaving edge is still owed from before the deactivation, and fires once now that the
    // trigger is active again.
    trigger->m_axObjects = {kOutside};
    EXPECT_EQ(RunFrames(1, 0.1f), (Strings{"f1 set 2"}));
    EXPECT_EQ(trigger->GetFlags() & kTriggered, 0u);
}

// Uses the engine class itself rather than the counting subclass. Its occupancy test answers
// "empty" each frame, although Contains still works on points: the plain trigger never sees an
// edge, while the inverted one takes empty as its condition and fires on frame 1, then stays
// triggered.
TEST_F(VolumeTriggers, TheEnginesOwnOccupancyTestReportsTheVolumesEmpty) {
    bool inError = true;
    auto* const plain = Build<Tavik_ServerEntity_AdvancedVolumeTrigger>(kGuid, 20, VolumeRecord(0), &inError);
    ASSERT_FALSE(inError);
    // The second GUID lets SetSenders show which of the two fired.
    auto* const inverted = Build<Tavik_ServerEntity_AdvancedVolumeTrigger>(kGuid + 1, 20, VolumeRecord(kInverted), &inError);
    ASSERT_FALSE(inError);
    EXPECT_TRUE(plain->Contains(kInPlain));
    EXPECT_EQ(RunFrames(3, 0.1f), (Strings{"f1 set 1"})) << "only the inverted one fires, once";
    EXPECT_EQ(SetSenders(), (std::vector<uint32_t>{kGuid + 1}));
    EXPECT_EQ(inverted->GetFlags() & kTriggered, kTriggered);
}

// ---- The client volume trigger ------------------------------------------------------------------------

class ClientVolumeTriggers : public VolumeTriggers {
protected:
    void SetUp() override {
        // The base set-up saves the camera state that its tear-down restores, so it has to run
        // before any camera is changed here.
        VolumeTriggers::SetUp();
        // Only cameras 0 and 1 are in use. All the others are made active below as well, so that
        // the count alone keeps camera 2 out.
        Tavik_Camera::s_iNumberOfCameras = 2;
        for (uint32_t index = 0; index < Tavik_Camera::kNumCameras; ++index) {
            Camera(index).m_xPosition = kOutside;
            Camera(index).m_bActive = true;
        }
        // A camera that is not in use counts for nothing, inside or not.
        Camera(2).m_xPosition = kInPlain;
    }
    // Returns a reference into the engine's own storage, so an assignment through it is what the
    // trigger sees on the next frame.
    static Tavik_CameraData& Camera(uint32_t index) { return Tavik_Camera::s_axCameraStorage[index]; }
    static std::vector<uint8_t> LevelRecord(bool active, uint32_t flags = 0) {
        return VolumeTimeTriggerWriter::ClientVolumeTriggerRecord(StartActive(active), TriggerSets(),
                                                                  {.flags = flags, .volumes = {kPlainBox, kTurnedBox}});
    }
};

// A single record of type 40 yields a server and a client entity under the same GUID, each reading
// the volume part for itself. The client's flags must match the record's whole word, the low bits
// 0x3 included.
TEST_F(ClientVolumeTriggers, TheFactoryMakesBothHalvesFromTheLevelRecord) {
    ASSERT_TRUE(Load(kGuid, 40, LevelRecord(true, kDeactivateAfter | 0x3)));
    auto* const server = Server<Tavik_ServerEntity_ClientVolumeTrigger>(kGuid);
    auto* const client = Client<Tavik_ClientEntity_ClientVolumeTrigger>(kGuid);
    ASSERT_NE(server, nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(server->GetClassification(), 40);
    EXPECT_EQ(client->GetClassification(), 40);
    EXPECT_EQ(client->GetVolumeCount(), 2);
    EXPECT_EQ(client->GetFlags(), kDeactivateAfter | 0x3u);
    EXPECT_TRUE(client->IsActive());
    EXPECT_TRUE(client->Contains(kInTurned));
    EXPECT_FALSE(client->Contains(kInUnturnedOnly));
}

// Activation reaches the client only through the server: message 3 goes to the server half, and
// afterwards both halves are active but set 3 has fired just once. From then on the client tests
// the cameras and fires the sets.
TEST_F(ClientVolumeTriggers, CamerasEnteringAndLeavingFireOnTheClientAndActivationIsRelayed) {
    ASSERT_TRUE(Load(kGuid, 40, LevelRecord(false)));
    auto* const server = Server<Tavik_ServerEntity_ClientVolumeTrigger>(kGuid);
    auto* const client = Client<Tavik_ClientEntity_ClientVolumeTrigger>(kGuid);
    ASSERT_NE(server, nullptr);
    ASSERT_NE(client, nullptr);

    Strings fired = RunFrames(1, 0.1f);
    // A marker between the two phases: a set fired while the trigger was still inactive would
    // stand in front of it and fail the comparison.
    fired.push_back("activate");
    for (const std::string& set : SetsFiredBy([] { SendTo(kGuid, 3); })) {
        fired.push_back(set);
    }
    EXPECT_TRUE(server->IsActive());
    EXPECT_TRUE(client->IsActive());

    // Frame 4 is the one to watch: camera 1 leaves as camera 0 enters, so the volumes stay
    // occupied and no set fires. Switching a camera off on frame 2 counts as leaving, and
    // switching it on again on frame 3 as entering.
    const Strings moving = RunFrames(5, 0.1f, [](int frame) {
        switch (frame) {
            case 1: Camera(1).m_xPosition = kInTurned; break;  // the second camera walks in
            case 2: Camera(1).m_bActive = false; break;        // and is switched off
            case 3: Camera(1).m_bActive = true; break;
            case 4: Camera(1).m_xPosition = kOutside; Camera(0).m_xPosition = kInPlain; break;
            case 5: Camera(0).m_xPosition = kOutside; break;
        }
    });
    fired.insert(fired.end(), moving.begin(), moving.end());
    EXPECT_EQ(fired, (Strings{"activate", "set 3", "f1 set 1", "f2 set 2", "f3 set 1", "f5 set 2"}));
    // Expects as many copies of kGuid as there are senders, so every set came from this GUID. The
    // two halves share it, so this does not tell them apart.
    EXPECT_EQ(SetSenders(), std::vector<uint32_t>(SetSenders().size(), kGuid));
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 1u) << "the camera tested last stays current";
}

// Unlike the server trigger, which falls silent when deactivated and keeps its triggered flag, the
// client half still settles its state once. Its first inactive frame fires set 2 even though the
// camera has not moved, and the cleared flag keeps the following frames quiet.
TEST_F(ClientVolumeTriggers, DeactivatedWhileTriggeredItUntriggersOnceAndTheServerNeverFires) {
    ASSERT_TRUE(Load(kGuid, 40, LevelRecord(true)));
    auto* const client = Client<Tavik_ClientEntity_ClientVolumeTrigger>(kGuid);
    ASSERT_NE(client, nullptr);
    Camera(0).m_xPosition = kInPlain;
    EXPECT_EQ(RunFrames(1, 0.1f), (Strings{"f1 set 1"}));
    EXPECT_EQ(SetsFiredBy([] { SendTo(kGuid, 5); }), Strings{}) << "the server half does not fire";
    EXPECT_EQ(SetsFiredBy([] { SendTo(kGuid, 4); }), (Strings{"set 4"})) << "relayed, sent by the client";
    EXPECT_FALSE(client->IsActive());
    EXPECT_EQ(RunFrames(3, 0.1f), (Strings{"f1 set 2"}));
    EXPECT_EQ(client->GetFlags() & kTriggered, 0u);
    EXPECT_EQ(SetsFiredBy([] { SendTo(kGuid, 2); }), Strings{}) << "destruction is not relayed";
    EXPECT_FALSE(client->IsDestroyed());
}

// Covers the two ways a camera can be out of use, each with a camera inside the box: first both
// are within the count but inactive, then one is active but the count is 0.
TEST_F(ClientVolumeTriggers, NoCameraInUseMeansNoFiring) {
    ASSERT_TRUE(Load(kGuid, 40, LevelRecord(true)));
    Camera(0).m_xPosition = kInPlain;
    Camera(1).m_xPosition = kInPlain;
    Camera(0).m_bActive = false;
    Camera(1).m_bActive = false;
    EXPECT_EQ(RunFrames(3, 0.1f), Strings{});
    Tavik_Camera::s_iNumberOfCameras = 0;
    Camera(0).m_bActive = true;
    EXPECT_EQ(RunFrames(2, 0.1f), Strings{});
}

// ---- The volume part's layouts --------------------------------------------------------------------------

struct LayoutRow {
    const char* name;
    uint32_t version;
    uint32_t expectedServerFlags;
    uint32_t expectedClientFlags;
    // The record is always written with 77 as the watched entity; rows whose layout has no such
    // field expect 999 instead.
    uint32_t expectedWatched;
    int32_t expectedVolumes;
};
void PrintTo(const LayoutRow& row, std::ostream* out) { *out << row.name; }

class VolumeLayouts : public VolumeTriggers, public testing::WithParamInterface<LayoutRow> {};

// Bit 0x1 survives in every layout, so a lost flag can be told from a flags word that was not read
// at all.
constexpr uint32_t kAllFlags = kDeactivateAfter | kInverted | 0x1;

// Builds both halves from the same bytes, with a marker word appended. Reading a field too many or
// too few would leave the stream off the marker, even if the values checked below happened to be
// right.
TEST_P(VolumeLayouts, EachVersionReadsItsFieldsOnBothHalvesAndEndsWhereTheNextPartStarts) {
    const LayoutRow& row = GetParam();
    const std::vector<uint8_t> data = VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(
        {}, TriggerSets(), {.version = row.version, .objectMask = 0x12, .flags = kAllFlags, .watchedEntity = 77,
                     .volumes = {kTurnedBox, kPlainBox}});
    bool serverEnds = false;
    auto* const server = BuildAndCheckEnd<Tavik_ServerEntity_AdvancedVolumeTrigger>(kGuid, 20, data, serverEnds);
    bool clientEnds = false;
    auto* const client = BuildAndCheckEnd<Tavik_ClientEntity_AdvancedVolumeTrigger>(kGuid, 20, data, clientEnds);
    EXPECT_TRUE(serverEnds);
    EXPECT_TRUE(clientEnds);
    EXPECT_EQ(server->GetFlags(), row.expectedServerFlags);
    EXPECT_EQ(client->GetFlags(), row.expectedClientFlags);
    EXPECT_EQ(server->GetWatchedEntity(), row.expectedWatched);
    EXPECT_EQ(client->GetWatchedEntity(), row.expectedWatched);
    EXPECT_EQ(server->GetObjectMask(), 0x12u);
    // Stops the test on a wrong count, before the first volume is read.
    ASSERT_EQ(server->GetVolumeCount(), row.expectedVolumes);
    ASSERT_EQ(client->GetVolumeCount(), row.expectedVolumes);
    // The first box is the turned one's; the single-box layouts keep its box and lose its rotation.
    const Tavik_OrientedVolume& first = server->GetVolumes()[0];
    EXPECT_EQ(first.m_xBox, Tavik_Bounding_Box(20, 30, 0, 10, 0, 4));
    // Two volumes also means that rotations are stored. With one unturned box left, all three
    // Contains checks fail: kInTurned has z = 6 against a maximum of 4, and kInPlain has x = 5
    // against a minimum of 20, as the plain box was dropped.
    const bool turned = row.expectedVolumes == 2;
    // Exact comparison works because the number is only stored and read back, not computed with. A
    // layout without rotation must give the identity, w = 1 and y = 0.
    EXPECT_EQ(first.m_xOrientation.w, turned ? 0.70710677f : 1.0f);
    EXPECT_EQ(first.m_xOrientation.y, turned ? 0.70710677f : 0.0f);
    EXPECT_EQ(client->Contains(kInTurned), server->Contains(kInTurned));
    EXPECT_EQ(server->Contains(kInTurned), turned);
    EXPECT_EQ(server->Contains(kInPlain), turned);
    delete client;
}

// Versions 2 and 3 differ only on the server, where version 2 also drops the deactivation flag;
// the client keeps it in both. Version 9 takes its layout from version 0, with one box and no
// watched entity, but keeps the inversion flag that version 0 loses.
INSTANTIATE_TEST_SUITE_P(
    Versions, VolumeLayouts,
    testing::Values(LayoutRow{"Version0OneBoxNoWatchedEntity", 0, kDeactivateAfter | 0x1, kDeactivateAfter | 0x1, 999, 1},
                    LayoutRow{"Version1OneBoxAndWatchedEntity", 1, kDeactivateAfter | 0x1, kDeactivateAfter | 0x1, 77, 1},
                    LayoutRow{"Version2LosesBothLaterFlagsOnTheServer", 2, 0x1, kDeactivateAfter | 0x1, 77, 2},
                    LayoutRow{"Version3LosesInversion", 3, kDeactivateAfter | 0x1, kDeactivateAfter | 0x1, 77, 2},
                    LayoutRow{"Version4KeepsEverything", 4, kAllFlags, kAllFlags, 77, 2},
                    LayoutRow{"LaterVersionsReadAsVersion0", 9, kAllFlags, kAllFlags, 999, 1}),
    [](const testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

// ---- Malformed records ----------------------------------------------------------------------------------

struct MalformedRow {
    const char* name;
    std::vector<uint8_t> data;
};
void PrintTo(const MalformedRow& row, std::ostream* out) { *out << row.name; }

// Wraps a volume part in an otherwise well-formed record, so a refusal can only come from the
// volume part or from bytes cut off afterwards.
std::vector<uint8_t> ClientRecordWith(const AdvancedVolumePart& part) {
    return VolumeTimeTriggerWriter::ClientVolumeTriggerRecord({}, TriggerSets(), part);
}
// Takes the data by value and drops bytes from its end. The count must not exceed the size, or the
// unsigned subtraction wraps to a huge length.
std::vector<uint8_t> CutShort(std::vector<uint8_t> data, size_t bytes) {
    data.resize(data.size() - bytes);
    return data;
}

class MalformedVolumeRecords : public VolumeTriggers, public testing::WithParamInterface<MalformedRow> {};

// Load's result is left unchecked; what counts is that neither half can be found afterwards, so
// one half reading its part successfully is not enough.
TEST_P(MalformedVolumeRecords, AreRefusedOnBothHalves) {
    Load(kGuid, 40, GetParam().data);
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kGuid, true), nullptr);
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(kGuid, true), nullptr);
}

// The counts disagree with the one 40-byte volume present: 0xFFFFFFFF is -1 as a signed number,
// 1000 would need 40000 bytes, and 0x7FFFFFFF times 40 wraps to -40 in 32 bits, so a size check
// done in 32 bits could miss it. In the cuts, the leading 4 is the client part at the record's
// end; 12 more bytes leave the last volume with 28 of its 40.
INSTANTIATE_TEST_SUITE_P(
    Records, MalformedVolumeRecords,
    testing::Values(
        MalformedRow{"NegativeVolumeCount", ClientRecordWith({.volumes = {kPlainBox}, .volumeCountField = 0xFFFFFFFF})},
        MalformedRow{"VolumeCountBeyondTheRecord", ClientRecordWith({.volumes = {kPlainBox}, .volumeCountField = 1000})},
        MalformedRow{"HugeVolumeCount", ClientRecordWith({.volumes = {kPlainBox}, .volumeCountField = 0x7FFFFFFF})},
        MalformedRow{"CutInsideAVolume", CutShort(ClientRecordWith({.volumes = {kPlainBox, kTurnedBox}}), 4 + 12)},
        MalformedRow{"NoClientPart", CutShort(ClientRecordWith({.volumes = {kPlainBox}}), 4)},
        MalformedRow{"Version1CutInsideItsBox", CutShort(ClientRecordWith({.version = 1, .volumes = {kPlainBox}}), 4 + 16 + 8)}),
    [](const testing::TestParamInfo<MalformedRow>& info) { return std::string(info.param.name); });

// The counterpart to the refusals: the same builder with nothing damaged must give both halves.
TEST_F(VolumeTriggers, ARecordThatFitsIsKept) {
    ASSERT_TRUE(Load(kGuid, 40, ClientRecordWith({.volumes = {kPlainBox, kTurnedBox}})));
    EXPECT_NE(Server<Tavik_ServerEntity_ClientVolumeTrigger>(kGuid), nullptr);
    EXPECT_NE(Client<Tavik_ClientEntity_ClientVolumeTrigger>(kGuid), nullptr);
}

// ---- Saved form -------------------------------------------------------------------------------------------

TEST_F(VolumeTriggers, TheClientVolumeTriggerSavesTheRecordItWasMadeFrom) {
    const std::vector<uint8_t> level = VolumeTimeTriggerWriter::ClientVolumeTriggerRecord(
        {.events = {{.event = 7, .messageSet = 9}}, .active = true, .eventCountField = -1}, TriggerSets(),
        {.objectMask = 0x5, .flags = kDeactivateAfter | kInverted, .watchedEntity = 1234, .volumes = {kPlainBox, kTurnedBox}});
    ASSERT_TRUE(Load(kGuid, 40, level));
    auto* const server = Server<Tavik_ServerEntity_ClientVolumeTrigger>(kGuid);
    ASSERT_NE(server, nullptr);
    // The size announced for the saved data has to equal what is really written, which the next
    // check compares byte by byte. No frame runs after loading, so the flags are still those of
    // the level.
    EXPECT_EQ(server->GetChunkBufferSize(), level.size());
    EXPECT_EQ(SavedData(server), level);
}

// The triggered state travels as a bit in the saved flags word, with no field of its own: the
// saved bytes equal a level record with kTriggered added.
TEST_F(VolumeTriggers, ARebuiltTriggerKeepsItsTriggeredStateAndFiresNoSecondTime) {
    ObjectVolumeTrigger* const trigger = MakeObjectTrigger(kInverted);
    trigger->m_axObjects = {kOutside};
    EXPECT_EQ(RunFrames(1, 0.1f), (Strings{"f1 set 1"}));
    const std::vector<uint8_t> saved = SavedData(trigger);
    EXPECT_EQ(saved, VolumeTimeTriggerWriter::AdvancedVolumeTriggerRecord(
                         StartActive(true), TriggerSets(), {.flags = kInverted | kTriggered, .volumes = {kPlainBox, kTurnedBox}}));
    // Removes the first trigger before the second takes the same GUID, so the two never exist side
    // by side.
    delete trigger;

    bool inError = true;
    ObjectVolumeTrigger* const rebuilt = Build<ObjectVolumeTrigger>(kGuid, 20, saved, &inError);
    ASSERT_FALSE(inError);
    rebuilt->m_axObjects = {kOutside};
    // Without the saved bit, the inverted trigger would find its volumes empty on the first frame
    // and fire set 1 again.
    EXPECT_EQ(RunFrames(2, 0.1f), Strings{});
    rebuilt->m_axObjects = {kInTurned};
    EXPECT_EQ(RunFrames(1, 0.1f), (Strings{"f1 set 2"}));
}

TEST_F(VolumeTriggers, TheSaveStreamWritesTheVolumesAfterTheTriggersRecord) {
    ObjectVolumeTrigger* const trigger = MakeObjectTrigger(kDeactivateAfter);
    Tavik_Chunk_Memory_Stream stream(0u);
    ASSERT_TRUE(trigger->WriteToChunkStream(stream));
    // The trigger's save record is the level data of its activatable and trigger parts (its padding
    // bytes aside); the volume part follows as level data of version 4 holds it.
    const std::vector<uint8_t> expected = VolumeRecord(kDeactivateAfter);
    // Equal lengths let one offset serve for both buffers below.
    ASSERT_EQ(stream.GetPosition(), expected.size());
    // Counted back from the end: five 4-byte words, then two volumes of 40 bytes each, 24 for the
    // box and 16 for the rotation, 100 bytes in all.
    const size_t volumePart = expected.size() - (20 + 2 * 40);
    const std::vector<uint8_t> written(stream.GetBuffer(), stream.GetBuffer() + stream.GetPosition());
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + static_cast<std::ptrdiff_t>(volumePart), written.end()),
              std::vector<uint8_t>(expected.begin() + static_cast<std::ptrdiff_t>(volumePart), expected.end()));
}

}  // namespace
}  // namespace Tavik_VolumeTriggers_test_scope
}  // namespace entity_test
