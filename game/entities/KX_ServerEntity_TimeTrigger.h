// Level entity type 1 as the game builds it: the engine's countdown trigger that always holds its time
// while a cutscene has the camera, and that can show the countdown on every player's HUD when it is
// switched on.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_TimeTrigger.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_TimeTrigger : public Tavik_ServerEntity_TimeTrigger {
public:
    static constexpr uint16_t kClassification = 1;
    static constexpr uint32_t kVersion = 2;
    static constexpr uint16_t kMessageShowTimer = 0x8073;

    // Reads the engine's record, then the game part: a version word and, in version 2, the show-timer
    // word. Other versions leave the timer hidden. Malformed data leaves the stream in error.
    KX_ServerEntity_TimeTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~KX_ServerEntity_TimeTrigger() override;

    // The countdown runs only while no cutscene has the camera, then the trigger cycle.
    void Update() override;
    bool IsFilledFromChunkBuffer() const override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The engine's activation (the set, the full period), then the countdown to every player's machine
    // when the timer is shown.
    void OnActivation() override;

    bool GetShowTimer() const { return m_bShowTimer; }

private:
    bool m_bShowTimer = false;
};
