// Reading the call trace in tests: what it has recorded, or what a piece of code records with the trace
// switched on for it alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Tavik_CallTrace.h"

namespace call_trace_test {

// The calls recorded since the trace was last cleared.
inline std::vector<std::string> Recorded() {
    std::vector<std::string> calls;
    for (uint32_t index = 0; index < Tavik_CallTrace::GetCount(); ++index) {
        calls.emplace_back(Tavik_CallTrace::Get(index));
    }
    return calls;
}

// Runs the function with the trace cleared and on, and returns the calls it recorded.
template <typename Function>
std::vector<std::string> Trace(Function function) {
    Tavik_CallTrace::Clear();
    Tavik_CallTrace::Enable(true);
    function();
    Tavik_CallTrace::Enable(false);
    return Recorded();
}

}  // namespace call_trace_test
