// Internal to the graphics stand-in: the executor that draws the recorded commands with OpenGL 3.3 core
// into an off-screen 640 x 480 frame, on a thread of its own that owns the GL context, and writes
// displayed frames as PNG files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "console/graphics_recorder.h"

namespace console::gfx::detail {

// Big pixel buffers stay off the game's heap: the stand-in is hardware, not a client of the engine's
// allocator (the executable routes operator new to the main heap).
template <typename T>
struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    template <typename U>
    MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(size_t count) {
        void* block = std::malloc(count * sizeof(T));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { std::free(block); }
    template <typename U>
    bool operator==(const MallocAllocator<U>&) const {
        return true;
    }
};
using HostBytes = std::vector<uint8_t, MallocAllocator<uint8_t>>;

constexpr uint32_t kFrameWidth = 640;
constexpr uint32_t kFrameHeight = 480;

struct ExecItem {
    // ClearFrame: the clear of a copy whose picture is not kept (a frame that is not written).
    // UseSpecialisedShaders: clear says whether combiner set-ups get programs of their own.
    enum class Kind : uint8_t { Command, UploadTexture, DeleteTexture, CopyToSlot, ClearFrame, WritePng,
                                UseSpecialisedShaders };
    Kind kind = Kind::Command;
    Command command;       // Command; LoadTexObj carries the texture id in i[8]
    int32_t textureId = -1;  // UploadTexture, DeleteTexture
    HostBytes pixels;        // UploadTexture: RGBA8
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t slot = -1;  // CopyToSlot (with command = the copy), WritePng
    bool clear = false;  // CopyToSlot, ClearFrame, UseSpecialisedShaders
    std::string path;  // WritePng
};

class Executor {
public:
    // Starts the thread and sets up EGL and OpenGL on it; false (and a report) when that fails.
    static bool Start();
    // Whether submitted work is drawn. Lock-free: the recorder asks for every command it records.
    static bool IsRunning();
    static void Submit(ExecItem&& item);
    // Waits until every submitted item has been carried out.
    static void Finish();
    // Waits while more than the given number of frame copies wait to be carried out, so that the
    // simulated hardware never runs far ahead of the drawing.
    static void Throttle(uint32_t maxQueuedCopies);
    // The image last copied into a slot (waits for the executor first).
    static bool ReadSlot(int32_t slot, std::vector<uint8_t>* rgba);
    // Specialised combiner programs built so far (waits for the executor first).
    static uint32_t SpecialisedShaderCount();
    // Ends the thread after the queue has drained (called at exit, and by StopExecutor); a later Start
    // begins again from nothing.
    static void Stop();
};

// Writes RGBA8 rows (top to bottom) as an RGB PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height);

}  // namespace console::gfx::detail
