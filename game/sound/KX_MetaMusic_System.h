// The game's rules for the music zones: a zone the level enables (game messages 0x8030 and 0x8031)
// takes over the music when enough NPCs attack, holds it for a minimum time, and on leaving puts back
// the music the level asked for meanwhile. Its state goes into the checkpoint's mmxk buffer.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;
struct Tavik_Message;
class Tavik_MetaMusic_Zone;

// The game's view of a music zone: level 1's words read with the game's own action bits, and the
// enabled, triggered and trigger-time fields the game keeps in the zone.
class KX_MetaMusic_Zone {
public:
    static constexpr uint32_t ACTION_PLAY_TRACK = 0x01;
    static constexpr uint32_t ACTION_MOOD_4 = 0x02;
    static constexpr uint32_t ACTION_MOOD_7 = 0x04;
    static constexpr uint32_t ACTION_MOOD_10 = 0x08;
    static constexpr uint32_t ACTION_RESTART_LAST = 0x10;
    static constexpr uint32_t IN_GAME_BUFFER_SIZE = 12;

    explicit KX_MetaMusic_Zone(Tavik_MetaMusic_Zone& xZone) : m_rxZone(xZone) {}

    bool ShouldBeTriggered(int32_t iNPCs) const;
    void Trigger() const;
    void UnTrigger() const;
    uint32_t GetInGameChunkBufferSize() const { return IN_GAME_BUFFER_SIZE; }
    void FillInInGameChunkBuffer(uint8_t*& pCursor) const;

private:
    Tavik_MetaMusic_Zone& m_rxZone;
};

class KX_MetaMusic_System {
public:
    static constexpr uint16_t MSG_ENABLE_ZONE = 0x8030;
    static constexpr uint16_t MSG_DISABLE_ZONE = 0x8031;
    static constexpr uint32_t BUFFER_VERSION = 1;
    static constexpr uint32_t BUFFER_HEADER_SIZE = 28;

    static void Initialise();
    // Each frame, before the engine's zones.
    static void Update();
    // True when the message was the game's to consume.
    static bool HandleMessage(const Tavik_Message* pxMessage);

    static uint32_t GetChunkBufferSize();
    // Writes the state (GetChunkBufferSize bytes) at the pointer.
    static void FillInChunkBuffer(uint8_t* buffer);
    // The buffer is written for the checkpoint but not read back: the zones start afresh.
    static void InitialiseFromChunkBuffer(Tavik_Chunk_Stream& cursor);

    // How many NPCs attack; the AI system's count unless a test installs its own.
    static uint32_t (*s_pfnGetNumAttackingNPCs)();

    static uint32_t s_uCurrentZoneID;
    static bool s_bZoneIsTriggered;
    static bool s_bRestoreRequired;
    static uint32_t s_uStoredLastTrackID;
    static uint32_t s_uStoredTrackID;
    static int32_t s_eStoredState;
};
