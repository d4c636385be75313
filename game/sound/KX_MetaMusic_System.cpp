/*
 * Lets a zone the level enabled take the music over while NPCs attack. Update finds the camera's
 * zone and triggers or releases it; on a takeover it saves the engine's music state in the three
 * stored values, and on release it puts them back. In between, HandleMessage folds the level's own
 * music requests into the saved copy instead of letting them play. s_bRestoreRequired tells
 * whether that copy still counts. The chunk functions write this shared state and each zone's part
 * into one buffer.
 */
#include "game/sound/KX_MetaMusic_System.h"

#include <bit>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Msg_Music.h"
#include "game/ai/KX_AI_System.h"

using MM = Tavik_MetaMusic_System;

uint32_t (*KX_MetaMusic_System::s_pfnGetNumAttackingNPCs)() = &KX_AI_System::GetNumAttackingNPCs;
uint32_t KX_MetaMusic_System::s_uCurrentZoneID = 0;
bool KX_MetaMusic_System::s_bZoneIsTriggered = false;
bool KX_MetaMusic_System::s_bRestoreRequired = false;
uint32_t KX_MetaMusic_System::s_uStoredLastTrackID = 0;
uint32_t KX_MetaMusic_System::s_uStoredTrackID = 0;
int32_t KX_MetaMusic_System::s_eStoredState = -1;

// ---- One zone -----------------------------------------------------------------------------------------------------

bool KX_MetaMusic_Zone::ShouldBeTriggered(int32_t iNPCs) const {
    const Tavik_MetaMusic_Zone::TriggerLevel& xLevel = m_rxZone.m_axLevels[0];
    if (!m_rxZone.m_bProjectTriggered) {
        return iNPCs >= xLevel.m_iThreshold;
    }
    // Once triggered, the threshold no longer counts: one attacker keeps the zone on, and with
    // none it lasts until the hold time is over. With a threshold of 3, a hold of 10 and a trigger
    // at time 100, two attackers keep it on at 115; with none it is still on at 109 (10 > 9) but
    // not at 110.
    return iNPCs >= 1 || xLevel.m_fHoldTime > Tavik_Timers::s_fLocalScaledTime - m_rxZone.m_fProjectTriggerTime;
}

void KX_MetaMusic_Zone::Trigger() const {
    m_rxZone.m_bProjectTriggered = true;
    // The hold runs from this moment, not from the last attack: Update does not trigger again
    // while the same zone stays triggered.
    m_rxZone.m_fProjectTriggerTime = Tavik_Timers::s_fLocalScaledTime;
    const Tavik_MetaMusic_Zone::TriggerLevel& xLevel = m_rxZone.m_axLevels[0];
    const uint32_t uFlags = xLevel.m_uActionFlags;
    // Play wins over restart when both bits are set, and track 0 turns play into a stop. The mood
    // is chosen separately, after the track, and the first matching bit wins: flags 0x0D play the
    // track and then change to state 7, ignoring 0x08.
    if ((uFlags & ACTION_PLAY_TRACK) != 0) {
        if (xLevel.m_uTrackID == 0) {
            MM::StopTrack(true);
        } else {
            MM::PlayTrack(xLevel.m_uTrackID, true);
        }
    } else if ((uFlags & ACTION_RESTART_LAST) != 0) {
        MM::RestartLastTrack();
    }
    if ((uFlags & ACTION_MOOD_4) != 0) {
        MM::ChangeState(4);
    } else if ((uFlags & ACTION_MOOD_7) != 0) {
        MM::ChangeState(7);
    } else if ((uFlags & ACTION_MOOD_10) != 0) {
        MM::ChangeState(10);
    }
}

void KX_MetaMusic_Zone::UnTrigger() const {
    m_rxZone.m_bProjectTriggered = false;
    m_rxZone.m_fProjectTriggerTime = 0.0f;
}

void KX_MetaMusic_Zone::FillInInGameChunkBuffer(uint8_t*& pCursor) const {
    Tavik_DataWriter xWriter(pCursor, IN_GAME_BUFFER_SIZE);
    const uint32_t uFlags = (m_rxZone.m_bHeldByProject ? 0x80000000u : 0u) |
                            (m_rxZone.m_bProjectTriggered ? 0x40000000u : 0u);
    // Three 4-byte words: a constant 1, the trigger time and the flags. An enabled and triggered
    // zone writes 0xC0000000 as its flags.
    xWriter << uint32_t(1) << m_rxZone.m_fProjectTriggerTime << uFlags;
    // Moves the caller's pointer, so the next zone's record follows directly.
    pCursor += IN_GAME_BUFFER_SIZE;
}

// ---- The game's zone rules ------------------------------------------------------------------------------------------

void KX_MetaMusic_System::Initialise() {
    s_uCurrentZoneID = 0;
    s_bZoneIsTriggered = false;
    s_bRestoreRequired = false;
    s_uStoredLastTrackID = 0;
    s_uStoredTrackID = 0;
    s_eStoredState = -1;
}

void KX_MetaMusic_System::Update() {
    Tavik_MetaMusic_ZoneController* pxController = MM::s_xHandler.GetZoneController();
    // Returns without releasing anything: a takeover in progress stays as it is until there is a
    // controller and a camera again.
    if (pxController == nullptr || Tavik_Camera::s_pxCurrentCamera == nullptr) {
        return;
    }
    Tavik_MetaMusic_Zone* pxZone = static_cast<Tavik_MetaMusic_Zone*>(
        pxController->GetZoneFromPosition(Tavik_Camera::s_pxCurrentCamera->m_xPosition));
    // Only the zones the level enabled follow the game's rules.
    if (pxZone == nullptr || (pxZone->GetFlags() & Tavik_Zone::FLAG_DEFAULT_ZONE) != 0 || !pxZone->m_bHeldByProject) {
        // Leaving for no zone, the default zone or one not enabled ends the takeover at once,
        // whatever hold time is left. The old zone is looked up by its ID because pxZone may be
        // null or another zone by now.
        if (s_bZoneIsTriggered) {
            s_bZoneIsTriggered = false;
            if (s_bRestoreRequired) {
                s_bRestoreRequired = false;
                MM::RestoreSystemState(s_uStoredLastTrackID, s_uStoredTrackID, s_eStoredState);
            }
            if (s_uCurrentZoneID != 0) {
                if (Tavik_MetaMusic_Zone* pxOld = pxController->GetMusicZoneByID(s_uCurrentZoneID)) {
                    KX_MetaMusic_Zone(*pxOld).UnTrigger();
                }
            }
        }
        s_uCurrentZoneID = 0;
        return;
    }
    const KX_MetaMusic_Zone xZone(*pxZone);
    const bool bShould = xZone.ShouldBeTriggered(static_cast<int32_t>(s_pfnGetNumAttackingNPCs()));
    // True for a fresh takeover and also for a move into a different enabled zone during one, so
    // the new zone's track and mood replace the old one's.
    if (bShould && !(s_bZoneIsTriggered && s_uCurrentZoneID == pxZone->GetID())) {
        if (!s_bZoneIsTriggered) {
            s_bZoneIsTriggered = true;
            s_bRestoreRequired = true;
            // Must come before Trigger, or the zone's own track would be saved as the music to
            // return to.
            MM::CalculateFinalDummyState(s_uStoredLastTrackID, s_uStoredTrackID, s_eStoredState);
        } else if (!s_bRestoreRequired) {
            // An override request ended the earlier claim to restore, so the present music is the
            // level's and is saved afresh. While a restore is still pending the older copy stays,
            // because the engine is then playing a zone's music.
            s_bRestoreRequired = true;
            MM::CalculateFinalDummyState(s_uStoredLastTrackID, s_uStoredTrackID, s_eStoredState);
        }
        Tavik_Report("Music zone %u triggers\n", pxZone->GetID());
        xZone.Trigger();
    } else if (!bShould && s_bZoneIsTriggered) {
        s_bZoneIsTriggered = false;
        if (s_bRestoreRequired) {
            s_bRestoreRequired = false;
            MM::RestoreSystemState(s_uStoredLastTrackID, s_uStoredTrackID, s_eStoredState);
        }
        xZone.UnTrigger();
    }
    // Set last: the test above needs the zone of the previous Update.
    s_uCurrentZoneID = pxZone->GetID();
}

bool KX_MetaMusic_System::HandleMessage(const Tavik_Message* pxMessage) {
    if (pxMessage == nullptr) {
        return false;
    }
    if (pxMessage->m_usID == MSG_ENABLE_ZONE || pxMessage->m_usID == MSG_DISABLE_ZONE) {
        Tavik_Msg_MusicZone xZone;
        Tavik_MetaMusic_ZoneController* pxController = MM::s_xHandler.GetZoneController();
        if (Tavik_Msg_MusicZone::ReadFrom(pxMessage, xZone) && pxController != nullptr) {
            if (Tavik_MetaMusic_Zone* pxZone = pxController->GetMusicZoneByID(xZone.m_uZoneID)) {
                // Disabling only clears the flag; the next Update with the camera in that zone
                // notices it and gives the music back.
                pxZone->m_bHeldByProject = pxMessage->m_usID == MSG_ENABLE_ZONE;
            }
        }
        // Consumed even when the data is short or the zone is unknown.
        return true;
    }
    // With no takeover there is no saved copy to maintain, so the engine gets the request.
    if (!s_bZoneIsTriggered) {
        return false;
    }
    uint8_t uOverride = 0;
    switch (pxMessage->m_usID) {
        case Tavik_Msg_MetaMusicPlay::kMessageID: {
            Tavik_Msg_MetaMusicPlay xPlay;
            if (!Tavik_Msg_MetaMusicPlay::ReadFrom(pxMessage, xPlay)) {
                return true;  // short data: no request
            }
            uOverride = xPlay.m_uOverride;
            break;
        }
        case Tavik_Msg_MetaMusicState::kMessageID: {
            Tavik_Msg_MetaMusicState xState;
            if (!Tavik_Msg_MetaMusicState::ReadFrom(pxMessage, xState)) {
                return true;
            }
            uOverride = xState.m_uOverride;
            break;
        }
        case Tavik_Msg_MetaMusicRestart::kMessageID: {
            Tavik_Msg_MetaMusicRestart xRestart;
            if (!Tavik_Msg_MetaMusicRestart::ReadFrom(pxMessage, xRestart)) {
                return true;
            }
            uOverride = xRestart.m_uOverride;
            break;
        }
        default:
            // Zone switches (31, 32) always reach the engine's zones.
            return false;
    }
    if (uOverride != 0) {
        // An override goes on to the engine and outlasts the takeover: with this flag down, the
        // later release restores nothing.
        s_bRestoreRequired = false;
        return false;
    }
    // Other requests are held back from the engine and change only the saved copy, which is what
    // the release will restore.
    MM::UpdateDummyState(s_uStoredLastTrackID, s_uStoredTrackID, s_eStoredState, pxMessage);
    return true;
}

// ---- The checkpoint buffer ------------------------------------------------------------------------------------------

uint32_t KX_MetaMusic_System::GetChunkBufferSize() {
    const Tavik_MetaMusic_ZoneController* pxController = MM::s_xHandler.GetZoneController();
    const uint32_t uZones = pxController != nullptr ? static_cast<uint32_t>(pxController->GetNumZones()) : 0u;
    // Three zones need 28 + 12 * 3 = 64 bytes; without a controller only the header remains.
    return BUFFER_HEADER_SIZE + KX_MetaMusic_Zone::IN_GAME_BUFFER_SIZE * uZones;
}

void KX_MetaMusic_System::FillInChunkBuffer(uint8_t* buffer) {
    const Tavik_MetaMusic_ZoneController* pxController = MM::s_xHandler.GetZoneController();
    const int32_t iZones = pxController != nullptr ? pxController->GetNumZones() : 0;
    Tavik_DataWriter xWriter(buffer, BUFFER_HEADER_SIZE);
    const uint32_t uFlags = (s_bZoneIsTriggered ? 0x80000000u : 0u) | (s_bRestoreRequired ? 0x40000000u : 0u);
    // Seven 4-byte words fill the 28-byte header; the last is the number of zone records that
    // follow.
    xWriter << BUFFER_VERSION << s_uCurrentZoneID << uFlags << s_uStoredLastTrackID << s_uStoredTrackID
            << s_eStoredState << static_cast<uint32_t>(iZones);
    uint8_t* pCursor = buffer + BUFFER_HEADER_SIZE;
    // The zone count must be the one GetChunkBufferSize saw: each further zone would write 12
    // bytes past the buffer.
    for (int32_t i = 0; i < iZones; ++i) {
        KX_MetaMusic_Zone(*pxController->GetMusicZone(i)).FillInInGameChunkBuffer(pCursor);
    }
}

void KX_MetaMusic_System::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& /*cursor*/) {}
