// Included first by every engine and game source: fixed-width types, and the memory manager's
// initialiser object, so that the heap is ready before any static constructor of the file allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Tavik_MemoryManagement_System.h"
