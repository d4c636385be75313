// Level entity type 36: a clock driven by the console's calendar time. Once a second of game time it
// reads the clock, sends its sets at the quarter hours, on the hour and at the alarm time, chimes the
// hour, and turns the hands of a clock in the level (two physical objects, found by GUID).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Time_System.h"
#include "engine/entities/Tavik_ServerEntity_Trigger.h"

class Tavik_ServerEntity_ClockTrigger : public Tavik_ServerEntity_Trigger {
public:
    static constexpr uint16_t kClassification = 36;

    // Clock flags: which sets the clock sends.
    static constexpr uint32_t kFlagQuarterPast = 0x1;
    static constexpr uint32_t kFlagHalfPast = 0x2;
    static constexpr uint32_t kFlagQuarterTo = 0x4;
    static constexpr uint32_t kFlagHour = 0x8;
    static constexpr uint32_t kFlagAlarm = 0x10;

    enum CHIME_STATE : int32_t {
        CHIME_STATE_IDLE = 0,
        CHIME_STATE_FIRST_WAIT = 1,
        CHIME_STATE_REPEATING = 2,
    };

    enum MESSAGE_SET : uint32_t {
        SET_QUARTER_PAST = 0,
        SET_HALF_PAST = 1,
        SET_QUARTER_TO = 2,
        SET_HOUR = 3,
        SET_CHIME = 4,
        SET_ALARM = 5,
        SET_COUNT = 6,
    };

    static constexpr uint32_t kPartVersion = 1;
    static constexpr uint32_t kPartBytes = 52;
    // Seconds of game time between readings of the console's clock.
    static constexpr float kPollInterval = 1.0f;

    // Builds the trigger, reads the clock part of its level record (version 1; version 0 has no hands;
    // other versions keep the defaults), reads the console's clock and sets the hands from it. Malformed
    // data leaves the stream in error.
    Tavik_ServerEntity_ClockTrigger(uint32_t guid, Tavik_Chunk_Stream& data);
    ~Tavik_ServerEntity_ClockTrigger() override;

    // Polls the clock once a second of game time, then runs the chimes; the trigger cycle is not run.
    void Update() override;
    uint32_t GetChunkBufferSize() override;
    // The trigger part, then the clock part of version 1.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The clock fires by the time of day alone: messages 5 and 10 do nothing.
    void OnTrigger() override;
    void OnUnTrigger() override;
    bool IsTriggered() override;

    // Counts the chime timer down and sends the chime set each time it runs out, until the chimes are
    // spent.
    void UpdateHourRepeat();

    const Tavik_Time& GetPreviousTime() const { return m_xPreviousTime; }
    int32_t GetChimeState() const { return m_iChimeState; }
    uint8_t GetChimesLeft() const { return m_ucChimesLeft; }
    uint32_t GetClockFlags() const { return m_xSettings.m_uClockFlags; }
    uint32_t GetHourHand() const { return m_xSettings.m_uHourHand; }
    uint32_t GetMinuteHand() const { return m_xSettings.m_uMinuteHand; }
    uint16_t GetMessageSet(MESSAGE_SET set) const {
        return set < SET_COUNT ? m_xSettings.m_ausMessageSets[set] : kNoMessageSet;
    }

private:
    // The clock's part of its level and save record after the version word: versions 0 and 1 hold the
    // settings, version 1 the two hands too, and both the six message sets.
    struct Settings {
        uint32_t m_uClockFlags = 0;
        uint8_t m_ucChimeEnable = 0;
        float m_fChimeInterval = 0.0f;
        // Kept in the level data and written back to it; nothing here depends on it.
        float m_fSecondValue = 0.0f;
        int32_t m_iAlarmHour = 0;
        int32_t m_iAlarmMinute = 0;
        int32_t m_iAlarmSecond = 0;
        uint32_t m_uHourHand = kGuidNone;
        uint32_t m_uMinuteHand = kGuidNone;
        uint16_t m_ausMessageSets[SET_COUNT] = {kNoMessageSet, kNoMessageSet, kNoMessageSet,
                                                kNoMessageSet, kNoMessageSet, kNoMessageSet};

        template <class Archive>
        void Fields(Archive& archive) {
            archive(m_uClockFlags, m_ucChimeEnable);
            archive.Pad(3);
            archive(m_fChimeInterval, m_fSecondValue, m_iAlarmHour, m_iAlarmMinute, m_iAlarmSecond);
            if (archive.GetVersion() == 1) {
                archive(m_uHourHand, m_uMinuteHand);
            }
            archive(m_ausMessageSets);
        }
    };

    // Turns a hand about its own z axis to the angle, keeping its other two angles; nothing when the
    // GUID names no live physical object. lastAngle is the roll the clock gave the hand before (0 until
    // it has turned it), which tells yaw from roll in a hand that points along the pitch axis.
    static void SetHand(uint32_t hand, float angle, float& lastAngle);
    void SetHands(const Tavik_Time& time, bool hourChanged, bool minuteChanged);

    float m_fPollTimer = 0.0f;
    Tavik_Time m_xPreviousTime;
    int32_t m_iChimeState = CHIME_STATE_IDLE;
    uint8_t m_ucChimesLeft = 0;
    float m_fChimeTimer = 0.0f;
    Settings m_xSettings;
    float m_fHourHandAngle = 0.0f;
    float m_fMinuteHandAngle = 0.0f;
};
