/*
 * Counts a time down and reports when it has run out. Update takes the game step off m_fTimeLeft
 * and then runs the base trigger's update, while IsTriggered gives the answer and prepares the
 * next period in the same call. Messages change the same time, duration and active state between
 * updates. Both save paths write the version 4 layout that the constructor reads behind the base
 * trigger's part.
 */
#include "engine/entities/Tavik_ServerEntity_TimeTrigger.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The message must not be null; HandleMessage has checked that before calling. When the read
// fails, seconds is left untouched.
bool ReadTime(const Tavik_Message* message, float& seconds) {
    Tavik_ServerEntity_TimeTrigger::Msg_Time payload;
    if (!Tavik_MessageData::Read(*message, payload)) {
        return false;
    }
    seconds = payload.m_fSeconds;
    return true;
}

}  // namespace

Tavik_ServerEntity_TimeTrigger::Tavik_ServerEntity_TimeTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    Countdown countdown;
    // The version read here also selects which fields Countdown takes from the stream, so it must
    // come first. An early return leaves duration, time left and flags at zero.
    if (data.IsInError() || !data.ReadU32(version) || !Tavik_FieldList::Read(data, countdown, version)) {
        return;
    }
    m_fDuration = countdown.m_fDuration;
    // A version 0 record with a duration of 10 starts with 10 left.
    m_fTimeLeft = version >= 1 ? countdown.m_fTimeLeft : countdown.m_fDuration;
    // Version 3 stores repeat as a byte, which becomes the flag here. Below version 3 neither is
    // stored, and the flags stay 0.
    m_uFlags = version == 3 ? (countdown.m_ucRepeat != 0 ? kFlagRepeat : 0) : countdown.m_uFlags;
}

Tavik_ServerEntity_TimeTrigger::~Tavik_ServerEntity_TimeTrigger() = default;

bool Tavik_ServerEntity_TimeTrigger::HandleMessage(const Tavik_Message* message) {
    // Like every activatable, a destroyed one takes every message and does nothing.
    if (IsDestroyed()) {
        return true;
    }
    if (message == nullptr) {
        return false;
    }
    float seconds = 0.0f;
    switch (message->m_usID) {
        case kMessageRestart:
            // Restart begins a full period, whereas stop and start leave the time left as it is.
            Reset();
            SetActive(true);
            return true;
        case kMessageSetElapsedTime:
            // A payload too short to hold the time is no request at all.
            if (ReadTime(message, seconds)) {
                // With a duration of 10, an elapsed time of 4 leaves 6. A value above the duration
                // gives a negative time, which counts as run out.
                m_fTimeLeft = m_fDuration - seconds;
            }
            return true;
        case kMessageSetDuration:
            if (ReadTime(message, seconds)) {
                // The elapsed time is derived from the old duration, so this line must come before
                // the next. With duration 10 and 4 left, 6 have elapsed; a new duration of 8
                // leaves 2.
                m_fTimeLeft = seconds - (m_fDuration - m_fTimeLeft);
                m_fDuration = seconds;
            }
            return true;
        case kMessageStop:
            SetActive(false);
            return true;
        case kMessageStart:
            SetActive(true);
            return true;
        default:
            return Tavik_ServerEntity_Trigger::HandleMessage(message);
    }
}

void Tavik_ServerEntity_TimeTrigger::Update() {
    if (IsDestroyed() || !IsActive()) {
        return;
    }
    // A cutscene holds back just the subtraction; the base update still runs.
    if ((m_uFlags & kFlagHoldDuringCutscene) == 0 || !Tavik_Render::s_bCutsceneHasCameraControl) {
        m_fTimeLeft -= Tavik_Timers::s_fGameTime;
    }
    Tavik_ServerEntity_Trigger::Update();
}

bool Tavik_ServerEntity_TimeTrigger::IsFilledFromChunkBuffer() const { return false; }

// The 16 bytes are the version, the duration, the time left and the flags, four bytes apiece.
uint32_t Tavik_ServerEntity_TimeTrigger::GetChunkBufferSize() {
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_TimeTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
           Tavik_FieldList::Write(writer, MakeCountdown(), kPartVersion);
}

bool Tavik_ServerEntity_TimeTrigger::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_ServerEntity_Trigger::WriteToChunkStream(stream) && stream.WriteS32(kPartVersion) &&
           Tavik_FieldList::Write(stream, MakeCountdown(), kPartVersion);
}

// The repeat byte is left at 0, because version 4 does not write it and carries repeat in the
// flags.
Tavik_ServerEntity_TimeTrigger::Countdown Tavik_ServerEntity_TimeTrigger::MakeCountdown() const {
    Countdown countdown;
    countdown.m_fDuration = m_fDuration;
    countdown.m_fTimeLeft = m_fTimeLeft;
    countdown.m_uFlags = m_uFlags;
    return countdown;
}

// This is more than a query, since a true answer also rearms or stops the countdown. With a
// duration of 5 and -0.25 left, the next period starts at 4.75. At -12, fmod gives -2 and 3
// remain, so the skipped periods count as one firing. A duration of zero avoids the fmod, which
// would give NaN, and fires on each call.
bool Tavik_ServerEntity_TimeTrigger::IsTriggered() {
    if (m_fTimeLeft > 0.0f) {
        return false;
    }
    if ((m_uFlags & kFlagRepeat) != 0) {
        // The overshoot past zero is carried into the next period, so a repeating trigger keeps its
        // rhythm whatever the frame times.
        m_fTimeLeft = m_fDuration > 0.0f ? m_fDuration + std::fmod(m_fTimeLeft, m_fDuration) : 0.0f;
    } else {
        // The time is refilled as well, so a later start message runs a whole period and does not
        // fire at once.
        SetActive(false);
        m_fTimeLeft = m_fDuration;
    }
    return true;
}

void Tavik_ServerEntity_TimeTrigger::Reset() { m_fTimeLeft = m_fDuration; }

