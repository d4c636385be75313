// Host implementation of the console's operating-system library.
#include "console/os.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "console/audio.h"
#include "console/boot.h"

namespace console::os {
namespace {

struct Arena {
    unsigned char* base = nullptr;
    uintptr_t lo = 0;
    uintptr_t hi = 0;
};

Arena& ArenaFor(int bank) {
    static Arena arenas[2];
    Arena& arena = arenas[bank];
    if (arena.base == nullptr) {
        const uint32_t megabytes = bank == 0 ? EarlyArenaMegabytes("--mem1-mb", 256)
                                             : EarlyArenaMegabytes("--mem2-mb", 128);
        const size_t bytes = static_cast<size_t>(megabytes) << 20;
        // Untouched pages cost nothing, so the whole region is reserved at once like a fixed bank.
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                            -1, 0);
        if (memory == MAP_FAILED) {
            std::fprintf(stderr, "console: cannot reserve %u MiB for memory bank %d\n", megabytes, bank + 1);
            std::_Exit(1);
        }
        arena.base = static_cast<unsigned char*>(memory);
        // The OS and the executable sit below the arena on the console; leave a small gap likewise.
        arena.lo = reinterpret_cast<uintptr_t>(memory) + 0x100;
        arena.hi = reinterpret_cast<uintptr_t>(memory) + bytes;
    }
    return arena;
}

// The OS heap: one heap in the first arena handing out blocks from a bump pointer. The engine
// takes a single block from it (its whole main heap), so nothing more elaborate is needed.
struct OsHeap {
    uintptr_t start = 0;
    uintptr_t end = 0;
    uintptr_t next = 0;
    bool used = false;
};
OsHeap g_osHeap;
int g_currentHeap = -1;

std::atomic<TimeSource> g_timeSource{nullptr};
std::atomic<bool> g_realTime{false};
std::atomic<uint64_t> g_virtualTime{0};
std::atomic<uint64_t> g_passCount{0};

bool g_fixedCalendarSet = false;
CalendarTime g_fixedCalendar{};

std::atomic<ReportSink> g_reportSink{nullptr};
std::atomic<ButtonCallback> g_resetCallback{nullptr};
std::atomic<ButtonCallback> g_powerCallback{nullptr};
std::atomic<ExitHook> g_exitHook{nullptr};
std::atomic<FinalCheck> g_finalCheck{nullptr};
std::atomic<int> g_exitStatus{0};

constexpr size_t kMaxHaltSteps = 8;
std::atomic<HaltStep> g_haltSteps[kMaxHaltSteps] = {};
std::atomic<size_t> g_haltStepCount{0};

// Start-up lines held until the game's start releases them. Constant-initialised: they are written
// during static initialisation, before any constructor of this file may have run.
constexpr size_t kHeldReportCapacity = 1024;
constinit char g_heldReports[kHeldReportCapacity] = {};
constinit size_t g_heldReportLength = 0;
constinit bool g_startUpReportsReleased = false;

uint64_t RealTime() {
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    return static_cast<uint64_t>(static_cast<unsigned __int128>(nanoseconds) * kTicksPerSecond / 1000000000u);
}

// In real time a main-loop pass lasts at least one display frame (1/60 s), as on the console, where the
// frame's wait for the display sets the pace: passes that draw nothing would otherwise run flat out. The
// deadline moves on by whole frames, so short passes keep an even 60 Hz; one that ran late starts a new
// count instead of being followed by a burst of catch-up passes.
void PaceMainLoopPass() {
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::nanoseconds(1000000000 / 60);
    static Clock::time_point s_nextPass{};
    const Clock::time_point now = Clock::now();
    if (s_nextPass == Clock::time_point{} || now >= s_nextPass + kFrame) {
        s_nextPass = now + kFrame;
        return;
    }
    if (now < s_nextPass) {
        std::this_thread::sleep_until(s_nextPass);
    }
    s_nextPass += kFrame;
}

void Emit(const char* text) {
    ReportSink sink = g_reportSink.load();
    if (sink != nullptr) {
        sink(text);
    } else {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
}

// Taken once: a check that ends the process itself cannot run again.
void RunFinalCheck() {
    const FinalCheck check = g_finalCheck.exchange(nullptr);
    if (check != nullptr) {
        std::fflush(stdout);
        check();
        std::fflush(nullptr);
    }
}

void DoExit(ExitKind kind, const char* what) {
    ExitHook hook = g_exitHook.load();
    if (hook != nullptr) {
        hook(kind);
        return;
    }
    Report("%s\n", what);
    RunFinalCheck();
    // The button may be answered on another thread (the start-up reminder screen draws on one) while
    // the main thread runs on: end the process at once rather than run static destructors under it.
    std::fflush(nullptr);
    std::_Exit(g_exitStatus.load());
}

}  // namespace

void* GetMem1ArenaLo() { return reinterpret_cast<void*>(ArenaFor(0).lo); }
void* GetMem1ArenaHi() { return reinterpret_cast<void*>(ArenaFor(0).hi); }
void SetMem1ArenaLo(void* newLo) { ArenaFor(0).lo = reinterpret_cast<uintptr_t>(newLo); }
void* GetMem2ArenaLo() { return reinterpret_cast<void*>(ArenaFor(1).lo); }
void* GetMem2ArenaHi() { return reinterpret_cast<void*>(ArenaFor(1).hi); }
void SetMem2ArenaLo(void* newLo) { ArenaFor(1).lo = reinterpret_cast<uintptr_t>(newLo); }
void GetMemoryBank(int bank, uintptr_t* start, uintptr_t* end) {
    const Arena& arena = ArenaFor(bank == 0 ? 0 : 1);
    *start = reinterpret_cast<uintptr_t>(arena.base);
    *end = arena.hi;
}

void* InitAlloc(void* arenaStart, void* /*arenaEnd*/, int /*maxHeaps*/) {
    // The heap table lives at the start of the arena.
    const uintptr_t tableEnd = (reinterpret_cast<uintptr_t>(arenaStart) + 64 + 31) & ~uintptr_t(31);
    return reinterpret_cast<void*>(tableEnd);
}

int CreateHeap(void* start, void* end) {
    if (g_osHeap.used) {
        return -1;
    }
    g_osHeap.start = reinterpret_cast<uintptr_t>(start);
    g_osHeap.end = reinterpret_cast<uintptr_t>(end);
    g_osHeap.next = g_osHeap.start;
    g_osHeap.used = true;
    return 0;
}

void SetCurrentHeap(int heap) { g_currentHeap = heap; }

void* AllocFromHeap(int heap, uint32_t size) {
    if (heap != 0 || !g_osHeap.used) {
        return nullptr;
    }
    // The OS heap keeps a 32-byte header before each block.
    const uintptr_t block = (g_osHeap.next + 32 + 31) & ~uintptr_t(31);
    if (block > g_osHeap.end || g_osHeap.end - block < size) {
        return nullptr;
    }
    g_osHeap.next = block + size;
    return reinterpret_cast<void*>(block);
}

uint64_t GetTime() {
    TimeSource source = g_timeSource.load();
    if (source != nullptr) {
        return source();
    }
    return g_realTime.load() ? RealTime() : g_virtualTime.load();
}

// The low half of the time base: it wraps at 32 bits exactly as the console's counter does.
uint32_t GetTick() { return static_cast<uint32_t>(GetTime()); }

void UseRealTime(bool realTime) { g_realTime = realTime; }
bool IsRealTime() { return g_realTime.load(); }
void AdvanceVirtualClock(uint64_t ticks) { g_virtualTime.fetch_add(ticks); }
void SetTimeSource(TimeSource source) { g_timeSource = source; }

CalendarTime GetCalendarTime() {
    if (g_fixedCalendarSet) {
        return g_fixedCalendar;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CalendarTime result{};
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon;
    result.dayOfMonth = local.tm_mday;
    result.dayOfWeek = local.tm_wday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
}

void SetFixedCalendarTime(const CalendarTime* time) {
    g_fixedCalendarSet = time != nullptr;
    if (time != nullptr) {
        g_fixedCalendar = *time;
    }
}

ThreadId GetCurrentThreadId() {
    static std::atomic<ThreadId> nextId{1};
    thread_local ThreadId id = nextId.fetch_add(1);
    return id;
}

struct Thread::Impl {
    std::thread thread;
    Entry entry = nullptr;
    void* argument = nullptr;
    void* result = nullptr;
    std::atomic<bool> running{false};
    std::atomic<ThreadId> id{kInvalidThreadId};
};

Thread::Thread() : m_impl(new Impl) {}

Thread::~Thread() {
    if (m_impl->thread.joinable()) {
        m_impl->thread.join();
    }
    delete m_impl;
}

bool Thread::Create(Entry entry, void* argument) {
    if (m_impl->thread.joinable() || entry == nullptr) {
        return false;
    }
    m_impl->entry = entry;
    m_impl->argument = argument;
    m_impl->running = true;
    Impl* impl = m_impl;
    impl->thread = std::thread([impl]() {
        impl->id = GetCurrentThreadId();
        impl->result = impl->entry(impl->argument);
        impl->running = false;
    });
    return true;
}

void* Thread::Join() {
    if (m_impl->thread.joinable()) {
        m_impl->thread.join();
    }
    return m_impl->result;
}

bool Thread::IsRunning() const { return m_impl->running.load(); }
ThreadId Thread::Id() const { return m_impl->id.load(); }

void YieldThread() { std::this_thread::yield(); }

void Report(const char* format, ...) {
    char buffer[4096];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    Emit(buffer);
}

void SetReportSink(ReportSink sink) { g_reportSink = sink; }

void ReportAtStartUp(const char* format, ...) {
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (g_startUpReportsReleased || g_reportSink.load() != nullptr) {
        Emit(buffer);
        return;
    }
    // A line that no longer fits is dropped whole rather than cut.
    const size_t length = std::strlen(buffer);
    if (g_heldReportLength + length < kHeldReportCapacity) {
        std::memcpy(g_heldReports + g_heldReportLength, buffer, length + 1);
        g_heldReportLength += length;
    }
}

void ReleaseStartUpReports() {
    if (g_startUpReportsReleased) {
        return;
    }
    g_startUpReportsReleased = true;
    if (g_heldReportLength > 0) {
        Emit(g_heldReports);
        g_heldReportLength = 0;
        g_heldReports[0] = '\0';
    }
}

void Panic(const char* file, int line, const char* format, ...) {
    char buffer[4096];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    std::fflush(stdout);
    std::fprintf(stderr, "PANIC in \"%s\" on line %d:\n%s", file, line, buffer);
    std::fflush(stderr);
    std::_Exit(1);
}

bool AddHaltStep(HaltStep step) {
    const size_t index = g_haltStepCount.fetch_add(1);
    if (index >= kMaxHaltSteps) {
        g_haltStepCount.store(kMaxHaltSteps);
        return false;
    }
    g_haltSteps[index].store(step);
    return true;
}

void RunHaltSteps() {
    for (size_t index = std::min(g_haltStepCount.load(), kMaxHaltSteps); index > 0; --index) {
        HaltStep step = g_haltSteps[index - 1].exchange(nullptr);
        if (step != nullptr) {
            step();
        }
    }
}

namespace {

// The end that Halt and Finish share: the halt steps, then the process's exit handlers.
[[noreturn]] void EndProcess() {
    std::fflush(stdout);
    RunFinalCheck();
    RunHaltSteps();
    std::exit(g_exitStatus.load());
}

}  // namespace

void Halt(const char* file, int line, const char* message) {
    Report("Halt in \"%s\" on line %d:\n%s", file, line, message);
    EndProcess();
}

void Finish(const char* message) {
    Report("%s", message);
    EndProcess();
}

void SetFinalCheck(FinalCheck check) { g_finalCheck = check; }

bool GetExecutableTime(char* buffer, size_t size) {
    struct stat status {};
    if (buffer == nullptr || size == 0 || stat("/proc/self/exe", &status) != 0) {
        return false;
    }
    std::tm local {};
    if (localtime_r(&status.st_mtime, &local) == nullptr) {
        return false;
    }
    return std::strftime(buffer, size, "%H:%M:%S, %b %e %Y", &local) != 0;
}

void SetExitStatus(int status) { g_exitStatus = status; }
int GetExitStatus() { return g_exitStatus.load(); }

void SetResetCallback(ButtonCallback callback) { g_resetCallback = callback; }
void SetPowerCallback(ButtonCallback callback) { g_powerCallback = callback; }

void PressReset() {
    ButtonCallback callback = g_resetCallback.load();
    if (callback != nullptr) {
        callback();
    }
}

void PressPower() {
    ButtonCallback callback = g_powerCallback.load();
    if (callback != nullptr) {
        callback();
    }
}

void SetExitHook(ExitHook hook) { g_exitHook = hook; }
void Restart() { DoExit(ExitKind::Restart, "Console: restart"); }
void ReturnToMenu() { DoExit(ExitKind::ReturnToMenu, "Console: return to the system menu"); }
void ShutdownSystem() { DoExit(ExitKind::ShutdownSystem, "Console: power off"); }
void ReturnToDataManager() { DoExit(ExitKind::ReturnToDataManager, "Console: return to the data manager"); }

void EndOfMainLoopPass() {
    const uint64_t passes = g_passCount.fetch_add(1) + 1;
    if (!g_realTime.load()) {
        AdvanceVirtualClock(kTicksPerFrame);
    } else {
        PaceMainLoopPass();
    }
    // The sound processor keeps pace with the clock: what became due in this pass is mixed now.
    audio::Update();
    const uint32_t limit = GetBootOptions().frames;
    if (limit != 0 && passes == limit) {
        PressPower();
    }
}

uint64_t GetMainLoopPassCount() { return g_passCount.load(); }

}  // namespace console::os
