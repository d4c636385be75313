// The game executable's global operator new and delete: every form goes to the main heap. Exhaustion
// answers null instead of throwing. Engine and game code allocate with new (std::nothrow) and check for
// it; a plain new-expression is taken never to give null, so its result cannot be tested.
//
// These run for the whole process, the host's runtime and its own threads included, and can be reached
// before any static constructor of the program has run: the entry points bring the memory manager up
// on first use and hold the heap's spin lock themselves.
#include "engine/core/Tavik_Base.h"

#include <new>

namespace {

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    return Tavik_Memalign(static_cast<std::size_t>(alignment), size);
}

}  // namespace

// The host's C++ runtime and libraries (the GL driver among them) expect what operator new returns to be
// aligned for any fundamental type, 16 bytes on this host, where the console's allocator gives 8.
constexpr std::size_t kHostNewAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* operator new(std::size_t size) { return Tavik_Memalign(kHostNewAlignment, size); }
void* operator new[](std::size_t size) { return Tavik_Memalign(kHostNewAlignment, size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Tavik_Memalign(kHostNewAlignment, size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Tavik_Memalign(kHostNewAlignment, size);
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* pointer) noexcept { Tavik_Free(pointer); }
void operator delete[](void* pointer) noexcept { Tavik_Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Tavik_Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Tavik_Free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Tavik_Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Tavik_Free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { Tavik_Free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { Tavik_Free(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { Tavik_Free(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { Tavik_Free(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Tavik_Free(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Tavik_Free(pointer); }
