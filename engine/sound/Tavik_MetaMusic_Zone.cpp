/*
 * Decides whether a zone counts as entered, which of its two trigger levels applies, and what that
 * level asks of the adaptive music. Levels are numbered from 1, with 0 for none, so level n sits
 * at index n - 1. GetTriggerLevel and Trigger are const and keep no record of the level reached;
 * the caller holds the current level and its timer.
 */
#include "engine/sound/Tavik_MetaMusic_Zone.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_MetaMusic_System.h"

using MM = Tavik_MetaMusic_System;

bool Tavik_MetaMusic_Zone::Contains(const Tavik_Vector_3& xPoint) const {
    return m_uActiveFlags != 0 && Tavik_Zone::Contains(xPoint);
}

bool Tavik_MetaMusic_Zone::ReadFromChunkStream(Tavik_Chunk_Stream& xStream) {
    if (!Tavik_Zone::ReadFromChunkStream(xStream)) {
        return false;
    }
    int32_t iDropped = 0;
    // The first word must be read to keep the later fields aligned; its value is not kept.
    xStream >> iDropped >> m_uActiveFlags;
    for (TriggerLevel& xLevel : m_axLevels) {
        xStream >> xLevel.m_iThreshold >> xLevel.m_fHoldTime >> xLevel.m_uActionFlags >> xLevel.m_uTrackID;
    }
    return !xStream.IsInError();
}

int32_t Tavik_MetaMusic_Zone::GetTriggerLevel(int32_t iNPCs, int32_t iCurrentLevel, float fTimer) const {
    // Level 2 is tried first, so it wins when both qualify. With thresholds 2 and 5 and a level 2
    // hold time of 4, three NPCs at current level 2 stay at 2 while the timer is 1.5, then drop to
    // 1 once it reaches 4.
    for (int32_t iLevel = 2; iLevel >= 1; --iLevel) {
        const TriggerLevel& xLevel = m_axLevels[iLevel - 1];
        if ((xLevel.m_uActionFlags & ACTION_ANY) == 0) {
            continue;
        }
        // A hold time that is negative or not a number holds nothing, so a zone leaving level 2 falls
        // past a level 1 with such a time as it does past one whose time is 0.
        if (iNPCs >= xLevel.m_iThreshold || (iCurrentLevel == iLevel && fTimer < xLevel.m_fHoldTime) ||
            (iCurrentLevel > iLevel && xLevel.m_fHoldTime > 0.0f)) {
            return iLevel;
        }
    }
    return 0;
}

void Tavik_MetaMusic_Zone::Trigger(int32_t iLevel) const {
    if (iLevel < 1 || iLevel > 2) {
        return;
    }
    const TriggerLevel& xLevel = m_axLevels[iLevel - 1];
    // Playing a track takes precedence over restarting the last one, and track 0 means stop.
    if ((xLevel.m_uActionFlags & ACTION_PLAY_TRACK) != 0) {
        if (xLevel.m_uTrackID == 0) {
            MM::StopTrack(true);
        } else {
            MM::PlayTrack(xLevel.m_uTrackID, true);
        }
    } else if ((xLevel.m_uActionFlags & ACTION_RESTART_LAST) != 0) {
        MM::RestartLastTrack();
    }
    // One mood at most is applied, the lowest numbered winning.
    if ((xLevel.m_uActionFlags & ACTION_MOOD_4) != 0) {
        MM::ChangeState(4);
    } else if ((xLevel.m_uActionFlags & ACTION_MOOD_7) != 0) {
        MM::ChangeState(7);
    } else if ((xLevel.m_uActionFlags & ACTION_MOOD_10) != 0) {
        MM::ChangeState(10);
    }
}

void Tavik_MetaMusic_Zone::SetActive(bool bActive) {
    m_uActiveFlags = bActive ? (m_uActiveFlags | ACTIVE_BIT) : (m_uActiveFlags & ~ACTIVE_BIT);
}

bool Tavik_MetaMusic_Zone::ReadInGameDataFromChunkStream(Tavik_Chunk_Stream& xStream) {
    int32_t iDropped = 0;
    uint32_t uFlags = 0;
    xStream >> iDropped >> uFlags;
    // Checked before the member is assigned, so a failed read leaves the zone's flags as they
    // were.
    if (xStream.IsInError()) {
        return false;
    }
    m_uActiveFlags = uFlags;
    return true;
}

bool Tavik_MetaMusic_Zone::WriteInGameDataToChunkStream(Tavik_Chunk_Stream& xStream) const {
    xStream << int32_t(0) << m_uActiveFlags;
    return !xStream.IsInError();
}

bool Tavik_MetaMusic_ZoneController::ReadFromChunkStream(Tavik_Chunk_Stream& xStream) {
    if (!ReadZones(xStream)) {
        return false;
    }
    int32_t iDropped = 0;
    return xStream.ReadS32(iDropped);
}

Tavik_Zone* Tavik_MetaMusic_ZoneController::AllocateZone(bool bFromData) {
    return new (std::nothrow) Tavik_MetaMusic_Zone(bFromData);
}
