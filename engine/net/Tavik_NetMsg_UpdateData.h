// One update-package slot: the package being built for one receiving machine (or for every remote
// machine when level of detail is off) during a cycle of client updates, with what the level-of-detail
// choice knows about the slot's player.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Vector_3.h"
#include "engine/net/Tavik_BitPacker.h"

class Tavik_NetMsg_UpdateData {
public:
    static constexpr uint32_t PACKAGE_BYTES = 1024;

    Tavik_NetMsg_UpdateData() : m_xPacker(PACKAGE_BYTES) {}

    // Bytes of the package used so far (the entry-count byte included).
    uint32_t GetUsedBytes() const { return (m_xPacker.GetBitPosition() + 7) / 8; }
    // Message entries plus time entries: the count that byte 0 carries.
    uint32_t GetEntryCount() const { return m_uNumMessages + m_uNumTimeEntries; }

    Tavik_BitPacker m_xPacker;
    uint32_t m_uNumMessages = 0;
    uint32_t m_uNumTimeEntries = 0;
    float m_fPackageTime = 0.0f;  // server time when the package was started
    bool m_bTimePending = false;  // the next message entry is to be preceded by a time entry
    bool m_bHasPosition = false;
    Tavik_Vector_3 m_xPlayerPosition;
    int32_t m_iPlayerModule = -1;
    uint32_t m_uPlayerGuid = 999;
};
