// Guard zones, combat zones and openpoints: their records by version, bounded point counts, occupancy,
// the save round trip and the openpoint's arc.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/KX_ServerEntity_AI_CombatZone.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"
#include "game/ai/KX_ServerEntity_AI_Openpoint.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tools/lib/AIZoneRecordWriter.h"

namespace {
namespace KX_AI_Zones_test_scope {

using tools::AIGuardZoneRecord;
using tools::AIZoneRecordWriter;

// Builds records in memory with the writer the tools use, loads them into entities and compares
// the resulting state. Read carries each record into InitialiseFromChunkBuffer and can report the
// bytes left over, which tells a record that was skipped from one that was consumed. Several tests
// load the same entity again, so they also check what a later record replaces and what it leaves
// alone. Saving goes the other way, through GetChunkBufferSize and then FillInChunkBuffer.
// Constructing an entity is enough for lookup by GUID, so each one within a test has its own.
class AIZones : public entity_test::EntityWorld {};

// Every call starts a new reader at the first byte, so one buffer can be read repeatedly. The
// bytes left are stored even when the read fails.
template <class Entity>
bool Read(Entity& entity, const std::vector<uint8_t>& data, uint32_t* left = nullptr) {
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    const bool read = entity.InitialiseFromChunkBuffer(reader);
    if (left != nullptr) {
        *left = reader.BytesLeft();
    }
    return read;
}

std::vector<float> Xs(const KX_ServerEntity_AI_GuardZone& zone) {
    std::vector<float> xs;
    for (const KX_AI_GuardPoint* point = zone.GetFirstPoint(); point != nullptr; point = point->m_pxNext) {
        xs.push_back(point->m_xPosition.x);
    }
    return xs;
}

TEST_F(AIZones, GuardZoneVersionsAndPointRecords) {
    auto* zone = new KX_ServerEntity_AI_GuardZone(900);
    std::vector<uint8_t> data;
    AIZoneRecordWriter::GuardZone(data, {.version = 1, .pointVersion = 1,
                                         .points = {{.position = {1, 0, 0}, .lookInterval = 3.0f, .lookArc = 0.5f},
                                                    {.position = {2, 0, 0}}}});
    uint32_t left = 99;
    ASSERT_TRUE(Read(*zone, data, &left));
    EXPECT_EQ(left, 0u);
    // Each point read goes to the front: the list is in the reverse of the file order.
    EXPECT_EQ(Xs(*zone), (std::vector<float>{2, 1}));
    // The front point is the file's second, so its next one is the file's first, with interval 3
    // and arc 0.5.
    EXPECT_EQ(zone->GetFirstPoint()->m_pxNext->m_fLookInterval, 3.0f);
    EXPECT_EQ(zone->GetFirstPoint()->m_pxNext->m_fLookArc, 0.5f);

    // Version 0 skips six words; point records of version 0 get the default interval and arc.
    data.clear();
    AIZoneRecordWriter::GuardZone(data, {.version = 0, .pointVersion = 0, .points = {{.position = {7, 0, 0}}}});
    ASSERT_TRUE(Read(*zone, data, &left));
    EXPECT_EQ(left, 0u);
    // Loading replaces the points already held: appending would have given 7, 2, 1.
    ASSERT_EQ(Xs(*zone), (std::vector<float>{7}));
    EXPECT_EQ(zone->GetFirstPoint()->m_fLookInterval, 5.0f);
    EXPECT_NEAR(zone->GetFirstPoint()->m_fLookArc, 1.5707964f, 1e-6f);

    // A version too new consumes only its word.
    data.clear();
    AIZoneRecordWriter::GuardZone(data, {.version = 2, .points = {{}}});
    ASSERT_TRUE(Read(*zone, data, &left));
    // The version word is four bytes. The read still reports success, and the point with x = 7
    // from the previous record is gone.
    EXPECT_EQ(left, data.size() - 4);
    EXPECT_EQ(zone->GetNumPoints(), 0u);
}

TEST_F(AIZones, GuardPointCountIsBoundedByTheBytesLeft) {
    struct Case {
        const char* name;
        uint32_t pointVersion;
        // Sixty-four bits wide, so that 0xFFFFFFFF stays a large positive count and does not turn
        // into -1.
        int64_t count;
        bool read;
    };
    const Case cases[] = {{"V1Exact", 1, 2, true},
                          {"V1OneMore", 1, 3, false},
                          {"V0Exact", 0, 2, true},
                          {"V0OneMore", 0, 3, false},
                          {"Huge", 1, 0xFFFFFFFF, false}};
    uint32_t guid = 920;
    for (const Case& row : cases) {
        auto* zone = new KX_ServerEntity_AI_GuardZone(guid++);
        std::vector<uint8_t> data;
        // Two points are written whatever count is declared, so a count of 3 promises one record
        // more than the bytes hold. The limit has to follow the point version, because version 0
        // records lack the interval and arc and are smaller.
        AIZoneRecordWriter::GuardZone(data, {.pointVersion = row.pointVersion, .points = {{}, {}}, .count = row.count});
        EXPECT_EQ(Read(*zone, data), row.read) << row.name;
        // A refused count leaves no points at all, not the two that would have fitted.
        EXPECT_EQ(zone->GetNumPoints(), row.read ? 2u : 0u) << row.name;
    }
}

TEST_F(AIZones, GuardZoneSavedAndReloadedTwiceKeepsTheFileOrder) {
    auto* zone = new KX_ServerEntity_AI_GuardZone(902);
    std::vector<uint8_t> data;
    AIZoneRecordWriter::GuardZone(data, {.points = {{.position = {1, 0, 0}}, {.position = {2, 0, 0}}, {.position = {3, 0, 0}}}});
    ASSERT_TRUE(Read(*zone, data));
    // Each round saves the zone and loads the result into the same zone. Three points at the end
    // show that a reload does not add to the list.
    for (int round = 0; round < 2; ++round) {
        std::vector<uint8_t> saved(zone->GetChunkBufferSize());
        Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
        ASSERT_TRUE(zone->FillInChunkBuffer(writer));
        ASSERT_TRUE(Read(*zone, saved));
    }
    EXPECT_EQ(Xs(*zone), (std::vector<float>{3, 2, 1}));
}

TEST_F(AIZones, OccupancyOnlyForTheZonesOwnPoints) {
    auto* zone = new KX_ServerEntity_AI_GuardZone(903);
    auto* other = new KX_ServerEntity_AI_GuardZone(904);
    ASSERT_TRUE(zone->AddPoint({}, {0, 0, 1}, 5.0f, 1.0f));
    ASSERT_TRUE(other->AddPoint({}, {0, 0, 1}, 5.0f, 1.0f));
    // The point exists but belongs to the other zone, so the call must change nothing. Both zones
    // hold one point with equal values, so only the point's identity tells them apart.
    zone->SetPointOccupied(other->GetFirstPoint());
    EXPECT_FALSE(other->GetFirstPoint()->m_bOccupied);
    zone->SetPointOccupied(zone->GetFirstPoint());
    EXPECT_TRUE(zone->GetFirstPoint()->m_bOccupied);
    zone->SetPointUnoccupied(zone->GetFirstPoint());
    EXPECT_FALSE(zone->GetFirstPoint()->m_bOccupied);
    EXPECT_EQ(KX_ServerEntity_AI_GuardZone::FindEntity(904), other);
}

TEST_F(AIZones, CombatZoneAndOpenpointRecords) {
    auto* combat = new KX_ServerEntity_AI_CombatZone(910);
    std::vector<uint8_t> data;
    AIZoneRecordWriter::CombatZone(data, {.centre = {1, 2, 3}, .radius = 25.0f});
    ASSERT_TRUE(Read(*combat, data));
    EXPECT_EQ(combat->GetCentre(), Tavik_Vector_3(1, 2, 3));
    EXPECT_EQ(combat->GetRadius(), 25.0f);
    data.clear();
    AIZoneRecordWriter::CombatZone(data, {.version = 1, .radius = 9.0f});
    // Version 1 is already too new for a combat zone, though a guard zone reads it. The read
    // succeeds, yet the radius stays 25, whereas a guard zone drops its points in that case.
    ASSERT_TRUE(Read(*combat, data));
    EXPECT_EQ(combat->GetRadius(), 25.0f);
    data.clear();
    AIZoneRecordWriter::CombatZone(data, {.radius = 9.0f});
    // Ten bytes end in the middle of the third word. The failed read must not leave the 9 in the
    // radius.
    data.resize(10);
    EXPECT_FALSE(Read(*combat, data));
    EXPECT_EQ(combat->GetRadius(), 25.0f);

    auto* openpoint = new KX_ServerEntity_AI_Openpoint(911);
    data.clear();
    AIZoneRecordWriter::Openpoint(data, {.facing = {1, 0, 0}, .arc = 2.0f, .arcCosine = 0.3f});
    ASSERT_TRUE(Read(*openpoint, data));
    // The stored cosine is taken as it is; saving recomputes it from the arc.
    EXPECT_EQ(openpoint->GetArcCosine(), 0.3f);
    std::vector<uint8_t> saved(openpoint->GetChunkBufferSize());
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(openpoint->FillInChunkBuffer(writer));
    // The cosine is that of half the arc: 2.0 / 2 = 1.0 radian, about 0.54. That is far enough
    // from the stored 0.3 to show that saving changed the entity itself.
    EXPECT_NEAR(openpoint->GetArcCosine(), std::cos(1.0f), 1e-6f);
}

// Teams, zones and openpoints are server-only: none of them takes a place in the client update cycle.
TEST_F(AIZones, TeamsZonesAndOpenpointsNeverUpdateClients) {
    auto* team = new KX_ServerEntity_AITeam(920);
    auto* combat = new KX_ServerEntity_AI_CombatZone(921);
    auto* guard = new KX_ServerEntity_AI_GuardZone(922);
    auto* openpoint = new KX_ServerEntity_AI_Openpoint(923);
    Tavik_Entity_PeriodicClientUpdateList& periodic = Tavik_Entity_System::s_xPeriodicClientUpdateList;
    EXPECT_EQ(periodic.FindEntry(team), nullptr);
    EXPECT_EQ(periodic.FindEntry(combat), nullptr);
    EXPECT_EQ(periodic.FindEntry(guard), nullptr);
    EXPECT_EQ(periodic.FindEntry(openpoint), nullptr);
}

TEST_F(AIZones, OpenpointArc) {
    auto* openpoint = new KX_ServerEntity_AI_Openpoint(912);
    std::vector<uint8_t> data;
    AIZoneRecordWriter::Openpoint(data, {.position = {0, 0, 0}, .facing = {0, 0, 1}, .arcCosine = 0.7071f});
    ASSERT_TRUE(Read(*openpoint, data));
    // Height is ignored. On the flat the direction is (0.5, 1), whose cosine to the facing is 1 /
    // 1.118 = 0.894, above 0.7071. With the height of -3 counted it would be about 0.31 and the
    // point closed.
    EXPECT_TRUE(openpoint->IsOpenFrom({0.5f, -3.0f, 1.0f}));
    // Here the cosine is 0.5 / 1.118 = 0.447, below 0.7071.
    EXPECT_FALSE(openpoint->IsOpenFrom({1.0f, 0.0f, 0.5f}));
    // Straight above: a zero direction is open only to an arc cosine of 0 or less.
    EXPECT_FALSE(openpoint->IsOpenFrom({0.0f, -5.0f, 0.0f}));
    data.clear();
    AIZoneRecordWriter::Openpoint(data, {.arcCosine = 0.0f});
    ASSERT_TRUE(Read(*openpoint, data));
    // The zero direction gives a product of 0 with whatever facing, and 0 against a limit of 0
    // counts as open, so the comparison includes equality.
    EXPECT_TRUE(openpoint->IsOpenFrom({0.0f, -5.0f, 0.0f}));
}

}  // namespace KX_AI_Zones_test_scope
}  // namespace
