// The message record every interaction between server and client halves travels in. Taken from the
// router's pool of 1000; addressed to a routing code (0 to 11) or an entity GUID.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message {
    static constexpr uint32_t kGuidNone = 999;
    static constexpr uint32_t kFlagReliable = 0x80000000u;
    static constexpr uint32_t kFlagForwarded = 0x40000000u;
    static constexpr uint32_t kFlagOwnsData = 0x20000000u;

    uint32_t m_uDestination = kGuidNone;  // routing code 0..11, or a GUID
    uint32_t m_uSource = kGuidNone;
    float m_fTime = 0.0f;                 // server time stamp in seconds
    uint32_t m_uSpare = 0;                // carried, never set or read by the router
    uint16_t m_usID = 0;
    uint16_t m_usClassification = 0;
    uint32_t m_uSize = 0;                 // bytes of data
    uint8_t* m_pData = nullptr;           // null when the size is 0
    uint32_t m_uFlags = 0;
    // The pool's free chain; kept apart from the fields so that no field doubles as a link.
    Tavik_Message* m_pxNextFree = nullptr;
};
