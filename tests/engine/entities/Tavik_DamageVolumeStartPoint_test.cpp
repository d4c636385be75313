// The engine's damage volume and start point: their level-data parts in each version (event tables,
// bit 29 from version 3, later start point layouts), the defaults they are built with, their switching
// messages, and what they write back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_ServerEntity_DamageVolume.h"
#include "engine/entities/Tavik_ServerEntity_StartPoint.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "tests/engine/entity/Tavik_ChunkEntityTestHooks.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace {
namespace Tavik_DamageVolumeStartPoint_test_scope {

using Bytes = std::vector<uint8_t>;
using tools::TriggerRecordWriter;

// Tests build the data part of a level record byte by byte, wrap it in an entity record and pass
// it to the chunk loader, then look the new entity up by GUID in the server list. Damage volumes
// come from a factory hook that the fixture installs for the length of a test, while start points
// take the loader's other path. Switching is tested by handing messages straight to the entity.
// The write-back tests compare the entity's output with a part from the same builders, so a
// builder's field order is also the expected output layout.
constexpr uint32_t kGuid = 7100;

// The events go into the data from version 4 on; an older version drops them silently, so a caller
// can pass the same list for every version.
Bytes DamagePart(uint32_t version, uint32_t flags, std::vector<tools::EventEntry> events = {}) {
    Bytes data;
    TriggerRecordWriter::U32(data, version);
    if (version >= 4) {
        TriggerRecordWriter::EventTable(data, events);
    }
    // The box is stored as a minimum and maximum per axis: x 0 to 4, y -1 to 1, z 2 to 3. Its
    // maximum corner therefore reads back as (4, 1, 3).
    TriggerRecordWriter::Floats(data, std::array<float, 6>{0, 4, -1, 1, 2, 3});
    TriggerRecordWriter::Float(data, 0.25f);
    TriggerRecordWriter::U32(data, flags);
    TriggerRecordWriter::U32(data, 5);
    TriggerRecordWriter::U32(data, 6);
    return data;
}

// Version 0 has no event table, version 1 has everything, and from version 2 the part ends after
// the table, so position and flags are ignored there.
Bytes StartPart(uint32_t version, std::array<float, 3> position, uint32_t flags, std::vector<tools::EventEntry> events = {}) {
    Bytes data;
    TriggerRecordWriter::U32(data, version);
    if (version > 0) {
        TriggerRecordWriter::EventTable(data, events);
    }
    if (version <= 1) {
        TriggerRecordWriter::Floats(data, position);
        TriggerRecordWriter::Floats(data, std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1});
        TriggerRecordWriter::U32(data, flags);
    }
    return data;
}

// The engine's factory makes no damage volume (type 22 is the game's to make): records of that type
// are built here the way the game's factory builds its own, constructed and then filled.
bool MakeDamageVolume(const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) {
    if (record.GetType() != 22) {
        return false;
    }
    auto* const volume = new Tavik_ServerEntity_DamageVolume(record.GetGuid());
    if (!volume->InitialiseFromChunkBuffer(data)) {
        // A failed read is reported through the stream, because the return value says something
        // else.
        data.SetError();
    }
    // True means the type was dealt with here, even when its data was bad.
    return true;
}

class EngineVolumes : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        entity_test::ServerChunkHook() = &MakeDamageVolume;
    }
    void TearDown() override {
        entity_test::ServerChunkHook() = nullptr;
        EntityWorld::TearDown();
    }
    // Gives null when the loader refuses the record, and also when the entity found under the GUID
    // is not a T.
    template <class T>
    static T* Load(uint16_t type, const Bytes& data, uint32_t guid = kGuid) {
        const Bytes record = tools::EntityFileWriter::EntityBytes({.guid = guid, .type = type, .flags = 0x2, .data = data});
        if (!Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()))) {
            return nullptr;
        }
        return dynamic_cast<T*>(Tavik_Entity_Server::s_xList.FindObject(guid));
    }
    static bool Send(Tavik_Entity_Server& entity, uint16_t id) {
        Tavik_Message message;
        message.m_usID = id;
        return entity.HandleMessage(&message);
    }
};

TEST_F(EngineVolumes, ADamageVolumePartReadsBit29FromVersion3AndItsEventTableFromVersion4) {
    // All three bits are set in every row, so a difference in special damage can come from the
    // version alone.
    constexpr uint32_t kAll = 0x80000000u | 0x40000000u | 0x20000000u;
    struct Row {
        uint32_t version;
        bool special;
    };
    uint32_t guid = kGuid;
    for (const Row row : {Row{2, false}, Row{3, true}, Row{4, true}}) {
        SCOPED_TRACE(row.version);
        // A fresh GUID per row (7100, 7101, 7102) keeps the lookup from returning an earlier row's
        // volume.
        auto* const volume = Load<Tavik_ServerEntity_DamageVolume>(22, DamagePart(row.version, kAll, {{3, 8}}), guid++);
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->IsSpecialDamage(), row.special);
        EXPECT_TRUE(volume->IsKillOutright());
        EXPECT_TRUE(volume->IsEnabled());
        EXPECT_EQ(volume->GetDamage(), 0.25f);
        EXPECT_EQ(volume->GetBox().GetMax(), (Tavik_Vector_3{4, 1, 3}));
        EXPECT_EQ(volume->GetTargetOptions(), 5u);
        EXPECT_EQ(volume->GetEffectOptions(), 6u);
        EXPECT_EQ(volume->GetEventCount(), row.version >= 4 ? 1 : 0);
    }
}

TEST_F(EngineVolumes, ADamageVolumeWithoutDataIsEmptyAndSwitchesByMessages) {
    Tavik_ServerEntity_DamageVolume* const volume = new Tavik_ServerEntity_DamageVolume(kGuid);
    const Tavik_Bounding_Box& box = volume->GetBox();
    // The minimum lies above the maximum on every axis, which is how an empty box is told from one
    // of zero size at the origin.
    EXPECT_GT(box.GetMin().x, box.GetMax().x);
    EXPECT_GT(box.GetMin().y, box.GetMax().y);
    EXPECT_GT(box.GetMin().z, box.GetMax().z);
    EXPECT_FALSE(volume->IsEnabled());
    EXPECT_TRUE(Send(*volume, 3));
    EXPECT_TRUE(volume->IsEnabled());
    EXPECT_TRUE(Send(*volume, 4));
    EXPECT_FALSE(volume->IsEnabled());
    EXPECT_EQ(Tavik_ServerEntity_DamageVolume::s_xList.FindObject(kGuid), volume);
}

TEST_F(EngineVolumes, ADamageVolumeWritesVersion4AndReadsItBack) {
    const Bytes part = DamagePart(4, 0x40000000u | 0x20000000u, {{3, 8}, {4, 9}});
    auto* const volume = Load<Tavik_ServerEntity_DamageVolume>(22, part);
    ASSERT_NE(volume, nullptr);
    // The 0xEE filler makes a byte that the writer skipped show up in the comparison; zeros could
    // pass for real data.
    Bytes written(volume->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(volume->FillInChunkBuffer(writer));
    EXPECT_EQ(written, part);
    Bytes shortPart = part;
    // Cuts off the last four-byte field. The load below uses another GUID, since the intact volume
    // is still listed under kGuid.
    shortPart.resize(part.size() - 4);
    EXPECT_EQ(Load<Tavik_ServerEntity_DamageVolume>(22, shortPart, kGuid + 1), nullptr);
}

TEST_F(EngineVolumes, AStartPointPartKeepsItsPlaceOnlyInVersions0And1) {
    auto* const current = Load<Tavik_ServerEntity_StartPoint>(41, StartPart(1, {1, 2, 3}, 0, {{3, 8}}), kGuid);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetPosition(), (Tavik_Vector_3{1, 2, 3}));
    EXPECT_FALSE(current->IsEnabled());
    EXPECT_EQ(current->GetEventCount(), 1);
    auto* const old = Load<Tavik_ServerEntity_StartPoint>(41, StartPart(0, {4, 5, 6}, 0x80000000u), kGuid + 1);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetPosition(), (Tavik_Vector_3{4, 5, 6}));
    Bytes later = StartPart(2, {}, 0, {{3, 8}});
    // These floats sit where a reader that still expected a position would pick them up as (7, 8,
    // 9); the zero position below shows they are left alone.
    TriggerRecordWriter::Floats(later, std::array<float, 3>{7, 8, 9});
    auto* const future = Load<Tavik_ServerEntity_StartPoint>(41, later, kGuid + 2);
    ASSERT_NE(future, nullptr);
    EXPECT_EQ(future->GetPosition(), (Tavik_Vector_3{0, 0, 0}));
    // The flags of 0 passed above were never written for version 2, so being enabled is the
    // built-in default here, whereas version 1 took its disabled state from the data.
    EXPECT_TRUE(future->IsEnabled());
    EXPECT_EQ(future->GetOrientation().m[1][1], 1.0f);
}

TEST_F(EngineVolumes, AStartPointTakesOnlyTheEnabledBitAndSurvivesADestroyRequest) {
    // Every bit except 31 is set, so the start point loads disabled with no flags kept.
    auto* const startPoint = Load<Tavik_ServerEntity_StartPoint>(41, StartPart(1, {1, 2, 3}, 0x7FFFFFFFu));
    ASSERT_NE(startPoint, nullptr);
    EXPECT_EQ(startPoint->GetFlags(), 0u) << "bits other than 31 are not taken";
    EXPECT_TRUE(Send(*startPoint, 3));
    EXPECT_TRUE(startPoint->IsEnabled());
    EXPECT_FALSE(Send(*startPoint, 2));
    EXPECT_FALSE(startPoint->IsDestroyed());
    Bytes written(startPoint->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(startPoint->FillInChunkBuffer(writer));
    // The enabled bit comes from message 3, not from the loaded data, so this also shows that a
    // switch made at run time is written back.
    EXPECT_EQ(written, StartPart(1, {1, 2, 3}, 0x80000000u));
}

}  // namespace Tavik_DamageVolumeStartPoint_test_scope
}  // namespace
