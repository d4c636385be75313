// The entity server's event-table part as it lies in level data, chunk buffers and saves: a head (a
// version word, every version so far having one layout, and the entry count), then the entries.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_EventTable_Head {
    template <class Archive> void Fields(Archive& archive) { archive(m_iVersion, m_iCount); }

    int32_t m_iVersion = 0;
    int32_t m_iCount = 0;
};

struct Tavik_EventTable_Entry {
    template <class Archive> void Fields(Archive& archive) { archive(m_usEvent, m_usMessageSet); }

    uint16_t m_usEvent = 0;
    uint16_t m_usMessageSet = 0;
};
