/*
 * Ties a named cutscene to an entity of the level: it starts, stops and resumes the cutscene,
 * keeps its condition mask and saves its state. The cutscene is looked up by the hash of its name
 * at each use, so a missing one is tolerated. A server cutscene is driven directly, and any other
 * through messages to the client twin. The playing flag and elapsed time are the controller's own
 * record and can lag behind, so UpdatePlayingFlag brings them up to date before a start or a save.
 * A restored playing flag becomes a pending resume, which the next Update carries out.
 */
#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_Event.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Msg_CutsceneController.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Strings = Tavik_Cutscene_ChunkStrings;

namespace {

constexpr uint32_t kRouteClientTwin = 2;

// Turns NaN, infinities and negative times into 0, so -2.5 gives 0 and 2.5 stays. Both saved times
// and times from messages pass through here.
float SafeTime(float time) { return std::isfinite(time) && time > 0.0f ? time : 0.0f; }

}  // namespace

// Reads the record in the order the two write methods use, with fields added by version. The first
// failed read skips those after it, and the stream is marked in error at the end.
Tavik_ServerEntity_CutsceneController::Tavik_ServerEntity_CutsceneController(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
    uint32_t version = 0;
    bool read = Tavik_ReadChunkU32(data, version, Strings::kBounds);
    // The base entity's data sits between the version and the name, and only from version 7 on;
    // reading it from an older record would consume the name.
    if (read && version >= 7) {
        read = Tavik_Entity_Server::ReadFromChunkStream(data);
    }
    read = read && Strings::Read(data, m_xCutsceneName);
    if (read && version >= 1) {
        read = Tavik_ReadChunkU32(data, m_uFlags, Strings::kBounds);
        // Of a version 1 flags word only the start check counts, and from version 2 only the
        // disabled-by-game bit is dropped. Version 0 has no flags and gets the start check alone.
        if (version == 1) {
            m_uFlags &= kFlagStartCheck;
        } else if (version == 2) {
            m_uFlags &= ~kFlagDisabledByGame;
        }
    } else {
        m_uFlags = kFlagStartCheck;
    }
    if (read && version >= 4) {
        float elapsed = 0.0f;
        read = Tavik_ReadChunkFloat(data, elapsed, Strings::kBounds);
        m_fElapsedTime = SafeTime(elapsed);
    }
    if (read && version >= 5) {
        uint32_t mask = 0;
        read = Tavik_ReadChunkU32(data, mask, Strings::kBounds);
        // Records before version 6 carry the word but never used it.
        m_uConditionMask = version >= 6 ? mask : 0xFFFFFFFFu;
    }
    if (!read) {
        data.SetError();
    }
    if (Tavik_Cutscene* const cutscene = FindCutscene()) {
        cutscene->SetConditionMask(m_uConditionMask);
        if ((cutscene->GetFlags() & Tavik_Cutscene::kFlagSendAllMessages) != 0) {
            m_uFlags |= kFlagSendAllMessages;
        }
    }
    // The pending bit is derived from the playing bit and never taken from the record. The restart
    // waits for Update.
    m_uFlags &= ~(kFlagResumePending | kFlagReserved);
    if ((m_uFlags & kFlagPlaying) != 0) {
        m_uFlags |= kFlagResumePending;
    }
}

Tavik_ServerEntity_CutsceneController::~Tavik_ServerEntity_CutsceneController() {
    if ((m_uFlags & kFlagPlaying) != 0) {
        Tavik_Cutscene* const cutscene = FindCutscene();
        // Only a server cutscene that is really running is finished; the playing flag alone may be
        // stale or stand for a resume that has not happened yet.
        if (cutscene != nullptr && cutscene->IsServerCutscene() && cutscene->IsPlaying()) {
            cutscene->Finish();
        }
    }
}

Tavik_Cutscene* Tavik_ServerEntity_CutsceneController::FindCutscene() const {
    return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(m_xCutsceneName.GetTextOrEmpty()));
}

Tavik_ServerEntity_CutsceneController* Tavik_ServerEntity_CutsceneController::FindByCutsceneName(
    const char* cutsceneName) {
    // A null name searches for the empty name. The comparison ignores case and the first match in
    // the list wins.
    const char* const wanted = cutsceneName != nullptr ? cutsceneName : "";
    for (Tavik_Hashed_List_ConstIt<Tavik_Entity_Server> it(Tavik_Entity_Server::s_xList.GetHashed()); !it.Done();
         it.Next()) {
        Tavik_Entity_Server* const entity = it.GetCurrent();
        if (entity == nullptr || entity->GetClassification() != kClassification) {
            continue;
        }
        // The classification check above is what makes this static_cast valid.
        auto* const controller = static_cast<Tavik_ServerEntity_CutsceneController*>(entity);
        if (strcasecmp(controller->GetCutsceneName().GetTextOrEmpty(), wanted) == 0) {
            return controller;
        }
    }
    return nullptr;
}

void Tavik_ServerEntity_CutsceneController::SendToClient(uint16_t id, const void* payload, uint32_t size) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(id, size, kClassification, nullptr);
    if (message == nullptr) {
        return;
    }
    // A message without a payload, such as the stop, comes with a null pointer and size 0, so the
    // copy must be skipped.
    if (size > 0 && message->m_pData != nullptr) {
        std::memcpy(message->m_pData, payload, size);
    }
    message->m_uDestination = kRouteClientTwin;
    message->m_uSource = GetGuid();
    Tavik_Network::Send(message, true, true);
}

void Tavik_ServerEntity_CutsceneController::SendStart(uint16_t id, float startTime, uint32_t mask, bool flag) {
    Tavik_Msg_CutsceneControllerStart start;
    start.m_uCutsceneHash = Tavik_GetHashID(m_xCutsceneName.GetTextOrEmpty());
    start.m_fStartTime = startTime;
    start.m_uConditionMask = mask;
    start.m_ucFlags = flag ? 1 : 0;
    uint8_t bytes[Tavik_Msg_CutsceneControllerStart::kDataSize] = {};
    Tavik_DataWriter writer(bytes, sizeof(bytes));
    if (start.Write(writer)) {
        SendToClient(id, bytes, sizeof(bytes));
    }
}

void Tavik_ServerEntity_CutsceneController::Activate(bool automaticStart, float startTime) {
    startTime = SafeTime(startTime);
    Tavik_Cutscene* const cutscene = FindCutscene();
    // Returns with the flags untouched, so a saved playing bit survives a disabled controller or a
    // missing cutscene.
    if ((m_uFlags & kFlagDisabled) != 0 || cutscene == nullptr) {
        return;
    }
    // In this mode the messages are sent at once and nothing is played, so the playing flag and
    // the elapsed time do not change.
    if ((m_uFlags & kFlagSendAllMessages) != 0) {
        cutscene->SetConditionMask(m_uConditionMask);
        cutscene->SendAllMessages();
    } else {
        if (cutscene->IsServerCutscene()) {
            // A cutscene already running is not restarted; the controller only takes over its
            // current time below.
            if (!cutscene->IsPlaying()) {
                cutscene->Initialise();
                // The mask is set after Initialise and before the advance, so the time skipped
                // over runs under this controller's conditions.
                cutscene->SetConditionMask(m_uConditionMask);
                if (startTime != 0.0f) {
                    cutscene->AdvanceToTime(startTime);
                }
            }
        } else {
            SendStart(Tavik_Msg_CutsceneControllerStart::kMessageStart, startTime, m_uConditionMask, automaticStart);
        }
        m_uFlags |= kFlagPlaying;
        m_fElapsedTime = cutscene->GetCurrentTime();
    }
    m_uFlags &= ~(kFlagResumePending | kFlagReserved);
}

// Enabling undoes only a disable made through this method. A controller whose record holds
// kFlagDisabled without kFlagDisabledByGame stays disabled when false is passed.
void Tavik_ServerEntity_CutsceneController::SetDisabled(bool disabled) {
    if (disabled) {
        m_uFlags |= kFlagDisabled | kFlagDisabledByGame;
    } else if ((m_uFlags & kFlagDisabledByGame) != 0) {
        m_uFlags &= ~(kFlagDisabled | kFlagDisabledByGame);
    }
}

void Tavik_ServerEntity_CutsceneController::UpdatePlayingFlag() {
    // While a resume is pending the cutscene has not been restarted, so it would look finished and
    // the saved state would be lost.
    if ((m_uFlags & kFlagPlaying) == 0 || (m_uFlags & kFlagResumePending) != 0) {
        return;
    }
    Tavik_Cutscene* const cutscene = FindCutscene();
    if (cutscene == nullptr) {
        return;
    }
    // Here the cutscene object itself is asked and its clock copied. Otherwise the controller
    // judges by its own elapsed time, which Update advances.
    if (cutscene->IsServerCutscene() || Tavik_Network::s_pfnProject_ClientMessageHandler != nullptr) {
        if (cutscene->IsPlaying()) {
            m_fElapsedTime = cutscene->GetCurrentTime();
        } else {
            m_uFlags &= ~kFlagPlaying;
        }
    } else if (!cutscene->WouldCutsceneBePlayingAtThisTime(m_fElapsedTime)) {
        m_uFlags &= ~kFlagPlaying;
    }
    if ((m_uFlags & kFlagPlaying) == 0) {
        m_fElapsedTime = 0.0f;
    }
}

void Tavik_ServerEntity_CutsceneController::Update() {
    // This runs before the resume below, so a cutscene saved at 12.0 resumes at 12.05 when the
    // frame takes 0.05.
    if ((m_uFlags & kFlagPlaying) != 0) {
        m_fElapsedTime += Tavik_Timers::s_fGameTime;
    }
    // The check is made once. If it starts the cutscene, Activate also clears a pending resume, so
    // the block below does not start it a second time.
    if ((m_uFlags & kFlagStartCheck) != 0) {
        m_uFlags &= ~kFlagStartCheck;
        Tavik_Cutscene* const cutscene = FindCutscene();
        if (cutscene != nullptr && (cutscene->GetFlags() & Tavik_Cutscene::kFlagInitialCutscene) != 0) {
            Activate(true, 0.0f);
        }
    }
    if ((m_uFlags & kFlagResumePending) != 0) {
        m_uFlags &= ~kFlagResumePending;
        // The playing bit stays: a disabled controller, or one whose cutscene is missing, starts nothing
        // here and must still save that its cutscene was playing.
        if ((m_uFlags & kFlagPlaying) != 0) {
            Activate(false, m_fElapsedTime);
        }
        m_uFlags &= ~kFlagReserved;
    }
}

bool Tavik_ServerEntity_CutsceneController::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    const bool disabled = (m_uFlags & kFlagDisabled) != 0;
    switch (message->m_usID) {
        case kMessageSetCondition:
        case kMessageClearCondition: {
            Tavik_Msg_CutsceneControllerCondition condition;
            if (!Tavik_MessageData::Read(*message, condition)) {
                return true;
            }
            // Condition 3 is bit 2: setting it turns mask 0 into 0x4, and clearing it turns
            // 0xFFFFFFFF into 0xFFFFFFFB. A number without a bit is ignored. Conditions are kept
            // even while the controller is disabled.
            const uint32_t bit = Tavik_Cutscene_Event::ConditionBit(static_cast<int32_t>(condition.m_uCondition));
            if (bit == 0) {
                return true;
            }
            if (message->m_usID == kMessageSetCondition) {
                m_uConditionMask |= bit;
            } else {
                m_uConditionMask &= ~bit;
            }
            Tavik_Cutscene* const cutscene = FindCutscene();
            if (cutscene != nullptr && cutscene->IsServerCutscene()) {
                cutscene->SetConditionMask(m_uConditionMask);
            } else {
                Tavik_Msg_CutsceneControllerMask mask;
                mask.m_uConditionMask = m_uConditionMask;
                uint8_t bytes[Tavik_Msg_CutsceneControllerMask::kDataSize] = {};
                Tavik_DataWriter writer(bytes, sizeof(bytes));
                if (mask.Write(writer)) {
                    SendToClient(Tavik_Msg_CutsceneControllerMask::kMessageID, bytes, sizeof(bytes));
                }
            }
            return true;
        }
        case kMessageProfile: {
            Tavik_Cutscene* const cutscene = FindCutscene();
            if (cutscene == nullptr) {
                return false;
            }
            // A server cutscene sends nothing here, yet the message counts as handled. The mask
            // sent is the cutscene's own, not the controller's.
            if (!cutscene->IsServerCutscene()) {
                SendStart(Tavik_Msg_CutsceneControllerStart::kMessageProfileStart, 0.0f, cutscene->GetConditionMask(),
                          (cutscene->GetFlags() & Tavik_Cutscene::kFlagInitialCutscene) != 0);
            }
            return true;
        }
        case kMessageStart:
        case kMessageStartAt: {
            if (disabled) {
                return true;
            }
            float startTime = 0.0f;
            if (message->m_usID == kMessageStartAt) {
                Tavik_Msg_CutsceneControllerStartAt startAt;
                if (!Tavik_MessageData::Read(*message, startAt)) {
                    return true;
                }
                startTime = startAt.m_fStartTime;
            }
            // A cutscene that has ended since the last check must first lose its playing flag, or
            // this start would be ignored. One still playing, or waiting to resume, is left alone.
            UpdatePlayingFlag();
            if ((m_uFlags & kFlagPlaying) == 0) {
                Activate(false, startTime);
            }
            return true;
        }
        case kMessageStop: {
            if (disabled) {
                return true;
            }
            Tavik_Cutscene* const cutscene = FindCutscene();
            if (cutscene != nullptr && cutscene->IsServerCutscene()) {
                cutscene->Finish();
            } else {
                SendToClient(kMessageStop, nullptr, 0);
            }
            m_uFlags &= ~kFlagPlaying;
            m_fElapsedTime = 0.0f;
            return true;
        }
        default:
            // The controller lives as long as its level: a stray destroy message from a script must not take
            // it, and its playing cutscene, away.
            return false;
    }
}

uint32_t Tavik_ServerEntity_CutsceneController::GetChunkBufferSize() {
    // The 4 is the version word and the 12 the flags, elapsed time and condition mask. It must
    // grow with any field added to FillInChunkBuffer.
    return Tavik_Entity_Server::GetChunkBufferSize() + 4 + Strings::Size(m_xCutsceneName) + 12;
}

bool Tavik_ServerEntity_CutsceneController::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Saving a stale playing bit would restart a finished cutscene on load.
    UpdatePlayingFlag();
    bool written = writer.WriteU32(kVersion) && Tavik_Entity_Server::FillInChunkBuffer(writer);
    if (m_xCutsceneName.IsNull()) {
        written = written && writer.WriteU32(Strings::kNullMarker);
    } else {
        const uint32_t size = Strings::Size(m_xCutsceneName);
        for (uint32_t index = 0; index < size; ++index) {
            // Bytes past the end of the text are written as zeros until the size from
            // Strings::Size is filled.
            const uint8_t byte =
                index < m_xCutsceneName.GetLength() ? static_cast<uint8_t>(m_xCutsceneName.GetText()[index]) : 0;
            written = written && writer.WriteU8(byte);
        }
    }
    return written && writer.WriteU32(m_uFlags) && writer.WriteFloat(m_fElapsedTime) && writer.WriteU32(m_uConditionMask);
}

bool Tavik_ServerEntity_CutsceneController::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    // The cast lets a const save refresh the flag and elapsed time first. The fields then follow
    // the same order as in FillInChunkBuffer and the constructor, so all three must change
    // together.
    const_cast<Tavik_ServerEntity_CutsceneController*>(this)->UpdatePlayingFlag();
    return stream.WriteU32(kVersion) && Tavik_Entity_Server::WriteToChunkStream(stream) &&
           stream.WriteString(m_xCutsceneName) && stream.WriteU32(m_uFlags) && stream.WriteFloat(m_fElapsedTime) &&
           stream.WriteU32(m_uConditionMask);
}
