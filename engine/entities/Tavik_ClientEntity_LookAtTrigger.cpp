/*
 * Counts the local players' cameras that meet the look-at settings and sends the server half each
 * change of that count. The constructor asks for the settings and Update repeats the request until
 * the settings message sets m_bReady; from then on Update polls through CountCameras. m_fPollTimer
 * serves both phases, first as the retry countdown and then as the poll countdown. Counting
 * borrows the global current camera, so it has to be put back afterwards.
 */
#include "engine/entities/Tavik_ClientEntity_LookAtTrigger.h"

#include <new>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_Player.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Camera.h"

namespace {

constexpr uint16_t kMessageRequestSettings = 87;
constexpr uint32_t kFirstPlayerGuid = 1000;

}  // namespace

Tavik_ClientEntity_LookAtTrigger::Tavik_ClientEntity_LookAtTrigger(uint32_t guid) : Tavik_Entity_Client(guid) {
    m_usClassification = kClassification;
    AddToUpdateableList();
    RequestSettings();
}

Tavik_ClientEntity_LookAtTrigger::~Tavik_ClientEntity_LookAtTrigger() { RemoveFromUpdateableList(); }

Tavik_ClientEntity_LookAtTrigger* Tavik_ClientEntity_LookAtTrigger::Create(uint32_t guid) {
    return new (std::nothrow) Tavik_ClientEntity_LookAtTrigger(guid);
}

void Tavik_ClientEntity_LookAtTrigger::RequestSettings() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageRequestSettings, 0, kClassification, nullptr);
    // A request that could not be created needs no handling: m_bReady is still false, so Update
    // asks again when the timer runs out.
    if (message != nullptr) {
        Send(message, GetGuid());
    }
}

bool Tavik_ClientEntity_LookAtTrigger::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case Tavik_Msg_LookAtSettings::kMessageID: {
            Tavik_Msg_LookAtSettings settings;
            if (!Tavik_PhysicalObjectMessages::ReadPayload(message, settings)) {
                // m_bReady is left as it was, so a short first record keeps the requests going.
                return true;
            }
            m_bActive = settings.m_ucActive != 0;
            m_xSettings.m_fMaxDistance = settings.m_fMaxDistance;
            m_xSettings.m_fMinDistance = settings.m_fMinDistance;
            m_xSettings.m_bScreenTest = settings.m_ucScreenTest != 0;
            m_xSettings.m_fLowerBound = settings.m_fLowerBound;
            m_xSettings.m_fUpperBound = settings.m_fUpperBound;
            m_xSettings.m_bLineOfSight = settings.m_ucLineOfSight != 0;
            m_xSettings.m_bInvert = settings.m_ucInvert != 0;
            m_xSettings.m_fFacingLimit = settings.m_fFacingLimit;
            m_xSettings.m_bFieldOfView = settings.m_ucFieldOfView != 0;
            m_xSettings.m_xPoint = settings.m_xPoint;
            m_xSettings.m_xNormal = settings.m_xNormal;
            m_iCameraSelector = settings.m_iCameraSelector;
            // The mask leaves 31 bits, so dividing by 2^31 gives a fraction from 0 to 1 of the
            // poll interval: a step of 1073741824 gives 0.1 s. Triggers that get their settings in
            // the same frame therefore do not all poll together later.
            const uint32_t step = Tavik_Random::s_xSeededGenerator.Step() & 0x7FFFFFFFu;
            m_fPollTimer = kPollInterval * static_cast<float>(step) / 2147483648.0f;
            m_bReady = true;
            return true;
        }
        case Tavik_Msg_LookAtActive::kMessageID: {
            Tavik_Msg_LookAtActive update;
            if (Tavik_PhysicalObjectMessages::ReadPayload(message, update)) {
                // Only the flag changes. The count and the timer are kept, so the first poll after
                // a pause compares with the count from before it.
                m_bActive = update.m_ucActive != 0;
            }
            return true;
        }
        default:
            return Tavik_Entity_Client::HandleMessage(message);
    }
}

void Tavik_ClientEntity_LookAtTrigger::Update() {
    const float step = Tavik_Timers::s_fGameTime;
    if (!m_bReady) {
        // The settings were lost on the way: ask again.
        m_fPollTimer -= step;
        if (m_fPollTimer <= 0.0f) {
            m_fPollTimer = kRequestInterval;
            RequestSettings();
        }
        return;
    }
    if (!m_bActive || m_iCameraSelector == kNoCameras) {
        return;
    }
    m_fPollTimer -= step;
    if (m_fPollTimer > 0.0f) {
        return;
    }
    // The timer restarts from the full interval instead of carrying the overshoot, so a 0.5 s
    // frame causes one poll and not several.
    m_fPollTimer = kPollInterval;
    // Must be read before CountCameras, which starts m_iCount again from zero.
    const int32_t previous = m_iCount;
    CountCameras();
    if (m_iCount != previous) {
        Tavik_Msg_LookAtCount count;
        count.m_iPrevious = previous;
        count.m_iCount = m_iCount;
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(Tavik_Msg_LookAtCount::kMessageID, Tavik_Msg_LookAtCount::kDataSize, 0, nullptr);
        if (message == nullptr) {
            return;
        }
        Tavik_DataWriter writer(message->m_pData, message->m_uSize);
        if (!count.Write(writer)) {
            // The message has not been sent, so it must be destroyed here or it would leak.
            Tavik_Network::DestroyMessage(message);
            return;
        }
        Send(message, GetGuid());
    }
}

void Tavik_ClientEntity_LookAtTrigger::CountCameras() {
    m_iCount = 0;
    // The clamp keeps each index given to SetCurrentCamera below kNumCameras.
    int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
    if (cameras > static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        cameras = static_cast<int32_t>(Tavik_Camera::kNumCameras);
    }
    const uint32_t previousCamera = Tavik_Camera::s_uCameraIndex;
    int32_t index = 0;
    // Camera i is paired with the i-th player in the list. The index also advances for players the
    // selector skips, otherwise later players would be tested with someone else's camera.
    for (Tavik_Hashed_List_It<Tavik_Entity_Player> it(Tavik_Entity_Player::s_xList, false); !it.Done() && index < cameras;
         it.Next(false), ++index) {
        // A selector of 2 matches only the player with GUID 1002. kNoCameras does not get this
        // far, because Update returns before counting.
        if (m_iCameraSelector != kAllCameras &&
            it.GetCurrent()->GetGuid() != static_cast<uint32_t>(m_iCameraSelector) + kFirstPlayerGuid) {
            continue;
        }
        // s_pxCurrentCamera follows this call, so the camera must be selected before it is read.
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(index));
        const Tavik_CameraData& camera = *Tavik_Camera::s_pxCurrentCamera;
        if (Tavik_LookAt_IsViewerCounted(m_xSettings, camera.m_xPosition, camera.m_xOrientation, true)) {
            ++m_iCount;
        }
    }
    // The current camera is shared state, so the earlier choice is restored; an index out of range
    // is not passed back.
    if (previousCamera < Tavik_Camera::kNumCameras) {
        Tavik_Camera::SetCurrentCamera(previousCamera);
    }
}
