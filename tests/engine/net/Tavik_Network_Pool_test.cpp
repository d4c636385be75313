// The message pool from more than one thread: the thread that made the pool takes and releases
// without a lock, every other thread through the shared chain, and no record is ever held twice.
#include "engine/net/Tavik_Network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/net/Tavik_Message.h"

namespace {
namespace Tavik_Network_Pool_test_scope {

bool IgnoreMessage(Tavik_Message* /*message*/) { return true; }

class Tavik_Network_PoolTest : public ::testing::Test {
protected:
    void SetUp() override { Tavik_Network::Initialise(false, true, IgnoreMessage, IgnoreMessage, 1, 1, 1, nullptr); }
    void TearDown() override { Tavik_Network::Shutdown(); }

    // Stops one past the pool's size, so that a free chain run in a circle shows as too many records.
    static std::vector<Tavik_Message*> TakeAll() {
        std::vector<Tavik_Message*> taken;
        while (taken.size() <= Tavik_Network::kMessagePoolSize) {
            Tavik_Message* const message = Tavik_Network::CreateMessage(1, 0, 0, nullptr);
            if (message == nullptr) {
                break;
            }
            taken.push_back(message);
        }
        return taken;
    }

    static void ReleaseAll(const std::vector<Tavik_Message*>& messages) {
        for (Tavik_Message* const message : messages) {
            Tavik_Network::DestroyMessage(message);
        }
    }
};

// Each thread takes messages of the three data kinds (none, a few words, a heap-sized block), claims the
// record in a table, stamps the data with its own mark, checks the mark is still whole, and releases.
// A record handed to two holders at once, or data shared by two live messages, shows as a clash.
TEST_F(Tavik_Network_PoolTest, ThreadsTakingAndReleasingAtOnceNeverShareARecordOrItsData) {
    constexpr uint32_t kThreads = 4;  // the owner and three others
    constexpr uint32_t kRounds = 20000;
    constexpr uint32_t kSizes[] = {0, 8, 100};
    const Tavik_Message* const records = Tavik_Network::s_pxMessagePool->m_pxRecords;
    std::vector<std::atomic<uint32_t>> holders(Tavik_Network::kMessagePoolSize);
    std::atomic<uint32_t> clashes{0};
    std::atomic<uint32_t> taken{0};

    const auto run = [&](uint32_t thread) {
        const uint8_t mark = static_cast<uint8_t>(0x10 + thread);
        std::vector<Tavik_Message*> held;
        for (uint32_t round = 0; round < kRounds; ++round) {
            const uint32_t size = kSizes[round % 3];
            Tavik_Message* const message = Tavik_Network::CreateMessage(1, size, 0, nullptr);
            if (message == nullptr) {
                continue;  // every record is out at this moment
            }
            taken.fetch_add(1, std::memory_order_relaxed);
            const size_t index = static_cast<size_t>(message - records);
            if (holders[index].exchange(thread + 1) != 0) {
                clashes.fetch_add(1);
            }
            if (size > 0) {
                std::memset(message->m_pData, mark, size);
            }
            held.push_back(message);
            // Hold up to three at a time, so records and data rooms overlap between threads.
            if (held.size() == 3 || round + 1 == kRounds) {
                for (Tavik_Message* const old : held) {
                    for (uint32_t byte = 0; byte < old->m_uSize; ++byte) {
                        if (old->m_pData[byte] != mark) {
                            clashes.fetch_add(1);
                            break;
                        }
                    }
                    if (holders[static_cast<size_t>(old - records)].exchange(0) != thread + 1) {
                        clashes.fetch_add(1);
                    }
                    Tavik_Network::DestroyMessage(old);
                }
                held.clear();
            }
        }
    };

    std::vector<std::thread> others;
    for (uint32_t thread = 1; thread < kThreads; ++thread) {
        others.emplace_back(run, thread);
    }
    run(0);
    for (std::thread& other : others) {
        other.join();
    }
    EXPECT_EQ(clashes.load(), 0u);
    EXPECT_GT(taken.load(), 0u);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
    // Every record found its way back: the owner can take the whole pool again.
    const std::vector<Tavik_Message*> all = TakeAll();
    EXPECT_EQ(all.size(), Tavik_Network::kMessagePoolSize);
    ReleaseAll(all);
}

TEST_F(Tavik_Network_PoolTest, RecordsReleasedOnAnotherThreadComeBackToTheOwner) {
    const std::vector<Tavik_Message*> all = TakeAll();
    ASSERT_EQ(all.size(), Tavik_Network::kMessagePoolSize);
    std::thread([&all] {
        // The pool is empty for this thread too.
        EXPECT_EQ(Tavik_Network::CreateMessage(1, 0, 0, nullptr), nullptr);
        ReleaseAll(all);
    }).join();
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
    const std::vector<Tavik_Message*> again = TakeAll();
    EXPECT_EQ(again.size(), Tavik_Network::kMessagePoolSize);
    ReleaseAll(again);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(Tavik_Network_PoolTest, TheScratchRoomIsFreedByWhicheverThreadReleasesItsMessage) {
    Tavik_Message* const holder = Tavik_Network::CreateMessage(1, 8, 0, nullptr);
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->m_pData, g_acMessageDataBuffer);
    std::thread([holder] {
        // Another thread's message gets a room of its own, never the owner's scratch room.
        Tavik_Message* const own = Tavik_Network::CreateMessage(1, 8, 0, nullptr);
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own->m_pData, g_acMessageDataBuffer);
        Tavik_Network::DestroyMessage(own);
        Tavik_Network::DestroyMessage(holder);
    }).join();
    EXPECT_EQ(g_pMessageData, nullptr);
    Tavik_Message* const next = Tavik_Network::CreateMessage(1, 8, 0, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_pData, g_acMessageDataBuffer);
    Tavik_Network::DestroyMessage(next);
}

// The owner's own chain and the shared chain behave as one last-in first-out chain, however many
// records move between them.
TEST_F(Tavik_Network_PoolTest, ReleasedRecordsAreTakenAgainLastFirstAcrossBatches) {
    constexpr uint32_t kCounts[] = {1, 31, 32, 33, 64, 65, 100, 1000};
    for (uint32_t count : kCounts) {
        SCOPED_TRACE(count);
        std::vector<Tavik_Message*> first;
        for (uint32_t index = 0; index < count; ++index) {
            first.push_back(Tavik_Network::CreateMessage(1, 0, 0, nullptr));
            ASSERT_NE(first.back(), nullptr);
        }
        ReleaseAll(first);
        std::vector<Tavik_Message*> second;
        for (uint32_t index = 0; index < count; ++index) {
            second.push_back(Tavik_Network::CreateMessage(1, 0, 0, nullptr));
        }
        EXPECT_EQ(std::vector<Tavik_Message*>(first.rbegin(), first.rend()), second);
        ReleaseAll(second);
        EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
    }
}

TEST_F(Tavik_Network_PoolTest, APoolMadeAgainOnAnotherThreadBelongsToThatThread) {
    Tavik_Network::Shutdown();
    std::thread([] {
        Tavik_Network::Initialise(false, true, IgnoreMessage, IgnoreMessage, 1, 1, 1, nullptr);
        Tavik_Message* const message = Tavik_Network::CreateMessage(1, 8, 0, nullptr);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->m_pData, g_acMessageDataBuffer);  // the new owner claims the scratch room
        Tavik_Network::DestroyMessage(message);
    }).join();
    // The former owner is now another thread: its messages come from the shared chain and the heap.
    Tavik_Message* const message = Tavik_Network::CreateMessage(1, 8, 0, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->m_pData, g_acMessageDataBuffer);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 1u);
    Tavik_Network::DestroyMessage(message);
    // Only the few free records kept in the owner's own chain are out of its reach.
    const std::vector<Tavik_Message*> all = TakeAll();
    EXPECT_GE(all.size(), Tavik_Network::kMessagePoolSize - Tavik_Network_MessagePool::kOwnerChainLimit);
    EXPECT_LE(all.size(), Tavik_Network::kMessagePoolSize);
    ReleaseAll(all);
}

}  // namespace Tavik_Network_Pool_test_scope
}  // namespace
