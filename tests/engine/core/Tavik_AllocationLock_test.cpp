// The recursive allocation lock, the engine mutex and the thread ids.
#include "engine/core/Tavik_MemoryManagement_System.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Tavik_Mutex.h"
#include "engine/core/Tavik_Thread_System.h"

namespace {
namespace Tavik_AllocationLock_test_scope {

// Events of both threads in the order they happened.
class EventLog {
public:
    // The event is in the list before the waiters wake, so a recheck in WaitFor() finds it. Every
    // waiter is woken because each may be looking for a different event.
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> hold(m_xMutex);
        m_astrEvents.push_back(event);
        m_xChanged.notify_all();
    }
    // Blocks until the event is anywhere in the list. The list is searched before the first sleep
    // and entries are not removed, so an event added earlier is not missed. There is no timeout:
    // an event that is never added hangs the test.
    void WaitFor(const std::string& event) {
        std::unique_lock<std::mutex> hold(m_xMutex);
        m_xChanged.wait(hold, [&] {
            for (const std::string& entry : m_astrEvents) {
                if (entry == event) {
                    return true;
                }
            }
            return false;
        });
    }
    // Hands back a copy taken under the mutex, so the caller can compare it without holding the
    // lock.
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> hold(m_xMutex);
        return m_astrEvents;
    }

private:
    // Guards m_astrEvents. It is a standard mutex rather than one of the engine's locks, so the
    // log does not depend on what is being tested.
    std::mutex m_xMutex;
    std::condition_variable m_xChanged;
    std::vector<std::string> m_astrEvents;
};

}  // namespace Tavik_AllocationLock_test_scope
}  // namespace

namespace {
namespace Tavik_AllocationLock_test_scope {
TEST(Tavik_Thread_System, ThreadsHaveDistinctValidIds) {
    const Tavik_ThreadID mainId = Tavik_Thread_System::Platform_GetCurrentThreadID();
    // Starts out invalid, so the check against -1 below fails if the thread never stored its id.
    Tavik_ThreadID otherId = Tavik_Thread_System::Platform_GetInvalidThreadID();
    std::thread other([&otherId] { otherId = Tavik_Thread_System::Platform_GetCurrentThreadID(); });
    // The join makes the thread's write to otherId visible here. The main thread is alive
    // throughout, so the two ids cannot match through reuse.
    other.join();
    EXPECT_EQ(Tavik_Thread_System::Platform_GetInvalidThreadID(), -1);
    EXPECT_NE(mainId, -1);
    EXPECT_NE(otherId, -1);
    EXPECT_NE(mainId, otherId);
    EXPECT_EQ(Tavik_Thread_System::Platform_GetCurrentThreadID(), mainId);
}

TEST(Tavik_AllocationLock, TheHolderMayTakeItAgain) {
    Tavik_MemoryManagement_System::Platform_Lock();
    // A lock that did not know its holder would hang here.
    Tavik_MemoryManagement_System::Platform_Lock();
    Tavik_MemoryManagement_System::Platform_Lock();
    Tavik_MemoryManagement_System::Platform_Unlock();
    Tavik_MemoryManagement_System::Platform_Unlock();
    Tavik_MemoryManagement_System::Platform_Unlock();
    // Released for good: another thread gets it.
    std::thread other([] {
        Tavik_MemoryManagement_System::Platform_Lock();
        Tavik_MemoryManagement_System::Platform_Unlock();
    });
    // If one of the three takes were still outstanding, the other thread would never finish and
    // this join would hang.
    other.join();
}

TEST(Tavik_AllocationLock, ATwiceTakenLockMustBeReleasedTwiceBeforeAnotherThreadGetsIt) {
    EventLog log;
    std::atomic<bool> otherHasIt{false};

    Tavik_MemoryManagement_System::Platform_Lock();
    Tavik_MemoryManagement_System::Platform_Lock();
    std::thread other([&] {
        // Logged before asking for the lock, because nothing can be logged while blocked in it.
        // The main thread therefore knows only that the request is about to come.
        log.Add("other waits");
        Tavik_MemoryManagement_System::Platform_Lock();
        otherHasIt = true;
        log.Add("other has it");
        Tavik_MemoryManagement_System::Platform_Unlock();
    });
    log.WaitFor("other waits");

    Tavik_MemoryManagement_System::Platform_Unlock();
    log.Add("main released once");
    // Still held: give the other thread every chance to (wrongly) get in before the last release.
    for (int pass = 0; pass < 20000 && !otherHasIt; ++pass) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(otherHasIt.load());
    // Logged before the release: afterwards the other thread could add its own entry first, and
    // the expected order would no longer be fixed.
    log.Add("main releases the last time");
    Tavik_MemoryManagement_System::Platform_Unlock();
    other.join();

    const std::vector<std::string> expected = {"other waits", "main released once", "main releases the last time",
                                               "other has it"};
    EXPECT_EQ(log.Events(), expected);
}

TEST(Tavik_AllocationLock, NestedTakesOnTwoThreadsKeepTheirWorkApart) {
    long counter = 0;
    auto work = [&counter] {
        for (int pass = 0; pass < 20000; ++pass) {
            Tavik_MemoryManagement_System::Platform_Lock();
            Tavik_MemoryManagement_System::Platform_Lock();
            // Read at depth two, but written back after the inner unlock, at depth one. If that
            // unlock let go completely, both threads could read 5 and both write 6, losing a
            // count, and the total would fall short of 40000.
            const long seen = counter;
            Tavik_MemoryManagement_System::Platform_Unlock();
            counter = seen + 1;
            Tavik_MemoryManagement_System::Platform_Unlock();
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    EXPECT_EQ(counter, 40000);
}

TEST(Tavik_Mutex, KeepsTwoThreadsApart) {
    Tavik_Mutex mutex;
    long counter = 0;
    auto work = [&] {
        for (int pass = 0; pass < 20000; ++pass) {
            mutex.Platform_Lock();
            // Splitting the increment into a read and a write gives a failing mutex more chance to
            // show up as a lost count.
            const long seen = counter;
            counter = seen + 1;
            mutex.Platform_Unlock();
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    EXPECT_EQ(counter, 40000);
}

TEST(Tavik_Mutex, TheOwnerMayTakeItAgain) {
    Tavik_Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    mutex.Unlock();
    mutex.Unlock();
    std::thread other([&mutex] {
        mutex.Lock();
        mutex.Unlock();
    });
    other.join();
}

TEST(Tavik_SpinLock, KeepsThreadsApart) {
    Tavik_SpinLock lock;
    long counter = 0;
    auto work = [&] {
        for (int pass = 0; pass < 20000; ++pass) {
            // The guard lives for one pass of the loop, so the lock is taken afresh for each
            // increment.
            Tavik_SpinLock_Guard hold(lock);
            counter = counter + 1;
        }
    };
    std::thread first(work);
    std::thread second(work);
    // The main thread competes as well, which makes three times 20000 passes.
    work();
    first.join();
    second.join();
    EXPECT_EQ(counter, 60000);
}
}  // namespace Tavik_AllocationLock_test_scope
}  // namespace
