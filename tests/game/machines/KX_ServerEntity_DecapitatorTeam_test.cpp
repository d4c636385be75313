// The drone team's server half: its record, its orders, the chain of deaths, the target search and the
// scrambler's confusion.
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/machines/KX_Msg_DecapitatorTeam.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DecapitatorLeader.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "tests/game/machines/DroneTestSupport.h"
#include "tools/lib/DroneRecordWriter.h"

namespace {
namespace KX_ServerEntity_DecapitatorTeam_test_scope {

using drone_test::CountSent;
using drone_test::SentMessages;

// Checks the drone team as the owner of its members: it is filled slot by slot, then driven by a
// record, a message, a reported death or an Update, and read back through its state, live count,
// target and sent messages. What the team decides shows up in the drones as a home, a target guid
// or a death delay, and the tests look the drones up by guid to see it. Most distances are plain
// numbers because the first drone stands at the origin. Two seconds of game time in one step make
// the next target check due.
constexpr uint32_t kTeam = 6000;
constexpr uint32_t kFirstDrone = 6100;

class DroneTeam : public drone_test::DroneWorld {
protected:
    // A team of plain drones in a row along x, one unit apart from the origin.
    KX_ServerEntity_DecapitatorTeam* MakeTeam(uint32_t members, uint32_t state = DECAPITATOR_SEARCHING) {
        auto* const team = new KX_ServerEntity_DecapitatorTeam(kTeam);
        for (uint32_t slot = 0; slot < members; ++slot) {
            auto* const drone = new KX_ServerEntity_Decapitator(kFirstDrone + slot);
            drone->SetTeam(kTeam);
            // The slot number is also the x coordinate, which the chain and centroid tests use:
            // slot 4 lies 4 units from a death at the origin.
            drone->SetPosition({static_cast<float>(slot), 0.0f, 0.0f});
            team->SetMember(slot, kFirstDrone + slot);
        }
        // The state comes after the members, so that they are in their slots when it changes.
        // Clearing the log afterwards keeps set-up messages out of the counts.
        team->SetState(state);
        SentMessages().clear();
        return team;
    }
    // Goes through the drones' own list, so a test needs to keep no pointers from MakeTeam.
    static KX_ServerEntity_Decapitator* Drone(uint32_t slot) {
        return KX_ServerEntity_Decapitator::s_xList.FindObject(kFirstDrone + slot);
    }
    // Hands an order without data straight to the team, past any routing, and expects it to be
    // accepted. The message is made here and so is destroyed here. A failed ASSERT leaves only
    // this helper and not the calling test.
    static void Send(KX_ServerEntity_DecapitatorTeam* team, uint16_t id) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(team->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
};

// ---- Record ----

std::vector<uint8_t> TeamRecord(uint32_t version, uint32_t state, uint32_t members, uint8_t hidden) {
    tools::DroneTeamRecord record{.version = version, .state = state, .launchPosition = {1.0f, 2.0f, 3.0f},
                                  .targetRadius = 4.5f, .hidden = hidden != 0};
    for (uint32_t slot = 0; slot < members; ++slot) {
        // No drone with these guids exists, so a live count that matches the row comes from the
        // record itself and not from finding the members.
        record.members.push_back(7000 + slot);
    }
    return tools::DroneRecordWriter::TeamRecord(record);
}

// One record and what a fresh team must look like after reading it.
struct RecordCase {
    const char* name;
    std::vector<uint8_t> bytes;
    // The return value alone: a record can be accepted, and return true, without anything being
    // taken from it.
    bool reads;
    uint32_t state;
    bool hidden;
    uint8_t members;
};

// GoogleTest finds this by argument lookup and prints the row's name; without it a failing row
// would be shown as a dump that includes its bytes.
void PrintTo(const RecordCase& row, std::ostream* out) { *out << row.name; }

class TeamRecords : public DroneTeam, public ::testing::WithParamInterface<RecordCase> {};

// The checks after the read are made for refused records too, because a failed read must leave the
// team as it was made: dormant, visible and empty.
TEST_P(TeamRecords, ReadAsTheirVersionSays) {
    const RecordCase& row = GetParam();
    KX_ServerEntity_DecapitatorTeam team(kTeam);
    Tavik_DataReader reader(row.bytes.data(), static_cast<uint32_t>(row.bytes.size()));
    EXPECT_EQ(team.InitialiseFromChunkBuffer(reader), row.reads);
    EXPECT_EQ(team.GetState(), row.state);
    EXPECT_EQ(team.IsHidden(), row.hidden);
    EXPECT_EQ(team.GetLiveMemberCount(), row.members);
}

// Works on its own copy and takes five bytes off the end, so the reader runs out before the record
// is complete.
std::vector<uint8_t> Shortened(std::vector<uint8_t> bytes) {
    bytes.pop_back();
    bytes.pop_back();
    bytes.pop_back();
    bytes.pop_back();
    bytes.pop_back();
    return bytes;
}

// Version 2 is accepted but nothing of it is applied. An unknown state, 9, falls back to dormant
// without losing the two members. The short record asks for state 2, four hidden members, and none
// of that may stick, so values must not be applied before the whole record has been read.
INSTANTIATE_TEST_SUITE_P(
    Table, TeamRecords,
    ::testing::Values(RecordCase{"VersionZeroHasNoHiddenFlag", TeamRecord(0, DECAPITATOR_ATTACKING, 3, 0), true,
                                 DECAPITATOR_ATTACKING, false, 3},
                      RecordCase{"VersionTwoIsLeftAsMade", TeamRecord(2, DECAPITATOR_ATTACKING, 3, 1), true,
                                 DECAPITATOR_DORMANT, false, 0},
                      RecordCase{"AStateOutsideTheFourIsDormant", TeamRecord(1, 9, 2, 0), true, DECAPITATOR_DORMANT,
                                 false, 2},
                      RecordCase{"AShortRecordChangesNothing", Shortened(TeamRecord(1, 2, 4, 1)), false,
                                 DECAPITATOR_DORMANT, false, 0}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// ---- Orders ----

TEST_F(DroneTeam, TheCreateMessageGoesOnceFromTheFirstUpdateEvenWithoutMembers) {
    auto* const team = new KX_ServerEntity_DecapitatorTeam(kTeam);
    team->Update();
    team->Update();
    ASSERT_EQ(CountSent(KX_Msg_DecapitatorTeam_Create::kMessageID, kTeam), 1);
    // The total is checked as well as the count by type, so the second Update may not send
    // anything else either.
    ASSERT_EQ(SentMessages().size(), 1u);
    EXPECT_EQ(SentMessages()[0].data.size(), KX_Msg_DecapitatorTeam_Create::kDataSize);
    EXPECT_EQ(SentMessages()[0].destination, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

// The launch position only becomes the members' home on activation, which also clears the hidden
// flag set here. The drone in slot 1 is looked at to show that the home goes beyond the first
// slot.
TEST_F(DroneTeam, ActivationGivesTheMembersAHomeAndDeactivationParksTheTeam) {
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(2, DECAPITATOR_DORMANT);
    team->SetLaunchPosition({5.0f, -2.0f, 1.0f});
    team->SetHidden(true);
    Send(team, KX_ServerEntity_DecapitatorTeam::kMessageActivate);
    EXPECT_EQ(team->GetState(), DECAPITATOR_SEARCHING);
    EXPECT_FALSE(team->IsHidden());
    EXPECT_EQ(Drone(1)->GetHomePosition(), Tavik_Vector_3(5.0f, -2.0f, 1.0f));
    // The position alone would not do: the flag is what tells a drone with a home from one whose
    // home was never set.
    EXPECT_NE(Drone(1)->GetFlags() & KX_ServerEntity_Decapitator::FLAG_HAS_HOME, 0);
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorTeam_State::kMessageID, kTeam), 1);

    // A second activation while awake changes nothing.
    Send(team, KX_ServerEntity_DecapitatorTeam::kMessageActivate);
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorTeam_State::kMessageID, kTeam), 1);
    Send(team, KX_ServerEntity_DecapitatorTeam::kMessageDeactivate);
    EXPECT_EQ(team->GetState(), DECAPITATOR_DORMANT);
}

TEST_F(DroneTeam, TheDestroyOrderEndsTheMembersButNotTheTeam) {
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(3);
    Send(team, KX_ServerEntity_DecapitatorTeam::kMessageDestroyMembers);
    EXPECT_FALSE(team->IsDestroyed());
    // The count drops at once, while the drones are still there and waiting for their delayed
    // death.
    EXPECT_EQ(team->GetLiveMemberCount(), 0);
    for (uint32_t slot = 0; slot < 3; ++slot) {
        // A delay of 0.0 means due at the next update, whereas -1 means that no delayed death is
        // set.
        EXPECT_FLOAT_EQ(Drone(slot)->GetDeathDelay(), 0.0f);
    }
    // Their deaths then leave the count at 0 and start no chain.
    KX_ServerEntity_Decapitator* const first = Drone(0);
    first->Update();
    EXPECT_TRUE(first->IsDestroyed());
    // The order has already taken this drone off the count, so its own death must not be
    // subtracted a second time.
    EXPECT_EQ(team->GetLiveMemberCount(), 0);
}

// ---- Chain of deaths ----

struct ChainCase {
    const char* name;
    uint32_t members;
    uint32_t deaths;
    // Whether the last of the deaths may set off a chain; the earlier ones never may.
    bool chain;
    bool rippled;
};

void PrintTo(const ChainCase& row, std::ostream* out) { *out << row.name; }

class Chains : public DroneTeam, public ::testing::WithParamInterface<ChainCase> {};

// After the last reported death the chain starts if half of the team or less is left. With four of
// seven gone, three remain, and the next drone, slot 4 at x 4, gets 4 / 5 = 0.8 seconds. The wait
// grows with distance, so the blasts spread outwards.
TEST_P(Chains, AThinnedOutTeamBlowsUpFromTheLastDeathOutwards) {
    const ChainCase& row = GetParam();
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(row.members);
    // The deaths are the first slots; the last one dies at the origin.
    for (uint32_t slot = 0; slot < row.deaths; ++slot) {
        // Only the last death carries the chain flag. An earlier one starting the chain would set
        // delays before the row's count is reached.
        team->DecapitatorDestroyed(kFirstDrone + slot, {0.0f, 0.0f, 0.0f}, slot + 1 == row.deaths && row.chain);
    }
    EXPECT_EQ(team->GetLiveMemberCount(), row.members - row.deaths);
    // The first survivor, which exists because the rows have fewer deaths than members.
    const KX_ServerEntity_Decapitator* const next = Drone(row.deaths);
    if (row.rippled) {
        // Five units a second from the last death.
        EXPECT_FLOAT_EQ(next->GetDeathDelay(), 0.2f * static_cast<float>(row.deaths));
    } else {
        EXPECT_FLOAT_EQ(next->GetDeathDelay(), -1.0f);
    }
    // The clients are told of each death, whether or not it sets off a chain.
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorTeam_MemberDestroyed::kMessageID, kTeam), static_cast<int>(row.deaths));
}

// Three of seven is below half and four of seven above it, while two of four shows that exactly
// half is enough. The last row leaves one of four, and still nothing follows because the death
// does not allow a chain.
INSTANTIATE_TEST_SUITE_P(Table, Chains,
                         ::testing::Values(ChainCase{"ThreeOfSeven", 7, 4, true, true},
                                           ChainCase{"FourOfSeven", 7, 3, true, false},
                                           ChainCase{"TwoOfFour", 4, 2, true, true},
                                           ChainCase{"DelayedDeathNever", 4, 3, false, false}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// Reports are not filtered by membership: the same unknown guid sent twice gives two messages, but
// neither takes a live member off the count or starts a chain.
TEST_F(DroneTeam, AGuidNoSlotHoldsChangesNoCountButIsStillReported) {
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(2);
    team->DecapitatorDestroyed(4242, {}, true);
    team->DecapitatorDestroyed(4242, {}, true);
    EXPECT_EQ(team->GetLiveMemberCount(), 2);
    EXPECT_FLOAT_EQ(Drone(0)->GetDeathDelay(), -1.0f);
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorTeam_MemberDestroyed::kMessageID, kTeam), 2);
}

// ---- Target search ----

struct SearchCase {
    const char* name;
    // The search goes by the group this type belongs to: as the rows have it, 0 is in group one, 3
    // in group two, and 4, 19 and 24 in groups that are left alone.
    int32_t charType;
    float distance;
    bool found;
};

void PrintTo(const SearchCase& row, std::ostream* out) { *out << row.name; }

class Searches : public DroneTeam, public ::testing::WithParamInterface<SearchCase> {};

// A team of one drone at the origin has its centroid there, so the row's distance is the distance
// the search measures.
TEST_P(Searches, OnlyGroupsOneAndTwoWithinTheRadiusAreHunted) {
    const SearchCase& row = GetParam();
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(1);
    Stand(8000, {0.0f, 0.0f, row.distance}, row.charType);
    team->Update();
    EXPECT_EQ(team->GetState(), row.found ? DECAPITATOR_ATTACKING : DECAPITATOR_SEARCHING);
    // 999 is what the target guid reads when there is no target.
    EXPECT_EQ(Drone(0)->GetTargetGuid(), row.found ? 8000u : 999u);
}

INSTANTIATE_TEST_SUITE_P(Table, Searches,
                         ::testing::Values(SearchCase{"GroupOne", 0, 3.0f, true}, SearchCase{"GroupTwo", 3, 3.0f, true},
                                           SearchCase{"GroupZero", 4, 3.0f, false},
                                           SearchCase{"GroupFour", 19, 3.0f, false},
                                           SearchCase{"GroupFive", 24, 3.0f, false},
                                           SearchCase{"AtTheRadius", 0, 10.0f, false},
                                           SearchCase{"InsideTheRadius", 0, 9.9f, true}),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(DroneTeam, BlindAIAndTheMachinesCheatKeepItSearching) {
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(1);
    Stand(8000, {0.0f, 0.0f, 3.0f}, 0);
    KX_AI_System::ravid_bBlindAI = true;
    team->Update();
    EXPECT_EQ(team->GetState(), DECAPITATOR_SEARCHING);
    KX_AI_System::ravid_bBlindAI = false;
    KX_CheatSystem::s_abCheatStatus[8] = true;
    // Steps two seconds at a time so that a target check is due in this update. Otherwise the team
    // would go on searching simply because it had not looked, and the cheat would not be tested.
    Tavik_Timers::s_fGameTime = 2.0f;
    team->Update();
    EXPECT_EQ(team->GetState(), DECAPITATOR_SEARCHING);
    // Both switches are global and are put back. The final update then attacks the same actor,
    // which shows that the switches alone had held the team back.
    KX_CheatSystem::s_abCheatStatus[8] = false;
    team->Update();
    EXPECT_EQ(team->GetState(), DECAPITATOR_ATTACKING);
}

TEST_F(DroneTeam, ATargetThatDiesIsLostAtTheNextCheck) {
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(1);
    drone_test::StandingActor* const actor = Stand(8000, {0.0f, 0.0f, 3.0f}, 0);
    team->Update();
    ASSERT_EQ(team->GetState(), DECAPITATOR_ATTACKING);
    // The actor stays in the world with no health, so the target is lost through its death and not
    // because it cannot be found.
    actor->SetHealth(0.0f);
    team->Update();
    EXPECT_EQ(team->GetState(), DECAPITATOR_ATTACKING);  // not checked again before two seconds
    Tavik_Timers::s_fGameTime = 2.0f;
    team->Update();
    EXPECT_EQ(team->GetState(), DECAPITATOR_SEARCHING);
    // Losing the target has to reach the members too, or the drones would go on chasing a dead
    // actor.
    EXPECT_EQ(Drone(0)->GetTargetGuid(), 999u);
}

TEST_F(DroneTeam, AnActorJustAheadOfALeadCountsOnlyByTheCentroid) {
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(1);
    // The lead stands far off, facing +z; its forward test uses the offset unnormalised.
    auto* const leader = new KX_ServerEntity_DecapitatorLeader(6200);
    leader->SetTeam(kTeam);
    leader->SetPosition({30.0f, 0.0f, 0.0f});
    team->SetMember(1, 6200);
    team->SetTargetRadius(10.0f);
    Stand(8000, {30.0f, 0.0f, 0.4f}, 0);
    // Must come before the search, which measures from the stored centroid. That lies at the drone
    // on the origin, so an actor at x 30 is far outside the radius of 10 and can only count
    // through the lead.
    team->CalculateTeamCentroid();
    EXPECT_FALSE(team->CalculateNearestTargetGuid());
    // A little further ahead it counts by its distance to the lead.
    Stand(8001, {30.0f, 0.0f, 0.6f}, 0);
    // The offsets ahead are 0.4 and 0.6, and the limit lies between them; with the offset
    // normalised both would give 1 and pass. The first actor is nearer to the lead but still does
    // not count, so 8001 is chosen.
    EXPECT_TRUE(team->CalculateNearestTargetGuid());
    EXPECT_EQ(team->GetTargetGuid(), 8001u);
}

TEST_F(DroneTeam, TheChainSparesTheLeadAndTheLeadJoinsTheCentroidOnlyAlone) {
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(3);
    auto* const leader = new KX_ServerEntity_DecapitatorLeader(6200);
    leader->SetTeam(kTeam);
    leader->SetPosition({0.0f, 0.0f, 9.0f});
    team->SetMember(3, 6200);
    team->CalculateTeamCentroid();
    // The mean of the drones at x 0, 1 and 2. With the lead included it would be (0.75, 0, 2.25).
    EXPECT_EQ(team->GetCentroid(), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    team->DecapitatorDestroyed(kFirstDrone, {}, true);
    // The lead counts as a member here: two of four are left, so this second death starts the
    // chain. Drone 2 is 2 units from it and gets 0.4 seconds, while the lead gets no delay.
    team->DecapitatorDestroyed(kFirstDrone + 1, {}, true);
    EXPECT_FLOAT_EQ(leader->GetDeathDelay(), -1.0f);
    EXPECT_FLOAT_EQ(Drone(2)->GetDeathDelay(), 0.4f);
    Drone(2)->Detonate(false, true);
    team->CalculateTeamCentroid();
    // The first two drones were only reported dead and still exist as objects, yet they no longer
    // pull on the centroid, so it goes by the team's slots. With no plain drone left it falls on
    // the lead.
    EXPECT_EQ(team->GetCentroid(), Tavik_Vector_3(0.0f, 0.0f, 9.0f));
}

// ---- Scrambler ----

TEST_F(DroneTeam, AScramblerThatWentOffScramblesEvenADormantTeamWhichThenSearches) {
    KX_ServerEntity_DecapitatorTeam* const team = MakeTeam(2, DECAPITATOR_DORMANT);
    auto* const grenade = new KX_ServerEntity_ScramblerGrenade(999, 6900);
    // Well within reach of the two drones, so during the first update only the missing detonation
    // keeps the team dormant.
    grenade->SetPosition({0.0f, 0.0f, 5.0f});
    team->Update();
    EXPECT_EQ(team->GetState(), DECAPITATOR_DORMANT);  // not gone off yet
    grenade->SetGoneOff();
    team->Update();
    EXPECT_EQ(team->GetState(), DECAPITATOR_SCRAMBLED);
    // Being scrambled leaves the team without a target, not with the grenade as one.
    EXPECT_EQ(team->GetTargetGuid(), 999u);
    // Moving the grenade away ends the confusion at the next update. The team does not return to
    // the dormant state it had before but goes on to search.
    grenade->SetPosition({0.0f, 0.0f, 50.0f});
    team->Update();
    EXPECT_EQ(team->GetState(), DECAPITATOR_SEARCHING);
}

TEST_F(DroneTeam, AnEmptyTeamIgnoresScramblers) {
    auto* const team = new KX_ServerEntity_DecapitatorTeam(kTeam);
    auto* const grenade = new KX_ServerEntity_ScramblerGrenade(999, 6900);
    grenade->SetGoneOff();
    team->Update();
    team->Update();
    EXPECT_EQ(team->GetState(), DECAPITATOR_DORMANT);
    // The create message is the only one sent over both updates, so the scrambler caused no state
    // message either.
    EXPECT_EQ(drone_test::CountFrom(kTeam), 1);
}

}  // namespace KX_ServerEntity_DecapitatorTeam_test_scope
}  // namespace
