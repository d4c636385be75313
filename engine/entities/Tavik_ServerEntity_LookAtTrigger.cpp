/*
 * Counts the viewers looking at a point and fires once enough of them have done so for the set
 * duration. Client halves report changes in their camera counts by message, and Poll adds the
 * actors tested here. Update refreshes the count and then the hold timer before running the base
 * trigger, because IsTriggered and IsUnTriggered decide from those two values and a latch. The
 * settings exist in two forms, one as a message for the clients and one for the local viewer test.
 */
#include "engine/entities/Tavik_ServerEntity_LookAtTrigger.h"

#include <utility>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entities/Tavik_ServerEntity_Actor.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// A start of the poll timer spread over one poll interval, so that many triggers do not poll together.
float SpreadPollStart() {
    // The mask keeps 31 bits and the division by 2 to the power 31 scales them to a fraction: a
    // step of 0x40000000 gives half the interval, 0.1 s.
    const uint32_t step = Tavik_Random::s_xSeededGenerator.Step() & 0x7FFFFFFFu;
    return Tavik_ServerEntity_LookAtTrigger::kPollInterval * static_cast<float>(step) / 2147483648.0f;
}

template <class Payload>
void SendPayload(Tavik_Entity& from, const Payload& payload, uint16_t classification, uint32_t destination) {
    // No message could be had, or the payload did not fit: in both cases nothing is sent, and a
    // message already created is destroyed here.
    Tavik_Message* const message = Tavik_Network::CreateMessage(Payload::kMessageID, Payload::kDataSize, classification, nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    if (!payload.Write(writer)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    from.Send(message, destination);
}

}  // namespace

Tavik_ServerEntity_LookAtTrigger::Tavik_ServerEntity_LookAtTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_Trigger(guid, data) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    // The part is read only when the version is the known one, since the layout of another is not
    // known here; the members below then start from the defaults.
    if (!data.IsInError() && data.ReadU32(version) && version == kPartVersion) {
        Tavik_FieldList::Read(data, m_xPart);
    }
    // Starting triggered sets the latch, so the trigger set does not go until IsUnTriggered has
    // cleared it once.
    m_bTriggered = (m_xPart.m_uFlags & kFlagStartTriggered) != 0;
    m_fHoldTimer = m_xPart.m_fDuration;
    m_iCount = 0;
    m_fPollTimer = SpreadPollStart();
    SetAlwaysUpdateClient(true);
}

Tavik_ServerEntity_LookAtTrigger::~Tavik_ServerEntity_LookAtTrigger() = default;

bool Tavik_ServerEntity_LookAtTrigger::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    // These two messages are handled before the destroyed check, so a destroyed trigger still
    // answers with its settings and keeps its client count current.
    switch (message->m_usID) {
        case kMessageRequestSettings:
            SendSettings(Tavik_Network::ROUTE_CLIENT_ENTITY);
            return true;
        case Tavik_Msg_LookAtCount::kMessageID: {
            Tavik_Msg_LookAtCount count;
            // A machine has at most four cameras: anything else is not a count it could report.
            if (Tavik_PhysicalObjectMessages::ReadPayload(message, count) && count.m_iPrevious >= 0 && count.m_iPrevious <= kMaxClientCount &&
                count.m_iCount >= 0 && count.m_iCount <= kMaxClientCount) {
                // Clients report a change, not a total, so counts from several machines add up
                // without a record of each: a report from 1 to 3 adds 2.
                m_iClientCount += count.m_iCount - count.m_iPrevious;
            }
            return true;
        }
        default:
            break;
    }
    if (IsDestroyed()) {
        return true;
    }
    switch (message->m_usID) {
        case kMessageActivate:
            // Acting only on a real change keeps a repeated message from running the activation
            // hook and requesting an update again.
            if (!IsActive()) {
                OnActivation();
                SetActive(true);
                RequestClientUpdate();
            }
            return true;
        case kMessageDeactivate:
            if (IsActive()) {
                OnDeactivation();
                SetActive(false);
                RequestClientUpdate();
            }
            return true;
        default:
            return Tavik_ServerEntity_Trigger::HandleMessage(message);
    }
}

void Tavik_ServerEntity_LookAtTrigger::Update() {
    if (IsDestroyed() || !IsActive()) {
        return;
    }
    const float step = Tavik_Timers::s_fGameTime;
    m_fPollTimer -= step;
    if (m_fPollTimer < 0.0f) {
        // Adding the interval instead of setting it keeps the overshoot: a timer at -0.03 becomes
        // 0.17, so polls hold their average rate.
        m_fPollTimer += kPollInterval;
        Poll();
    }
    // Time counts down only while enough viewers look. When too few do, the reset flag restores
    // the full duration; without it the timer keeps what was left, so separate looks add up.
    if (m_iCount >= m_xPart.m_iRequiredCount) {
        m_fHoldTimer -= step;
    } else if ((m_xPart.m_uFlags & kFlagReset) != 0) {
        m_fHoldTimer = m_xPart.m_fDuration;
    }
    // Runs last, so that the trigger cycle sees this update's count and timer.
    Tavik_ServerEntity_Trigger::Update();
}

void Tavik_ServerEntity_LookAtTrigger::Poll() {
    // Starts afresh from the clients' sum, so actors counted in the last poll are not counted
    // twice.
    m_iCount = m_iClientCount;
    // Actors have no screen to test against, so with the screen test set only cameras count.
    if ((m_xPart.m_uMode & kModeActors) == 0 || (m_xPart.m_uFlags & kFlagScreenTest) != 0) {
        return;
    }
    const Tavik_LookAtSettings settings = MakeSettings(false);
    for (Tavik_Hashed_List_It<Tavik_ServerEntity_Actor> it(Tavik_ServerEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        const Tavik_ServerEntity_Actor* const actor = it.GetCurrent();
        // Skips actors below the viewer GUID range and those with no health left.
        if (actor->GetGuid() < kFirstViewerGuid || actor->GetHealth() <= 0.0f) {
            continue;
        }
        if (Tavik_LookAt_IsViewerCounted(settings, actor->GetPosition(), actor->GetOrientation(), false)) {
            ++m_iCount;
        }
    }
}

// The latch lets the trigger fire once per cycle; IsUnTriggered has to clear it before it can fire
// again. A required count of 0 is met with no viewers at all.
bool Tavik_ServerEntity_LookAtTrigger::IsTriggered() {
    if (!m_bTriggered && m_iCount >= m_xPart.m_iRequiredCount && m_fHoldTimer <= 0.0f) {
        m_bTriggered = true;
        Tavik_Report("Look-at trigger %u: %d looking for %.1f s, set %u\n", GetGuid(), m_iCount,
                     static_cast<double>(m_xPart.m_fDuration), m_usTriggerSet);
        return true;
    }
    return false;
}

bool Tavik_ServerEntity_LookAtTrigger::IsUnTriggered() {
    // The latch clears when too few look or the timer has been restored. Without the reset flag
    // the timer stays run out, so the next time enough viewers look it fires at once.
    if (m_bTriggered && (m_iCount < m_xPart.m_iRequiredCount || m_fHoldTimer > 0.0f)) {
        m_bTriggered = false;
        return true;
    }
    return false;
}

uint32_t Tavik_ServerEntity_LookAtTrigger::GetChunkBufferSize() {
    return Tavik_ServerEntity_Trigger::GetChunkBufferSize() + kPartBytes;
}

bool Tavik_ServerEntity_LookAtTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Works on a copy, so saving does not alter the settings in use.
    Part part = m_xPart;
    // The pairs are written in order whatever order the level gave them in.
    if (part.m_fMaxDistance < part.m_fMinDistance) {
        std::swap(part.m_fMaxDistance, part.m_fMinDistance);
    }
    if (part.m_fLowestCosine > part.m_fHighestCosine) {
        std::swap(part.m_fLowestCosine, part.m_fHighestCosine);
    }
    // The start flag is not carried into the saved part, so a trigger built from it starts with
    // the latch clear.
    part.m_uFlags &= ~kFlagStartTriggered;
    return Tavik_ServerEntity_Trigger::FillInChunkBuffer(writer) && writer.WriteU32(kPartVersion) &&
           Tavik_FieldList::Write(writer, part);
}

void Tavik_ServerEntity_LookAtTrigger::MakeClientUpdateMessage() {
    // The single-camera value 4 does not contain the camera bit, so it is tested apart. With
    // actors alone, mode 2, there is nothing to tell the clients.
    if (m_xPart.m_uMode != kModeOneCamera && (m_xPart.m_uMode & kModeCameras) == 0) {
        return;
    }
    Tavik_Msg_LookAtActive update;
    update.m_ucActive = IsActive() ? 1 : 0;
    SendPayload(*this, update, kClassification, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

Tavik_Msg_LookAtSettings Tavik_ServerEntity_LookAtTrigger::MakeSettingsMessage() const {
    Tavik_Msg_LookAtSettings settings;
    const bool screenTest = (m_xPart.m_uFlags & kFlagScreenTest) != 0;
    settings.m_ucActive = IsActive() ? 1 : 0;
    settings.m_fMaxDistance = m_xPart.m_fMaxDistance;
    settings.m_fMinDistance = m_xPart.m_fMinDistance;
    settings.m_ucScreenTest = screenTest ? 1 : 0;
    // The two bounds serve either test: margin and inner size for the screen test, lowest and
    // highest cosine for the cone.
    settings.m_fLowerBound = screenTest ? m_xPart.m_fScreenMargin : m_xPart.m_fLowestCosine;
    settings.m_fUpperBound = screenTest ? m_xPart.m_fScreenInnerSize : m_xPart.m_fHighestCosine;
    settings.m_ucLineOfSight = (m_xPart.m_uFlags & kFlagLineOfSight) != 0 ? 1 : 0;
    settings.m_ucInvert = (m_xPart.m_uFlags & kFlagInvert) != 0 ? 1 : 0;
    settings.m_fFacingLimit = m_xPart.m_fFacingLimit;
    settings.m_ucFieldOfView = (m_xPart.m_uFlags & kFlagFieldOfView) != 0 ? 1 : 0;
    // One-camera mode sends the player selector itself; otherwise -1 stands for the cameras of all
    // local players and -2 for none. Mode 3, cameras and actors, therefore gives -1.
    if (m_xPart.m_uMode == kModeOneCamera) {
        settings.m_iCameraSelector = static_cast<int32_t>(m_xPart.m_uPlayerSelector);
    } else {
        settings.m_iCameraSelector = (m_xPart.m_uMode & kModeCameras) != 0 ? -1 : -2;
    }
    settings.m_xPoint = m_xPart.m_xPoint;
    settings.m_xNormal = m_xPart.m_xNormal;
    return settings;
}

Tavik_LookAtSettings Tavik_ServerEntity_LookAtTrigger::MakeSettings(bool forCamera) const {
    Tavik_LookAtSettings settings;
    // The screen and field-of-view tests apply to cameras only; for an actor both are off and the
    // bounds are the cosines. MakeSettingsMessage passes the flags on unconditionally, as its
    // receivers test cameras.
    const bool screenTest = forCamera && (m_xPart.m_uFlags & kFlagScreenTest) != 0;
    settings.m_fMaxDistance = m_xPart.m_fMaxDistance;
    settings.m_fMinDistance = m_xPart.m_fMinDistance;
    settings.m_bScreenTest = screenTest;
    settings.m_fLowerBound = screenTest ? m_xPart.m_fScreenMargin : m_xPart.m_fLowestCosine;
    settings.m_fUpperBound = screenTest ? m_xPart.m_fScreenInnerSize : m_xPart.m_fHighestCosine;
    settings.m_bLineOfSight = (m_xPart.m_uFlags & kFlagLineOfSight) != 0;
    settings.m_bInvert = (m_xPart.m_uFlags & kFlagInvert) != 0;
    settings.m_fFacingLimit = m_xPart.m_fFacingLimit;
    settings.m_bFieldOfView = forCamera && (m_xPart.m_uFlags & kFlagFieldOfView) != 0;
    settings.m_xPoint = m_xPart.m_xPoint;
    settings.m_xNormal = m_xPart.m_xNormal;
    return settings;
}

void Tavik_ServerEntity_LookAtTrigger::SendSettings(uint32_t destination) {
    SendPayload(*this, MakeSettingsMessage(), kClassification, destination);
}
