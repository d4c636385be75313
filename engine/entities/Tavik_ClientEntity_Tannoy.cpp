/*
 * Plays a list of announcements through a state machine that Update steps once per call. READY
 * starts the current line through PlayCurrent, PLAYING waits for the dialogue handle to become -1,
 * and GAP and REPEAT_PAUSE count the shared timer down before going back to READY. EndOfList
 * rewinds the index and picks a repeat pause or IDLE, while HandleMessage can start or stop the
 * run from outside. A flag in the settings records that this tannoy is holding the music paused,
 * so that it gives back only its own pause.
 */
#include "engine/entities/Tavik_ClientEntity_Tannoy.h"

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "engine/sound/Tavik_Sound_System.h"

Tavik_Hashed_List<Tavik_ClientEntity_Tannoy> Tavik_ClientEntity_Tannoy::s_xList(4);

// PlayCurrent calls through this pointer without a null check, so a replacement must be a real
// function.
bool (*Tavik_ClientEntity_Tannoy::s_pfnProject_ShouldReattemptPlaying)(uint32_t, uint32_t) =
    &Tavik_ClientEntity_Tannoy::Project_ShouldReattemptPlaying;

Tavik_ClientEntity_Tannoy::Tavik_ClientEntity_Tannoy(uint32_t guid) : Tavik_Entity_Client(guid) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
    AddToUpdateableList();
}

Tavik_ClientEntity_Tannoy::~Tavik_ClientEntity_Tannoy() {
    Tavik_Sound_DialogueController::DestroyDialogue(m_iHandle);
    // A tannoy destroyed in the middle of a run would otherwise leave the music paused.
    ReleaseMusic();
    RemoveFromUpdateableList();
    s_xList.Remove(this);
}

bool Tavik_ClientEntity_Tannoy::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data) {
    if (!m_xSettings.Read(data, nullptr)) {
        data.SetError();
        return false;
    }
    // EndOfList tests this flag to decide whether a repeating list still reports each end.
    if (m_xSettings.m_usFinishedSet != Tavik_Entity_Server::kNoMessageSet) {
        m_xSettings.m_uFlags |= Tavik_TannoySettings::kFlagHasFinishedSet;
    }
    if ((m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagActive) != 0) {
        m_iState = STATE_REPEAT_PAUSE;
        // With a timer of 0 the first Update only moves the state to READY, and the second one
        // starts the announcement.
        m_fTimer = (m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagRepeat) != 0 ? RepeatPause() : 0.0f;
    }
    return true;
}

// Scales one random draw to the pause range: with a minimum of 5, a maximum of 15 and a draw of
// 0.25, the pause is 7.5.
float Tavik_ClientEntity_Tannoy::RepeatPause() const {
    return m_xSettings.m_fPauseMin +
           (m_xSettings.m_fPauseMax - m_xSettings.m_fPauseMin) * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
}

// Clearing the flag before the Unpause makes further calls do nothing, so each Pause made by
// PlayCurrent is matched by one Unpause, whichever of the stop, end or destruction paths comes
// first.
void Tavik_ClientEntity_Tannoy::ReleaseMusic() {
    if ((m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagPausedMusic) != 0) {
        m_xSettings.m_uFlags &= ~Tavik_TannoySettings::kFlagPausedMusic;
        Tavik_MetaMusic_System::Unpause();
    }
}

bool Tavik_ClientEntity_Tannoy::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case 3:
            // Nothing to play without a list (a tannoy of no announcements never reads one).
            if (m_xSettings.m_pxAnnouncements != nullptr && m_xSettings.m_iCount > 0) {
                // Index and timer are left alone. During a gap the rest of the gap is still waited
                // out; during an announcement the timer has already run out, so the next Update
                // starts that same announcement again.
                m_iState = STATE_READY;
                m_xSettings.m_uFlags |= Tavik_TannoySettings::kFlagActive;
            }
            return true;
        case 4:
            // Stopping does not go through EndOfList, so no finished message is sent. The index
            // returns to 0, and a later start begins with the first announcement.
            m_xSettings.m_uFlags &= ~Tavik_TannoySettings::kFlagActive;
            Tavik_Sound_DialogueController::DestroyDialogue(m_iHandle);
            ReleaseMusic();
            m_iState = STATE_IDLE;
            m_iIndex = 0;
            m_fTimer = 0.0f;
            return true;
        default:
            return Tavik_Entity_Client::HandleMessage(message);
    }
}

void Tavik_ClientEntity_Tannoy::Update() {
    Tavik_Entity_Client::Update();
    if (m_fTimer > 0.0f) {
        m_fTimer -= Tavik_Timers::GetGameTimeSlice();
    }
    switch (m_iState) {
        case STATE_IDLE:
            return;
        case STATE_READY:
            if (m_fTimer <= 0.0f) {
                PlayCurrent();
            }
            return;
        case STATE_PLAYING:
            Tavik_Sound_DialogueController::UpdateDialogueHandle(m_iHandle);
            // A handle of -1 after the refresh above is taken as the end of the announcement.
            if (m_iHandle == -1) {
                // The gap is read before the index moves on, because it belongs to the line that
                // just ended. With 3 announcements, index 0 becomes 1 and 1 becomes 2, each
                // followed by a gap; 2 becomes 3, which equals the count, so the list ends and the
                // last gap is not used.
                const float gap = m_iIndex < m_xSettings.m_iCount ? m_xSettings.m_pxAnnouncements[m_iIndex].m_fGap : 0.0f;
                ++m_iIndex;
                if (m_iIndex < m_xSettings.m_iCount) {
                    m_iState = STATE_GAP;
                    m_fTimer = gap;
                } else {
                    EndOfList();
                }
            }
            return;
        case STATE_GAP:
        case STATE_REPEAT_PAUSE:
            if (m_fTimer <= 0.0f) {
                m_iState = STATE_READY;
            }
            return;
        default:
            ReleaseMusic();
            m_iState = STATE_IDLE;
            m_iIndex = 0;
            m_fTimer = 0.0f;
            return;
    }
}

// Has three outcomes: the line starts and the state becomes PLAYING; it is refused and kept for a
// retry; or it is refused and skipped. After either refusal the state stays READY, unless the skip
// ran off the end of the list.
void Tavik_ClientEntity_Tannoy::PlayCurrent() {
    // A start message can arrive while a line is playing, so the old dialogue is ended before its
    // handle is overwritten.
    Tavik_Sound_DialogueController::DestroyDialogue(m_iHandle);
    // A list that was never read (no announcements) has nothing to play.
    if (m_xSettings.m_pxAnnouncements == nullptr || m_iIndex < 0 || m_iIndex >= m_xSettings.m_iCount) {
        EndOfList();
        return;
    }
    const Tavik_TannoySettings::SoundPauseFlags& announcement = m_xSettings.m_pxAnnouncements[m_iIndex];
    const bool positional = (m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagNotPositional) == 0;
    m_iHandle = Tavik_Sound_DialogueController::PlayTannoyDialogue(
        announcement.m_uSound, m_xSettings.m_fFirstDistance, m_xSettings.m_fSecondDistance, m_xSettings.m_fVolume,
        announcement.m_uFlags, positional ? &m_xSettings.m_xPosition : nullptr);
    if (m_iHandle != -1) {
        Tavik_Report("Tannoy %u plays announcement %d (sound %u)\n", GetGuid(), m_iIndex, announcement.m_uSound);
        // The flag stays set through the gaps, so the music is paused once, at the first line that
        // plays, and held until the run ends or is stopped.
        if ((m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagPauseMusic) != 0 &&
            (m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagPausedMusic) == 0) {
            m_xSettings.m_uFlags |= Tavik_TannoySettings::kFlagPausedMusic;
            Tavik_MetaMusic_System::Pause(true);
        }
        m_iState = STATE_PLAYING;
        return;
    }
    if (s_pfnProject_ShouldReattemptPlaying(announcement.m_uSound, announcement.m_uFlags)) {
        // Index and state do not change, so Update asks for the same announcement again once the
        // delay has passed.
        m_fTimer = kRetryDelay;
        return;
    }
    // The timer has already run out here, so the next Update tries the following announcement
    // without a gap.
    ++m_iIndex;
    if (m_iIndex >= m_xSettings.m_iCount) {
        EndOfList();
    }
}

void Tavik_ClientEntity_Tannoy::EndOfList() {
    ReleaseMusic();
    m_iIndex = 0;
    const bool repeats = (m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagRepeat) != 0;
    if (repeats) {
        m_iState = STATE_REPEAT_PAUSE;
        m_fTimer = RepeatPause();
    } else {
        m_iState = STATE_IDLE;
        m_fTimer = 0.0f;
    }
    // A list that does not repeat reports its end every time, while a repeating one does so only
    // when it has a finished set.
    if (repeats && (m_xSettings.m_uFlags & Tavik_TannoySettings::kFlagHasFinishedSet) == 0) {
        return;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_ServerEntity_Tannoy::kMessageListFinished, 0, 0, nullptr);
    // The new state is already in place, so if no message could be created the tannoy carries on
    // and only the report is lost.
    if (message != nullptr) {
        message->m_uDestination = GetGuid();
        message->m_uSource = GetGuid();
        Tavik_Network::Send(message, true, true);
    }
}

void Tavik_ClientEntity_Tannoy::LoadTannoySounds() {
    for (Tavik_Hashed_List_It<Tavik_ClientEntity_Tannoy> it(s_xList, false); !it.Done(); it.Next(false)) {
        const Tavik_TannoySettings& settings = it.GetCurrent()->m_xSettings;
        // The null test sits in the loop condition because a tannoy without announcements is still
        // in the list; it simply gives no iterations.
        for (int32_t index = 0; settings.m_pxAnnouncements != nullptr && index < settings.m_iCount; ++index) {
            const uint32_t sound = settings.m_pxAnnouncements[index].m_uSound;
            if (sound != 0 && Tavik_Sound_System::SoundIsLoaded(sound)) {
                Tavik_Sound_System::LoadReplaceableSound(sound);
            }
        }
    }
}
