// When server entities build their client updates: the cycle's share per frame, the finishing frame,
// pending updates and the staggered heartbeat.
#include "engine/entity/Tavik_Entity_PeriodicClientUpdateList.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace entity_test {
namespace Tavik_Entity_PeriodicClientUpdateList_test_scope {
namespace {

using Mode = Tavik_Entity_PeriodicClientUpdateList;

// Runs the update list against a pinned clock and frame rate, so that each frame's share and each
// heartbeat can be worked out by hand. Tests drive the list directly: DoSomeClientUpdates is one
// ordinary frame of a cycle, and FinishClientUpdates is the frame that ends it.
class PeriodicUpdates : public EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        // These timers are static and outlive the test, so their values are kept here and put back
        // in TearDown.
        m_fSavedFrameRate = Tavik_Timers::s_fFrameRate;
        m_uSavedMilliseconds = Tavik_Timers::s_uMilliSecondsSinceStart;
        Tavik_Timers::s_fFrameRate = 60.0f;
        // Heartbeat times are absolute milliseconds, so the expected beats below are all counted
        // from this 10000.
        Tavik_Timers::s_uMilliSecondsSinceStart = 10000;
    }
    void TearDown() override {
        // Some tests switch this on, and it has to be off again before the base class destroys the
        // entities and shuts the network down.
        Tavik_Network::s_bExternalNetworkActive = false;
        Tavik_Timers::s_fFrameRate = m_fSavedFrameRate;
        Tavik_Timers::s_uMilliSecondsSinceStart = m_uSavedMilliseconds;
        EntityWorld::TearDown();
    }

    std::vector<TestServer*> MakeEntities(uint32_t count) {
        std::vector<TestServer*> entities;
        for (uint32_t index = 0; index < count; ++index) {
            // A new server entity is on the update list from construction, in the always mode.
            // Nothing here deletes it: the sweep in EntityWorld::TearDown does.
            entities.push_back(new TestServer(3));
        }
        return entities;
    }

    static int Total(const std::vector<TestServer*>& entities) {
        int total = 0;
        for (const TestServer* entity : entities) {
            total += entity->m_iClientUpdates;
        }
        return total;
    }

    Mode& List() { return Tavik_Entity_System::s_xPeriodicClientUpdateList; }

    float m_fSavedFrameRate = 0.0f;
    uint32_t m_uSavedMilliseconds = 0;
};

// At 60 frames a second a frame's budget is a sixth of the entries, rounded: 60 give 10, 3 give
// 0.5 and so 1, and 2 give 0.33 and so 0. The tests below rely on all three cases.
TEST_F(PeriodicUpdates, SixtyEntriesAtSixtyFramesASecondTakeTenAFrame) {
    const std::vector<TestServer*> entities = MakeEntities(60);
    for (int frame = 1; frame <= 6; ++frame) {
        List().DoSomeClientUpdates();
        EXPECT_EQ(Total(entities), 10 * frame) << "frame " << frame;
    }
    // A total of 60 could also come from one entity visited twice and another missed, so each is
    // checked alone.
    for (const TestServer* entity : entities) {
        EXPECT_EQ(entity->m_iClientUpdates, 1);
    }
    List().DoSomeClientUpdates();  // the cycle's list is done until it finishes
    List().FinishClientUpdates();
    EXPECT_EQ(Total(entities), 60);
}

TEST_F(PeriodicUpdates, TheFinishingFrameVisitsWhatTheCycleHadLeft) {
    const std::vector<TestServer*> entities = MakeEntities(60);
    List().DoSomeClientUpdates();
    List().DoSomeClientUpdates();
    // Two frames took 20 of the 60, so this call has to visit the other 40, and no entity twice.
    List().FinishClientUpdates();
    for (const TestServer* entity : entities) {
        EXPECT_EQ(entity->m_iClientUpdates, 1);
    }
    // The next cycle starts again from the first bucket.
    List().DoSomeClientUpdates();
    // 60 from the finished cycle plus the first 10 of the new one.
    EXPECT_EQ(Total(entities), 70);
}

TEST_F(PeriodicUpdates, ABudgetThatRoundsToZeroLeavesEverythingToTheFinish) {
    const std::vector<TestServer*> entities = MakeEntities(2);
    for (int frame = 0; frame < 5; ++frame) {
        List().DoSomeClientUpdates();
    }
    EXPECT_EQ(Total(entities), 0);
    // With a budget of 0, the ordinary frames never reach an entry, so only this call keeps small
    // lists updated.
    List().FinishClientUpdates();
    EXPECT_EQ(Total(entities), 2);
}

TEST_F(PeriodicUpdates, RemovingTheEntryUnderTheCursorNeitherSkipsNorRepeats) {
    // One bucket, newest first: c, b, a. Three entries make a budget of one a frame.
    TestServer* const a = new TestServer(3, 64);
    TestServer* const b = new TestServer(3, 96);
    TestServer* const c = new TestServer(3, 128);
    List().DoSomeClientUpdates();
    EXPECT_EQ(c->m_iClientUpdates, 1);
    // b leaves the list while the cycle's cursor rests on it. The cursor has to move on to a:
    // staying on b would use a removed entry, and starting over would visit c twice.
    b->SetNeverUpdateClient();  // the entry the cycle goes on with
    List().DoSomeClientUpdates();
    List().DoSomeClientUpdates();
    List().FinishClientUpdates();
    EXPECT_EQ(a->m_iClientUpdates, 1);
    EXPECT_EQ(b->m_iClientUpdates, 0);
    EXPECT_EQ(c->m_iClientUpdates, 1);
}

TEST_F(PeriodicUpdates, WithoutANetworkAPendingEntityUpdatesOnceMoreAndLeaves) {
    TestServer* const entity = new TestServer(3);
    // Takes the entity out of the always mode and makes it pending. With no external network, one
    // update is enough and the entry is then dropped.
    entity->SetAlwaysUpdateClient(false);
    List().FinishClientUpdates();
    EXPECT_EQ(entity->m_iClientUpdates, 1);
    EXPECT_EQ(List().FindEntry(entity->GetGuid()), nullptr);
    List().FinishClientUpdates();
    EXPECT_EQ(entity->m_iClientUpdates, 1);
    entity->RequestClientUpdate();  // comes back for one more
    List().FinishClientUpdates();
    EXPECT_EQ(entity->m_iClientUpdates, 2);
    EXPECT_EQ(List().FindEntry(entity->GetGuid()), nullptr);
}

TEST_F(PeriodicUpdates, RequestsLeaveAnAlwaysEntryAloneAndRestartAPendingOne) {
    // Without an external network the pending entry would be gone after the first finish, and the
    // lookups below would return null.
    Tavik_Network::s_bExternalNetworkActive = true;
    TestServer* const always = new TestServer(3);
    TestServer* const pending = new TestServer(3);
    always->RequestClientUpdate();
    EXPECT_EQ(List().FindEntry(always->GetGuid())->m_uMode, Mode::UPDATE_MODE_ALWAYS);
    pending->SetAlwaysUpdateClient(false);
    List().FinishClientUpdates();
    List().FinishClientUpdates();
    // For a pending entry m_uTime counts the updates still to come: it starts at 5, and two
    // finished cycles leave 3. A new request sets it back to 5.
    EXPECT_EQ(List().FindEntry(pending->GetGuid())->m_uTime, 3u);
    pending->RequestClientUpdate();
    EXPECT_EQ(List().FindEntry(pending->GetGuid())->m_uTime, 5u);
}

TEST_F(PeriodicUpdates, WithANetworkPendingEntitiesBeatEveryFiveSecondsFromAStaggeredStart) {
    Tavik_Network::s_bExternalNetworkActive = true;
    const std::vector<TestServer*> entities = MakeEntities(3);
    for (TestServer* entity : entities) {
        entity->SetAlwaysUpdateClient(false);
    }
    for (int cycle = 0; cycle < 4; ++cycle) {
        List().FinishClientUpdates();
    }
    // Three entities updated in each of four cycles make 12, which leaves each with one pending
    // update.
    EXPECT_EQ(Total(entities), 12);
    // The fifth update switches each to its heartbeat; the first beats are drawn in visit order.
    Tavik_RandomGenerator generator = Tavik_Random::s_xSeededGenerator;
    // The generator above is a copy, taken before the fifth finish draws from the shared one.
    // Stepping the copy therefore predicts the same numbers without using them up.
    std::vector<uint32_t> expectedBeats;
    for (int index = 0; index < 3; ++index) {
        // The remainder runs from 0 to 4900, so a first beat falls 100 to 5000 ms from now,
        // between 10100 and 15000. The spread keeps entities that switch in the same cycle from
        // all beating together.
        expectedBeats.push_back(10000 + 100 + (generator.Step() >> 1) % 4901);
    }
    List().FinishClientUpdates();
    EXPECT_EQ(Total(entities), 15);
    // Visit order is bucket order: the GUIDs 200000 to 200002 sit in buckets 0 to 2.
    for (int index = 0; index < 3; ++index) {
        const auto* entry = List().FindEntry(entities[index]->GetGuid());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_uMode, Mode::UPDATE_MODE_HEARTBEAT);
        // In heartbeat mode m_uTime no longer counts updates; it holds the clock time of the next
        // beat.
        EXPECT_EQ(entry->m_uTime, expectedBeats[index]);
        EXPECT_GE(entry->m_uTime, 10100u);
        EXPECT_LE(entry->m_uTime, 15000u);
    }

    TestServer* const first = entities[0];
    const uint32_t beat = expectedBeats[0];
    // A beat is due once the clock reaches its time, not before. With a first beat at 12000, 11999
    // does nothing and 12000 updates; the next is due 5000 ms later, so 16999 does nothing and
    // 17000 updates.
    Tavik_Timers::s_uMilliSecondsSinceStart = beat - 1;
    List().FinishClientUpdates();
    EXPECT_EQ(first->m_iClientUpdates, 5);
    Tavik_Timers::s_uMilliSecondsSinceStart = beat;
    List().FinishClientUpdates();
    EXPECT_EQ(first->m_iClientUpdates, 6);
    Tavik_Timers::s_uMilliSecondsSinceStart = beat + 4999;
    List().FinishClientUpdates();
    EXPECT_EQ(first->m_iClientUpdates, 6);
    Tavik_Timers::s_uMilliSecondsSinceStart = beat + 5000;
    List().FinishClientUpdates();
    EXPECT_EQ(first->m_iClientUpdates, 7);
}

TEST_F(PeriodicUpdates, EntitiesSharingAGuidKeepTheirOwnEntries) {
    // Level data can give two entities one GUID; each must still leave with its own entry, or the
    // survivor's goes and the deleted one's stays behind to be visited.
    TestServer* const first = new TestServer(3, 250000);
    TestServer* const second = new TestServer(3, 250000);
    const int32_t entries = List().GetEntryCount();
    delete first;
    EXPECT_EQ(List().GetEntryCount(), entries - 1);
    // This lookup goes by the entity itself. A lookup by GUID could not tell whose entry was left.
    EXPECT_NE(List().FindEntry(second), nullptr);
    List().FinishClientUpdates();
    EXPECT_EQ(second->m_iClientUpdates, 1);

    TestServer* const third = new TestServer(3, 250000);
    // Second and third now share the GUID, and third, being newer, sits ahead in the bucket.
    // Removing the first GUID match would take the wrong entry.
    second->SetNeverUpdateClient();
    EXPECT_EQ(List().FindEntry(second), nullptr);
    EXPECT_NE(List().FindEntry(third), nullptr) << "the other entity's entry is not the one taken";
    // Second has already left the list, so its destruction finds no entry of its own while
    // third's, with the same GUID, is still there.
    delete second;
    delete third;
}

}  // namespace
}  // namespace Tavik_Entity_PeriodicClientUpdateList_test_scope
}  // namespace entity_test
