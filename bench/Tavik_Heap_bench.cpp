// Allocator churn: the general allocator over a fixed region against the host's malloc (the reference,
// in this binary), with the size mix of a running game (mostly small blocks, a few large ones).
#include "engine/core/Tavik_Heap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Tavik_MemoryManagement_System.h"

namespace {

constexpr size_t kRegionSize = 64u << 20;
constexpr size_t kSlots = 4096;

std::vector<size_t> MakeSizes(size_t count) {
    std::mt19937 random(1234);
    std::vector<size_t> sizes(count);
    for (size_t& size : sizes) {
        const uint32_t kind = random() % 16;
        size = kind < 10 ? random() % 64 : kind < 15 ? random() % 1024 : random() % 65536;
    }
    return sizes;
}

template <typename Allocate, typename Release>
void Churn(benchmark::State& state, Allocate allocate, Release release) {
    const std::vector<size_t> sizes = MakeSizes(1 << 16);
    std::vector<void*> slots(kSlots, nullptr);
    std::mt19937 random(99);
    size_t next = 0;
    for (auto _ : state) {
        const size_t slot = random() % kSlots;
        release(slots[slot]);
        slots[slot] = allocate(sizes[next++ & (sizes.size() - 1)]);
        benchmark::DoNotOptimize(slots[slot]);
    }
    for (void* block : slots) {
        release(block);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TavikHeap_Churn(benchmark::State& state) {
    std::unique_ptr<unsigned char[]> storage(new unsigned char[kRegionSize]);
    // The host maps a fresh region page by page on first touch; the host's malloc has long had its pages
    // by the time it is measured. Touched beforehand, the region costs what the allocator costs.
    std::memset(storage.get(), 0, kRegionSize);
    Tavik_Heap_Region region;
    region.pStart = storage.get();
    region.uSize = kRegionSize;
    Tavik_Heap heap(&Tavik_Heap_Region::Take, nullptr, &region);
    Churn(state, [&heap](size_t size) { return heap.Malloc(size); }, [&heap](void* block) { heap.Free(block); });
}
BENCHMARK(BM_TavikHeap_Churn);

void BM_TavikMalloc_Churn(benchmark::State& state) {
    // The main heap's entry points, spin lock included.
    state.SetLabel("ref=BM_TavikHeap_Churn_Ref");
    Churn(state, [](size_t size) { return Tavik_Malloc(size); }, [](void* block) { Tavik_Free(block); });
}
BENCHMARK(BM_TavikMalloc_Churn);

// The host's malloc and free, same pattern.
void BM_TavikHeap_Churn_Ref(benchmark::State& state) {
    Churn(state, [](size_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}
BENCHMARK(BM_TavikHeap_Churn_Ref);

void BM_TavikHeap_FastBinPair(benchmark::State& state) {
    std::unique_ptr<unsigned char[]> storage(new unsigned char[1 << 20]);
    Tavik_Heap_Region region;
    region.pStart = storage.get();
    region.uSize = 1 << 20;
    Tavik_Heap heap(&Tavik_Heap_Region::Take, nullptr, &region);
    for (auto _ : state) {
        void* block = heap.Malloc(32);
        benchmark::DoNotOptimize(block);
        heap.Free(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TavikHeap_FastBinPair);

void BM_TavikHeap_FastBinPair_Ref(benchmark::State& state) {
    for (auto _ : state) {
        void* block = std::malloc(32);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TavikHeap_FastBinPair_Ref);

}  // namespace
