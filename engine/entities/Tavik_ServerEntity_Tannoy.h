// Level entity type 39: a public-address speaker that plays a fixed list of announcements. The server
// half keeps the level data, passes activation to the client halves, which sequence and play the
// announcements, and answers the end of a run through the list (message 129): a tannoy that does not
// repeat switches off, and the finished message set goes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Chunk_Stream;

// The settings both halves read from the level record.
struct Tavik_TannoySettings {
    static constexpr uint32_t kVersion = 4;
    static constexpr uint32_t kOldestVersion = 2;
    static constexpr uint32_t kFirstVersionWithFinishedSet = 3;
    static constexpr uint32_t kFirstVersionWithEventTable = 4;
    // The record's bytes besides the event table and the announcements.
    static constexpr uint32_t kBytes = 48;
    static constexpr uint32_t kAnnouncementBytes = 12;

    static constexpr uint32_t kFlagPauseMusic = 0x80000000u;
    static constexpr uint32_t kFlagRepeat = 0x40000000u;
    static constexpr uint32_t kFlagNotPositional = 0x20000000u;
    static constexpr uint32_t kFlagActive = 0x10000000u;
    // Client only: a finished set is given; the tannoy has paused the music.
    static constexpr uint32_t kFlagHasFinishedSet = 0x4u;
    static constexpr uint32_t kFlagPausedMusic = 0x2u;

    struct SoundPauseFlags {
        uint32_t m_uSound = 0;
        float m_fGap = 0.0f;
        uint32_t m_uFlags = 0;
    };

    Tavik_TannoySettings() = default;
    ~Tavik_TannoySettings() { delete[] m_pxAnnouncements; }
    Tavik_TannoySettings(const Tavik_TannoySettings&) = delete;
    Tavik_TannoySettings& operator=(const Tavik_TannoySettings&) = delete;

    // Reads the version word, the event table (into the entity, or skipped without one) and, for
    // versions 2 to 4, the settings and the announcements (replacing those held). A negative count, or
    // one past the record, fails the read (stream in error) and keeps what was held.
    // One template reads the level data (a chunk stream) and the saved form (a buffer reader).
    template <class Cursor>
    bool Read(Cursor& cursor, Tavik_Entity_Server* entity);
    bool Write(Tavik_DataWriter& writer, Tavik_Entity_Server& entity) const;

    Tavik_Vector_3 m_xPosition;
    float m_fFirstDistance = 5.0f;
    float m_fSecondDistance = 20.0f;
    float m_fPauseMin = 0.0f;
    float m_fPauseMax = 0.0f;
    float m_fVolume = 1.0f;
    uint32_t m_uFlags = 0;
    int32_t m_iCount = 0;
    uint16_t m_usFinishedSet = 0xFFFF;
    SoundPauseFlags* m_pxAnnouncements = nullptr;
};

class Tavik_ServerEntity_Tannoy : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 39;
    static constexpr uint16_t kMessageListFinished = 129;

    explicit Tavik_ServerEntity_Tannoy(uint32_t guid);
    ~Tavik_ServerEntity_Tannoy() override;

    // 3 and 4 switch the tannoy and are passed on to the client halves; 129 ends a run through the
    // list; the rest is the entity server's.
    bool HandleMessage(const Tavik_Message* message) override;
    bool CanBeSavedToChunk() const override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The saved form, as FillInChunkBuffer writes it (the level record's layout): a quick load or a
    // checkpoint gives the tannoy back its announcements and flags.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The level record from the loader's stream; false (stream in error) when malformed. An overload,
    // not an override: the loader's stream is not the save buffer the base reads.
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);

    bool IsActive() const { return (m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagActive) != 0; }
    const Tavik_TannoySettings& GetSettings() const { return m_xSettings; }

private:
    Tavik_TannoySettings m_xSettings;
};
