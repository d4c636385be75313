// The server half of a prop: its record in every version through the real chunk loader, saves, the
// fix-ups after loading, fire resistance, death (destroyed shape or vanishing, the explosion) and when
// its 72-byte update goes out.
#include "game/entities/KX_ServerEntity_StaticObject.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/entities/Tavik_ServerEntity_ClockTrigger.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_Damage_System.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"
#include "game/entities/KX_Msg_StaticObject_ClientUpdate.h"
#include "tests/game/entities/StaticObjectTestSupport.h"
#include "tools/lib/VolumeTimeTriggerWriter.h"

namespace {
namespace KX_ServerEntity_StaticObject_test_scope {

using game_object_test::ServerProp;
using static_object_test::Bytes;
using static_object_test::MakeCatcher;
using static_object_test::SentMessage;
using static_object_test::UpdateCatcher;
using Static = KX_ServerEntity_StaticObject;

// GUIDs for the prop under test, the one beside it and the one it rides. Some tests add small
// offsets to these for further props, so new constants should keep clear of kProp + 1, kProp + 10
// and kParent + 50.
constexpr uint32_t kProp = 200300;
constexpr uint32_t kNeighbour = 200301;
constexpr uint32_t kParent = 200302;
constexpr uint32_t kShape = 0x5150u;
constexpr uint32_t kDebrisType = 0xF00Du;
constexpr uint32_t kDestroyedShape = 0xBBBBu;
// The message that kills a prop: its health drops to 0 and its death is handled at once, before
// any update goes out.
constexpr uint16_t kKill = 0x8001;
// Bit 31 of a sent message's flags, looked at to tell a death update from an ordinary one.
constexpr uint32_t kReliable = 0x80000000u;

// The flags stay at the part's default, which has the explosion bit set. The six carried words all
// differ, and the tests look at the last of them, so a read that slipped by a few bytes would be
// noticed.
tools::DestructibilityPart Explosive(float radius = 5.0f, float damage = 30.0f) {
    tools::DestructibilityPart part;
    part.radius = radius;
    part.damage = damage;
    part.fireDamage = 2.5f;
    part.carried = {1, 2, 3, 4, 5, 0xCAFEu};
    return part;
}

// Health is stored behind the static part, so reading back 77 also proves that the static part
// took up the right number of bytes. The static part itself defaults to version 3 with neither
// markers nor destructibility.
tools::StaticObjectRecord PropRecord(uint32_t shape = kShape) {
    tools::StaticObjectRecord record;
    record.physical.shapeHash = shape;
    record.physical.health = 77.0f;
    return record;
}

// No heartbeat runs by itself here: a test calls MakeClientUpdateMessage for each one and counts
// what reaches the catcher. That makes it exact which call sent an update and which stayed silent.
class StaticProps : public static_object_test::StaticObjectWorld {
protected:
    // Holds every free message, so that the next one asked for is refused.
    void DrainPool() {
        // Ends when the network gives null, which means that no message is left. Each one must be
        // kept in m_xHeld, since RefillPool can only hand back what it finds there.
        while (Tavik_Message* message = Tavik_Network::CreateMessage(1, 0, 0, nullptr)) {
            m_xHeld.push_back(message);
        }
    }
    void RefillPool() {
        for (Tavik_Message* message : m_xHeld) {
            Tavik_Network::DestroyMessage(message);
        }
        // Without this the call from TearDown would destroy the same messages a second time after
        // a test that had already refilled the pool.
        m_xHeld.clear();
    }
    void TearDown() override {
        // Held messages go back before the base class takes the world down, also when a failed
        // assertion left the test before its own refill. On an empty list this does nothing.
        RefillPool();
        StaticObjectWorld::TearDown();
    }

    static KX_Msg_StaticObject_ClientUpdate Decode(const SentMessage& message) {
        KX_Msg_StaticObject_ClientUpdate update;
        Tavik_DataReader reader(message.data.data(), static_cast<uint32_t>(message.data.size()));
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
        // function that returns the update.
        EXPECT_TRUE(update.Read(reader));
        return update;
    }

    std::vector<Tavik_Message*> m_xHeld;
};

// ---- Records -------------------------------------------------------------------------------------------------------

struct VersionRow {
    const char* name;
    uint32_t version;
    bool destructible;
    // What goes into the record. The row states separately what must come out, because an older
    // version may have no room for markers.
    std::array<uint32_t, 2> markers;
    bool expectDestructible;
    std::array<uint32_t, 2> expectMarkers;
    // The marker bit as it must stand after loading. It follows from the marker values and is not
    // given to the record by the row.
    bool expectMarkerBit;
};

class RecordVersions : public StaticProps, public testing::WithParamInterface<VersionRow> {};

TEST_P(RecordVersions, LoadThroughTheChunkLoaderWithTheRestOfTheRecordInPlace) {
    const VersionRow& row = GetParam();
    tools::StaticObjectRecord record = PropRecord();
    record.statics.version = row.version;
    record.statics.markers = row.markers;
    if (row.destructible) {
        record.statics.destructibility = Explosive(6.5f, 40.0f);
    }
    bool loaded = false;
    // Goes through the chunk loader by type, so this also covers the creation of the right class
    // and the loader's own report of success.
    Static* const prop = Load(kProp, tools::StaticObjectRecordWriter::kStaticObjectType,
                              tools::StaticObjectRecordWriter::Record(record), &loaded);
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(loaded);

    // The parts after the static one are read where they stand.
    EXPECT_FLOAT_EQ(prop->GetHealth(), 77.0f);
    EXPECT_EQ(prop->GetShapeHash(), kShape);
    EXPECT_TRUE(prop->IsDamageable());

    EXPECT_EQ(prop->GetAutoTargetMarker(0), row.expectMarkers[0]);
    EXPECT_EQ(prop->GetAutoTargetMarker(1), row.expectMarkers[1]);
    // The bit and the values are checked separately: a prop with only its second marker must still
    // have the bit.
    EXPECT_EQ((prop->GetStaticFlags() & Static::STATIC_FLAG_MARKERS) != 0, row.expectMarkerBit);
    EXPECT_EQ((prop->GetStaticFlags() & Static::STATIC_FLAG_DESTRUCTIBLE) != 0, row.expectDestructible);
    const KX_StaticObject_DestructibilityData* const data = prop->GetDestructibilityData();
    // Stops the test when the data is present against expectation or missing, so the reads below
    // never go through a null pointer.
    ASSERT_EQ(data != nullptr, row.expectDestructible);
    if (data != nullptr) {
        EXPECT_TRUE(data->Explodes());
        EXPECT_FLOAT_EQ(data->m_fExplosionRadius, 6.5f);
        EXPECT_FLOAT_EQ(data->m_fExplosionDamage, 40.0f);
        EXPECT_FLOAT_EQ(data->m_fFireDamage, 2.5f);
        EXPECT_EQ(data->m_auCarried[5], 0xCAFEu);
    }
}

constexpr uint32_t kMarkerA = 0xAAAA0001u;
constexpr uint32_t kMarkerB = 0xBBBB0002u;

// Version 1 has destructibility but no markers, so kMarkerA in its row comes out as 0. Versions 2
// and 3 have both, and one marker that isn't zero, first or second, sets the bit. Versions 0 and 4
// bring no static part: the row for 0 asks for everything and gets nothing.
INSTANTIATE_TEST_SUITE_P(
    StaticProps, RecordVersions,
    testing::Values(
        VersionRow{"Version0CarriesNoStaticPart", 0, true, {kMarkerA, kMarkerB}, false, {0, 0}, false},
        VersionRow{"Version4IsUnknownAndCarriesNone", 4, false, {0, 0}, false, {0, 0}, false},
        VersionRow{"Version1Plain", 1, false, {kMarkerA, 0}, false, {0, 0}, false},
        VersionRow{"Version1Destructible", 1, true, {0, 0}, true, {0, 0}, false},
        VersionRow{"Version2SecondMarkerSetsTheBit", 2, false, {0, kMarkerB}, false, {0, kMarkerB}, true},
        VersionRow{"Version2NoMarkersClearsTheBit", 2, false, {0, 0}, false, {0, 0}, false},
        VersionRow{"Version2DestructibleWithMarkers", 2, true, {kMarkerA, kMarkerB}, true, {kMarkerA, kMarkerB}, true},
        VersionRow{"Version3Plain", 3, false, {0, 0}, false, {0, 0}, false},
        VersionRow{"Version3Destructible", 3, true, {0, 0}, true, {0, 0}, false},
        VersionRow{"Version3Markers", 3, false, {kMarkerA, 0}, false, {kMarkerA, 0}, true},
        VersionRow{"Version3Both", 3, true, {kMarkerA, kMarkerB}, true, {kMarkerA, kMarkerB}, true}),
    [](const testing::TestParamInfo<VersionRow>& info) { return std::string(info.param.name); });

struct ShortRow {
    const char* name;
    // Counted from the front of the full record; all behind it is cut off.
    size_t keptBytes;
};

class ShortRecords : public StaticProps, public testing::WithParamInterface<ShortRow> {};

TEST_P(ShortRecords, AreRefusedWithoutHalfReadDestructibility) {
    tools::StaticObjectRecord record = PropRecord();
    record.statics.markers = {kMarkerA, kMarkerB};
    record.statics.destructibility = Explosive();
    Bytes data = tools::StaticObjectRecordWriter::Record(record);
    data.resize(GetParam().keptBytes);

    // Made directly and not through the loader, so that the object can still be examined after its
    // read has failed.
    Static* const prop = new Static(kProp);
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_FALSE(prop->InitialiseFromChunkBuffer(reader));
    EXPECT_TRUE(reader.IsInError());
    // The static part is 60 bytes: 8 for version and flags, 8 for the markers, 44 for
    // destructibility. A cut at 40 leaves both markers complete in the data, yet the second must
    // still read 0, so the static part is taken over whole or not at all. The longer cuts make no
    // claim about it.
    if (GetParam().keptBytes < 8 + 8 + 44) {
        EXPECT_EQ(prop->GetDestructibilityData(), nullptr);
        EXPECT_EQ(prop->GetAutoTargetMarker(1), 0u);
    }
}

// The last two rows count on from those 60 bytes: 70 ends 10 bytes into the physics part, and 99
// passes its 36 bytes and ends 3 bytes into the next part.
INSTANTIATE_TEST_SUITE_P(StaticProps, ShortRecords,
                         testing::Values(ShortRow{"InsideTheFlags", 6}, ShortRow{"InsideTheMarkers", 12},
                                         ShortRow{"InsideTheDestructibility", 40},
                                         ShortRow{"InsideThePhysicsPart", 8 + 8 + 44 + 10},
                                         ShortRow{"InsideTheGameObjectPart", 8 + 8 + 44 + 36 + 3}),
                         [](const testing::TestParamInfo<ShortRow>& info) { return std::string(info.param.name); });

TEST_F(StaticProps, ASaveWithOnlyTheSecondMarkerKeepsTheBitAndBothMarkers) {
    tools::StaticObjectRecord record = PropRecord();
    // With the first marker at 0, a save that looked only at that one would lose the bit and the
    // second marker with it.
    record.statics.markers = {0, kMarkerB};
    record.statics.destructibility = Explosive(3.0f, 12.0f);
    Static* const prop = LoadProp(kProp, record);
    ASSERT_NE(prop, nullptr);

    const Bytes saved = Save(*prop);
    // The qualified calls ask each base class for its own share. An unqualified call would reach
    // the prop's override and give the whole size again.
    EXPECT_EQ(saved.size(), 8u + 8u + 44u + prop->Tavik_ServerEntity_PhysicsObject::GetChunkBufferSize() +
                                prop->KX_ServerEntity_PhysicalObject::GetChunkBufferSize());
    Tavik_DataReader header(saved.data(), 8);
    uint32_t version = 0;
    uint32_t flags = 0;
    ASSERT_TRUE(header.ReadU32(version) && header.ReadU32(flags));
    EXPECT_EQ(version, 3u);
    EXPECT_EQ(flags & (Static::STATIC_FLAG_MARKERS | Static::STATIC_FLAG_DESTRUCTIBLE),
              Static::STATIC_FLAG_MARKERS | Static::STATIC_FLAG_DESTRUCTIBLE);
    Bytes staticPart;
    tools::StaticObjectRecordWriter::StaticPart(staticPart, record.statics);
    // Compares byte for byte with what the level tool writes, so a save and a level record can go
    // through the same reader.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(staticPart.size())), staticPart)
        << "the static part saves in the level layout";

    // Gets a GUID of its own because the prop it was saved from is still in the world.
    Static* const restored = new Static(kProp + 10);
    Tavik_DataReader reader(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    // Nothing may be left over: the restored prop has to read exactly as much as the save wrote.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(restored->GetAutoTargetMarker(0), 0u);
    EXPECT_EQ(restored->GetAutoTargetMarker(1), kMarkerB);
    ASSERT_NE(restored->GetDestructibilityData(), nullptr);
    EXPECT_FLOAT_EQ(restored->GetDestructibilityData()->m_fExplosionRadius, 3.0f);
    EXPECT_EQ(restored->GetDestructibilityData()->m_auCarried[5], 0xCAFEu);
    EXPECT_FLOAT_EQ(restored->GetHealth(), 77.0f);
    EXPECT_EQ(restored->GetBBIndex(), -1) << "collision comes from the shape";
}

TEST_F(StaticProps, TheNoCollisionBitIsConsumedAndAParentMakesThePropSendWhileItMoves) {
    MakeProp(kParent);
    tools::StaticObjectRecord record = PropRecord();
    // A one-time instruction: loading turns it into the no-collisions flag and clears the bit, so
    // the static flags no longer carry it.
    record.statics.flags = Static::STATIC_FLAG_NO_COLLISION_ON_LOAD;
    record.object.parent = tools::GameObjectParent{kParent, {0.0f, 1.0f, 0.0f}};
    Static* const prop = LoadProp(kProp, record);
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->GetNoCollisionsFlag());
    EXPECT_EQ(prop->GetStaticFlags() & Static::STATIC_FLAG_NO_COLLISION_ON_LOAD, 0u);
    // A prop that rides a parent can move with it, so it may not count as static; the static flag
    // is what keeps a standing prop's updates back.
    EXPECT_EQ(prop->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_STATIC, 0u);

    // The counterpart with neither parent nor bit, to show that both results above come from the
    // record and not from a default.
    Static* const plain = LoadProp(kProp + 1, PropRecord());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->GetNoCollisionsFlag());
    EXPECT_NE(plain->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_STATIC, 0u);
}

TEST_F(StaticProps, AttachingClearsTheStaticFlagAndAFailedAttachSetsItAgain) {
    MakeProp(kParent);
    Static* const prop = LoadProp(kProp, PropRecord());
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->AttachToObject(kParent));
    EXPECT_EQ(prop->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_STATIC, 0u);
    // No entity has this GUID, so the attach fails. The static flag has to come back, or a prop
    // without a working parent would go on sending at every heartbeat.
    EXPECT_FALSE(prop->AttachToObject(kParent + 50));
    EXPECT_NE(prop->GetPhysicalObjectFlags() & Tavik_ServerEntity_PhysicalObject::FLAG_STATIC, 0u);
}

// ---- Damage and death --------------------------------------------------------------------------------------------

TEST_F(StaticProps, FireNeverCountsAgainstAPropButOtherDamageDoes) {
    Static* const prop = LoadProp(kProp, PropRecord());
    ASSERT_NE(prop, nullptr);
    KX_DamageBlock fire;
    fire[KX_DamageBlock::COMPONENT_FIRE] = 20.0f;
    KX_Damage_System::DealDamage(game_object_test::kPlayer, kProp, {}, fire, KX_WEAPON_NONE, -1, 0, {}, 0);
    // The fire component is dropped completely, so 77 stays 77. The same 20 in another component
    // gives 77 - 20 = 57.
    EXPECT_FLOAT_EQ(prop->GetHealth(), 77.0f);
    KX_DamageBlock plain;
    plain[KX_DamageBlock::COMPONENT_A] = 20.0f;
    KX_Damage_System::DealDamage(game_object_test::kPlayer, kProp, {}, plain, KX_WEAPON_NONE, -1, 0, {}, 0);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 57.0f);
}

struct BlastRow {
    const char* name;
    // The two rows are opposites: only bit 31, and every bit but 31. So no other bit can cause the
    // explosion or prevent it.
    uint32_t destructibilityFlags;
    bool expectBlast;
};

class Blast : public StaticProps, public testing::WithParamInterface<BlastRow> {};

TEST_P(Blast, AnExplosivePropHurtsItsNeighbourOnceAndOnlyWhenItsFlagSaysSo) {
    tools::StaticObjectRecord record = PropRecord();
    record.statics.destructibility = Explosive(5.0f, 30.0f);
    record.statics.destructibility->flags = GetParam().destructibilityFlags;
    Static* const prop = LoadProp(kProp, record);
    ASSERT_NE(prop, nullptr);
    // One metre away and well inside the radius of 5. It starts at 100 health, which the check
    // below relies on.
    ServerProp* const neighbour = MakeProp(kNeighbour, {1.0f, 0.0f, 0.0f});

    Send(kProp, kKill);
    EXPECT_FLOAT_EQ(prop->GetHealth(), 0.0f);
    // Kept as measured and not worked out, so the test doesn't depend on how the damage falls off
    // with distance.
    const float afterFirst = neighbour->GetHealth();
    EXPECT_EQ(afterFirst < 100.0f, GetParam().expectBlast);
    Send(kProp, kKill);
    // Repeats the death by both routes, as a message and as a direct call, because either could
    // set off the explosion again.
    prop->MakeDead();
    EXPECT_FLOAT_EQ(neighbour->GetHealth(), afterFirst) << "a second death makes no second explosion";
}

INSTANTIATE_TEST_SUITE_P(StaticProps, Blast,
                         testing::Values(BlastRow{"ExplodesWithBit31", 0x80000000u, true},
                                         BlastRow{"StaysQuietWithoutIt", 0x7FFFFFFFu, false}),
                         [](const testing::TestParamInfo<BlastRow>& info) { return std::string(info.param.name); });

TEST_F(StaticProps, APropWithADestroyedShapeTakesItAndStays) {
    // The way to the destroyed shape has two steps: the shape names a debris type, and the set of
    // that type names the shape to change to. Both shapes must be known as well as the set.
    AddShape(kShape, 0, kDebrisType);
    AddShape(kDestroyedShape, 0, 0);
    AddDebrisSet(kDebrisType, kDestroyedShape);
    Static* const prop = LoadProp(kProp, PropRecord());
    ASSERT_NE(prop, nullptr);
    UpdateCatcher* const client = MakeCatcher(kProp);

    Send(kProp, kKill);
    EXPECT_EQ(prop->GetShapeHash(), kDestroyedShape);
    // The shape has already changed when this update is made, so the client hears of the death and
    // the new shape in one message, and the prop stays in the world.
    prop->MakeClientUpdateMessage();
    EXPECT_FALSE(prop->IsDestroyed());
    ASSERT_EQ(client->Count(84), 1u);
    EXPECT_EQ(Decode(client->m_axMessages.back()).m_xPhysical.m_uModelHash, kDestroyedShape);
}

TEST_F(StaticProps, APropWithoutADestroyedShapeVanishesOnBothHalves) {
    // A debris type of 0 leads to no set and so to no destroyed shape, which makes the prop vanish
    // when it dies.
    AddShape(kShape, 0, 0);
    // Lets the first update build a real client half, so the test can follow both halves to their
    // end. The hook outlives the test and is cleared at the bottom.
    entity_test::ClientCreateHook() = [](const Tavik_Message* message) {
        return KX_ClientEntity_StaticObject::Create(message) != nullptr;
    };
    Static* const prop = LoadProp(kProp, PropRecord());
    ASSERT_NE(prop, nullptr);
    // Has to come before the kill: the client half is made by this update and must exist while the
    // prop is still whole.
    prop->MakeClientUpdateMessage();
    auto* const client = dynamic_cast<KX_ClientEntity_StaticObject*>(Tavik_Entity_Client::s_xList.FindObject(kProp));
    ASSERT_NE(client, nullptr) << "the first update made the client half";
    EXPECT_FALSE(client->IsDestroyed());

    // Death takes away the looks and the collision at once, but the entity stays, since it still
    // has to send its last update.
    Send(kProp, kKill);
    EXPECT_EQ(prop->GetShapeHash(), 0u);
    EXPECT_EQ(prop->GetSkinHash(), 0u);
    EXPECT_EQ(prop->GetAnimationHash(), 0u);
    ASSERT_NE(prop->GetDynamicObject(), nullptr);
    EXPECT_TRUE(prop->GetDynamicObject()->HasFlags(Static::kBodyNonColliding));
    EXPECT_FALSE(prop->IsDestroyed()) << "not before its death has been told";

    // Sending the death update is what ends the server half, and its arrival ends the client half.
    prop->MakeClientUpdateMessage();
    EXPECT_TRUE(prop->IsDestroyed());
    EXPECT_TRUE(client->IsDestroyed());
    entity_test::ClientCreateHook() = nullptr;
}

// ---- Updates -------------------------------------------------------------------------------------------------------

TEST_F(StaticProps, AStandingPropSendsOnceThenOnlyWhenForced) {
    tools::StaticObjectRecord record = PropRecord();
    record.statics.markers = {kMarkerA, kMarkerB};
    Static* const prop = LoadProp(kProp, record);
    ASSERT_NE(prop, nullptr);
    UpdateCatcher* const client = MakeCatcher(kProp);

    // The first heartbeat sends and the other two stay silent, as nothing has changed since.
    for (int heartbeat = 0; heartbeat < 3; ++heartbeat) {
        prop->MakeClientUpdateMessage();
    }
    ASSERT_EQ(client->Count(84), 1u);
    prop->ForceUpdateMessage();
    prop->MakeClientUpdateMessage();
    // Nothing may follow here: a forced update counts for one message and is then used up, giving
    // 2 in all and not 3.
    prop->MakeClientUpdateMessage();
    ASSERT_EQ(client->Count(84), 2u);

    const SentMessage& sent = client->m_axMessages.back();
    EXPECT_EQ(sent.size, 72u);
    EXPECT_EQ(sent.classification, 7u);
    EXPECT_EQ(sent.flags & kReliable, 0u);
    const KX_Msg_StaticObject_ClientUpdate update = Decode(sent);
    EXPECT_EQ(update.m_auMarkers[0], kMarkerA);
    EXPECT_EQ(update.m_auMarkers[1], kMarkerB);
    EXPECT_FLOAT_EQ(update.m_xPhysical.m_fHealth, 77.0f);
    EXPECT_EQ(update.m_xPhysical.m_uModelHash, kShape);
}

TEST_F(StaticProps, AnExternalNetworkGetsEveryHeartbeat) {
    Static* const prop = LoadProp(kProp, PropRecord());
    ASSERT_NE(prop, nullptr);
    UpdateCatcher* const client = MakeCatcher(kProp);
    // A network flag shared by the whole program, so it is cleared again before the count is
    // checked. While it is set, a standing prop is not held back.
    Tavik_Network::s_bExternalNetworkActive = true;
    for (int heartbeat = 0; heartbeat < 3; ++heartbeat) {
        prop->MakeClientUpdateMessage();
    }
    Tavik_Network::s_bExternalNetworkActive = false;
    EXPECT_EQ(client->Count(84), 3u);
}

TEST_F(StaticProps, APropThatRidesAParentSendsEveryHeartbeat) {
    MakeProp(kParent);
    tools::StaticObjectRecord record = PropRecord();
    // The prop never moves in this test. Having a parent is enough for three updates in three
    // heartbeats.
    record.object.parent = tools::GameObjectParent{kParent, {0.0f, 1.0f, 0.0f}};
    Static* const prop = LoadProp(kProp, record);
    ASSERT_NE(prop, nullptr);
    UpdateCatcher* const client = MakeCatcher(kProp);
    for (int heartbeat = 0; heartbeat < 3; ++heartbeat) {
        prop->MakeClientUpdateMessage();
    }
    EXPECT_EQ(client->Count(84), 3u);
}

struct ReliableRow {
    const char* name;
    // Set directly on the prop, without a kill message, so the result depends on the health value
    // alone.
    float health;
    bool expectReliable;
};

class DeathUpdate : public StaticProps, public testing::WithParamInterface<ReliableRow> {};

// The test for death is equality with 0: a health of -5 goes out as an ordinary update, just as 10
// does.
TEST_P(DeathUpdate, IsReliableOnlyAtExactlyZero) {
    AddShape(kShape, 0, 0);
    Static* const prop = LoadProp(kProp, PropRecord());
    ASSERT_NE(prop, nullptr);
    UpdateCatcher* const client = MakeCatcher(kProp);
    prop->SetHealth(GetParam().health);
    prop->MakeClientUpdateMessage();
    ASSERT_EQ(client->Count(84), 1u);
    EXPECT_EQ((client->m_axMessages.back().flags & kReliable) != 0, GetParam().expectReliable);
}

INSTANTIATE_TEST_SUITE_P(StaticProps, DeathUpdate,
                         testing::Values(ReliableRow{"ExactlyZero", 0.0f, true},
                                         ReliableRow{"BelowZero", -5.0f, false},
                                         ReliableRow{"Alive", 10.0f, false}),
                         [](const testing::TestParamInfo<ReliableRow>& info) { return std::string(info.param.name); });

TEST_F(StaticProps, ADeathUpdateLostToAnEmptyPoolGoesOutAtTheNextHeartbeat) {
    AddShape(kShape, 0, 0);
    Static* const prop = LoadProp(kProp, PropRecord());
    ASSERT_NE(prop, nullptr);
    UpdateCatcher* const client = MakeCatcher(kProp);
    // Gets the first update out of the way, so that the one lost below can only be the death
    // update.
    prop->MakeClientUpdateMessage();
    ASSERT_EQ(client->Count(84), 1u);

    DrainPool();
    // The pool is empty before the prop dies, so the update that follows finds no message to write
    // into. The death has to stay pending, because a prop that vanished now would leave its client
    // half standing.
    prop->MakeDead();
    prop->MakeClientUpdateMessage();
    RefillPool();
    EXPECT_EQ(client->Count(84), 1u);
    EXPECT_FALSE(prop->IsDestroyed()) << "a vanishing prop waits until its death is told";

    // No new change and no forcing lies between the two heartbeats. The prop itself has to
    // remember that its death is still untold, and this time it may go.
    prop->MakeClientUpdateMessage();
    ASSERT_EQ(client->Count(84), 2u);
    EXPECT_FLOAT_EQ(Decode(client->m_axMessages.back()).m_xPhysical.m_fHealth, 0.0f);
    EXPECT_NE(client->m_axMessages.back().flags & kReliable, 0u);
    EXPECT_TRUE(prop->IsDestroyed());
}

TEST_F(StaticProps, TheUpdatePayloadIsZeroFilledWhereNoFieldWrites) {
    // Leave stale bytes where the next message's data will be made.
    Tavik_Message* const dirty = Tavik_Network::CreateMessage(84, 72, 7, nullptr);
    // Same type and size as the real update, so that its storage is a likely one to be used again.
    ASSERT_NE(dirty, nullptr);
    for (uint32_t index = 0; index < dirty->m_uSize; ++index) {
        dirty->m_pData[index] = 0xA5;
    }
    Tavik_Network::DestroyMessage(dirty);

    Static* const prop = LoadProp(kProp, PropRecord());
    ASSERT_NE(prop, nullptr);
    UpdateCatcher* const client = MakeCatcher(kProp);
    prop->MakeClientUpdateMessage();
    ASSERT_EQ(client->Count(84), 1u);
    const Bytes& data = client->m_axMessages.back().data;
    ASSERT_EQ(data.size(), 72u);
    // The fields in front of the markers end at byte 62, and the markers fill 64 to 71. No field
    // writes byte 63, so it would show the stale 0xA5 if the data weren't cleared.
    EXPECT_EQ(data[63], 0u) << "the padding byte";
    // The record has no markers, so both four-byte values must arrive as 0.
    for (size_t index = 64; index < 72; ++index) {
        EXPECT_EQ(data[index], 0u) << "marker byte " << index;
    }
}

// ---- Props that other entities find by GUID --------------------------------------------------------------

TEST_F(StaticProps, AClockFindsAndTurnsItsHandsWhenTheyAreProps) {
    // The hands are props with GUIDs of their own, and the clock's record names them by these
    // numbers.
    constexpr uint32_t kClock = 200310;
    constexpr uint32_t kHourHand = 200311;
    constexpr uint32_t kMinuteHand = 200312;
    // A full turn split over 12 hours, 2 pi / 12; the minute hand below uses 2 pi / 60.
    constexpr float kRadiansPerHour = 0.5235988f;
    constexpr float kRadiansPerMinute = 0.1047198f;
    // Both hands are loaded before the clock, which looks them up by GUID and turns them while it
    // is loading.
    Static* const hourHand = LoadProp(kHourHand, PropRecord());
    Static* const minuteHand = LoadProp(kMinuteHand, PropRecord());
    ASSERT_NE(hourHand, nullptr);
    ASSERT_NE(minuteHand, nullptr);
    const console::os::CalendarTime time{2009, 2, 14, 6, 15, 20, 0};
    // The clock must see 15:20 when it loads. The real time is put back right afterwards, so the
    // hands have to be in place by then.
    console::os::SetFixedCalendarTime(&time);

    tools::ClockPart clock;
    clock.hourHand = kHourHand;
    clock.minuteHand = kMinuteHand;
    tools::ActivatablePart active;
    active.active = true;
    Load<Tavik_ServerEntity_ClockTrigger>(kClock, Tavik_ServerEntity_ClockTrigger::kClassification,
                                          tools::VolumeTimeTriggerWriter::ClockTriggerRecord(active, {}, clock));
    console::os::SetFixedCalendarTime(nullptr);

    const auto rollOf = [](const Static& hand) {
        const Tavik_Matrix_3x3 orientation = hand.GetOrientation();
        // For a turn by an angle a about z, these two entries are sin a and cos a, so atan2 gives
        // a back within half a turn either way. Both expected angles, about 1.571 and 2.094, lie
        // inside that range.
        return std::atan2(orientation.m[1][0], orientation.m[1][1]);
    };
    // 15 o'clock is 3 on a face of twelve hours. The hour hand stands exactly on the hour: the 20
    // minutes don't move it on.
    EXPECT_NEAR(rollOf(*hourHand), 3 * kRadiansPerHour, 1e-4f);
    EXPECT_NEAR(rollOf(*minuteHand), 20 * kRadiansPerMinute, 1e-4f);
}

}  // namespace KX_ServerEntity_StaticObject_test_scope
}  // namespace
