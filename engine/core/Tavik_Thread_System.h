// Thin wrapper over the console's threads: who is calling, and the id that stands for no thread.
#pragma once

#include <cstdint>

using Tavik_ThreadID = int64_t;

class Tavik_Thread_System {
public:
    // The calling OS thread.
    static Tavik_ThreadID Platform_GetCurrentThreadID();
    // -1: the id that no thread has (an unowned lock records it).
    static Tavik_ThreadID Platform_GetInvalidThreadID();
};
