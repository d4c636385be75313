// Level entity type 28: a trigger that names a full-motion video and asks the console layer to play it
// when it is triggered. Its condition never fires by itself: only message 5 (trigger) fires it, while
// it is active. Server half only.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/entities/Tavik_ServerEntity_Trigger.h"

class Tavik_ServerEntity_FMVTrigger : public Tavik_ServerEntity_Trigger {
public:
    static constexpr uint16_t kClassification = 28;
    static constexpr uint32_t kPartVersion = 0;

    // Reads the trigger, then the video part (any version word, a word kept for saving, the name in
    // the chunk string form). Malformed data leaves the stream in error.
    Tavik_ServerEntity_FMVTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_FMVTrigger() override;

    // A null or empty name becomes an owned empty one here, so the part written holds four zero bytes.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Plays the video, then sends the trigger set.
    void OnTrigger() override;
    bool IsTriggered() override;

    // The console layer plays the named video (the game's hook), returning when it has ended.
    void PlatformProject_PlayFMV() const;

    const Tavik_String& GetVideoName() const { return m_xVideoName; }
    uint32_t GetWord() const { return m_uWord; }

private:
    // Bytes of the name in the chunk string form: the text, its terminator, zeros to a multiple of 4.
    uint32_t GetNameBytes() const;

    Tavik_String m_xVideoName;
    uint32_t m_uWord = 0;
};
