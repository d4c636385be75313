// Host stand-in for the console's operating-system library: memory arenas and the OS heap, ticks,
// the calendar clock, threads and locks, report and panic output, and the reset and power buttons.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace console::os {

// ---- Memory arenas --------------------------------------------------------------------------------
// The main arena (first bank) and the second bank are fixed host regions, made once on first use with
// the sizes the boot options give (see boot.h).
void* GetMem1ArenaLo();
void* GetMem1ArenaHi();
void SetMem1ArenaLo(void* newLo);
void* GetMem2ArenaLo();
void* GetMem2ArenaHi();
void SetMem2ArenaLo(void* newLo);
// The whole host region of a bank (0 the first, 1 the second), fixed for the process: the console's
// sound processor reads sample data from either bank by its offset there.
void GetMemoryBank(int bank, uintptr_t* start, uintptr_t* end);

// The OS heap over the first arena: InitAlloc claims room for its bookkeeping and returns the new
// arena low bound; CreateHeap makes the single heap; AllocFromHeap hands out blocks from it.
void* InitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps);
int CreateHeap(void* start, void* end);
void SetCurrentHeap(int heap);
void* AllocFromHeap(int heap, uint32_t size);

// ---- Ticks and calendar -----------------------------------------------------------------------------
// The console's time base: a 64-bit counter running at a quarter of the bus clock (243 MHz / 4). The tick
// is its low 32 bits, as the console's own is, and wraps every 70.7 s: a difference of two ticks is right
// only for spans shorter than that. A span that can last longer is measured on the whole time.
constexpr uint32_t kBusClock = 243000000u;
constexpr uint32_t kTicksPerSecond = kBusClock / 4u;
constexpr uint32_t kTicksPerFrame = kTicksPerSecond / 60u;  // one 1/60 s frame of the virtual clock

uint32_t GetTick();
// The whole time base, in ticks: it never wraps in a run.
uint64_t GetTime();
// Chooses where time comes from. By default a virtual clock that moves only when AdvanceVirtualClock is
// called (one frame per main-loop pass), so runs repeat exactly; real time uses the host steady clock.
void UseRealTime(bool realTime);
bool IsRealTime();
void AdvanceVirtualClock(uint64_t ticks = kTicksPerFrame);
// Tests replace the time source outright (the tick is then the low half of what it gives); null
// restores the configured one.
using TimeSource = uint64_t (*)();
void SetTimeSource(TimeSource source);

struct CalendarTime {
    int year;        // e.g. 2009
    int month;       // 0 = January
    int dayOfMonth;  // 1..31
    int dayOfWeek;   // 0 = Sunday
    int hour;        // 0..23
    int minute;
    int second;
};
CalendarTime GetCalendarTime();
// A fixed calendar for repeatable runs and tests; null returns to the host's clock.
void SetFixedCalendarTime(const CalendarTime* time);

// ---- Threads and locks -------------------------------------------------------------------------------
using ThreadId = int64_t;
constexpr ThreadId kInvalidThreadId = -1;
ThreadId GetCurrentThreadId();

// A recursive OS mutex (the console's mutexes can be re-taken by their owner).
class Mutex {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    std::recursive_mutex& Native() { return m_mutex; }

private:
    std::recursive_mutex m_mutex;
};

class Cond {
public:
    // Waits with the mutex held once by the caller.
    void Wait(Mutex& mutex) { m_cond.wait(mutex.Native()); }
    void Signal() { m_cond.notify_one(); }
    void Broadcast() { m_cond.notify_all(); }

private:
    std::condition_variable_any m_cond;
};

class Thread {
public:
    using Entry = void* (*)(void*);
    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    bool Create(Entry entry, void* argument);
    void* Join();
    bool IsRunning() const;
    ThreadId Id() const;

private:
    struct Impl;
    Impl* m_impl;
};

void YieldThread();

// ---- Output ----------------------------------------------------------------------------------------------
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Report output goes to standard output unless redirected (tests capture it).
using ReportSink = void (*)(const char* text);
void SetReportSink(ReportSink sink);
// The memory manager reports its heaps during static initialisation, before anything knows whether
// this process is the game starting or a tool, a test or a help text. Such start-up lines go to the
// sink at once when one is installed; otherwise they are held (in a fixed buffer, no allocation) until
// the game's start releases them, and a process that never releases them prints none.
void ReportAtStartUp(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReleaseStartUpReports();
// Prints the message and ends the process with a non-zero status.
[[noreturn]] void Panic(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Prints the message and ends the process with the exit status (0 unless set): the host's form of
// the final halt, which on the console stops with a panic screen. A program that has reached its own
// end uses Finish instead.
[[noreturn]] void Halt(const char* file, int line, const char* message);
// The ordinary end of the program: prints the message alone (no halt banner, nothing that reads as a
// failure unless the final check finds one) and ends the process as Halt does.
[[noreturn]] void Finish(const char* message);
// Asked once as the process ends through Finish, Halt or a console exit (power off, restart, the system
// menu), before the exit status is taken: the game may find there that the run did not do what it was
// asked, set a failing status and say why on standard error. One check; a later one replaces it.
using FinalCheck = void (*)();
void SetFinalCheck(FinalCheck check);
// Work that Halt carries out before the process's exit handlers run, latest added first. A thread that
// still uses a library must end here: the library's own exit clean-up may run before any handler
// registered with atexit (a library registers its clean-up when it first needs it, which can be long
// after we register ours). At most a few steps; false when there is no room.
using HaltStep = void (*)();
bool AddHaltStep(HaltStep step);
// Carries out the halt steps now, latest added first, each once. A program that ends by returning from
// main rather than through Halt or Finish (a test program) calls it before it returns, so that what the
// steps end is over before any exit handler runs.
void RunHaltSteps();
// The status with which the process ends through Halt or the console's exits (restart, system menu,
// power off): a run that failed at what it was asked to do still shuts down in order, then says so.
void SetExitStatus(int status);
int GetExitStatus();

// When this program's executable was made, as "hh:mm:ss, Mmm dd yyyy" in local time (the form of the
// compiler's own time stamp): false when the host cannot tell.
bool GetExecutableTime(char* buffer, size_t size);

// ---- Reset and power -------------------------------------------------------------------------------------
using ButtonCallback = void (*)();
void SetResetCallback(ButtonCallback callback);
void SetPowerCallback(ButtonCallback callback);
// Presses the buttons as the hardware would (signals, --frames, tests).
void PressReset();
void PressPower();

// Console exits. On the host, restart and return-to-menu end the process with the exit status after
// saying which was chosen; switching off ends it the same way. Tests may intercept them.
enum class ExitKind { Restart, ReturnToMenu, ShutdownSystem, ReturnToDataManager };
using ExitHook = void (*)(ExitKind kind);
void SetExitHook(ExitHook hook);
void Restart();
void ReturnToMenu();
void ShutdownSystem();
void ReturnToDataManager();

// ---- Main-loop passes ---------------------------------------------------------------------------------
// Called by the entry point after each main-loop pass: moves the virtual clock one frame (in real time,
// waits until at least a display frame, 1/60 s, has passed since the previous pass) and presses the
// power button once the pass limit (--frames) is reached.
void EndOfMainLoopPass();
uint64_t GetMainLoopPassCount();

}  // namespace console::os
