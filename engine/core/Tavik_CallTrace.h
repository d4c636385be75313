// A record of the calls made by the fixed-order sequences (start-up, reset, shutdown, the main loop and
// the frame), so that tests can compare a whole sequence with the order it must have. Off unless a test
// switches it on; it keeps names only (string literals), never allocates.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_CallTrace {
public:
    static constexpr uint32_t kCapacity = 1024;

    static void Enable(bool enable);
    static bool IsEnabled() { return s_bEnabled; }
    static void Clear();
    static void Record(const char* name);
    static uint32_t GetCount();
    static const char* Get(uint32_t index);

private:
    static bool s_bEnabled;
};

// Records the call's text (for example "Tavik_Timers::Initialise()") and makes the call.
#define TAVIK_TRACED(call)                                   \
    do {                                                     \
        if (Tavik_CallTrace::IsEnabled()) {                  \
            Tavik_CallTrace::Record(#call);                  \
        }                                                    \
        call;                                                \
    } while (0)
