// Level entity type 39: the client half of a public-address speaker. It plays the announcements one
// after another through the dialogue controller, with a gap after each, repeats the list after a random
// pause when asked, may hold the adaptive music while it speaks, and tells its server half when a run
// through the list ends.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_Tannoy.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Hashed_List.h"

class Tavik_Chunk_Stream;

class Tavik_ClientEntity_Tannoy : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 39;
    // A refused announcement the game wants tried again waits this long.
    static constexpr float kRetryDelay = 1.0f;

    enum STATE : int32_t {
        STATE_IDLE = 0,
        STATE_READY = 1,
        STATE_PLAYING = 2,
        STATE_GAP = 3,
        STATE_REPEAT_PAUSE = 4,
    };

    explicit Tavik_ClientEntity_Tannoy(uint32_t guid);
    ~Tavik_ClientEntity_Tannoy() override;

    // Reads the level record (skipping the event table); a tannoy active in the record waits its repeat
    // pause (none when it does not repeat) before its first announcement. False (stream in error) when
    // malformed.
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);
    void Update() override;
    // 3 readies the list (when there is one), 4 stops at once; the rest is the entity's.
    bool HandleMessage(const Tavik_Message* message) override;

    // Asks the sound system to keep every announcement of every live tannoy that it has loaded.
    static void LoadTannoySounds();
    // Whether a refused announcement is tried again a second later rather than skipped: the game's rule,
    // given the line's sound and its flag byte.
    static bool Project_ShouldReattemptPlaying(uint32_t sound, uint32_t lineFlags);
    // The rule the tannoys ask; the game's unless a test installs its own.
    static bool (*s_pfnProject_ShouldReattemptPlaying)(uint32_t sound, uint32_t flags);

    int32_t GetState() const { return m_iState; }
    int32_t GetIndex() const { return m_iIndex; }
    float GetTimer() const { return m_fTimer; }
    int32_t GetDialogueHandle() const { return m_iHandle; }
    const Tavik_TannoySettings& GetSettings() const { return m_xSettings; }

    static Tavik_Hashed_List<Tavik_ClientEntity_Tannoy> s_xList;

private:
    void PlayCurrent();
    void EndOfList();
    float RepeatPause() const;
    void ReleaseMusic();

    Tavik_TannoySettings m_xSettings;
    int32_t m_iState = STATE_IDLE;
    int32_t m_iIndex = 0;
    float m_fTimer = 0.0f;
    int32_t m_iHandle = -1;
};
