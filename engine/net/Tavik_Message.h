// The message record every interaction between server and client halves travels in. Taken from the
// router's pool of 1000; addressed to a routing code (0 to 11) or an entity GUID.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message {
    static constexpr uint32_t kGuidNone = 999;
    static constexpr uint32_t kFlagReliable = 0x80000000u;
    static constexpr uint32_t kFlagForwarded = 0x40000000u;
    static constexpr uint32_t kFlagOwnsData = 0x20000000u;

    // Where a record came from. Messages made by this machine's own code are local; the transport marks
    // what it receives with the kind of machine that sent it, so that a client machine cannot make
    // client entities appear on the server or, through it, on every other machine.
    enum ORIGIN : uint8_t {
        ORIGIN_LOCAL = 0,
        ORIGIN_SERVER_MACHINE = 1,
        ORIGIN_CLIENT_MACHINE = 2,
    };

    uint32_t m_uDestination = kGuidNone;  // routing code 0..11, or a GUID
    uint32_t m_uSource = kGuidNone;
    float m_fTime = 0.0f;                 // server time stamp in seconds
    uint32_t m_uSpare = 0;                // carried, never set or read by the router
    uint16_t m_usID = 0;
    uint16_t m_usClassification = 0;
    uint32_t m_uSize = 0;                 // bytes of data
    uint8_t* m_pData = nullptr;           // null when the size is 0
    uint32_t m_uFlags = 0;
    uint8_t m_uOrigin = ORIGIN_LOCAL;
    // Set by the reading layer when it refuses the data (a float that is not finite), so that the refusal
    // is reported once however many handlers read the message, and a handler that acts on a message
    // without its data can tell a refused one from one that carries none.
    mutable bool m_bRefused = false;
    // The pool's free chain; kept apart from the fields so that no field doubles as a link.
    Tavik_Message* m_pxNextFree = nullptr;

    // Whether the data holds at least the given number of bytes: every read at a fixed offset asks first.
    bool HasData(uint32_t bytes) const { return m_pData != nullptr && m_uSize >= bytes; }
};
