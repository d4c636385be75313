/*
 * Keeps name pointers, not copies, in call order; Clear only rewinds the count. Record itself does
 * not test the enabled flag, which its caller checks.
 */
#include "engine/core/Tavik_CallTrace.h"

namespace {
const char* g_apcEntries[Tavik_CallTrace::kCapacity];
uint32_t g_uCount = 0;
}  // namespace

bool Tavik_CallTrace::s_bEnabled = false;

void Tavik_CallTrace::Enable(bool enable) { s_bEnabled = enable; }

void Tavik_CallTrace::Clear() { g_uCount = 0; }

void Tavik_CallTrace::Record(const char* name) {
    // When full, later names are dropped.
    if (g_uCount < kCapacity) {
        g_apcEntries[g_uCount++] = name;
    }
}

uint32_t Tavik_CallTrace::GetCount() { return g_uCount; }

const char* Tavik_CallTrace::Get(uint32_t index) { return index < g_uCount ? g_apcEntries[index] : nullptr; }
