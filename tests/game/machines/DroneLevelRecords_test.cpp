// The drone family's level records as the tools write them: each reads back whole into its class and
// writes itself out as it was read, so the demo disc and the fixtures describe what the game loads.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DecapitatorLeader.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"
#include "tests/game/machines/DroneTestSupport.h"
#include "tools/lib/DroneRecordWriter.h"

namespace {
namespace DroneLevelRecords_test_scope {

// The tests build records with DroneRecordWriter, load them through InitialiseFromChunkBuffer and
// compare what FillInChunkBuffer writes with the bytes that were read. Loading must end exactly at
// the record's last byte, so a field skipped or read at the wrong size fails even when the getters
// look right. Older layouts are checked for loading and, in most tests, for the values they leave
// in the entity. kTeam is the GUID by which the drone and launcher records name their team.
constexpr uint32_t kTeam = 6000;
// The engine keeps this flag set for a body with a skin and writes it so.
constexpr uint32_t kSkinned = 0x400;

class DroneRecords : public drone_test::DroneWorld {
protected:
    // Reads the bytes into the entity; false when the read fails or leaves bytes behind.
    template <class Entity>
    static bool ReadWhole(Entity& entity, const std::vector<uint8_t>& bytes) {
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The order matters: the entity has to load first, and only then do the reader's error
        // state and remaining bytes say anything about the record.
        return entity.InitialiseFromChunkBuffer(reader) && !reader.IsInError() && reader.BytesLeft() == 0;
    }
    // What the entity writes of itself.
    template <class Entity>
    static std::vector<uint8_t> Written(Entity& entity) {
        // The 0xEE filling makes a byte that the entity steps over without setting differ from a
        // record's zero, where a zeroed buffer would hide it.
        std::vector<uint8_t> bytes(entity.GetChunkBufferSize(), 0xEE);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(entity.FillInChunkBuffer(writer));
        // Cuts the buffer to what was really written, so the vector comparison checks length as
        // well as content.
        bytes.resize(writer.GetPosition());
        return bytes;
    }
};

tools::DroneRecord PlainDrone(uint32_t version) {
    tools::DroneRecord drone{.version = version, .team = kTeam};
    drone.engine.position = {1.0f, -2.0f, 3.0f};
    drone.engine.skinHash = KX_ServerEntity_Decapitator::kSkin;
    drone.engine.animationHash = KX_ServerEntity_Decapitator::kAnimation;
    // The record must carry the flag from the start. Without it the entity would write the flag
    // back anyway and the byte comparison would fail.
    drone.engine.flags = kSkinned;
    return drone;
}

TEST_F(DroneRecords, ATeamReadsItsMembersAndWritesTheSameBytes) {
    const std::vector<uint8_t> bytes = tools::DroneRecordWriter::TeamRecord(
        {.state = DECAPITATOR_SEARCHING, .members = {6100, 6101, 6102}, .launchPosition = {4.0f, 0.0f, -2.0f},
         .targetRadius = 12.0f, .hidden = true});
    ASSERT_EQ(bytes.size(), KX_ServerEntity_DecapitatorTeam::kRecordSize);
    KX_ServerEntity_DecapitatorTeam team(kTeam);
    ASSERT_TRUE(ReadWhole(team, bytes));
    EXPECT_EQ(team.GetMember(2), 6102u);
    // Only three members are given, so slots 0 to 2 hold GUIDs and slot 3 must read as empty.
    EXPECT_EQ(team.GetMember(3), KX_ServerEntity_DecapitatorTeam::kNone);
    EXPECT_EQ(team.GetInitialMemberCount(), 3);
    EXPECT_TRUE(team.IsHidden());
    EXPECT_EQ(Written(team), bytes);

    const std::vector<uint8_t> old = tools::DroneRecordWriter::TeamRecord({.version = 0, .members = {6100}});
    EXPECT_EQ(old.size(), KX_ServerEntity_DecapitatorTeam::kOldRecordSize);
    // The first team is still alive in this scope, so this one takes a GUID of its own.
    KX_ServerEntity_DecapitatorTeam older(kTeam + 1);
    EXPECT_TRUE(ReadWhole(older, old));
}

TEST_F(DroneRecords, ADroneReadsItsTeamAndPlaceInEveryVersion) {
    for (uint32_t version : {0u, 1u, 2u}) {
        SCOPED_TRACE(version);
        KX_ServerEntity_Decapitator drone(6100 + version);
        const std::vector<uint8_t> bytes = tools::DroneRecordWriter::DroneRecord(PlainDrone(version));
        ASSERT_TRUE(ReadWhole(drone, bytes));
        EXPECT_EQ(drone.GetTeam(), kTeam);
        EXPECT_EQ(drone.GetPosition(), Tavik_Vector_3(1.0f, -2.0f, 3.0f));
        EXPECT_TRUE(drone.IsDamageable());
        EXPECT_FLOAT_EQ(drone.GetHealth(), KX_ServerEntity_Decapitator::kStartHealth);
        // Only the record in the class's current version is compared byte for byte; versions 0 and
        // 1 are held to the values they load.
        if (version == KX_ServerEntity_Decapitator::kRecordVersion) {
            EXPECT_EQ(Written(drone), bytes);
        }
    }
}

TEST_F(DroneRecords, ALeadReadsItsPartOnlyAfterADroneOfVersionTwo) {
    tools::LeadDroneRecord record{.drone = PlainDrone(2), .wanderRadius = 6.5f, .attackCooldown = 1.5f};
    // PlainDrone fills in the ordinary drone's hashes, so the lead's own skin and idle animation
    // replace them.
    record.drone.engine.skinHash = KX_ServerEntity_DecapitatorLeader::kSkin;
    record.drone.engine.animationHash = KX_ServerEntity_DecapitatorLeader::kIdleAnimation;
    const std::vector<uint8_t> bytes = tools::DroneRecordWriter::LeadRecord(record);
    KX_ServerEntity_DecapitatorLeader lead(6200);
    ASSERT_TRUE(ReadWhole(lead, bytes));
    EXPECT_FLOAT_EQ(lead.GetWanderRadius(), 6.5f);
    EXPECT_FLOAT_EQ(lead.GetAttackCooldown(), 1.5f);
    EXPECT_EQ(Written(lead), bytes);

    // A lead version other than 2 is its word alone; a drone of version 1 has no lead part at all.
    record.leadVersion = 1;
    KX_ServerEntity_DecapitatorLeader otherLead(6201);
    // The record still holds a radius of 6.5, so finding the default shows that nothing was taken
    // from it. ReadWhole also fails if the lead reads on past its version word.
    ASSERT_TRUE(ReadWhole(otherLead, tools::DroneRecordWriter::LeadRecord(record)));
    EXPECT_FLOAT_EQ(otherLead.GetWanderRadius(), KX_ServerEntity_DecapitatorLeader::kDefaultWanderRadius);
    record.drone.version = 1;
    KX_ServerEntity_DecapitatorLeader older(6202);
    // Here the drone's version decides before the lead's does: the load must finish cleanly at the
    // end of the drone part and leave the cooldown at its default.
    ASSERT_TRUE(ReadWhole(older, tools::DroneRecordWriter::LeadRecord(record)));
    EXPECT_FLOAT_EQ(older.GetAttackCooldown(), KX_ServerEntity_DecapitatorLeader::kAttackCooldown);
}

// One row of the launcher table. Both rows write a weak point of 8 into the record: version 3
// loads that 8, while version 2 ends up with 20.
struct LauncherCase {
    const char* name;
    uint32_t version;
    float expectedWeakPoint;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const LauncherCase& row, std::ostream* out) { *out << row.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one DroneRecords already has.
class LauncherRecords : public DroneRecords, public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(LauncherRecords, ReadWholeAsTheirVersionSays) {
    const LauncherCase& row = GetParam();
    // The team has to exist before the launcher loads, because loading changes the team's radius:
    // the launch range of 14 plus 10 gives the 24 checked below.
    auto* const team = new KX_ServerEntity_DecapitatorTeam(kTeam);
    // State and flags are written as plain numbers and checked against the class's constants, so
    // renumbering either constant fails here instead of silently changing what existing records
    // mean.
    tools::DroneLauncherRecord record{.version = row.version, .state = 1, .team = kTeam, .armTimer = 2.5f,
                                      .launchRange = 14.0f, .weakPointPoints = 8.0f, .flags = 0x10000000u};
    record.engine.position = {-3.0f, 0.0f, 7.0f};
    const std::vector<uint8_t> bytes = tools::DroneRecordWriter::LauncherRecord(record);
    KX_ServerEntity_DecapLauncher launcher(6300);
    ASSERT_TRUE(ReadWhole(launcher, bytes));
    EXPECT_EQ(launcher.GetState(), KX_ServerEntity_DecapLauncher::STATE_ARMED);
    EXPECT_EQ(launcher.GetTeamGuid(), kTeam);
    EXPECT_FLOAT_EQ(launcher.GetArmTimer(), 2.5f);
    EXPECT_FLOAT_EQ(launcher.GetLaunchRange(), 14.0f);
    EXPECT_FLOAT_EQ(launcher.GetWeakPointPoints(), row.expectedWeakPoint);
    EXPECT_EQ(launcher.GetFlags(), KX_ServerEntity_DecapLauncher::FLAG_IGNORE_GROUP_2);
    EXPECT_EQ(launcher.GetPosition(), Tavik_Vector_3(-3.0f, 0.0f, 7.0f));
    // The launcher widens its team's reach to ten beyond its range.
    EXPECT_FLOAT_EQ(team->GetTargetRadius(), 24.0f);
    if (row.version == KX_ServerEntity_DecapLauncher::kRecordVersion) {
        EXPECT_EQ(Written(launcher), bytes);
    }
}

// The lambda's result becomes the end of the test's name, so row names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, LauncherRecords,
                         ::testing::Values(LauncherCase{"VersionThree", 3, 8.0f},
                                           LauncherCase{"VersionTwoKeepsTheWeakPoint", 2, 20.0f}),
                         [](const ::testing::TestParamInfo<LauncherCase>& info) { return std::string(info.param.name); });

}  // namespace DroneLevelRecords_test_scope
}  // namespace
