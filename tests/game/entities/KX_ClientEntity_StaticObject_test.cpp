// The client half of a prop: made from its first update, the markers and the auto-target answers, the
// explosive flag, a short update taken as none, interpolation once it rides something, vanishing when
// dead without a model, and its client-only level data.
#include "game/entities/KX_ClientEntity_StaticObject.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/Tavik_DataReader.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "tests/game/entities/StaticObjectTestSupport.h"
#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace {
namespace KX_ClientEntity_StaticObject_test_scope {

using static_object_test::Bytes;
using Client = KX_ClientEntity_StaticObject;

// The GUID is fixed here because the sender and the lookup below both rely on it, so each test
// works with a single prop.
constexpr uint32_t kProp = 200400;
constexpr uint32_t kShape = 0x5151u;
// The two markers have different values so that a test reading one slot cannot be satisfied by the
// contents of the other.
constexpr uint32_t kMarkerA = 0xAAAA0001u;
constexpr uint32_t kMarkerB = 0xBBBB0002u;

// FLAG_STATIC is added to whatever flags the caller gives, so a test names only the flags it cares
// about. The model defaults to the shape the fixture registers; pass 0 for a prop that shows
// nothing.
KX_Msg_StaticObject_ClientUpdate Update(float health, uint32_t flags = 0, std::array<uint32_t, 2> markers = {0, 0},
                                        uint32_t model = kShape) {
    KX_Msg_StaticObject_ClientUpdate update;
    update.m_xPhysical.m_fHealth = health;
    update.m_xPhysical.m_uPhysicalObjectFlags = flags | Tavik_ServerEntity_PhysicalObject::FLAG_STATIC;
    update.m_xPhysical.m_uModelHash = model;
    update.m_xPhysical.m_xPosition = {2.0f, 0.0f, 5.0f};
    update.m_auMarkers[0] = markers[0];
    update.m_auMarkers[1] = markers[1];
    return update;
}

class ClientProps : public static_object_test::StaticObjectWorld {
protected:
    void SetUp() override {
        StaticObjectWorld::SetUp();
        // The hook answers for GUIDs the client does not know yet. It reports success only for
        // message 84 and only when Create really returned an object, so a refused update counts as
        // nothing made.
        entity_test::ClientCreateHook() = [](const Tavik_Message* message) {
            return message->m_usID == 84 && Client::Create(message) != nullptr;
        };
        AddShape(kShape, 0, 0);
    }
    void TearDown() override {
        // The hook is reached through a function that returns a reference, so it lives longer than
        // this fixture. It is cleared here so that it does not stay set after the test.
        entity_test::ClientCreateHook() = nullptr;
        StaticObjectWorld::TearDown();
    }

    // The same call serves for making and for changing a prop: the first update for kProp goes
    // through the create hook, and later ones reach the object that already exists.
    static void SendUpdate(const KX_Msg_StaticObject_ClientUpdate& update) {
        SendToClient(kProp, 84, physical_object_test::Encode(update));
    }
    // The cast gives null both when the GUID is not listed and when it belongs to another class,
    // so tests assert on the result before using it.
    static Client* Find() { return dynamic_cast<Client*>(Tavik_Entity_Client::s_xList.FindObject(kProp)); }
};

TEST_F(ClientProps, TheFirstUpdateMakesAPropThatPlacesItselfWithoutInterpolation) {
    // Only the second marker slot is filled, so reading kMarkerB back from index 1 also shows that
    // markers keep their slots and are not packed to the front.
    SendUpdate(Update(60.0f, Client::FLAG_EXPLOSIVE | Client::FLAG_AUTO_TARGET, {0, kMarkerB}));
    Client* const prop = Find();
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->GetClassification(), 7u);
    EXPECT_EQ(prop->GetInterpolator(), nullptr);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 60.0f);
    EXPECT_EQ(prop->GetCurrentPosition(), Tavik_Vector_3(2.0f, 0.0f, 5.0f));
    EXPECT_EQ(prop->GetAutoTargetMarker(1), kMarkerB);
    EXPECT_TRUE(prop->IsExplosive());
    EXPECT_TRUE(prop->IsHostile(1000)) << "an explosive prop is a target";
    EXPECT_EQ(Client::s_xList.FindObject(kProp), prop);
}

TEST_F(ClientProps, TheExplosiveFlagFollowsEachUpdate) {
    SendUpdate(Update(60.0f, Client::FLAG_EXPLOSIVE));
    Client* const prop = Find();
    ASSERT_NE(prop, nullptr);
    ASSERT_TRUE(prop->IsExplosive());
    // Only the explosive flag is missing from this second update. The flags must therefore be
    // replaced by each update, not merged into the old ones, and the prop stops being hostile
    // along with them.
    SendUpdate(Update(60.0f));
    EXPECT_FALSE(prop->IsExplosive());
    EXPECT_FALSE(prop->IsHostile(1000));
}

struct MarkerRow {
    const char* name;
    std::array<uint32_t, 2> markers;
    uint32_t expectPositions;
};

class AutoTargets : public ClientProps, public testing::WithParamInterface<MarkerRow> {};

// The count never drops below one: no marker gives 1, either slot alone gives 1, and both give 2.
// A prop without markers can therefore still be aimed at.
TEST_P(AutoTargets, CountTheSetMarkersAndFallBackForOnesTheModelLacks) {
    SendUpdate(Update(60.0f, 0, GetParam().markers));
    Client* const prop = Find();
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->GetNumAutoTargetPositions(), GetParam().expectPositions);

    // The test shape has no markers: every index answers with the same fallback.
    Tavik_Vector_3 fallback;
    // Both vectors start at values that differ from each other and from any expected answer, so a
    // call that left its output untouched would fail the comparisons below.
    Tavik_Vector_3 first(-1.0f, -1.0f, -1.0f);
    Tavik_Vector_3 second(-2.0f, -2.0f, -2.0f);
    // Index 5 lies beyond the two marker slots, which makes its answer the plain fallback that the
    // real slots are measured against. In the Both row the markers are set, yet they still resolve
    // to it.
    prop->GetAutoTargetPosition(fallback, 5);
    prop->GetAutoTargetPosition(first, 0);
    prop->GetAutoTargetPosition(second, 1);
    EXPECT_EQ(first, fallback);
    EXPECT_EQ(second, fallback);
}

// The row name becomes part of the test name, so names must be unique and made of letters, digits
// or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(ClientProps, AutoTargets,
                         testing::Values(MarkerRow{"NoMarkers", {0, 0}, 1}, MarkerRow{"FirstOnly", {kMarkerA, 0}, 1},
                                         MarkerRow{"SecondOnly", {0, kMarkerB}, 1},
                                         MarkerRow{"Both", {kMarkerA, kMarkerB}, 2}),
                         [](const testing::TestParamInfo<MarkerRow>& info) { return std::string(info.param.name); });

TEST_F(ClientProps, AnUpdateTooShortForAPropIsNoUpdate) {
    SendUpdate(Update(60.0f, 0, {kMarkerA, 0}));
    Client* const prop = Find();
    ASSERT_NE(prop, nullptr);
    // The engine's 64 bytes alone, with a new health and flags.
    Bytes data = physical_object_test::Encode(Update(10.0f, Client::FLAG_EXPLOSIVE));
    // A full update is 72 bytes, so this cuts off exactly the two 4-byte markers. The health of 10
    // is still readable in what remains, and the checks below show that nothing is applied unless
    // the whole record reads.
    data.resize(64);
    SendToClient(kProp, 84, data);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 60.0f);
    EXPECT_FALSE(prop->IsExplosive());
    EXPECT_EQ(prop->GetAutoTargetMarker(0), kMarkerA);
}

TEST_F(ClientProps, APropThatRidesSomethingInterpolatesFromThenOn) {
    SendUpdate(Update(60.0f));
    Client* const prop = Find();
    ASSERT_NE(prop, nullptr);
    // Checking for null first proves that the interpolator found later was made by the second
    // update, whose only difference is the attached flag.
    ASSERT_EQ(prop->GetInterpolator(), nullptr);
    SendUpdate(Update(60.0f, Client::FLAG_ATTACHED));
    EXPECT_NE(prop->GetInterpolator(), nullptr);
}

TEST_F(ClientProps, ADeadPropWithoutAModelDestroysItselfButOneWithItsDestroyedShapeStays) {
    SendUpdate(Update(60.0f));
    Client* const prop = Find();
    ASSERT_NE(prop, nullptr);
    // Health 0 alone does not remove the prop while the update still names a shape. The next
    // update keeps the health at 0 and drops the model, and only both together destroy it.
    SendUpdate(Update(0.0f));
    EXPECT_FALSE(prop->IsDestroyed()) << "still shows a shape";
    SendUpdate(Update(0.0f, 0, {0, 0}, 0));
    EXPECT_TRUE(prop->IsDestroyed());
}

struct LevelDataRow {
    const char* name;
    uint32_t version;
};

class ClientLevelData : public ClientProps, public testing::WithParamInterface<LevelDataRow> {};

TEST_P(ClientLevelData, ReadsTheVersionItsWordAndBothClientRecords) {
    tools::PhysicalObjectPart body;
    body.health = 33.0f;
    body.shapeHash = kShape;
    Bytes data;
    tools::TriggerRecordWriter::U32(data, GetParam().version);
    // The extra word exists from version 1 on. Writing it for version 0 would push every later
    // record four bytes out of place for the reader.
    if (GetParam().version > 0) {
        tools::TriggerRecordWriter::U32(data, 0x12345678u);
    }
    // The order is fixed: a client physical record, the game part, then a second client physical
    // record. The reader walks through them in sequence, so swapping or omitting one breaks the
    // load.
    tools::PhysicalObjectRecordWriter::ClientPhysicalObject(data, body);
    tools::GameObjectRecordWriter::GamePart(data, tools::GameObjectPart{});
    tools::PhysicalObjectRecordWriter::ClientPhysicalObject(data, body);

    // No message supplies a GUID here, so it has to be set before the constructor runs, which
    // takes it from this variable.
    Tavik_Entity_System::NextClientGuid = kProp;
    Client* const prop = new Client(false);
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_TRUE(prop->InitialiseFromChunkBuffer(reader));
    // Zero bytes left shows that each part was read at its exact size; an unread version word, for
    // example, would leave four.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 33.0f);

    // Only the last byte is withheld, so the failure has to come from the end of the second client
    // record and be passed all the way back.
    Tavik_DataReader shortReader(data.data(), static_cast<uint32_t>(data.size() - 1));
    EXPECT_FALSE(prop->InitialiseFromChunkBuffer(shortReader));
}

INSTANTIATE_TEST_SUITE_P(ClientProps, ClientLevelData,
                         testing::Values(LevelDataRow{"Version0", 0}, LevelDataRow{"Version1", 1}),
                         [](const testing::TestParamInfo<LevelDataRow>& info) { return std::string(info.param.name); });

TEST(StaticObjectUpdateRecord, IsSeventyTwoBytesAndAShortOneFailsToRead) {
    KX_Msg_StaticObject_ClientUpdate update = Update(42.0f, 0, {kMarkerA, kMarkerB});
    const Bytes data = physical_object_test::Encode(update);
    // This has to be an assertion because the reader below is told 72 bytes regardless of the real
    // size of the buffer.
    ASSERT_EQ(data.size(), 72u);
    KX_Msg_StaticObject_ClientUpdate back;
    Tavik_DataReader reader(data.data(), 72);
    ASSERT_TRUE(back.Read(reader));
    EXPECT_EQ(back.m_auMarkers[0], kMarkerA);
    EXPECT_EQ(back.m_auMarkers[1], kMarkerB);
    EXPECT_FLOAT_EQ(back.m_xPhysical.m_fHealth, 42.0f);

    KX_Msg_StaticObject_ClientUpdate shortRead;
    // With 71 bytes the last marker has only three of its four, so it must keep its initial 0 and
    // not take a partial value.
    Tavik_DataReader shortReader(data.data(), 71);
    EXPECT_FALSE(shortRead.Read(shortReader));
    EXPECT_EQ(shortRead.m_auMarkers[1], 0u);
}

}  // namespace KX_ClientEntity_StaticObject_test_scope
}  // namespace
