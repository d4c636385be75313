/*
 * Plays a registered cutscene on the client in answer to controller messages. A start message
 * binds the entity to a cutscene by hash and sets m_bDriving; Update and Render then work only
 * while that flag is set. The pointer is borrowed from the registry, so code that uses it after
 * binding goes through Refresh first.
 */
#include "engine/cutscene/Tavik_ClientEntity_CutsceneController.h"

#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Msg_CutsceneController.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

Tavik_ClientEntity_CutsceneController::Tavik_ClientEntity_CutsceneController() {
    m_usClassification = kClassification;
    AddToUpdateableList();
}

Tavik_ClientEntity_CutsceneController::~Tavik_ClientEntity_CutsceneController() {
    // A hash of 0 means no start message has been read yet, so there is nothing to finish.
    if (m_uCutsceneHash != 0) {
        // Looked up again: the registry may have destroyed the cutscene since it was bound.
        Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(m_uCutsceneHash);
        if (cutscene != nullptr && cutscene->IsPlaying()) {
            cutscene->Finish();
        }
    }
    RemoveFromUpdateableList();
}

// The registry owns the cutscene and may destroy it at a level reset while this entity lives on, so the
// pointer is refreshed by hash before each use.
Tavik_Cutscene* Tavik_ClientEntity_CutsceneController::Refresh() {
    // The binding survives a failed lookup, so a cutscene registered again under the same hash is
    // found later, but driving stops until another start message.
    if (m_bBound) {
        m_pxCutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(m_uCutsceneHash);
        if (m_pxCutscene == nullptr) {
            m_bDriving = false;
        }
    }
    return m_pxCutscene;
}

bool Tavik_ClientEntity_CutsceneController::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case Tavik_Msg_CutsceneControllerStart::kMessageStart:
        case Tavik_Msg_CutsceneControllerStart::kMessageProfileStart: {
            Tavik_Msg_CutsceneControllerStart start;
            if (!Tavik_MessageData::Read(*message, start)) {
                return false;
            }
            // A binding whose cutscene is gone is dropped, so this message's hash is looked up
            // afresh. While the binding holds, the hash in the message is not consulted.
            if (m_bBound && Refresh() == nullptr) {
                m_bBound = false;
            }
            if (!m_bBound) {
                m_pxCutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(start.m_uCutsceneHash);
                m_uCutsceneHash = start.m_uCutsceneHash;
                if (m_pxCutscene == nullptr) {
                    return false;
                }
                m_bBound = true;
            }
            // A repeated start is accepted without restarting the cutscene or changing its mask.
            if (m_pxCutscene->IsPlaying()) {
                return true;
            }
            const bool profiling = message->m_usID == Tavik_Msg_CutsceneControllerStart::kMessageProfileStart;
            // Profiling runs from the beginning, whatever start time was sent.
            const float startTime = profiling ? 0.0f : start.m_fStartTime;
            m_pxCutscene->Initialise();
            // The mask and the profiling mode are set before AdvanceToTime, so the catch-up
            // already runs under them.
            m_pxCutscene->SetConditionMask(start.m_uConditionMask);
            m_pxCutscene->SetProfiling(profiling);
            m_bDriving = true;
            if (startTime != 0.0f) {
                m_pxCutscene->AdvanceToTime(startTime);
            }
            return true;
        }
        case kMessageStop:
            // A stop for a bound cutscene that has already ended still counts as handled; only a
            // missing cutscene gives false.
            if (!m_bBound || Refresh() == nullptr) {
                return false;
            }
            if (m_pxCutscene->IsPlaying()) {
                m_pxCutscene->Finish();
                m_bDriving = false;
            }
            return true;
        case kMessageIgnored:
            return true;
        case Tavik_Msg_CutsceneControllerMask::kMessageID: {
            Tavik_Msg_CutsceneControllerMask mask;
            // The message is claimed even when there is no cutscene to apply the mask to.
            if (m_bBound && Refresh() != nullptr && Tavik_MessageData::Read(*message, mask)) {
                m_pxCutscene->SetConditionMask(mask.m_uConditionMask);
            }
            return true;
        }
        default:
            // Any other id, a destroy message among them, is not the controller's: it changes nothing.
            return false;
    }
}

void Tavik_ClientEntity_CutsceneController::Update() {
    if (!m_bDriving || Refresh() == nullptr) {
        return;
    }
    if (m_pxCutscene->IsPlaying()) {
        m_pxCutscene->Update(-1.0f);
    }
    // Asked again because the Update above may have ended the cutscene; driving then stops in the
    // same frame.
    if (!m_pxCutscene->IsPlaying()) {
        m_bDriving = false;
    }
}

void Tavik_ClientEntity_CutsceneController::Render() {
    if (m_bDriving && Refresh() != nullptr && m_pxCutscene->IsPlaying()) {
        m_pxCutscene->Render();
    }
}
