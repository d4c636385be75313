/*
 * Sends message sets by the time of day and poses the hands of a clock. Update compares a fresh
 * reading with m_xPreviousTime at each poll, so an event is noticed only as a difference between
 * two readings. A new hour can also start the chimes, which UpdateHourRepeat then steps on a timer
 * of its own. Hands are posed at load and afterwards only when their hour or minute has changed.
 */
#include "engine/entities/Tavik_ServerEntity_ClockTrigger.h"

#include <cmath>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// A hand moves a twelfth of a turn an hour and a sixtieth of a turn a minute.
constexpr float kRadiansPerHour = 0.5235988f;
// Three hours and fifteen minutes both come to about 1.5708, a quarter turn.
constexpr float kRadiansPerMinute = 0.1047198f;

}  // namespace

Tavik_ServerEntity_ClockTrigger::Tavik_ServerEntity_ClockTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    if (data.IsInError() || !data.ReadU32(version)) {
        return;
    }
    // Only versions 0 and 1 carry settings; a short part leaves the clock at its defaults.
    if ((version == 0 || version == 1) && !Tavik_FieldList::Read(data, m_xSettings, version)) {
        return;
    }
    // Taken at load so that the first poll has a real time to compare with; against a default
    // time, the current hour could pass for a new one.
    m_xPreviousTime = Tavik_Time_System::GetCurrentDateAndTime();
    // Both flags are forced to true to pose the hands at once. A hand whose object is not found is
    // passed over until its next change.
    SetHands(m_xPreviousTime, true, true);
}

Tavik_ServerEntity_ClockTrigger::~Tavik_ServerEntity_ClockTrigger() = default;

// No trigger step: the clock is never triggered and its hooks do nothing; it fires by the time of day.
void Tavik_ServerEntity_ClockTrigger::Update() {
    if (IsDestroyed() || !IsActive()) {
        return;
    }
    m_fPollTimer -= Tavik_Timers::s_fGameTime;
    if (m_fPollTimer <= 0.0f) {
        // Adding the interval instead of resetting keeps the overshoot: a timer at -0.04 goes to
        // 0.96, so polls do not drift.
        m_fPollTimer += kPollInterval;
        const Tavik_Time now = Tavik_Time_System::GetCurrentDateAndTime();
        const Tavik_Time& before = m_xPreviousTime;
        const bool hourChanged = now.m_uHour != before.m_uHour;
        const bool minuteChanged = now.m_uMinute != before.m_uMinute;

        // Quarter hours count only when the minute before them was seen: a pause that skips it skips them.
        if ((m_xSettings.m_uClockFlags & kFlagQuarterPast) != 0 && now.m_uMinute == 15 && before.m_uMinute == 14) {
            SendSet(m_xSettings.m_ausMessageSets[SET_QUARTER_PAST]);
        }
        if ((m_xSettings.m_uClockFlags & kFlagHalfPast) != 0 && now.m_uMinute == 30 && before.m_uMinute == 29) {
            SendSet(m_xSettings.m_ausMessageSets[SET_HALF_PAST]);
        }
        if ((m_xSettings.m_uClockFlags & kFlagQuarterTo) != 0 && now.m_uMinute == 45 && before.m_uMinute == 44) {
            SendSet(m_xSettings.m_ausMessageSets[SET_QUARTER_TO]);
        }
        // Unlike the quarters, any change of hour counts: a pause from 9:50 to 11:10 sends the set
        // once and starts eleven chimes.
        if ((m_xSettings.m_uClockFlags & kFlagHour) != 0 && hourChanged) {
            SendSet(m_xSettings.m_ausMessageSets[SET_HOUR]);
            if (m_xSettings.m_ucChimeEnable != 0) {
                const uint8_t hourOfTwelve = static_cast<uint8_t>(now.m_uHour % 12);
                m_iChimeState = CHIME_STATE_FIRST_WAIT;
                // Hours 0 and 12 both give twelve chimes, and 15 gives three. Chimes still left
                // from an earlier hour are replaced.
                m_ucChimesLeft = hourOfTwelve == 0 ? 12 : hourOfTwelve;
                m_fChimeTimer = m_xSettings.m_fChimeInterval;
            }
        }
        if ((m_xSettings.m_uClockFlags & kFlagAlarm) != 0) {
            const auto isAlarm = [this](const Tavik_Time& time) {
                return time.m_uHour == m_xSettings.m_iAlarmHour && time.m_uMinute == m_xSettings.m_iAlarmMinute &&
                       time.m_uSecond == m_xSettings.m_iAlarmSecond;
            };
            // The earlier reading must not match, so two polls within the alarm second send the
            // set once.
            if (!isAlarm(before) && isAlarm(now)) {
                SendSet(m_xSettings.m_ausMessageSets[SET_ALARM]);
            }
        }
        SetHands(now, hourChanged, minuteChanged);
        // Must come after the comparisons: before refers to this member, so storing earlier would
        // make both sides equal.
        m_xPreviousTime = now;
    }
    // Outside the poll, so the chime interval is counted every active frame and need not be a
    // whole second.
    UpdateHourRepeat();
}

uint32_t Tavik_ServerEntity_ClockTrigger::GetChunkBufferSize() {
    // The 52 bytes are the version word and 48 of settings, counting three bytes of padding, two
    // hands and six 16-bit sets.
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_ClockTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
           Tavik_FieldList::Write(writer, m_xSettings, kPartVersion);
}

void Tavik_ServerEntity_ClockTrigger::OnTrigger() {}

void Tavik_ServerEntity_ClockTrigger::OnUnTrigger() {}

bool Tavik_ServerEntity_ClockTrigger::IsTriggered() { return false; }

void Tavik_ServerEntity_ClockTrigger::UpdateHourRepeat() {
    if (m_iChimeState != CHIME_STATE_FIRST_WAIT && m_iChimeState != CHIME_STATE_REPEATING) {
        return;
    }
    m_fChimeTimer -= Tavik_Timers::s_fGameTime;
    if (m_fChimeTimer > 0.0f) {
        return;
    }
    SendSet(m_xSettings.m_ausMessageSets[SET_CHIME]);
    // The guard keeps the unsigned byte from wrapping to 255.
    if (m_ucChimesLeft > 0) {
        --m_ucChimesLeft;
    }
    if (m_ucChimesLeft > 0) {
        m_iChimeState = CHIME_STATE_REPEATING;
        // At three o'clock with an interval of 2, the chimes come about 2, 4 and 6 seconds after
        // the hour is noticed, then the state goes idle.
        m_fChimeTimer += m_xSettings.m_fChimeInterval;
    } else {
        m_iChimeState = CHIME_STATE_IDLE;
    }
}

void Tavik_ServerEntity_ClockTrigger::SetHands(const Tavik_Time& time, bool hourChanged, bool minuteChanged) {
    if (hourChanged && m_xSettings.m_uHourHand != kGuidNone) {
        // Only the whole hour counts, so at 3:45 the hand still points straight at three.
        SetHand(m_xSettings.m_uHourHand, static_cast<float>(time.m_uHour % 12) * kRadiansPerHour, m_fHourHandAngle);
    }
    if (minuteChanged && m_xSettings.m_uMinuteHand != kGuidNone) {
        SetHand(m_xSettings.m_uMinuteHand, static_cast<float>(time.m_uMinute) * kRadiansPerMinute, m_fMinuteHandAngle);
    }
}

void Tavik_ServerEntity_ClockTrigger::SetHand(uint32_t hand, float angle, float& lastAngle) {
    Tavik_ServerEntity_PhysicalObject* const object = Tavik_ServerEntity_PhysicalObject::s_xList.FindObject(hand);
    if (object == nullptr) {
        return;
    }
    // With the hand pointing straight up or down, the last roll keeps its own yaw instead of gathering
    // every roll it was given into it.
    Tavik_Euler_3 angles;
    angles.FromMatrix(object->GetOrientation(), lastAngle);
    // The angle is set, not added, so no rounding error builds up over many turns.
    angles.z = angle;
    lastAngle = angle;
    Tavik_Matrix_3x3 orientation;
    orientation.FromEuler(angles);
    object->SetOrientation(orientation);
    object->RequestClientUpdate();
}
