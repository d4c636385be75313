// Thin wrapper over a console mutex, and the small spin lock that guards the heaps on the host.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

// The console mutex lives inside the engine object; its type stays in the platform file, so the
// storage here is raw and sized to hold it (the platform file checks that it fits).
class Tavik_Mutex {
public:
    Tavik_Mutex();
    ~Tavik_Mutex();
    Tavik_Mutex(const Tavik_Mutex&) = delete;
    Tavik_Mutex& operator=(const Tavik_Mutex&) = delete;

    // Waits until the mutex is free. The console's mutexes may be taken again by their owner.
    void Platform_Lock();
    void Platform_Unlock();
    void Lock() { Platform_Lock(); }
    void Unlock() { Platform_Unlock(); }

    static constexpr size_t kStorageSize = 64;

private:
    alignas(16) unsigned char m_auStorage[kStorageSize];
};

// A busy-waiting lock for very short critical sections that must work before any constructor has
// run (it is constant-initialised): the heap entry points on the host, where the host's own threads
// allocate too. Not recursive.
class Tavik_SpinLock {
public:
    constexpr Tavik_SpinLock() = default;
    Tavik_SpinLock(const Tavik_SpinLock&) = delete;
    Tavik_SpinLock& operator=(const Tavik_SpinLock&) = delete;

    void Lock() {
        while (m_bLocked.exchange(true, std::memory_order_acquire)) {
            // A holder that lost its processor would keep a pure spinner busy for a whole time slice.
            for (unsigned spins = 0; m_bLocked.load(std::memory_order_relaxed); ++spins) {
                if (spins >= 64) {
                    std::this_thread::yield();
                }
            }
        }
    }
    void Unlock() { m_bLocked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_bLocked{false};
};

// Holds a spin lock for one scope.
class Tavik_SpinLock_Guard {
public:
    explicit Tavik_SpinLock_Guard(Tavik_SpinLock& lock) : m_rLock(lock) { m_rLock.Lock(); }
    ~Tavik_SpinLock_Guard() { m_rLock.Unlock(); }
    Tavik_SpinLock_Guard(const Tavik_SpinLock_Guard&) = delete;
    Tavik_SpinLock_Guard& operator=(const Tavik_SpinLock_Guard&) = delete;

private:
    Tavik_SpinLock& m_rLock;
};
