// Level entity type 1: a countdown trigger. While active its time left runs down by the game step; when
// it runs out the trigger set is sent and the countdown either starts again (carrying the overshoot into
// the next period) or stops. It can hold its time while a cutscene has the camera, and is restarted,
// retimed, stopped and resumed by messages.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerEntity_Trigger.h"

class Tavik_ServerEntity_TimeTrigger : public Tavik_ServerEntity_Trigger {
public:
    static constexpr uint16_t kClassification = 1;

    static constexpr uint32_t kFlagRepeat = 0x1;
    static constexpr uint32_t kFlagHoldDuringCutscene = 0x2;

    // Restart (no data); set the elapsed time (f32); set the duration keeping the elapsed time (f32);
    // stop (no data); start or resume (no data).
    static constexpr uint16_t kMessageRestart = 14;
    static constexpr uint16_t kMessageSetElapsedTime = 43;
    static constexpr uint16_t kMessageSetDuration = 44;
    static constexpr uint16_t kMessageStop = 46;
    static constexpr uint16_t kMessageStart = 47;

    // The payload of messages 43 and 44: a time in seconds.
    struct Msg_Time : Tavik_FieldRecord<Msg_Time> {
        template <class Archive> void Fields(Archive& archive) { archive(m_fSeconds); }

        Msg_Time() = default;
        explicit Msg_Time(float seconds) : m_fSeconds(seconds) {}

        float m_fSeconds = 0.0f;
    };

    static constexpr uint32_t kPartVersion = 4;
    static constexpr uint32_t kPartBytes = 16;

    // Builds the trigger and reads the countdown part of its level record (or its save record, which
    // has the same bytes). Versions 1 and later hold the time left, 3 a repeat byte, 4 the flags.
    // Malformed data leaves the stream in error.
    Tavik_ServerEntity_TimeTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_TimeTrigger() override;

    bool HandleMessage(const Tavik_Message* message) override;
    // Runs the countdown (unless held by a cutscene), then the trigger cycle.
    void Update() override;
    // Saved through the save stream, so that the time left is kept.
    bool IsFilledFromChunkBuffer() const override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    // True once the time has run out: a repeating trigger starts its next period, another stops.
    bool IsTriggered() override;
    // Time left = duration.
    void Reset() override;

    float GetDuration() const { return m_fDuration; }
    float GetTimeLeft() const { return m_fTimeLeft; }
    uint32_t GetFlags() const { return m_uFlags; }

protected:
    // The countdown part after its version word: the duration, the time left from version 1 (else the
    // whole duration), a repeat byte in version 3 and the flags from version 4.
    struct Countdown {
        float m_fDuration = 0.0f;
        float m_fTimeLeft = 0.0f;
        uint8_t m_ucRepeat = 0;
        uint32_t m_uFlags = 0;

        template <class Archive>
        void Fields(Archive& archive) {
            const uint32_t version = archive.GetVersion();
            archive(m_fDuration);
            if (version >= 1) {
                archive(m_fTimeLeft);
            }
            if (version == 3) {
                archive(m_ucRepeat);
            }
            if (version >= 4) {
                archive(m_uFlags);
            }
        }
    };

    Countdown MakeCountdown() const;

    float m_fDuration = 0.0f;
    float m_fTimeLeft = 0.0f;
    uint32_t m_uFlags = 0;
};
