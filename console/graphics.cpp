// Host implementation of the display and drawing libraries: the recorder, the simulated display with its
// retraces, and the simulated graphics processor that consumes the command FIFO.
#include "console/graphics.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "console/boot.h"
#include "console/graphics_executor.h"
#include "console/graphics_recorder.h"
#include "console/os.h"

namespace console::gfx {
namespace {

constexpr uint32_t kRetraceTicks = os::kTicksPerSecond / kRetracesPerSecond;
// A FIFO of this size stands in before the engine hands its own over.
constexpr uint32_t kDefaultFifoSize = 1u << 20;
// Retraces a DrawDone may wait for a breakpoint that nobody lifts before it lifts it itself.
constexpr uint32_t kBreakPointPatience = 600;
// Frame copies the executor may lag behind the simulated processor.
constexpr uint32_t kMaxQueuedCopies = 2;
// Executor work one frame may hold back while it is not known whether the frame will be written.
constexpr size_t kMaxHeldFrameItems = 1u << 16;

struct AttributeFormat {
    ComponentCount count = ComponentCount::XYZ;
    ComponentType type = ComponentType::F32;
    uint8_t fractionBits = 0;
};

struct PendingCommand {
    Command command;
    uint64_t fifoStart = 0;
    uint32_t fifoBytes = 0;
};

// The commands in the FIFO, oldest first, in nodes from a frame arena. The arena is rewound whenever
// the FIFO drains, which the processor does at least once a frame, so recording takes no heap memory
// once the arena has grown to a frame's worth.
class PendingQueue {
public:
    PendingQueue() = default;
    PendingQueue(const PendingQueue&) = delete;
    // Putting the hardware back to power-on empties the FIFO; the arena's blocks stay.
    PendingQueue& operator=(PendingQueue&&) {
        clear();
        return *this;
    }
    ~PendingQueue() { clear(); }

    bool empty() const { return head_ == nullptr; }
    PendingCommand& front() { return head_->command; }
    // False (the command is dropped and reported) only when the host has no memory left.
    bool push_back(PendingCommand&& command) {
        void* memory = arena_.Allocate(sizeof(Node), alignof(Node));
        if (memory == nullptr) {
            return false;
        }
        Node* node = new (memory) Node{std::move(command), nullptr};
        (tail_ != nullptr ? tail_->next : head_) = node;
        tail_ = node;
        return true;
    }
    void pop_front() {
        Node* node = head_;
        head_ = node->next;
        if (head_ == nullptr) {
            tail_ = nullptr;
        }
        node->~Node();
        if (head_ == nullptr) {
            arena_.Reset();
        }
    }
    void clear() {
        while (!empty()) {
            pop_front();
        }
        arena_.Reset();
    }
    uint32_t ArenaBlocks() const { return arena_.BlockCount(); }

private:
    struct Node {
        PendingCommand command;
        Node* next;
    };
    detail::FrameArena arena_;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
};

struct TextureKey {
    const uint8_t* image;
    uint32_t imageSize;
    uint16_t width;
    uint16_t height;
    TexelFormat format;
    bool operator<(const TextureKey& other) const {
        return std::tie(image, imageSize, width, height, format) <
               std::tie(other.image, other.imageSize, other.width, other.height, other.format);
    }
};

struct Hardware {
    // Display
    DisplayMode mode;
    bool black = true;
    const void* shownBuffer = nullptr;
    const void* nextBuffer = nullptr;       // set, not yet flushed
    const void* committedBuffer = nullptr;  // flushed: shown from the next retrace
    bool hasCommitted = false;
    uint64_t retraces = 0;
    // On the OS's whole time: the display may go unwatched for longer than the 32-bit tick's wrap (a
    // host that stalls, a loop that draws nothing) and must still find the retraces it missed.
    uint64_t nextRetraceTime = 0;
    bool retraceClockStarted = false;
    RetraceCallback preRetrace = nullptr;
    RetraceCallback postRetrace = nullptr;
    uint64_t displayedFrames = 0;
    uint32_t quantisation[8] = {};

    // Processor
    FifoObject* cpuFifo = nullptr;
    FifoObject* gpuFifo = nullptr;
    uint64_t writePosition = 0;  // bytes issued, counted from the start
    uint64_t readPosition = 0;   // bytes executed
    bool breakPointArmed = false;
    uint32_t breakPointOffset = 0;
    bool breakPointReported = false;
    PendingQueue pending;
    DrawSyncCallback drawSync = nullptr;
    DrawDoneCallback drawDone = nullptr;
    BreakPointCallback breakPoint = nullptr;
    bool lazy = false;

    // Vertex formats as the processor has been told them
    AttributeFormat formats[kVertexFormatCount][static_cast<int>(Attribute::Count)];
    // The vertex description and the arrays indexed attributes are fetched from (display lists).
    InputType description[static_cast<int>(Attribute::Count)] = {};
    struct Array {
        const uint8_t* base = nullptr;
        uint32_t stride = 0;
        uint32_t size = 0;
    } arrays[static_cast<int>(Attribute::Count)];
    // Texture memory the frame has been copied into: the executor keeps the copy as a texture of its own.
    std::map<const void*, int32_t> copyTextures;

    // Executor bookkeeping
    std::map<TextureKey, int32_t> textures;
    int32_t nextTextureId = 1;
    std::map<const void*, int32_t> slots;
    int32_t nextSlot = 0;
    // While only every Nth displayed frame is written, the executor's work for the frame being built
    // waits here until its copy shows whether the frame will be written.
    std::vector<detail::ExecItem> frameItems;
    // Whether the last copy into each slot was drawn (a frame that is not written is not).
    std::map<int32_t, bool> slotDrawn;

    // Log
    std::vector<Command> log;
    bool keepLog = false;
    bool frameEnded = false;
};

// One lock for the whole simulated machine. Callbacks run with it held, which is what "interrupts
// disabled" means on the host: no retrace or draw-sync callback can run on another thread meanwhile.
// Both live for the whole process and are never destroyed: a thread may still use the hardware while the
// process ends (the power button can be answered on the reminder's thread).
std::recursive_mutex& Lock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

Hardware& Hw() {
    static auto* hardware = new Hardware;
    return *hardware;
}

using Guard = std::lock_guard<std::recursive_mutex>;

uint32_t FifoSize(const Hardware& hw) {
    return hw.cpuFifo != nullptr && hw.cpuFifo->size != 0 ? hw.cpuFifo->size : kDefaultFifoSize;
}

// FIFO bytes a command takes: only the pacing arithmetic looks at it.
uint32_t CommandBytes(const Command& command) {
    switch (command.op) {
        case Op::Draw:
            return 4 + static_cast<uint32_t>(command.vertices.size()) * 24;
        case Op::LoadProjection:
            return 32;
        case Op::LoadPositionMatrix:
            return 52;
        case Op::LoadNormalMatrix:
            return 40;
        case Op::CopyDisp:
            return 32;
        default:
            return 8;
    }
}

void AppendToLog(Hardware& hw, Command&& command) {
    if (hw.frameEnded) {
        hw.frameEnded = false;
        if (!hw.keepLog) {
            hw.log.clear();
        }
    }
    const bool endsFrame = command.op == Op::CopyDisp;
    hw.log.push_back(std::move(command));
    if (endsFrame) {
        hw.frameEnded = true;
    }
}

bool WantsFrames() {
    const BootOptions& options = GetBootOptions();
    return !options.framesOutFolder.empty() && !options.headlessNull;
}

uint32_t FrameEvery() {
    const uint32_t every = GetBootOptions().frameEvery;
    return every == 0 ? 1 : every;
}

// Frames are drawn only when written: the executor's work is held per frame when some displayed
// frames are not written. Without --frames-out every frame is drawn (tests read any display buffer).
bool DrawsOnlyWrittenFrames() { return WantsFrames() && FrameEvery() > 1 && detail::Executor::IsRunning(); }

// Hands the held work of the frame over. A frame that is not drawn keeps everything but its draws and
// its copies of the colour or depth buffer into textures (nothing was drawn to copy; a copy that also
// clears the frame keeps its clear): state, textures and matrices carry over into the frames after it.
void ReleaseFrameItems(Hardware& hw, bool draw) {
    for (detail::ExecItem& item : hw.frameItems) {
        if (!draw && item.kind == detail::ExecItem::Kind::Command) {
            if (item.command.op == Op::Draw) {
                continue;
            }
            if (item.command.op == Op::CopyTex) {
                if (item.command.i[0] == 0) {
                    continue;
                }
                detail::ExecItem clear;
                clear.kind = detail::ExecItem::Kind::ClearFrame;
                clear.clear = true;
                detail::Executor::Submit(std::move(clear));
                continue;
            }
        }
        detail::Executor::Submit(std::move(item));
    }
    hw.frameItems.clear();
}

// Hands work to the executor, or holds it with the frame being built. Drawing that never ends in a
// copy is not held without bound: past a limit it is handed over, drawn.
void Send(Hardware& hw, detail::ExecItem&& item) {
    if (!DrawsOnlyWrittenFrames()) {
        detail::Executor::Submit(std::move(item));
        return;
    }
    if (hw.frameItems.size() >= kMaxHeldFrameItems) {
        ReleaseFrameItems(hw, true);
    }
    hw.frameItems.push_back(std::move(item));
}

// The index under which a frame copied now will be displayed: the next one, unless a picture already
// waits for the next retrace (a frame that is built while the previous one is still to be shown).
uint64_t IndexOfFrameCopiedNow(const Hardware& hw) {
    return hw.displayedFrames + ((hw.hasCommitted && !hw.black) ? 1 : 0);
}

int32_t SlotOf(Hardware& hw, const void* buffer) {
    auto found = hw.slots.find(buffer);
    if (found != hw.slots.end()) {
        return found->second;
    }
    const int32_t slot = hw.nextSlot++;
    hw.slots.emplace(buffer, slot);
    return slot;
}

void DropTexturesIn(Hardware& hw, const uint8_t* start, size_t size, bool all) {
    for (auto entry = hw.textures.begin(); entry != hw.textures.end();) {
        const uint8_t* image = entry->first.image;
        const bool overlaps = all || (image < start + size && start < image + entry->first.imageSize);
        if (overlaps) {
            if (detail::Executor::IsRunning()) {
                detail::ExecItem item;
                item.kind = detail::ExecItem::Kind::DeleteTexture;
                item.textureId = entry->second;
                Send(hw, std::move(item));
            }
            entry = hw.textures.erase(entry);
        } else {
            ++entry;
        }
    }
    // Memory the CPU has written again holds its own texels, no longer a copy of the frame (a freed copy
    // buffer's memory may be handed to a texture file).
    for (auto copy = hw.copyTextures.begin(); copy != hw.copyTextures.end();) {
        const auto* image = static_cast<const uint8_t*>(copy->first);
        if (all || (image >= start && image < start + size)) {
            if (detail::Executor::IsRunning()) {
                detail::ExecItem item;
                item.kind = detail::ExecItem::Kind::DeleteTexture;
                item.textureId = copy->second;
                Send(hw, std::move(item));
            }
            copy = hw.copyTextures.erase(copy);
        } else {
            ++copy;
        }
    }
}

// The texture id the executor knows the texels under, uploading them first when they are new.
int32_t ResolveTexture(Hardware& hw, const Command& command) {
    const auto* image = static_cast<const uint8_t*>(command.pointer);
    auto copy = hw.copyTextures.find(image);
    if (copy != hw.copyTextures.end()) {
        return copy->second;
    }
    const TextureKey key{image, static_cast<uint32_t>(command.i[9]), static_cast<uint16_t>(command.i[1]),
                         static_cast<uint16_t>(command.i[2]), static_cast<TexelFormat>(command.i[3])};
    auto found = hw.textures.find(key);
    if (found != hw.textures.end()) {
        return found->second;
    }
    if (image == nullptr || key.width == 0 || key.height == 0) {
        return 0;
    }
    detail::ExecItem upload;
    upload.kind = detail::ExecItem::Kind::UploadTexture;
    upload.width = key.width;
    upload.height = key.height;
    upload.pixels.resize(static_cast<size_t>(key.width) * key.height * 4);
    if (!DecodeTexels(key.format, key.width, key.height, image, key.imageSize, upload.pixels.data())) {
        return 0;
    }
    upload.textureId = hw.nextTextureId++;
    hw.textures.emplace(key, upload.textureId);
    const int32_t id = upload.textureId;
    Send(hw, std::move(upload));
    return id;
}

void WriteDisplayedFrame(Hardware& hw) {
    const BootOptions& options = GetBootOptions();
    const uint64_t index = hw.displayedFrames++;
    if (!WantsFrames() || !detail::Executor::IsRunning() || index % FrameEvery() != 0) {
        return;
    }
    auto slot = hw.slots.find(hw.shownBuffer);
    if (slot == hw.slots.end()) {
        return;
    }
    auto drawn = hw.slotDrawn.find(slot->second);
    if (drawn != hw.slotDrawn.end() && !drawn->second) {
        // The copy was taken for a frame that would not be written; its picture is an older one.
        os::Report("Graphics: frame %llu was not drawn, so it is not written\n",
                   static_cast<unsigned long long>(index));
        return;
    }
    char name[64];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(index));
    detail::ExecItem item;
    item.kind = detail::ExecItem::Kind::WritePng;
    item.slot = slot->second;
    item.path = (std::filesystem::path(options.framesOutFolder) / name).string();
    detail::Executor::Submit(std::move(item));
    if (DrawsOnlyWrittenFrames()) {
        // With the frames between written ones not drawn, nothing else holds the game back to the
        // executor's pace, and the console's exits end the process at once: the picture reaches its
        // file before the game goes on.
        detail::Executor::Finish();
    }
}

// What the processor does with a command apart from drawing: the callbacks of the sync tokens. Returns
// whether the command has nothing for the executor either way.
bool RunCallbacks(Hardware& hw, Op op, int32_t token) {
    switch (op) {
        case Op::SetDrawSync:
            if (hw.drawSync != nullptr) {
                hw.drawSync(static_cast<uint16_t>(token));
            }
            return true;
        case Op::DrawDone:
            if (hw.drawDone != nullptr) {
                hw.drawDone();
            }
            return true;
        case Op::FlushCommands:
        case Op::SetCurrentThread:
            return true;
        default:
            return false;
    }
}

// The processor carries out one command.
void Execute(Hardware& hw, Command& command) {
    if (RunCallbacks(hw, command.op, command.i[0]) || !detail::Executor::IsRunning()) {
        return;
    }
    detail::ExecItem item;
    if (command.op == Op::CopyDisp) {
        item.kind = detail::ExecItem::Kind::CopyToSlot;
        item.slot = SlotOf(hw, command.pointer);
        item.clear = command.i[0] != 0;
    } else if (command.op == Op::LoadTexObj) {
        command.i[8] = ResolveTexture(hw, command);
    } else if (command.op == Op::CopyTex) {
        auto found = hw.copyTextures.find(command.pointer);
        if (found == hw.copyTextures.end()) {
            found = hw.copyTextures.emplace(command.pointer, hw.nextTextureId++).first;
        }
        command.i[8] = found->second;
    }
    item.command = command;
    if (item.kind != detail::ExecItem::Kind::CopyToSlot) {
        Send(hw, std::move(item));
        return;
    }
    // The frame is complete: it is drawn and read back only when it will be written.
    bool drawn = true;
    if (DrawsOnlyWrittenFrames()) {
        drawn = IndexOfFrameCopiedNow(hw) % FrameEvery() == 0;
        ReleaseFrameItems(hw, drawn);
        if (!drawn) {
            // The copy's clear still happens: the next frame starts from it.
            item.kind = detail::ExecItem::Kind::ClearFrame;
        }
    }
    hw.slotDrawn[item.slot] = drawn;
    detail::Executor::Submit(std::move(item));
    if (drawn) {
        // Like a real processor, the simulated one takes as long as the drawing does.
        detail::Executor::Throttle(kMaxQueuedCopies);
    }
}

// Lets the processor run through the FIFO, at most limit commands, until it is empty or a breakpoint
// holds it. Returns the number of commands executed.
uint32_t RunGpu(Hardware& hw, uint32_t limit) {
    uint32_t executed = 0;
    const uint32_t fifoSize = FifoSize(hw);
    while (!hw.pending.empty() && executed < limit) {
        PendingCommand& next = hw.pending.front();
        if (hw.breakPointArmed && next.fifoStart % fifoSize == hw.breakPointOffset) {
            if (!hw.breakPointReported) {
                hw.breakPointReported = true;
                if (hw.breakPoint != nullptr) {
                    hw.breakPoint();
                }
            }
            break;
        }
        PendingCommand command = std::move(next);
        hw.pending.pop_front();
        hw.readPosition = command.fifoStart + command.fifoBytes;
        Execute(hw, command.command);
        ++executed;
    }
    return executed;
}

// The processor gets a command: logged, put in the FIFO, and run at once unless it is held.
void Issue(Command&& command) {
    Hardware& hw = Hw();
    const uint32_t fifoBytes = CommandBytes(command);
    if (!hw.lazy && !hw.breakPointArmed && hw.pending.empty() && !detail::Executor::IsRunning()) {
        // Nothing draws and nothing holds the processor back: it would take the command out of the FIFO
        // at once and do no more than its callbacks, so the command goes straight into the log (moved,
        // not copied) and only the FIFO's positions move on.
        const Op op = command.op;
        const int32_t token = command.i[0];
        hw.writePosition += fifoBytes;
        hw.readPosition = hw.writePosition;
        AppendToLog(hw, std::move(command));
        RunCallbacks(hw, op, token);
        return;
    }
    AppendToLog(hw, Command(command));
    PendingCommand pending;
    pending.fifoStart = hw.writePosition;
    pending.fifoBytes = fifoBytes;
    pending.command = std::move(command);
    hw.writePosition += pending.fifoBytes;
    if (!hw.pending.push_back(std::move(pending))) {
        os::Report("Graphics: out of host memory; a command is dropped\n");
    }
    if (!hw.lazy) {
        RunGpu(hw, UINT32_MAX);
    }
}

// Display calls are logged but do not go through the FIFO.
void LogDisplay(Command&& command) { AppendToLog(Hw(), std::move(command)); }

Command Make(Op op, std::initializer_list<int32_t> ints = {}, std::initializer_list<float> floats = {}) {
    Command command;
    command.op = op;
    size_t index = 0;
    for (int32_t value : ints) {
        command.i[index++] = value;
    }
    index = 0;
    for (float value : floats) {
        command.f[index++] = value;
    }
    return command;
}

// ---- Recording without the lock ----------------------------------------------------------------------
// A thread's state changes and draws, which only the processor reads, wait in the thread's own batch
// and take no lock. Every other call (a copy, a sync, a display call, any query) hands the batch over
// first, under the lock once for all of it, so the hardware sees each thread's calls in the order they
// were made; a frame's commands reach it at the latest with its copy to the display. Another thread's
// batch is its own: two threads drawing at once interleave by batches rather than by commands.
constexpr size_t kMaxBatchedCommands = 8192;

struct Recording {
    // Kept between frames, so that a steady frame allocates nothing; off the game's heap.
    std::vector<Command, detail::MallocAllocator<Command>> batch;
    // The draw being built between Begin and End.
    bool building = false;
    Command draw;
    uint32_t colourIndex = 0;
    uint32_t texCoordIndex = 0;

    Recording() { batch.reserve(256); }
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
};

Recording& ThisThread() {
    thread_local Recording recording;
    return recording;
}

// What the vertex-description commands change at the hardware, applied as the processor gets them
// (display lists and fixed-point vertices read it).
void ApplyVertexState(Hardware& hw, const Command& command) {
    const auto attribute = static_cast<Attribute>(command.i[command.op == Op::SetVertexAttributeFormat ? 1 : 0]);
    const bool known = attribute < Attribute::Count;
    switch (command.op) {
        case Op::ClearVertexDescription:
            for (InputType& type : hw.description) {
                type = InputType::None;
            }
            break;
        case Op::SetVertexDescription:
            if (known) {
                hw.description[static_cast<int>(attribute)] = static_cast<InputType>(command.i[1]);
            }
            break;
        case Op::SetArray:
            if (known) {
                Hardware::Array& array = hw.arrays[static_cast<int>(attribute)];
                array.base = static_cast<const uint8_t*>(command.pointer);
                array.stride = static_cast<uint32_t>(command.i[1]);
                array.size = command.pointer != nullptr ? static_cast<uint32_t>(command.i[2]) : 0;
            }
            break;
        case Op::SetVertexAttributeFormat: {
            const auto format = static_cast<uint32_t>(command.i[0]);
            if (format < kVertexFormatCount && known) {
                hw.formats[format][static_cast<int>(attribute)] = {static_cast<ComponentCount>(command.i[2]),
                                                                   static_cast<ComponentType>(command.i[3]),
                                                                   static_cast<uint8_t>(command.i[4])};
            }
            break;
        }
        default:
            break;
    }
}

// Hands the calling thread's batch to the processor; the lock is held.
void FlushRecording(Hardware& hw) {
    Recording& recording = ThisThread();
    if (recording.batch.empty()) {
        return;
    }
    // A callback run by the processor may record again: that goes into a fresh batch, after this one.
    std::vector<Command, detail::MallocAllocator<Command>> batch;
    batch.swap(recording.batch);
    for (Command& command : batch) {
        ApplyVertexState(hw, command);
        Issue(std::move(command));
    }
    batch.clear();
    if (recording.batch.empty()) {
        recording.batch.swap(batch);
    }
}

Recording::~Recording() {
    if (!batch.empty()) {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        FlushRecording(Hw());
    }
}

void Record(Command&& command) {
    Recording& recording = ThisThread();
    recording.batch.push_back(std::move(command));
    if (recording.batch.size() >= kMaxBatchedCommands) {
        Guard guard(Lock());
        FlushRecording(Hw());
    }
}

// The lock, with the calling thread's batch handed over first: for every call that is not recorded.
class Synced {
public:
    Synced() : guard_(Lock()) { FlushRecording(Hw()); }

private:
    Guard guard_;
};

void FireRetrace(Hardware& hw) {
    ++hw.retraces;
    const uint32_t count = static_cast<uint32_t>(hw.retraces);
    if (hw.preRetrace != nullptr) {
        hw.preRetrace(count);
    }
    if (hw.hasCommitted) {
        hw.hasCommitted = false;
        hw.shownBuffer = hw.committedBuffer;
        if (!hw.black) {
            WriteDisplayedFrame(hw);
        }
    }
    if (hw.postRetrace != nullptr) {
        hw.postRetrace(count);
    }
    RunGpu(hw, hw.lazy ? 0 : UINT32_MAX);
}

void StartRetraceClock(Hardware& hw) {
    if (!hw.retraceClockStarted) {
        hw.retraceClockStarted = true;
        hw.nextRetraceTime = os::GetTime() + kRetraceTicks;
    }
}

// Retraces that the OS clock has passed since the last look happen now (at most two with their
// callbacks; a long gap keeps only the count, so that the even and odd retraces stay in step).
uint32_t CatchUpRetraces(Hardware& hw) {
    StartRetraceClock(hw);
    const uint64_t now = os::GetTime();
    if (now < hw.nextRetraceTime) {
        return 0;
    }
    uint64_t due = (now - hw.nextRetraceTime) / kRetraceTicks + 1;
    hw.nextRetraceTime += due * kRetraceTicks;
    if (due > 2) {
        hw.retraces += due - 2;
        due = 2;
    }
    for (uint64_t index = 0; index < due; ++index) {
        FireRetrace(hw);
    }
    return static_cast<uint32_t>(due);
}

// One retrace: on the virtual clock time moves on to it; in real time the thread sleeps until it.
void WaitOneRetrace() {
    std::unique_lock<std::recursive_mutex> lock(Lock());
    Hardware& hw = Hw();
    FlushRecording(hw);
    StartRetraceClock(hw);
    if (CatchUpRetraces(hw) > 0) {
        // A retrace had already come while the caller was busy; the wait is for the next one.
    }
    const uint64_t now = os::GetTime();
    // The next retrace is at most one period away once the missed ones are caught up; further away, a
    // test's time source has gone back, and the display moves on below without a wait.
    const uint64_t remaining = hw.nextRetraceTime > now ? hw.nextRetraceTime - now : 0;
    if (remaining > 0 && remaining <= kRetraceTicks) {
        if (os::IsRealTime()) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<uint64_t>(remaining) * 1000000000ull /
                                                                 os::kTicksPerSecond));
            lock.lock();
        } else {
            os::AdvanceVirtualClock(remaining);
        }
    }
    if (CatchUpRetraces(hw) == 0) {
        // The clock did not move (a test's time source): the display moves on regardless.
        hw.nextRetraceTime = os::GetTime() + kRetraceTicks;
        FireRetrace(hw);
    }
}

}  // namespace

// ==== Recorder =========================================================================================

const char* OpName(Op op) {
    static const char* const names[] = {
        "ConfigureDisplay", "SetNextFrameBuffer", "SetBlack", "DisplayFlush", "InitGpu", "SetDrawSync",
        "FlushCommands", "DrawDone", "EnableBreakPoint", "DisableBreakPoint", "SetCurrentThread", "SetViewport",
        "SetScissor", "SetZMode", "SetZCompareLocation", "SetZScaleOffset", "SetBlendMode", "SetAlphaCompare",
        "SetCullMode", "SetDither", "SetColourUpdate", "SetAlphaUpdate", "SetPixelFormat", "SetLineWidth",
        "SetCopyClear", "SetCopyFilter", "SetDispCopySrc", "SetDispCopyDst", "SetDispCopyYScale", "SetDispCopyGamma",
        "CopyDisp", "LoadProjection", "LoadPositionMatrix", "LoadNormalMatrix", "SetCurrentMatrix",
        "ClearVertexDescription", "SetVertexDescription", "SetVertexAttributeFormat", "InvalidateVertexCache", "Draw",
        "SetNumChans", "SetChanCtrl", "SetChanAmbColour", "SetChanMatColour", "SetNumTexGens", "SetTexCoordGen",
        "SetNumIndStages", "SetNumTevStages", "SetTevOrder", "SetTevOp", "SetTevColourIn", "SetTevAlphaIn",
        "SetTevColourOp", "SetTevAlphaOp", "SetTevColour", "SetTevKColour", "SetTevKColourSel", "SetTevKAlphaSel",
        "SetTevSwapMode", "SetTevSwapModeTable", "LoadTexObj", "InvalidateTextureCache", "SetArray",
        "CallDisplayList", "LoadLightObj", "LoadTexMtx", "SetFog", "SetTexCopySrc", "SetTexCopyDst", "CopyTex",
        "PixModeSync", "SetIndTexOrder", "SetIndTexMtx", "SetTevIndirect", "SetTevDirect", "SetTevIndirectOffset",
    };
    static_assert(sizeof names / sizeof names[0] == static_cast<size_t>(Op::Count));
    const size_t index = static_cast<size_t>(op);
    return index < static_cast<size_t>(Op::Count) ? names[index] : "?";
}

std::string Command::Describe() const {
    // How many integer and float arguments each call has, in parameter order.
    struct Arity {
        uint8_t ints;
        uint8_t floats;
    };
    Arity arity{0, 0};
    switch (op) {
        case Op::SetBlack: case Op::InitGpu: case Op::SetDrawSync: case Op::SetZCompareLocation:
        case Op::SetCullMode: case Op::SetDither: case Op::SetColourUpdate: case Op::SetAlphaUpdate:
        case Op::SetPixelFormat: case Op::SetLineWidth: case Op::SetCurrentMatrix: case Op::SetNumChans:
        case Op::SetNumTexGens: case Op::SetNumIndStages: case Op::SetNumTevStages:
            arity = {1, 0};
            break;
        case Op::SetViewport:
            arity = {0, 6};
            break;
        case Op::SetZScaleOffset:
            arity = {0, 2};
            break;
        case Op::SetScissor: case Op::SetDispCopySrc: case Op::SetTevOrder:
            arity = {4, 0};
            break;
        case Op::SetZMode: case Op::SetTevSwapMode:
            arity = {3, 0};
            break;
        case Op::SetBlendMode:
            arity = {4, 0};
            break;
        case Op::SetTevColourIn: case Op::SetTevAlphaIn:
            arity = {5, 0};
            break;
        case Op::SetAlphaCompare: case Op::SetTevSwapModeTable:
            arity = {5, 0};
            break;
        case Op::SetChanCtrl:
            arity = {7, 0};
            break;
        case Op::SetTexCoordGen:
            arity = {4, 0};
            break;
        case Op::SetArray: case Op::CallDisplayList: case Op::SetTexCopyDst: case Op::SetTevIndirect:
        case Op::SetIndTexOrder:
            arity = {3, 0};
            break;
        case Op::SetTevIndirectOffset:
            arity = {5, 0};
            break;
        case Op::LoadLightObj:
            arity = {5, 12};
            break;
        case Op::LoadTexMtx:
            arity = {2, 12};
            break;
        case Op::SetFog:
            arity = {5, 4};
            break;
        case Op::SetTexCopySrc:
            arity = {4, 0};
            break;
        case Op::CopyTex: case Op::SetTevDirect:
            arity = {1, 0};
            break;
        case Op::SetIndTexMtx:
            arity = {2, 6};
            break;
        case Op::SetTevColourOp: case Op::SetTevAlphaOp:
            arity = {6, 0};
            break;
        case Op::SetCopyClear: case Op::SetChanAmbColour: case Op::SetChanMatColour: case Op::SetTevColour:
        case Op::SetTevKColour:
            arity = {5, 0};
            break;
        case Op::SetDispCopyDst: case Op::SetVertexDescription: case Op::SetTevOp:
        case Op::SetTevKColourSel: case Op::SetTevKAlphaSel: case Op::LoadPositionMatrix:
        case Op::LoadNormalMatrix:
            arity = {2, 0};
            break;
        case Op::SetDispCopyYScale: case Op::SetDispCopyGamma:
            arity = {0, 1};
            break;
        case Op::CopyDisp:
            arity = {1, 0};
            break;
        case Op::LoadProjection:
            arity = {1, 0};
            break;
        case Op::SetVertexAttributeFormat:
            arity = {5, 0};
            break;
        case Op::Draw:
            arity = {3, 0};
            break;
        case Op::LoadTexObj:
            arity = {4, 0};
            break;
        default:
            break;
    }
    std::string text = OpName(op);
    text += '(';
    char number[32];
    for (uint8_t index = 0; index < arity.ints; ++index) {
        std::snprintf(number, sizeof number, index == 0 ? "%d" : ",%d", static_cast<int>(i[index]));
        text += number;
    }
    for (uint8_t index = 0; index < arity.floats; ++index) {
        std::snprintf(number, sizeof number, index == 0 && arity.ints == 0 ? "%g" : ",%g",
                      static_cast<double>(f[index]));
        text += number;
    }
    text += ')';
    return text;
}

const std::vector<Command>& GetLog() {
    Synced guard;
    return Hw().log;
}

void ClearLog() {
    Synced guard;
    Hw().log.clear();
    Hw().frameEnded = false;
}

void KeepLogAcrossFrames(bool keep) {
    Synced guard;
    Hw().keepLog = keep;
}

std::vector<Command> GetLogged(Op op) {
    Synced guard;
    std::vector<Command> found;
    for (const Command& command : Hw().log) {
        if (command.op == op) {
            found.push_back(command);
        }
    }
    return found;
}

std::vector<std::string> DescribeLog(const std::vector<std::string>& prefixes) {
    Synced guard;
    std::vector<std::string> lines;
    for (const Command& command : Hw().log) {
        std::string line = command.Describe();
        bool keep = prefixes.empty();
        for (const std::string& prefix : prefixes) {
            keep = keep || line.rfind(prefix, 0) == 0;
        }
        if (keep) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

void SetLazyGpu(bool lazy) {
    Synced guard;
    Hw().lazy = lazy;
    if (!lazy) {
        RunGpu(Hw(), UINT32_MAX);
    }
}

void StepGpu(uint32_t count) {
    Synced guard;
    RunGpu(Hw(), count);
}

void StepRetrace() {
    Synced guard;
    FireRetrace(Hw());
}

uint32_t GetPendingFifoBytes() {
    Synced guard;
    return static_cast<uint32_t>(Hw().writePosition - Hw().readPosition);
}

const void* GetDisplayedBuffer() {
    Synced guard;
    return Hw().shownBuffer;
}

uint64_t GetDisplayedFrameCount() {
    Synced guard;
    return Hw().displayedFrames;
}

void ResetHardware() {
    Synced guard;
    Hardware& hw = Hw();
    Recording& recording = ThisThread();
    recording.building = false;
    recording.draw = Command();
    DropTexturesIn(hw, nullptr, 0, true);
    ReleaseFrameItems(hw, false);
    std::vector<Command> log = std::move(hw.log);
    const bool keepLog = hw.keepLog;
    const auto slots = hw.slots;
    const int32_t nextSlot = hw.nextSlot;
    const int32_t nextTextureId = hw.nextTextureId;
    hw = Hardware();
    // Slots and texture ids stay unique for the executor's lifetime.
    hw.slots = slots;
    hw.nextSlot = nextSlot;
    hw.nextTextureId = nextTextureId;
    hw.log = std::move(log);
    hw.keepLog = keepLog;
}

bool StartExecutor() {
    Synced guard;
    return detail::Executor::Start();
}

bool IsExecutorRunning() { return detail::Executor::IsRunning(); }

bool ReadDisplayBuffer(const void* buffer, std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height) {
    int32_t slot = -1;
    {
        Synced guard;
        auto found = Hw().slots.find(buffer);
        if (found == Hw().slots.end()) {
            return false;
        }
        slot = found->second;
    }
    if (!detail::Executor::ReadSlot(slot, rgba)) {
        return false;
    }
    *width = detail::kFrameWidth;
    *height = detail::kFrameHeight;
    return true;
}

void FinishExecutor() {
    {
        Synced guard;
    }
    detail::Executor::Finish();
}

void StopExecutor() {
    Synced guard;
    Hardware& hw = Hw();
    // Whatever the executor knows goes with it: textures and frame copies are made again for the next.
    ReleaseFrameItems(hw, true);
    DropTexturesIn(hw, nullptr, 0, true);
    hw.slotDrawn.clear();
    detail::Executor::Stop();
}

void UseSpecialisedShaders(bool use) {
    Synced guard;
    if (!detail::Executor::IsRunning()) {
        return;
    }
    detail::ExecItem item;
    item.kind = detail::ExecItem::Kind::UseSpecialisedShaders;
    item.clear = use;
    Send(Hw(), std::move(item));
}

uint32_t GetSpecialisedShaderCount() { return detail::Executor::SpecialisedShaderCount(); }

uint64_t GetRecorderHostBlocks() {
    Synced guard;
    return Hw().pending.ArenaBlocks() + detail::VertexPool::HostBlockCount();
}

// ==== Display ===========================================================================================

DisplayMode GetModePreset(ModePreset preset) {
    DisplayMode mode;
    mode.fbWidth = 640;
    mode.viWidth = 640;
    mode.viXOrigin = 40;
    switch (preset) {
        case ModePreset::Interlaced480:
            mode.efbHeight = mode.xfbHeight = mode.viHeight = 480;
            mode.progressive = false;
            break;
        case ModePreset::Progressive480:
            mode.efbHeight = mode.xfbHeight = mode.viHeight = 480;
            mode.progressive = true;
            break;
        case ModePreset::Pal528:
            mode.efbHeight = 528;
            mode.xfbHeight = mode.viHeight = 528;
            mode.progressive = false;
            break;
    }
    // The usual sample pattern (every sample at the pixel's centre) and a vertical filter that keeps
    // each line as it is.
    for (auto& sample : mode.samplePattern) {
        sample[0] = 6;
        sample[1] = 6;
    }
    const uint8_t filter[7] = {0, 0, 21, 22, 21, 0, 0};
    std::memcpy(mode.verticalFilter, filter, sizeof filter);
    return mode;
}

void AdjustForOverscan(const DisplayMode& source, DisplayMode* out, uint16_t horizontal, uint16_t vertical) {
    DisplayMode adjusted = source;
    adjusted.viXOrigin = static_cast<uint16_t>(source.viXOrigin + horizontal);
    adjusted.viYOrigin = static_cast<uint16_t>(source.viYOrigin + vertical);
    adjusted.viWidth = static_cast<uint16_t>(source.viWidth - 2 * horizontal);
    adjusted.viHeight = static_cast<uint16_t>(source.viHeight - 2 * vertical);
    adjusted.efbHeight = static_cast<uint16_t>(source.efbHeight - 2 * vertical);
    adjusted.xfbHeight = static_cast<uint16_t>(source.xfbHeight - 2 * vertical);
    *out = adjusted;
}

void InitDisplay() {
    Synced guard;
    StartRetraceClock(Hw());
}

void ConfigureDisplay(const DisplayMode& mode) {
    Synced guard;
    Hw().mode = mode;
    LogDisplay(Make(Op::ConfigureDisplay, {mode.fbWidth, mode.efbHeight, mode.xfbHeight, mode.viXOrigin,
                                           mode.viWidth, mode.progressive ? 1 : 0}));
}

void SetTrapFilter(bool /*enable*/) {}
uint32_t GetDtvStatus() { return 1; }
void EnableDimming(bool /*enable*/) {}
void SetGamma(float /*gamma*/) {}

void SetNextFrameBuffer(const void* buffer) {
    Synced guard;
    Hw().nextBuffer = buffer;
    Command command = Make(Op::SetNextFrameBuffer);
    command.pointer = buffer;
    LogDisplay(std::move(command));
}

void SetBlack(bool black) {
    Synced guard;
    Hw().black = black;
    LogDisplay(Make(Op::SetBlack, {black ? 1 : 0}));
}

bool IsBlack() {
    Synced guard;
    return Hw().black;
}

void Flush() {
    Synced guard;
    Hardware& hw = Hw();
    if (hw.nextBuffer != nullptr) {
        hw.committedBuffer = hw.nextBuffer;
        hw.hasCommitted = true;
        hw.nextBuffer = nullptr;
    }
    LogDisplay(Make(Op::DisplayFlush));
}

void WaitForRetrace() { WaitOneRetrace(); }

uint64_t GetRetraceCount() {
    Synced guard;
    CatchUpRetraces(Hw());
    return Hw().retraces;
}

RetraceCallback SetPreRetraceCallback(RetraceCallback callback) {
    Synced guard;
    RetraceCallback old = Hw().preRetrace;
    Hw().preRetrace = callback;
    return old;
}

RetraceCallback SetPostRetraceCallback(RetraceCallback callback) {
    Synced guard;
    RetraceCallback old = Hw().postRetrace;
    Hw().postRetrace = callback;
    return old;
}

void Idle() {
    {
        Synced guard;
        RunGpu(Hw(), UINT32_MAX);
    }
    WaitOneRetrace();
}

bool DisableInterrupts() {
    Lock().lock();
    return true;
}

void RestoreInterrupts(bool /*previous*/) { Lock().unlock(); }

void SetQuantisationRegister(int index, uint32_t value) {
    if (index >= 0 && index < 8) {
        Hw().quantisation[index] = value;
    }
}

uint32_t GetQuantisationRegister(int index) { return index >= 0 && index < 8 ? Hw().quantisation[index] : 0; }

// ==== Processor =============================================================================================

void InitGpu(void* /*temporaryFifo*/, uint32_t size) {
    Synced guard;
    Hardware& hw = Hw();
    hw.pending.clear();
    hw.readPosition = hw.writePosition = 0;
    hw.breakPointArmed = false;
    hw.cpuFifo = hw.gpuFifo = nullptr;
    for (auto& format : hw.formats) {
        for (auto& attribute : format) {
            attribute = AttributeFormat();
        }
    }
    if (WantsFrames()) {
        detail::Executor::Start();
    } else if (!GetBootOptions().framesOutFolder.empty()) {
        os::Report("Graphics: --headless-null: frames are recorded but not drawn, so none is written\n");
    }
    Issue(Make(Op::InitGpu, {static_cast<int32_t>(size)}));
}

void InitFifoBase(FifoObject* fifo, void* base, uint32_t size) {
    if (fifo != nullptr) {
        fifo->base = static_cast<uint8_t*>(base);
        fifo->size = size;
    }
}

void SetCpuFifo(FifoObject* fifo) {
    Synced guard;
    Hardware& hw = Hw();
    // The processor has nothing left over from the temporary FIFO: the positions start afresh.
    RunGpu(hw, UINT32_MAX);
    hw.cpuFifo = fifo;
    hw.writePosition = hw.readPosition;
}

void SetGpuFifo(FifoObject* fifo) {
    Synced guard;
    Hw().gpuFifo = fifo;
}

FifoObject* GetCpuFifo() {
    Synced guard;
    return Hw().cpuFifo;
}

FifoObject* GetGpuFifo() {
    Synced guard;
    return Hw().gpuFifo;
}

void GetFifoPointers(const FifoObject* fifo, void** readPointer, void** writePointer) {
    Synced guard;
    const Hardware& hw = Hw();
    if (fifo == nullptr || fifo->base == nullptr || fifo->size == 0) {
        *readPointer = *writePointer = nullptr;
        return;
    }
    *readPointer = fifo->base + hw.readPosition % fifo->size;
    *writePointer = fifo->base + hw.writePosition % fifo->size;
}

void EnableBreakPoint(void* address) {
    Synced guard;
    Hardware& hw = Hw();
    Command command = Make(Op::EnableBreakPoint);
    command.pointer = address;
    AppendToLog(hw, std::move(command));
    const uint32_t fifoSize = FifoSize(hw);
    const uint8_t* base = hw.cpuFifo != nullptr ? hw.cpuFifo->base : nullptr;
    const auto* point = static_cast<const uint8_t*>(address);
    if (base == nullptr || point < base || point > base + fifoSize) {
        return;
    }
    hw.breakPointArmed = true;
    hw.breakPointReported = false;
    hw.breakPointOffset = static_cast<uint32_t>(point - base) % fifoSize;
}

void DisableBreakPoint() {
    Synced guard;
    Hardware& hw = Hw();
    AppendToLog(hw, Make(Op::DisableBreakPoint));
    hw.breakPointArmed = false;
    if (!hw.lazy) {
        RunGpu(hw, UINT32_MAX);
    }
}

DrawSyncCallback SetDrawSyncCallback(DrawSyncCallback callback) {
    Synced guard;
    DrawSyncCallback old = Hw().drawSync;
    Hw().drawSync = callback;
    return old;
}

DrawDoneCallback SetDrawDoneCallback(DrawDoneCallback callback) {
    Synced guard;
    DrawDoneCallback old = Hw().drawDone;
    Hw().drawDone = callback;
    return old;
}

BreakPointCallback SetBreakPointCallback(BreakPointCallback callback) {
    Synced guard;
    BreakPointCallback old = Hw().breakPoint;
    Hw().breakPoint = callback;
    return old;
}

void SetDrawSync(uint16_t token) {
    Synced guard;
    Issue(Make(Op::SetDrawSync, {token}));
}

void FlushCommands() {
    Synced guard;
    CatchUpRetraces(Hw());
    // What a retrace callback recorded comes before the command.
    FlushRecording(Hw());
    Issue(Make(Op::FlushCommands));
}

void DrawDone() {
    {
        Synced guard;
        Issue(Make(Op::DrawDone));
        RunGpu(Hw(), UINT32_MAX);
    }
    // A breakpoint may hold the processor until a retrace lifts it.
    for (uint32_t waited = 0;; ++waited) {
        {
            Synced guard;
            Hardware& hw = Hw();
            RunGpu(hw, UINT32_MAX);
            if (hw.pending.empty()) {
                return;
            }
            if (waited >= kBreakPointPatience) {
                os::Report("Graphics: a breakpoint held the processor for %u retraces; lifted\n", waited);
                hw.breakPointArmed = false;
                continue;
            }
        }
        WaitOneRetrace();
    }
}

void SetCurrentThread() {
    Synced guard;
    Issue(Make(Op::SetCurrentThread));
}

void FlushDataRange(const void* start, size_t size) {
    Synced guard;
    DropTexturesIn(Hw(), static_cast<const uint8_t*>(start), size, false);
}

// ==== State ======================================================================================================

void SetViewport(float x, float y, float width, float height, float nearZ, float farZ) {
    Record(Make(Op::SetViewport, {}, {x, y, width, height, nearZ, farZ}));
}

void SetScissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    Record(Make(Op::SetScissor, {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(width),
                                static_cast<int32_t>(height)}));
}

void SetZMode(bool enable, CompareFn compare, bool write) {
    Record(Make(Op::SetZMode, {enable ? 1 : 0, static_cast<int32_t>(compare), write ? 1 : 0}));
}

void SetZCompareLocation(bool beforeTexture) {
    Record(Make(Op::SetZCompareLocation, {beforeTexture ? 1 : 0}));
}

void SetZScaleOffset(float scale, float offset) {
    Record(Make(Op::SetZScaleOffset, {}, {scale, offset}));
}

void SetBlendMode(BlendType type, BlendFactor source, BlendFactor destination, LogicOp logicOp) {
    Record(Make(Op::SetBlendMode, {static_cast<int32_t>(type), static_cast<int32_t>(source),
                                  static_cast<int32_t>(destination), static_cast<int32_t>(logicOp)}));
}

void SetAlphaCompare(CompareFn compare0, uint8_t reference0, AlphaOp op, CompareFn compare1, uint8_t reference1) {
    Record(Make(Op::SetAlphaCompare, {static_cast<int32_t>(compare0), reference0, static_cast<int32_t>(op),
                                     static_cast<int32_t>(compare1), reference1}));
}

void SetCullMode(CullMode mode) {
    Record(Make(Op::SetCullMode, {static_cast<int32_t>(mode)}));
}

void SetDither(bool enable) {
    Record(Make(Op::SetDither, {enable ? 1 : 0}));
}

void SetColourUpdate(bool enable) {
    Record(Make(Op::SetColourUpdate, {enable ? 1 : 0}));
}

void SetAlphaUpdate(bool enable) {
    Record(Make(Op::SetAlphaUpdate, {enable ? 1 : 0}));
}

void SetPixelFormat(PixelFormat format) {
    Record(Make(Op::SetPixelFormat, {static_cast<int32_t>(format)}));
}

void SetLineWidth(uint8_t widthInSixths) {
    Record(Make(Op::SetLineWidth, {widthInSixths}));
}

// ==== Copies ========================================================================================================

void SetCopyClear(Colour colour, uint32_t depth) {
    Record(Make(Op::SetCopyClear, {colour.r, colour.g, colour.b, colour.a, static_cast<int32_t>(depth)}));
}

void SetCopyFilter(bool antiAliasing, const uint8_t /*samplePattern*/[12][2], bool verticalFilter,
                   const uint8_t /*filter*/[7]) {
    Record(Make(Op::SetCopyFilter, {antiAliasing ? 1 : 0, verticalFilter ? 1 : 0}));
}

float GetYScaleFactor(uint16_t efbHeight, uint16_t xfbHeight) {
    return efbHeight == 0 ? 1.0f : static_cast<float>(xfbHeight) / static_cast<float>(efbHeight);
}

uint32_t SetDispCopyYScale(float scale) {
    Synced guard;
    Issue(Make(Op::SetDispCopyYScale, {}, {scale}));
    return static_cast<uint32_t>(std::lround(static_cast<double>(Hw().mode.efbHeight) * scale));
}

void SetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    Record(Make(Op::SetDispCopySrc, {left, top, width, height}));
}

void SetDispCopyDst(uint16_t width, uint16_t height) {
    Record(Make(Op::SetDispCopyDst, {width, height}));
}

void SetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    Record(Make(Op::SetTexCopySrc, {left, top, width, height}));
}

void SetTexCopyDst(uint16_t width, uint16_t height, TexCopyFormat format, bool mipmap) {
    Record(Make(Op::SetTexCopyDst, {width, height, static_cast<int32_t>(format), mipmap ? 1 : 0}));
}

void CopyTex(void* destination, bool clear) {
    Synced guard;
    Command command = Make(Op::CopyTex, {clear ? 1 : 0});
    command.pointer = destination;
    Issue(std::move(command));
}

void PixModeSync() {
    Record(Make(Op::PixModeSync));
}

void SetDispCopyGamma(float gamma) {
    Record(Make(Op::SetDispCopyGamma, {}, {gamma}));
}

void CopyDisp(void* destination, bool clear) {
    Synced guard;
    CatchUpRetraces(Hw());
    FlushRecording(Hw());
    Command command = Make(Op::CopyDisp, {clear ? 1 : 0});
    command.pointer = destination;
    Issue(std::move(command));
}

// ==== Matrices ======================================================================================================

void LoadProjection(const float matrix[4][4], ProjectionType type) {
    Command command = Make(Op::LoadProjection, {static_cast<int32_t>(type)});
    std::memcpy(command.f, matrix, sizeof(float) * 16);
    Record(std::move(command));
}

void LoadPositionMatrix(const float matrix[3][4], uint32_t slot) {
    Command command = Make(Op::LoadPositionMatrix, {static_cast<int32_t>(slot)});
    std::memcpy(command.f, matrix, sizeof(float) * 12);
    Record(std::move(command));
}

void LoadNormalMatrix(const float matrix[3][3], uint32_t slot) {
    Command command = Make(Op::LoadNormalMatrix, {static_cast<int32_t>(slot)});
    std::memcpy(command.f, matrix, sizeof(float) * 9);
    Record(std::move(command));
}

void SetCurrentMatrix(uint32_t slot) {
    Record(Make(Op::SetCurrentMatrix, {static_cast<int32_t>(slot)}));
}

// ==== Vertices =====================================================================================================

void ClearVertexDescription() { Record(Make(Op::ClearVertexDescription)); }

void SetVertexDescription(Attribute attribute, InputType type) {
    Record(Make(Op::SetVertexDescription, {static_cast<int32_t>(attribute), static_cast<int32_t>(type)}));
}

void SetArray(Attribute attribute, const void* base, uint8_t stride, uint32_t size) {
    Command command = Make(Op::SetArray, {static_cast<int32_t>(attribute), stride, static_cast<int32_t>(size)});
    command.pointer = base;
    Record(std::move(command));
}

void SetVertexAttributeFormat(uint8_t format, Attribute attribute, ComponentCount count, ComponentType type,
                              uint8_t fractionBits) {
    Record(Make(Op::SetVertexAttributeFormat, {format, static_cast<int32_t>(attribute), static_cast<int32_t>(count),
                                               static_cast<int32_t>(type), fractionBits}));
}

void InvalidateVertexCache() {
    Record(Make(Op::InvalidateVertexCache));
}

void Begin(Primitive primitive, uint8_t format, uint16_t vertexCount) {
    Recording& recording = ThisThread();
    recording.building = true;
    recording.draw = Make(Op::Draw, {static_cast<int32_t>(primitive), format, vertexCount});
    recording.draw.vertices.reserve(vertexCount);
}

namespace {

Vertex* CurrentVertex(Recording& recording) {
    if (!recording.building || recording.draw.vertices.empty()) {
        return nullptr;
    }
    return &recording.draw.vertices.back();
}

void NewVertex(float x, float y, float z) {
    Recording& recording = ThisThread();
    if (!recording.building) {
        return;
    }
    Vertex& vertex = recording.draw.vertices.emplace_back();
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    recording.colourIndex = 0;
    recording.texCoordIndex = 0;
}

// A fixed-point component by the fraction bits its vertex format has at the hardware, which the
// recorded format changes reach once the batch before the draw has been handed over.
float FromFixed(int16_t value, Attribute attribute) {
    Synced guard;
    const Hardware& hw = Hw();
    const uint8_t format = static_cast<uint8_t>(ThisThread().draw.i[1]);
    const uint8_t bits = format < kVertexFormatCount ? hw.formats[format][static_cast<int>(attribute)].fractionBits : 0;
    return std::ldexp(static_cast<float>(value), -static_cast<int>(bits));
}

}  // namespace

void Position2f(float x, float y) { NewVertex(x, y, 0.0f); }

void Position3f(float x, float y, float z) { NewVertex(x, y, z); }

void Position3s16(int16_t x, int16_t y, int16_t z) {
    NewVertex(FromFixed(x, Attribute::Position), FromFixed(y, Attribute::Position), FromFixed(z, Attribute::Position));
}

void Normal3f(float x, float y, float z) {
    if (Vertex* vertex = CurrentVertex(ThisThread())) {
        vertex->normal[0] = x;
        vertex->normal[1] = y;
        vertex->normal[2] = z;
    }
}

void Colour4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Recording& recording = ThisThread();
    Vertex* vertex = CurrentVertex(recording);
    if (vertex != nullptr && recording.colourIndex < 2) {
        uint8_t* colour = vertex->colour[recording.colourIndex++];
        colour[0] = r;
        colour[1] = g;
        colour[2] = b;
        colour[3] = a;
    }
}

void Colour1u32(uint32_t rgba) {
    Colour4u8(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 8),
              static_cast<uint8_t>(rgba));
}

void TexCoord2f(float s, float t) {
    Recording& recording = ThisThread();
    Vertex* vertex = CurrentVertex(recording);
    if (vertex != nullptr && recording.texCoordIndex < 2) {
        float* texCoord = vertex->texCoord[recording.texCoordIndex++];
        texCoord[0] = s;
        texCoord[1] = t;
    }
}

void TexCoord2s16(int16_t s, int16_t t) {
    const Attribute attribute = ThisThread().texCoordIndex == 0 ? Attribute::TexCoord0 : Attribute::TexCoord1;
    TexCoord2f(FromFixed(s, attribute), FromFixed(t, attribute));
}

void End() {
    Recording& recording = ThisThread();
    if (!recording.building) {
        return;
    }
    recording.building = false;
    if (recording.draw.vertices.size() != static_cast<size_t>(recording.draw.i[2])) {
        os::Report("Graphics: a draw announced %d vertices and sent %zu\n", recording.draw.i[2],
                   recording.draw.vertices.size());
    }
    Record(std::move(recording.draw));
    recording.draw = Command();
}

// ==== Display lists ==================================================================================================

namespace {

// Big-endian reads from bytes already known to be there.
uint16_t ReadBe16(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }
uint32_t ReadBe32(const uint8_t* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

bool IsColour(Attribute attribute) { return attribute == Attribute::Colour0 || attribute == Attribute::Colour1; }

// Bytes one element of the attribute takes in this format; 0 when the format makes no sense for it.
uint32_t ElementSize(Attribute attribute, const AttributeFormat& format) {
    if (IsColour(attribute)) {
        if (format.count != ComponentCount::Rgb && format.count != ComponentCount::Rgba) {
            return 0;
        }
        switch (format.type) {
            case ComponentType::Rgb565: case ComponentType::Rgba4: return 2;
            case ComponentType::Rgb8: case ComponentType::Rgba6: return 3;
            case ComponentType::Rgbx8: case ComponentType::Rgba8: return 4;
            default: return 0;
        }
    }
    uint32_t components = 0;
    switch (attribute) {
        case Attribute::Position:
            components = format.count == ComponentCount::XY ? 2 : (format.count == ComponentCount::XYZ ? 3 : 0);
            break;
        case Attribute::Normal:
            components = format.count == ComponentCount::Nrm || format.count == ComponentCount::XYZ ? 3 : 0;
            break;
        default:  // texture coordinates
            components = format.count == ComponentCount::S ? 1 : (format.count == ComponentCount::ST ? 2 : 0);
            break;
    }
    switch (format.type) {
        case ComponentType::U8: case ComponentType::S8: return components;
        case ComponentType::U16: case ComponentType::S16: return components * 2;
        case ComponentType::F32: return components * 4;
        default: return 0;
    }
}

float ReadComponent(const uint8_t* bytes, const AttributeFormat& format) {
    float value = 0.0f;
    switch (format.type) {
        case ComponentType::U8: value = static_cast<float>(bytes[0]); break;
        case ComponentType::S8: value = static_cast<float>(static_cast<int8_t>(bytes[0])); break;
        case ComponentType::U16: value = static_cast<float>(ReadBe16(bytes)); break;
        case ComponentType::S16: value = static_cast<float>(static_cast<int16_t>(ReadBe16(bytes))); break;
        case ComponentType::F32: {
            const uint32_t bits = ReadBe32(bytes);
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        default: return 0.0f;
    }
    // Most formats have no fraction bits; the scaling call is a fair part of decoding a list.
    return format.fractionBits == 0 ? value : std::ldexp(value, -static_cast<int>(format.fractionBits));
}

void ReadColour(const uint8_t* bytes, const AttributeFormat& format, uint8_t out[4]) {
    auto expand = [](uint32_t value, int bits) {
        return static_cast<uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
    };
    uint8_t rgba[4] = {0, 0, 0, 255};
    switch (format.type) {
        case ComponentType::Rgb565: {
            const uint32_t value = ReadBe16(bytes);
            rgba[0] = expand(value >> 11, 5);
            rgba[1] = expand((value >> 5) & 0x3F, 6);
            rgba[2] = expand(value & 0x1F, 5);
            break;
        }
        case ComponentType::Rgb8: case ComponentType::Rgbx8:
            rgba[0] = bytes[0];
            rgba[1] = bytes[1];
            rgba[2] = bytes[2];
            break;
        case ComponentType::Rgba4: {
            const uint32_t value = ReadBe16(bytes);
            for (int component = 0; component < 4; ++component) {
                rgba[component] = static_cast<uint8_t>(((value >> (12 - 4 * component)) & 0xF) * 17);
            }
            break;
        }
        case ComponentType::Rgba6: {
            const uint32_t value = (static_cast<uint32_t>(bytes[0]) << 16) | (bytes[1] << 8) | bytes[2];
            for (int component = 0; component < 4; ++component) {
                rgba[component] = expand((value >> (18 - 6 * component)) & 0x3F, 6);
            }
            break;
        }
        case ComponentType::Rgba8:
            std::memcpy(rgba, bytes, 4);
            break;
        default:
            break;
    }
    // A colour declared without alpha is opaque, whatever its type's storage holds.
    if (format.count == ComponentCount::Rgb) {
        rgba[3] = 255;
    }
    std::memcpy(out, rgba, 4);
}

void StoreElement(Vertex& vertex, Attribute attribute, const uint8_t* bytes, const AttributeFormat& format) {
    const uint32_t componentBytes = format.type == ComponentType::F32 ? 4
                                    : (format.type == ComponentType::U16 || format.type == ComponentType::S16) ? 2
                                                                                                               : 1;
    switch (attribute) {
        case Attribute::Position: {
            const uint32_t count = format.count == ComponentCount::XY ? 2 : 3;
            for (uint32_t index = 0; index < count; ++index) {
                vertex.position[index] = ReadComponent(bytes + index * componentBytes, format);
            }
            break;
        }
        case Attribute::Normal:
            for (uint32_t index = 0; index < 3; ++index) {
                vertex.normal[index] = ReadComponent(bytes + index * componentBytes, format);
            }
            break;
        case Attribute::Colour0: case Attribute::Colour1:
            ReadColour(bytes, format, vertex.colour[attribute == Attribute::Colour0 ? 0 : 1]);
            break;
        case Attribute::TexCoord0: case Attribute::TexCoord1: {
            float* texCoord = vertex.texCoord[attribute == Attribute::TexCoord0 ? 0 : 1];
            const uint32_t count = format.count == ComponentCount::S ? 1 : 2;
            for (uint32_t index = 0; index < count; ++index) {
                texCoord[index] = ReadComponent(bytes + index * componentBytes, format);
            }
            break;
        }
        default:
            break;
    }
}

bool DrawPrimitive(uint8_t opcode, Primitive* primitive) {
    switch (opcode & ~kDlVertexFormatMask) {
        case kDlDrawQuads: case kDlDrawQuads2: *primitive = Primitive::Quads; return true;
        case kDlDrawTriangles: *primitive = Primitive::Triangles; return true;
        case kDlDrawTriangleStrip: *primitive = Primitive::TriangleStrip; return true;
        case kDlDrawTriangleFan: *primitive = Primitive::TriangleFan; return true;
        case kDlDrawLines: *primitive = Primitive::Lines; return true;
        case kDlDrawLineStrip: *primitive = Primitive::LineStrip; return true;
        case kDlDrawPoints: *primitive = Primitive::Points; return true;
        default: return false;
    }
}

// Decodes one draw whose opcode is at list[position]; position moves past it when it is whole.
DisplayListResult DecodeDraw(Hardware& hw, const uint8_t* list, uint32_t size, uint32_t& position, Primitive primitive,
                             uint32_t* draws) {
    const uint8_t format = list[position] & kDlVertexFormatMask;
    if (size - position < 3) {
        return DisplayListResult::Truncated;
    }
    const uint32_t vertexCount = ReadBe16(list + position + 1);
    uint32_t cursor = position + 3;

    // What each vertex sends, and so how many bytes the draw takes: checked before any is read.
    constexpr int kAttributes = static_cast<int>(Attribute::Count);
    uint32_t sent[kAttributes] = {};
    uint32_t elementSizes[kAttributes] = {};
    uint64_t vertexBytes = 0;
    for (int index = 0; index < kAttributes; ++index) {
        const auto attribute = static_cast<Attribute>(index);
        const InputType type = hw.description[index];
        if (type == InputType::None) {
            continue;
        }
        elementSizes[index] = ElementSize(attribute, hw.formats[format][index]);
        if (elementSizes[index] == 0) {
            return DisplayListResult::BadFormat;
        }
        sent[index] = type == InputType::Direct ? elementSizes[index] : (type == InputType::Index8 ? 1 : 2);
        vertexBytes += sent[index];
    }
    if (vertexBytes * vertexCount > size - cursor) {
        return DisplayListResult::Truncated;
    }

    Command draw = Make(Op::Draw, {static_cast<int32_t>(primitive), format, static_cast<int32_t>(vertexCount)});
    draw.vertices.resize(vertexCount);
    for (uint32_t vertexIndex = 0; vertexIndex < vertexCount; ++vertexIndex) {
        Vertex& vertex = draw.vertices[vertexIndex];
        for (int index = 0; index < kAttributes; ++index) {
            if (sent[index] == 0) {
                continue;
            }
            const auto attribute = static_cast<Attribute>(index);
            const uint8_t* element = list + cursor;
            const InputType type = hw.description[index];
            if (type != InputType::Direct) {
                const uint32_t elementIndex = type == InputType::Index8 ? list[cursor] : ReadBe16(list + cursor);
                const Hardware::Array& array = hw.arrays[index];
                const uint64_t start = static_cast<uint64_t>(elementIndex) * array.stride;
                if (array.base == nullptr || start + elementSizes[index] > array.size) {
                    return DisplayListResult::IndexOutOfRange;
                }
                element = array.base + start;
            }
            StoreElement(vertex, attribute, element, hw.formats[format][index]);
            cursor += sent[index];
        }
    }
    position = cursor;
    if (vertexCount > 0) {
        Issue(std::move(draw));
        ++*draws;
    }
    return DisplayListResult::Complete;
}

}  // namespace

DisplayListResult CallDisplayList(const void* listMemory, uint32_t size) {
    Synced guard;
    Hardware& hw = Hw();
    const auto* list = static_cast<const uint8_t*>(listMemory);
    if (list == nullptr) {
        size = 0;
    }
    uint32_t draws = 0;
    uint32_t position = 0;
    DisplayListResult result = DisplayListResult::Complete;
    while (position < size && result == DisplayListResult::Complete) {
        const uint8_t opcode = list[position];
        const uint32_t remaining = size - position;
        Primitive primitive = Primitive::Points;
        if (DrawPrimitive(opcode, &primitive)) {
            result = DecodeDraw(hw, list, size, position, primitive, &draws);
            continue;
        }
        // Register loads: the payload is skipped whole, or the list ends here.
        uint32_t length = 0;
        switch (opcode) {
            case kDlNop: case kDlInvalidateVertexCache: length = 1; break;
            case kDlLoadCpRegister: length = 6; break;
            case kDlLoadIndexedA: case kDlLoadIndexedB: case kDlLoadIndexedC: case kDlLoadIndexedD:
            case kDlLoadBpRegister:
                length = 5;
                break;
            case kDlLoadXfRegister:
                if (remaining < 5) {
                    result = DisplayListResult::Truncated;
                    continue;
                }
                length = 5 + 4 * ((ReadBe32(list + position + 1) >> 16) + 1);
                break;
            default:
                result = DisplayListResult::UnknownOpcode;
                continue;
        }
        if (length > remaining) {
            result = DisplayListResult::Truncated;
            continue;
        }
        position += length;
    }
    if (result != DisplayListResult::Complete) {
        os::Report("Graphics: display list stopped at byte %u of %u (fault %d)\n", position, size,
                   static_cast<int>(result));
    }
    Command entry = Make(Op::CallDisplayList, {static_cast<int32_t>(size), static_cast<int32_t>(draws),
                                               static_cast<int32_t>(result)});
    entry.pointer = listMemory;
    Issue(std::move(entry));
    return result;
}

// ==== Channels, coordinates and combiner =============================================================================

void SetNumChans(uint8_t count) {
    Record(Make(Op::SetNumChans, {count}));
}

void SetChanCtrl(uint8_t channel, bool lighting, ColourSource ambientSource, ColourSource materialSource,
                 uint32_t lightMask, DiffuseFn diffuse, AttnFn attenuation) {
    Record(Make(Op::SetChanCtrl, {channel, lighting ? 1 : 0, static_cast<int32_t>(ambientSource),
                                 static_cast<int32_t>(materialSource), static_cast<int32_t>(lightMask & 0xFFu),
                                 static_cast<int32_t>(diffuse), static_cast<int32_t>(attenuation)}));
}

void InitLightPos(LightObj* light, float x, float y, float z) {
    if (light != nullptr) {
        light->position[0] = x;
        light->position[1] = y;
        light->position[2] = z;
    }
}

void InitLightDir(LightObj* light, float x, float y, float z) {
    if (light != nullptr) {
        light->direction[0] = x;
        light->direction[1] = y;
        light->direction[2] = z;
    }
}

void InitSpecularDirHA(LightObj* light, float directionX, float directionY, float directionZ, float halfAngleX,
                       float halfAngleY, float halfAngleZ) {
    if (light == nullptr) {
        return;
    }
    // Infinitely far against the direction it shines; the direction slot keeps the half-angle.
    constexpr float kFarAway = 1.0e10f;
    InitLightPos(light, -directionX * kFarAway, -directionY * kFarAway, -directionZ * kFarAway);
    InitLightDir(light, halfAngleX, halfAngleY, halfAngleZ);
}

void InitLightColour(LightObj* light, Colour colour) {
    if (light != nullptr) {
        light->colour = colour;
    }
}

void InitLightAttn(LightObj* light, float a0, float a1, float a2, float k0, float k1, float k2) {
    InitLightAttnA(light, a0, a1, a2);
    InitLightAttnK(light, k0, k1, k2);
}

void InitLightAttnA(LightObj* light, float a0, float a1, float a2) {
    if (light != nullptr) {
        light->angleAttenuation[0] = a0;
        light->angleAttenuation[1] = a1;
        light->angleAttenuation[2] = a2;
    }
}

void InitLightAttnK(LightObj* light, float k0, float k1, float k2) {
    if (light != nullptr) {
        light->distanceAttenuation[0] = k0;
        light->distanceAttenuation[1] = k1;
        light->distanceAttenuation[2] = k2;
    }
}

void LoadLightObj(const LightObj* light, uint32_t lightBit) {
    if (light == nullptr) {
        return;
    }
    int32_t index = -1;
    for (uint32_t candidate = 0; candidate < kLightCount; ++candidate) {
        if (lightBit == LightBit(candidate)) {
            index = static_cast<int32_t>(candidate);
        }
    }
    if (index < 0) {
        os::Report("Graphics: a light is loaded under mask 0x%x, which names no single light\n", lightBit);
        return;
    }
    Command command = Make(Op::LoadLightObj, {index, light->colour.r, light->colour.g, light->colour.b,
                                              light->colour.a});
    std::memcpy(command.f, light->position, sizeof(float) * 3);
    std::memcpy(command.f + 3, light->direction, sizeof(float) * 3);
    std::memcpy(command.f + 6, light->angleAttenuation, sizeof(float) * 3);
    std::memcpy(command.f + 9, light->distanceAttenuation, sizeof(float) * 3);
    Record(std::move(command));
}

void SetChanAmbColour(uint8_t channel, Colour colour) {
    Record(Make(Op::SetChanAmbColour, {channel, colour.r, colour.g, colour.b, colour.a}));
}

void SetChanMatColour(uint8_t channel, Colour colour) {
    Record(Make(Op::SetChanMatColour, {channel, colour.r, colour.g, colour.b, colour.a}));
}

void SetNumTexGens(uint8_t count) {
    Record(Make(Op::SetNumTexGens, {count}));
}

void SetTexCoordGen(uint8_t texCoord, TexGenSource source, uint8_t matrix, TexMtxType type) {
    const int32_t slot = matrix < kTexMtxCount ? matrix : kTexMtxIdentity;
    Record(Make(Op::SetTexCoordGen, {texCoord, static_cast<int32_t>(source), slot, static_cast<int32_t>(type)}));
}

void LoadTexMtx(const float matrix[3][4], uint32_t slot, TexMtxType type) {
    if (matrix == nullptr || slot >= kTexMtxCount) {
        return;
    }
    Command command = Make(Op::LoadTexMtx, {static_cast<int32_t>(slot), static_cast<int32_t>(type)});
    std::memcpy(command.f, matrix, sizeof(float) * (type == TexMtxType::Mtx2x4 ? 8 : 12));
    Record(std::move(command));
}

void SetNumIndStages(uint8_t count) {
    Record(Make(Op::SetNumIndStages, {count}));
}

void SetIndTexOrder(uint8_t indStage, uint8_t texCoord, uint8_t texMap) {
    Record(Make(Op::SetIndTexOrder, {indStage, texCoord, texMap}));
}

void SetIndTexMtx(uint8_t matrix, const float offsets[2][3], int8_t scaleExponent) {
    if (offsets == nullptr) {
        return;
    }
    Command command = Make(Op::SetIndTexMtx, {matrix, scaleExponent});
    std::memcpy(command.f, offsets, sizeof(float) * 6);
    Record(std::move(command));
}

void SetTevIndirect(uint8_t stage, uint8_t indStage, uint8_t matrix) {
    Record(Make(Op::SetTevIndirect, {stage, indStage, matrix}));
}

void SetTevIndirectOffset(uint8_t stage, uint8_t indStage, uint8_t matrix, bool biased, bool addPrevious) {
    Record(Make(Op::SetTevIndirectOffset, {stage, indStage, matrix, biased ? 1 : 0, addPrevious ? 1 : 0}));
}

void SetTevDirect(uint8_t stage) {
    Record(Make(Op::SetTevDirect, {stage}));
}

void SetFog(FogType type, float startZ, float endZ, float nearZ, float farZ, Colour colour) {
    Record(Make(Op::SetFog, {static_cast<int32_t>(type), colour.r, colour.g, colour.b, colour.a},
               {startZ, endZ, nearZ, farZ}));
}

void SetNumTevStages(uint8_t count) {
    Record(Make(Op::SetNumTevStages, {count}));
}

void SetTevOrder(uint8_t stage, uint8_t texCoord, uint8_t texMap, uint8_t colourChannel) {
    Record(Make(Op::SetTevOrder, {stage, texCoord, texMap, colourChannel}));
}

void SetTevOp(uint8_t stage, TevMode mode) {
    Record(Make(Op::SetTevOp, {stage, static_cast<int32_t>(mode)}));
}

void SetTevColourIn(uint8_t stage, TevColourArg a, TevColourArg b, TevColourArg c, TevColourArg d) {
    Record(Make(Op::SetTevColourIn, {stage, static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c),
                                    static_cast<int32_t>(d)}));
}

void SetTevAlphaIn(uint8_t stage, TevAlphaArg a, TevAlphaArg b, TevAlphaArg c, TevAlphaArg d) {
    Record(Make(Op::SetTevAlphaIn, {stage, static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c),
                                   static_cast<int32_t>(d)}));
}

void SetTevColourOp(uint8_t stage, TevOp op, TevBias bias, TevScale scale, bool clamp, TevRegister out) {
    Record(Make(Op::SetTevColourOp, {stage, static_cast<int32_t>(op), static_cast<int32_t>(bias),
                                    static_cast<int32_t>(scale), clamp ? 1 : 0, static_cast<int32_t>(out)}));
}

void SetTevAlphaOp(uint8_t stage, TevOp op, TevBias bias, TevScale scale, bool clamp, TevRegister out) {
    Record(Make(Op::SetTevAlphaOp, {stage, static_cast<int32_t>(op), static_cast<int32_t>(bias),
                                   static_cast<int32_t>(scale), clamp ? 1 : 0, static_cast<int32_t>(out)}));
}

void SetTevColour(TevRegister reg, Colour colour) {
    Record(Make(Op::SetTevColour, {static_cast<int32_t>(reg), colour.r, colour.g, colour.b, colour.a}));
}

void SetTevKColour(uint8_t index, Colour colour) {
    Record(Make(Op::SetTevKColour, {index, colour.r, colour.g, colour.b, colour.a}));
}

void SetTevKColourSel(uint8_t stage, KonstSel selection) {
    Record(Make(Op::SetTevKColourSel, {stage, static_cast<int32_t>(selection)}));
}

void SetTevKAlphaSel(uint8_t stage, KonstSel selection) {
    Record(Make(Op::SetTevKAlphaSel, {stage, static_cast<int32_t>(selection)}));
}

void SetTevSwapMode(uint8_t stage, uint8_t rasterTable, uint8_t textureTable) {
    Record(Make(Op::SetTevSwapMode, {stage, rasterTable, textureTable}));
}

void SetTevSwapModeTable(uint8_t table, ColourComponent red, ColourComponent green, ColourComponent blue,
                         ColourComponent alpha) {
    Record(Make(Op::SetTevSwapModeTable, {table, static_cast<int32_t>(red), static_cast<int32_t>(green),
                                         static_cast<int32_t>(blue), static_cast<int32_t>(alpha)}));
}

// ==== Textures ======================================================================================================

void InitTexObj(TexObj* object, const void* image, uint16_t width, uint16_t height, TexelFormat format, Wrap wrapS,
                Wrap wrapT, bool mipmap) {
    if (object == nullptr) {
        return;
    }
    *object = TexObj();
    object->image = static_cast<const uint8_t*>(image);
    object->imageSize = GetTexelDataSize(format, width, height);
    object->width = width;
    object->height = height;
    object->format = format;
    object->wrapS = wrapS;
    object->wrapT = wrapT;
    object->mipmap = mipmap;
}

void InitTexObjLod(TexObj* object, Filter minFilter, Filter magFilter, float lodBias) {
    if (object != nullptr) {
        object->minFilter = minFilter;
        object->magFilter = magFilter;
        object->lodBias = lodBias;
    }
}

uint16_t GetTexObjWidth(const TexObj* object) { return object != nullptr ? object->width : 0; }
uint16_t GetTexObjHeight(const TexObj* object) { return object != nullptr ? object->height : 0; }

void LoadTexObj(const TexObj* object, uint8_t map) {
    if (object == nullptr) {
        return;
    }
    Command command = Make(Op::LoadTexObj, {map, object->width, object->height, static_cast<int32_t>(object->format),
                                            static_cast<int32_t>(object->wrapS), static_cast<int32_t>(object->wrapT),
                                            static_cast<int32_t>(object->minFilter),
                                            static_cast<int32_t>(object->magFilter), 0,
                                            static_cast<int32_t>(object->imageSize)});
    command.f[0] = object->lodBias;
    command.pointer = object->image;
    if (!detail::Executor::IsRunning()) {
        Record(std::move(command));
        return;
    }
    // The executor reads the texels when the command runs: it runs now, while they are the ones bound.
    Synced guard;
    Issue(std::move(command));
}

void InvalidateTextureCache() {
    Record(Make(Op::InvalidateTextureCache));
}

}  // namespace console::gfx
