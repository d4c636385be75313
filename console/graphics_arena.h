// Internal to the graphics stand-in: memory for recorded commands that stays off the game's heap and,
// once a frame's worth has been seen, asks no heap for anything. The executable routes operator new to
// the game's own allocator; the stand-in is hardware, and a pass of the game should cost that
// allocator nothing for the commands it records.
//
// FrameArena: bump allocation in blocks that are kept, for the FIFO's command nodes. Everything in it is
// given back at once (Reset) when the FIFO has drained, which happens at least once a frame.
// VertexPool: recycled blocks by size class, for vertex lists, which outlive the frame in the log and in
// the executor's queue; it is shared by threads (the executor drops its copies on its own thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace console::gfx::detail {

class FrameArena {
public:
    FrameArena() = default;
    FrameArena(const FrameArena&) = delete;
    FrameArena& operator=(const FrameArena&) = delete;
    ~FrameArena();

    // Null only when the host has no memory left.
    void* Allocate(size_t size, size_t alignment);
    // Gives back everything allocated; the blocks stay for the next frame.
    void Reset();
    // Blocks taken from the host so far (tests: a steady frame takes none).
    uint32_t BlockCount() const { return blockCount_; }

private:
    struct Block {
        Block* next;
        size_t size;  // bytes of data
    };
    static constexpr size_t kBlockSize = 64 * 1024;
    Block* first_ = nullptr;
    Block* current_ = nullptr;
    size_t used_ = 0;  // bytes of current_'s data in use
    uint32_t blockCount_ = 0;
};

class VertexPool {
public:
    // A block of at least size bytes, aligned for any type.
    static void* Take(size_t size);
    static void Give(void* block, size_t size);
    // Blocks taken from the host so far (tests: a steady frame takes none).
    static uint64_t HostBlockCount();
};

// An allocator over VertexPool, for the containers that hold recorded vertices.
template <typename T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(size_t count) {
        void* block = VertexPool::Take(count * sizeof(T));
        if (block == nullptr) {
#if defined(__cpp_exceptions)
            throw std::bad_alloc();
#else
            std::abort();
#endif
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t count) { VertexPool::Give(block, count * sizeof(T)); }
    template <typename U>
    bool operator==(const PoolAllocator<U>&) const {
        return true;
    }
};

}  // namespace console::gfx::detail
