// The recorder's memory: a frame arena of kept blocks, and a pool of vertex blocks by size class.
#include "console/graphics_arena.h"

#include <atomic>
#include <cstdlib>

namespace console::gfx::detail {

// ---- FrameArena ----------------------------------------------------------------------------------------

FrameArena::~FrameArena() {
    for (Block* block = first_; block != nullptr;) {
        Block* next = block->next;
        std::free(block);
        block = next;
    }
}

void* FrameArena::Allocate(size_t size, size_t alignment) {
    for (;;) {
        if (current_ != nullptr) {
            auto* data = reinterpret_cast<unsigned char*>(current_ + 1);
            const uintptr_t start = reinterpret_cast<uintptr_t>(data) + used_;
            const uintptr_t aligned = (start + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
            const size_t end = static_cast<size_t>(aligned - reinterpret_cast<uintptr_t>(data)) + size;
            if (end <= current_->size) {
                used_ = end;
                return reinterpret_cast<void*>(aligned);
            }
            // The next kept block, when it is big enough; a block too small for this request is
            // passed over for the rest of the frame.
            if (current_->next != nullptr) {
                current_ = current_->next;
                used_ = 0;
                continue;
            }
        }
        // A new block at the end of the chain, large enough for this request.
        const size_t dataSize = size + alignment > kBlockSize ? size + alignment : kBlockSize;
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + dataSize));
        if (block == nullptr) {
            return nullptr;
        }
        block->next = nullptr;
        block->size = dataSize;
        ++blockCount_;
        if (current_ == nullptr) {
            first_ = block;
        } else {
            current_->next = block;
        }
        current_ = block;
        used_ = 0;
    }
}

void FrameArena::Reset() {
    current_ = first_;
    used_ = 0;
}

// ---- VertexPool ----------------------------------------------------------------------------------------

namespace {

// Size classes of 2^8 (a quad's worth) to 2^22 bytes; larger lists go to the host directly.
constexpr uint32_t kSmallestClass = 8;
constexpr uint32_t kLargestClass = 22;
constexpr size_t kAlignment = alignof(std::max_align_t);

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    FreeBlock* free[kLargestClass + 1] = {};
    std::atomic<uint64_t> hostBlocks{0};
};

Pool& ThePool() {
    static Pool* pool = new (std::malloc(sizeof(Pool))) Pool;  // never destroyed: threads may outlive exit
    return *pool;
}

uint32_t ClassOf(size_t size) {
    uint32_t sizeClass = kSmallestClass;
    while ((size_t{1} << sizeClass) < size) {
        ++sizeClass;
    }
    return sizeClass;
}

class SpinGuard {
public:
    explicit SpinGuard(std::atomic_flag& flag) : flag_(flag) {
        while (flag_.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~SpinGuard() { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag& flag_;
};

}  // namespace

void* VertexPool::Take(size_t size) {
    Pool& pool = ThePool();
    const uint32_t sizeClass = ClassOf(size);
    if (sizeClass > kLargestClass) {
        pool.hostBlocks.fetch_add(1, std::memory_order_relaxed);
        return std::aligned_alloc(kAlignment, (size + kAlignment - 1) / kAlignment * kAlignment);
    }
    {
        SpinGuard guard(pool.lock);
        if (FreeBlock* block = pool.free[sizeClass]) {
            pool.free[sizeClass] = block->next;
            return block;
        }
    }
    pool.hostBlocks.fetch_add(1, std::memory_order_relaxed);
    return std::aligned_alloc(kAlignment, size_t{1} << sizeClass);
}

void VertexPool::Give(void* block, size_t size) {
    if (block == nullptr) {
        return;
    }
    Pool& pool = ThePool();
    const uint32_t sizeClass = ClassOf(size);
    if (sizeClass > kLargestClass) {
        std::free(block);
        return;
    }
    SpinGuard guard(pool.lock);
    auto* freeBlock = static_cast<FreeBlock*>(block);
    freeBlock->next = pool.free[sizeClass];
    pool.free[sizeClass] = freeBlock;
}

uint64_t VertexPool::HostBlockCount() { return ThePool().hostBlocks.load(std::memory_order_relaxed); }

}  // namespace console::gfx::detail
