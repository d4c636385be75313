// Music zones: regions of the level that take over the adaptive music while the camera is inside,
// with two trigger levels each asking for a number of attacking NPCs, and their controller, which
// reads them from the level's music chunk.
#pragma once

#include "engine/physics/Tavik_Zone.h"


class Tavik_MetaMusic_Zone : public Tavik_Zone {
public:
    static constexpr uint32_t ACTION_MOOD_4 = 0x02;
    static constexpr uint32_t ACTION_MOOD_7 = 0x04;
    static constexpr uint32_t ACTION_MOOD_10 = 0x08;
    static constexpr uint32_t ACTION_PLAY_TRACK = 0x10;
    static constexpr uint32_t ACTION_RESTART_LAST = 0x20;
    static constexpr uint32_t ACTION_ANY = 0x3E;  // a level takes part only with one of these
    static constexpr uint32_t ACTIVE_BIT = 0x1;
    static constexpr uint32_t IN_GAME_DATA_BYTES = 8;

    struct TriggerLevel {
        int32_t m_iThreshold = 0;  // attacking NPCs
        float m_fHoldTime = 0.0f;
        uint32_t m_uActionFlags = 0;
        uint32_t m_uTrackID = 0;
    };

    explicit Tavik_MetaMusic_Zone(bool bFromData = false) : Tavik_Zone(bFromData) {}

    // A zone that is not active contains no point.
    bool Contains(const Tavik_Vector_3& xPoint) const override;
    bool ReadFromChunkStream(Tavik_Chunk_Stream& xStream) override;

    // 0, 1 or 2: the level the zone stands at for this many attacking NPCs.
    int32_t GetTriggerLevel(int32_t iNPCs, int32_t iCurrentLevel, float fTimer) const;
    void Trigger(int32_t iLevel) const;
    void SetActive(bool bActive);
    // The zone's part of a saved game: a word 0, then the active flags.
    bool ReadInGameDataFromChunkStream(Tavik_Chunk_Stream& xStream);
    bool WriteInGameDataToChunkStream(Tavik_Chunk_Stream& xStream) const;

    TriggerLevel m_axLevels[2];
    uint32_t m_uActiveFlags = ACTIVE_BIT;
    // The game's own rules for this zone (its enable messages set this): the engine's rules then leave it
    // alone, so no zone takes over the music twice.
    bool m_bHeldByProject = false;
    bool m_bProjectTriggered = false;
    float m_fProjectTriggerTime = 0.0f;
};

class Tavik_MetaMusic_ZoneController : public Tavik_Zone_Controller {
public:
    bool ReadFromChunkStream(Tavik_Chunk_Stream& xStream) override;
    Tavik_Zone* AllocateZone(bool bFromData) override;
    Tavik_MetaMusic_Zone* GetMusicZone(int32_t iIndex) const {
        return static_cast<Tavik_MetaMusic_Zone*>(GetZoneByIndex(iIndex));
    }
    Tavik_MetaMusic_Zone* GetMusicZoneByID(uint32_t uID) const {
        return static_cast<Tavik_MetaMusic_Zone*>(GetZoneByID(uID));
    }
};
