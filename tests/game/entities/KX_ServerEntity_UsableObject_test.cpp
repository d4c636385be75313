/*
 * Exercises a usable object through its public calls: using it, toggling it, riding a parent, and
 * writing and reading its record. The fixture loads a chunk with two message blocks, then makes a
 * witness entity that logs each message it receives as text and a usable object wired to both
 * blocks. Tests act on the object and compare the collected text, flags and returned anim numbers.
 * The event log and the static message handler are shared by all tests, so the fixture clears the
 * log after setup and shuts the handler down on teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/entities/KX_ServerEntity_UsableObject.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/TriggerRecordWriter.h"
#include "tools/lib/UsableObjectRecordWriter.h"

namespace {
namespace KX_ServerEntity_UsableObject_test_scope {

using entity_test::Events;
using entity_test::Record;
using Bytes = std::vector<uint8_t>;

// Tests that need further usable objects give them kUsableGuid plus a small offset, at most 4130,
// which stays clear of the witness at 4200.
constexpr uint32_t kUsableGuid = 4100;
constexpr uint32_t kWitnessGuid = 4200;
// These are positions in the block list that SetUp builds, so the order of that list and these two
// values have to change together.
constexpr uint16_t kUsedSet = 0;
constexpr uint16_t kSwitchedOffSet = 1;
constexpr uint16_t kUsedMessage = 700;
constexpr uint16_t kSwitchedOffMessage = 701;
constexpr float kHalfPi = 1.5707964f;

// A usable object as a game class makes one, placed where the test says: it has no body, so its
// position and orientation are the test's.
class TestUsable : public KX_ServerEntity_UsableObject {
public:
    // Both bases named here are indirect ones, which C++ allows only for virtual bases. The most
    // derived class must construct them, so each concrete test class repeats these initialisers.
    explicit TestUsable(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {}
    Tavik_Vector_3 GetPosition() const override { return m_xPlace; }
    Tavik_Matrix_3x3 GetOrientation() const override { return m_xTurn; }
    void SetPosition(const Tavik_Vector_3& position) override { m_xPlace = position; }
    void SetOrientation(const Tavik_Matrix_3x3& orientation) override { m_xTurn = orientation; }

    // Tests write these two directly to move the object, including while it rides a parent.
    Tavik_Vector_3 m_xPlace;
    Tavik_Matrix_3x3 m_xTurn;
};

// A character that may use the object, standing where the test puts it.
class TestActor : public KX_ServerEntity_Actor {
public:
    TestActor(uint32_t guid, const Tavik_Vector_3& place)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), m_xPlace(place) {}
    Tavik_Vector_3 GetPosition() const override { return m_xPlace; }

    Tavik_Vector_3 m_xPlace;
};

// Receives what the message sets send, so a test sees which set went out.
class Witness : public entity_test::TestServer {
public:
    Witness() : TestServer(9, kWitnessGuid, "witness") {}
    // Each message becomes one line of id and source, for example "got 700 from 4100", where 4100
    // is the usable object. The tests compare these strings literally, so the wording is part of
    // their expectations.
    bool HandleMessage(const Tavik_Message* message) override {
        Record("got " + std::to_string(message->m_usID) + " from " + std::to_string(message->m_uSource));
        return true;
    }
};

// Only the four elements that mix x and z are set; the rest stay as the default constructor leaves
// them, which has to be the identity for this to be a rotation. A quarter turn gives m[0][2] = 1
// and m[2][0] = -1, so the object's x axis, the first column, points along world -z.
Tavik_Matrix_3x3 YawMatrix(float yaw) {
    Tavik_Matrix_3x3 matrix;
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    matrix.m[0][0] = c;
    matrix.m[0][2] = s;
    matrix.m[2][0] = -s;
    matrix.m[2][2] = c;
    return matrix;
}

// The tolerance absorbs the rounding of float sine and cosine: kHalfPi is not exact, so a quarter
// turn leaves tiny remainders where zeros are expected.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class UsableObjectTest : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        // Block 0 sends kUsedMessage to the witness, block 1 kSwitchedOffMessage.
        tools::ChunkWriter writer;
        tools::StaticMessageRecord used;
        used.id = kUsedMessage;
        used.destination = kWitnessGuid;
        // Copied from the first record so that both go to the witness and differ only in id.
        tools::StaticMessageRecord switchedOff = used;
        switchedOff.id = kSwitchedOffMessage;
        tools::StaticMessageChunk chunk;
        chunk.set = 0;
        chunk.blocks = {{used}, {switchedOff}};
        tools::EntityFileWriter::StaticMessages(writer, chunk);
        Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
        Tavik_Chunk_Header header;
        // The three reads share one stream and each starts where the last one stopped, so their
        // order is fixed. A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test
        // body, so no test runs with a null m_pxUsable.
        ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
        ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, 20));
        ASSERT_TRUE(Tavik_Chunk_StaticMessages(header).Process(stream));
        // The pointer is not kept, because the messages find the witness by its GUID.
        new Witness();
        m_pxUsable = new TestUsable(kUsableGuid);
        m_pxUsable->SetMessageBlock(KX_USABLE_MESSAGE_BLOCK_USED, kUsedSet);
        m_pxUsable->SetMessageBlock(KX_USABLE_MESSAGE_BLOCK_SWITCHED_OFF, kSwitchedOffSet);
        // Three different numbers, so the value Use returns tells which anim was picked: 91 for
        // use, 92 for switching off, 93 for refused.
        m_pxUsable->SetUseAnims(91, 92, 93);
        // Last step, so that nothing logged while the world was being set up counts towards a
        // test.
        Events().clear();
    }
    void TearDown() override {
        // The handler is static and would carry this test's blocks into the next one. It goes down
        // before the world does.
        Tavik_StaticMessage_System::s_xHandler.Shutdown();
        EntityWorld::TearDown();
    }

    // Copies the log and empties it, so each call returns only what arrived since the previous
    // one.
    static std::vector<std::string> Take() {
        std::vector<std::string> taken = Events();
        Events().clear();
        return taken;
    }

    // Writes the object's record into a buffer of exactly the size it announces.
    static Bytes Save(KX_ServerEntity_UsableObject& object) {
        // Sized from the object's own announcement and filled with a non-zero pattern, so a byte
        // that was never written does not pass for a written zero.
        Bytes bytes(object.GetChunkBufferSize(), 0xAB);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(object.FillInChunkBuffer(writer));
        EXPECT_EQ(writer.GetPosition(), bytes.size()) << "the announced size is the size written";
        return bytes;
    }

    // A record of the given version: the physical part of a plain object (version 3 only), the usable
    // part, then a marker that tells whether the reader stopped at the record's end.
    static Bytes Record3(uint32_t version, const tools::UsablePart& part, bool withPhysical = true) {
        // The order of the appends is the record layout: version word, physical part, usable part,
        // marker. Despite the name, the version is whatever the caller passes, and the caller must
        // also leave out the physical part for version 2.
        Bytes bytes;
        tools::TriggerRecordWriter::U32(bytes, version);
        if (withPhysical) {
            TestUsable plain(kUsableGuid + 1);
            // The qualified calls bypass virtual dispatch. Without them the usable object's own
            // versions would run and put a whole usable record where only the physical part
            // belongs.
            Bytes physical(plain.KX_ServerEntity_PhysicalObject::GetChunkBufferSize(), 0);
            Tavik_DataWriter writer(physical.data(), static_cast<uint32_t>(physical.size()));
            EXPECT_TRUE(plain.KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer));
            bytes.insert(bytes.end(), physical.begin(), physical.end());
        }
        tools::UsableObjectRecordWriter::Usable(bytes, part);
        tools::TriggerRecordWriter::U32(bytes, kMarker);
        return bytes;
    }

    static constexpr uint32_t kMarker = 0x5AFE7A11u;
    TestUsable* m_pxUsable = nullptr;
};

TEST_F(UsableObjectTest, StartsEnabledWithTheDefaultVolumeAndClassification) {
    // The top bit of the flags means enabled, and it is the only one set on a new object.
    EXPECT_EQ(m_pxUsable->GetUsableFlags(), 0x80000000u);
    EXPECT_EQ(m_pxUsable->GetClassification(), 0x8008);
    EXPECT_EQ(KX_ServerEntity_UsableObject::s_xList.FindObject(kUsableGuid), m_pxUsable);
    // The point lies on three faces of the default volume at once, x 0.5, y -1 and z -0.5. The
    // next point is just above the top and must be out.
    EXPECT_TRUE(m_pxUsable->GetUseVolume().Contains(Tavik_Vector_3(0.5f, -1.0f, -0.5f))) << "bounds are inside";
    EXPECT_FALSE(m_pxUsable->GetUseVolume().Contains(Tavik_Vector_3(0.0f, 0.1f, 0.0f)));
}

TEST_F(UsableObjectTest, APlainObjectSendsSetZeroOnEveryUse) {
    // No entity has id 999, yet the use goes through: Use does not ask whether the user is
    // allowed, which is the separate job of CanUse.
    EXPECT_EQ(m_pxUsable->Use(999), 91u);
    EXPECT_EQ(m_pxUsable->Use(999), 91u);
    EXPECT_EQ(Take(), (std::vector<std::string>{"got 700 from 4100", "got 700 from 4100"}));
}

TEST_F(UsableObjectTest, AToggleSwitchesOnThenOffWithItsTwoSets) {
    // The first use sends the object message 15, which turns it on and sends set 0. The anim is
    // chosen after that, and an object that is on answers with its switch-off anim, 92. The second
    // use sends 16, which turns it off and sends set 1, so the answer is 91 again.
    m_pxUsable->SetToggle(true);
    // Delivery is immediate on this console, so the toggle has switched before the anim is chosen.
    EXPECT_EQ(m_pxUsable->Use(999), 92u) << "first use switches on (15): the toggle is on by now";
    EXPECT_TRUE(m_pxUsable->IsOn());
    EXPECT_EQ(m_pxUsable->Use(999), 91u) << "second use switches off (16)";
    EXPECT_FALSE(m_pxUsable->IsOn());
    EXPECT_EQ(Take(), (std::vector<std::string>{"got 700 from 4100", "got 701 from 4100"}));
}

TEST_F(UsableObjectTest, SwitchMessagesThatDoNotMatchTheStateAreHandledAndIgnored) {
    struct Case {
        const char* name;
        bool toggle;
        bool on;
        bool enabled;
        uint16_t message;
        bool onAfter;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"on while off", true, false, true, 15, true, {"got 700 from 4100"}},
        {"on while on", true, true, true, 15, true, {}},
        {"off while off", true, false, true, 16, false, {}},
        {"off while on", true, true, true, 16, false, {"got 701 from 4100"}},
        {"on to a plain object", false, false, true, 15, false, {}},
        {"on while disabled", true, false, false, 15, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are rebuilt for each case, so nothing carries over from the one before. Bit
        // 0x20000000 marks a toggle and 0x10000000 one that is on; "on while on" therefore starts
        // from 0xB0000000.
        uint32_t flags = c.enabled ? 0x80000000u : 0u;
        flags |= c.toggle ? 0x20000000u : 0u;
        flags |= c.on ? 0x10000000u : 0u;
        m_pxUsable->SetUsableFlags(flags);
        Tavik_Message message;
        message.m_usID = c.message;
        // The result is true even where the message has no effect, so handled does not mean that
        // the state changed.
        EXPECT_TRUE(m_pxUsable->HandleMessage(&message));
        EXPECT_EQ(m_pxUsable->IsOn(), c.onAfter);
        EXPECT_EQ((m_pxUsable->GetUsableFlags() & 0x40000000u) != 0, false) << "a switch never records a refusal";
        EXPECT_EQ(Take(), c.sent);
    }
}

TEST_F(UsableObjectTest, ARefusedUseSendsNothingAndIsRecorded) {
    m_pxUsable->SetToggle(true);
    Tavik_Message deactivate;
    // Message 4 disables the object and message 3, sent further down, enables it again.
    deactivate.m_usID = 4;
    EXPECT_TRUE(m_pxUsable->HandleMessage(&deactivate));
    EXPECT_EQ(m_pxUsable->Use(999), 93u) << "the refused anim";
    // A toggle that is off sends 15, which a disabled object ignores; a plain use records the refusal.
    EXPECT_EQ(m_pxUsable->GetUsableFlags() & 0x40000000u, 0u);
    // As a plain object it no longer goes through message 15, so this use is refused directly and
    // sets bit 0x40000000.
    m_pxUsable->SetToggle(false);
    EXPECT_EQ(m_pxUsable->Use(999), 93u);
    EXPECT_EQ(m_pxUsable->GetUsableFlags() & 0x40000000u, 0x40000000u);
    EXPECT_TRUE(Take().empty());
    // Cleared before the object is enabled, so the last use starts with no refusal on record.
    m_pxUsable->ClearRefusedUse();
    Tavik_Message activate;
    activate.m_usID = 3;
    EXPECT_TRUE(m_pxUsable->HandleMessage(&activate));
    EXPECT_EQ(m_pxUsable->Use(999), 91u);
    EXPECT_EQ(Take(), (std::vector<std::string>{"got 700 from 4100"}));
}

TEST_F(UsableObjectTest, NoSetMeansNoMessages) {
    // 0xFFFF stands for no set. Asking for a block number that does not exist gives the same
    // answer.
    m_pxUsable->SetMessageBlock(KX_USABLE_MESSAGE_BLOCK_USED, 0xFFFF);
    m_pxUsable->Use(999);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(m_pxUsable->GetMessageBlock(static_cast<KX_USABLE_MESSAGE_BLOCKS>(7)), 0xFFFF);
}

TEST_F(UsableObjectTest, OnlyRegisteredActorsCanUse) {
    // Neither 999 nor an object that is no server actor is a user, even standing in the volume.
    EXPECT_FALSE(m_pxUsable->CanUse(999));
    // The witness and the usable object are both entities in the world, so existing is not enough:
    // the id has to belong to an actor.
    EXPECT_FALSE(m_pxUsable->CanUse(kWitnessGuid));
    EXPECT_FALSE(m_pxUsable->CanUse(kUsableGuid));
}

TEST_F(UsableObjectTest, AnActorCanUseFromInsideTheVolumeOfAnEnabledObject) {
    constexpr uint32_t kInside = 4400;
    constexpr uint32_t kOutside = 4401;
    new TestActor(kInside, Tavik_Vector_3(0.25f, -0.5f, 0.0f));
    // At z 0.75 this actor is beyond the default volume, while the first one is well within it.
    new TestActor(kOutside, Tavik_Vector_3(0.25f, -0.5f, 0.75f));
    EXPECT_TRUE(m_pxUsable->CanUse(kInside));
    EXPECT_FALSE(m_pxUsable->CanUse(kOutside));
    m_pxUsable->SetUsableActive(false);
    EXPECT_FALSE(m_pxUsable->CanUse(kInside)) << "standing inside a disabled object's volume is not enough";
    m_pxUsable->SetUsableActive(true);

    // A riding object's volume is held about its origin; the test is still made where it is in the world.
    m_pxUsable->m_xPlace = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    // The pose has to be set before riding starts, because that call uses it to turn the use data
    // into the object's frame. The move after the call then stands for the parent carrying the
    // object along.
    m_pxUsable->m_xTurn = YawMatrix(kHalfPi);
    m_pxUsable->UseParentRelativeDynamics(5000, Tavik_Matrix_3x3(), Tavik_Vector_3());
    // The volume moves 0.75 along z with the object. Its lower z face goes from -0.5 to 0.25, so
    // the actor at z 0 drops out and the one at z 0.75 is now in.
    m_pxUsable->m_xPlace = Tavik_Vector_3(0.0f, 0.0f, 0.75f);
    EXPECT_TRUE(m_pxUsable->CanUse(kOutside)) << "the object carried its volume to the second actor";
    EXPECT_FALSE(m_pxUsable->CanUse(kInside));
}

TEST_F(UsableObjectTest, RidingTurnsTheUseDataIntoTheObjectFrameAndBack) {
    m_pxUsable->m_xPlace = Tavik_Vector_3(10.0f, 0.0f, 0.0f);
    m_pxUsable->m_xTurn = YawMatrix(kHalfPi);
    m_pxUsable->SetUsePosition(Tavik_Vector_3(10.0f, 0.0f, 2.0f));
    m_pxUsable->SetUseOrientY(0.5f);
    // The box bounds come in pairs of minimum and maximum for x, y and z, so its centre is (10,
    // -0.5, 2).
    m_pxUsable->SetUseVolume(Tavik_OrientedVolume(Tavik_Bounding_Box(9.0f, 11.0f, -1.0f, 0.0f, 1.0f, 3.0f),
                                                  Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)));
    m_pxUsable->UseParentRelativeDynamics(5000, Tavik_Matrix_3x3(), Tavik_Vector_3());
    ASSERT_TRUE(m_pxUsable->IsRidingParent());
    // In the frame of an object turned a quarter about y, world +z is the object's -x.
    ExpectNear(m_pxUsable->GetUsePosition(999), Tavik_Vector_3(-2.0f, 0.0f, 0.0f));
    ExpectNear(m_pxUsable->GetVolumeCentre(), Tavik_Vector_3(-2.0f, -0.5f, 0.0f));
    ExpectNear(m_pxUsable->GetUseVolume().m_xBox.GetCentre(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    // 0.5 less a quarter turn is about -1.07, and adding a full turn gives about 5.21.
    EXPECT_NEAR(m_pxUsable->GetUseOrientY(999), 0.5f - kHalfPi + 6.2831855f, 1e-4f) << "wrapped into 0 .. 2 pi";

    // The parent carries the object on: the world-frame answers follow it.
    m_pxUsable->m_xPlace = Tavik_Vector_3(0.0f, 0.0f, 5.0f);
    m_pxUsable->m_xTurn = YawMatrix(0.0f);
    // Converts back with the pose the object has now, not the one it started riding with: (-2, 0,
    // 0) with no turn, moved by (0, 0, 5), gives (-2, 0, 5). The separate centre returns to zero
    // because the box holds its world position again.
    m_pxUsable->StopUsingParentRelativeDynamics();
    EXPECT_FALSE(m_pxUsable->IsRidingParent());
    ExpectNear(m_pxUsable->GetUsePosition(999), Tavik_Vector_3(-2.0f, 0.0f, 5.0f));
    ExpectNear(m_pxUsable->GetUseVolume().m_xBox.GetCentre(), Tavik_Vector_3(-2.0f, -0.5f, 5.0f));
    ExpectNear(m_pxUsable->GetVolumeCentre(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(m_pxUsable->GetUseOrientY(999), 0.5f - kHalfPi + 6.2831855f, 1e-4f);
    const Tavik_Quat& q = m_pxUsable->GetUseVolume().m_xOrientation;
    // The absolute value is taken because a quaternion and its negative describe the same
    // rotation.
    EXPECT_NEAR(std::fabs(q.y), std::sin(kHalfPi / 2.0f), 1e-4f) << "the box keeps the quarter turn it rode with";
}

TEST_F(UsableObjectTest, ARecordRoundTripsAndAnnouncesItsSize) {
    m_pxUsable->SetToggle(true);
    m_pxUsable->SetUsePosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    m_pxUsable->SetUseOrientY(1.25f);
    m_pxUsable->SetUseAnims(104, 131, 93);
    const Bytes record = Save(*m_pxUsable);
    // The 96 bytes are all that the usable object adds to the physical part, its version word
    // included.
    EXPECT_EQ(record.size(), m_pxUsable->KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + 96u);

    TestUsable copy(kUsableGuid + 2);
    Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    ExpectNear(copy.GetUsePosition(999), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.GetUseOrientY(999), 1.25f);
    EXPECT_EQ(copy.GetUseAnim(), 104u);
    EXPECT_EQ(copy.GetSwitchOffAnim(), 131u);
    EXPECT_EQ(copy.GetRefusedAnim(), 93u);
    // Enabled and toggle together, 0x80000000 plus 0x20000000.
    EXPECT_EQ(copy.GetUsableFlags(), 0xA0000000u);
    EXPECT_EQ(copy.GetMessageBlock(KX_USABLE_MESSAGE_BLOCK_USED), kUsedSet);
    EXPECT_EQ(copy.GetMessageBlock(KX_USABLE_MESSAGE_BLOCK_SWITCHED_OFF), kSwitchedOffSet);
}

TEST_F(UsableObjectTest, ASaveWhileRidingIsInTheWorldFrameAndRidesAgainTheSame) {
    m_pxUsable->m_xPlace = Tavik_Vector_3(4.0f, -1.0f, 2.0f);
    m_pxUsable->m_xTurn = YawMatrix(1.0f);
    m_pxUsable->SetUsePosition(Tavik_Vector_3(5.0f, -1.0f, 2.0f));
    m_pxUsable->SetUseOrientY(3.0f);
    m_pxUsable->SetUseVolume(Tavik_OrientedVolume(Tavik_Bounding_Box(4.0f, 6.0f, -2.0f, 0.0f, 1.0f, 3.0f),
                                                  Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)));
    m_pxUsable->UseParentRelativeDynamics(5000, Tavik_Matrix_3x3(), Tavik_Vector_3());
    // Taken before the save and used twice: to show that saving leaves the riding object alone,
    // and as what the copy must arrive at.
    const Tavik_Vector_3 relativePosition = m_pxUsable->GetUsePosition(999);
    const Tavik_Vector_3 relativeCentre = m_pxUsable->GetVolumeCentre();
    const float relativeYaw = m_pxUsable->GetUseOrientY(999);

    const Bytes record = Save(*m_pxUsable);
    EXPECT_TRUE(m_pxUsable->IsRidingParent()) << "saving does not change the object";
    ExpectNear(m_pxUsable->GetUsePosition(999), relativePosition);

    TestUsable copy(kUsableGuid + 3);
    // The copy needs the same pose before it rides, or its conversion from world to object frame
    // would give different numbers.
    copy.m_xPlace = m_pxUsable->m_xPlace;
    copy.m_xTurn = m_pxUsable->m_xTurn;
    Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
    copy.UseParentRelativeDynamics(5000, Tavik_Matrix_3x3(), Tavik_Vector_3());
    ExpectNear(copy.GetUsePosition(999), relativePosition);
    ExpectNear(copy.GetVolumeCentre(), relativeCentre);
    EXPECT_NEAR(copy.GetUseOrientY(999), relativeYaw, 1e-4f);
    // The object has not moved since it began to ride, so stopping must return the original world
    // values. The yaw, for instance, goes from 3.0 to 2.0 and back to 3.0.
    copy.StopUsingParentRelativeDynamics();
    ExpectNear(copy.GetUsePosition(999), Tavik_Vector_3(5.0f, -1.0f, 2.0f));
    ExpectNear(copy.GetUseVolume().m_xBox.GetCentre(), Tavik_Vector_3(5.0f, -1.0f, 2.0f));
    EXPECT_NEAR(copy.GetUseOrientY(999), 3.0f, 1e-4f);
}

TEST_F(UsableObjectTest, RecordVersionsAndMessageSetCounts) {
    struct Case {
        const char* name;
        uint32_t version;
        bool physical;
        std::vector<uint16_t> sets;
        // What to write as the set count, with -1 for no override. It is 64 bits wide so that a
        // count of 0xFFFFFFFF stays distinct from -1.
        int64_t countField;
        bool read;
        uint16_t set0;
        uint16_t set1;
    };
    const Case cases[] = {
        {"two sets", 3, true, {11, 12}, -1, true, 11, 12},
        {"one set leaves the second none", 3, true, {11}, -1, true, 11, 0xFFFF},
        {"sets past two are skipped in the record", 3, true, {11, 12, 13, 14, 15}, -1, true, 11, 12},
        {"version 2 has no physical record", 2, false, {21, 22}, -1, true, 21, 22},
        {"a count past the record is refused", 3, true, {11, 12}, 3, false, 0xFFFF, 0xFFFF},
        {"a huge count is refused", 3, true, {11, 12}, 0xFFFFFFFFll, false, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::UsablePart part;
        part.useAnim = 91;
        part.messageSets = c.sets;
        part.setCountField = c.countField;
        Bytes record = Record3(c.version, part, c.physical);
        if (!c.read) {
            // The marker has to go, or its four bytes could be read as the missing third set and a
            // count of 3 over two sets would seem to fit.
            record.resize(record.size() - 4);  // no marker: the record ends with its sets
        }
        TestUsable object(kUsableGuid + 10);
        // A value to recognise later: if a version 2 record were read as having a physical part,
        // this health could be overwritten.
        object.SetHealth(55.0f);
        Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
        EXPECT_EQ(object.InitialiseFromChunkBuffer(reader), c.read);
        EXPECT_EQ(object.GetMessageBlock(KX_USABLE_MESSAGE_BLOCK_USED), c.set0);
        // In the refused cases both sets remain 0xFFFF although the record holds 11 and 12, so
        // nothing is stored before the count has been checked.
        EXPECT_EQ(object.GetMessageBlock(KX_USABLE_MESSAGE_BLOCK_SWITCHED_OFF), c.set1);
        if (c.read) {
            uint32_t marker = 0;
            EXPECT_TRUE(reader.ReadU32(marker));
            EXPECT_EQ(marker, kMarker) << "the reader ends exactly after the record's sets";
            EXPECT_EQ(object.GetUseAnim(), 91u);
        } else {
            EXPECT_EQ(object.GetUseAnim(), 0u) << "a refused record changes nothing of the usable part";
        }
        if (!c.physical) {
            EXPECT_EQ(object.GetHealth(), 55.0f) << "no physical record was read";
        }
    }
}

TEST_F(UsableObjectTest, OldVersionsCarryOnlyTheVersionWord) {
    for (uint32_t version : {0u, 1u}) {
        SCOPED_TRACE(version);
        Bytes record;
        tools::TriggerRecordWriter::U32(record, version);
        tools::TriggerRecordWriter::U32(record, kMarker);
        TestUsable object(kUsableGuid + 20);
        Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
        EXPECT_TRUE(object.InitialiseFromChunkBuffer(reader));
        // The four bytes left are the marker: reading stops after the version word, still
        // succeeds, and the object keeps its default flags.
        EXPECT_EQ(reader.BytesLeft(), 4u);
        EXPECT_EQ(object.GetUsableFlags(), 0x80000000u);
    }
}

TEST_F(UsableObjectTest, EveryCutOfTheRecordIsRefused) {
    tools::UsablePart part;
    const Bytes record = Record3(3, part);
    // Leaves out the marker, which is not part of the record. Every length short of this must
    // fail, from an empty buffer, through cuts inside the version word and the physical part, to
    // one byte missing at the end.
    const uint32_t full = static_cast<uint32_t>(record.size()) - 4;
    for (uint32_t length = 0; length < full; ++length) {
        // A new object for each length, so an earlier failed read cannot influence the next.
        TestUsable object(kUsableGuid + 30);
        Tavik_DataReader reader(record.data(), length);
        EXPECT_FALSE(object.InitialiseFromChunkBuffer(reader)) << "cut at " << length;
    }
}

}  // namespace KX_ServerEntity_UsableObject_test_scope
}  // namespace
