#include "engine/sound/Tavik_Music_System.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/sound/Tavik_Msg_Music.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"

using SS = Tavik_Sound_System;

Tavik_Music_System::ActiveTrack Tavik_Music_System::s_axActiveTracks[NUM_TRACKS];
uint32_t Tavik_Music_System::s_uPrimaryTrack = 0;
const char* const Tavik_Music_System::s_aszFilenames[NUM_TRACKS] = {"", "theme_1.wav"};
const char* const Tavik_Music_System::s_szPath = "sounds\\music\\";
float Tavik_Music_System::s_fCurrentTrackVolumeBias = 1.0f;
float Tavik_Music_System::s_fMixerVolume = 1.0f;

namespace {

// Fade times and volumes from level data and messages: anything negative or not a number counts as 0,
// so no NaN reaches a stream's volume.
float Sane(float fValue) { return std::isfinite(fValue) && fValue > 0.0f ? fValue : 0.0f; }

}  // namespace

// ---- One slot -------------------------------------------------------------------------------------------------

void Tavik_Music_System::ActiveTrack::Clear() {
    if (m_iHandle != -1) {
        SS::StopStreamingSound(m_iHandle);
        SS::ReleaseStreamingSound(m_iHandle);
        m_iHandle = -1;
    }
    m_uState = STATE_IDLE;
    m_uTrackID = 0;
    m_bLooping = false;
    m_uHash = 0;
}

void Tavik_Music_System::ActiveTrack::StartFadeOut(float fFadeTime) {
    m_uState = STATE_FADING_OUT;
    m_fFadeTimeLeft = fFadeTime;
    m_fFadeDuration = fFadeTime;
}

void Tavik_Music_System::ActiveTrack::SetOutputVolume(float fGain) const {
    if (m_iHandle != -1) {
        SS::StreamingSoundSetVolume(m_iHandle, m_fVolume * fGain * s_fCurrentTrackVolumeBias * s_fMixerVolume);
    }
}

void Tavik_Music_System::ActiveTrack::Update(bool bForceVolume) {
    if (m_uState == STATE_IDLE || m_uState == STATE_PAUSED) {
        return;
    }
    if (m_iHandle != -1 && SS::StreamingSoundIsFinished(m_iHandle)) {
        Clear();
        return;
    }
    if (m_uState == STATE_PLAYING) {
        if (bForceVolume) {
            SetOutputVolume(1.0f);
        }
        return;
    }
    m_fFadeTimeLeft -= Tavik_Timers::s_fFrameTime;
    const float fRemaining = m_fFadeDuration > 0.0f ? m_fFadeTimeLeft / m_fFadeDuration : 0.0f;
    if (m_uState == STATE_FADING_IN) {
        if (m_fFadeTimeLeft <= 0.0f) {
            SetOutputVolume(1.0f);
            m_uState = STATE_PLAYING;
        } else {
            SetOutputVolume(FadeInGain(fRemaining));
        }
        return;
    }
    if (m_fFadeTimeLeft <= 0.0f) {
        if (m_uState == STATE_FADING_OUT) {
            Clear();
        } else {
            Pause(true);
        }
        return;
    }
    SetOutputVolume(FadeOutGain(fRemaining));
}

void Tavik_Music_System::ActiveTrack::Pause(bool bImmediately) {
    if (m_uState == STATE_PAUSED) {
        return;
    }
    if (m_uState == STATE_FADING_OUT) {
        if (bImmediately) {
            Clear();
        } else if (m_fFadeTimeLeft > SOFT_PAUSE_TIME) {
            // The same part of the fade is left, only faster.
            m_fFadeTimeLeft = m_fFadeDuration > 0.0f ? SOFT_PAUSE_TIME * m_fFadeTimeLeft / m_fFadeDuration : 0.0f;
            m_fFadeDuration = SOFT_PAUSE_TIME;
        }
        return;
    }
    if (bImmediately) {
        if (m_iHandle != -1) {
            SS::PauseStreamingSound(m_iHandle);
        }
        m_uState = STATE_PAUSED;
    } else if (m_uState != STATE_FADING_OUT_TO_PAUSE) {
        m_uState = STATE_FADING_OUT_TO_PAUSE;
        m_fFadeTimeLeft = SOFT_PAUSE_TIME;
        m_fFadeDuration = SOFT_PAUSE_TIME;
    }
}

void Tavik_Music_System::ActiveTrack::Resume(bool bImmediately) {
    if (m_uState == STATE_PLAYING) {
        return;
    }
    if (bImmediately) {
        SetOutputVolume(1.0f);
        if (m_iHandle != -1) {
            SS::ResumeStreamingSound(m_iHandle);
        }
        m_uState = STATE_PLAYING;
        return;
    }
    if (m_uState == STATE_FADING_IN || m_uState == STATE_FADING_OUT) {
        return;
    }
    SetOutputVolume(0.0f);
    if (m_iHandle != -1) {
        SS::ResumeStreamingSound(m_iHandle);
    }
    m_uState = STATE_FADING_IN;
    m_fFadeTimeLeft = SOFT_PAUSE_TIME;
    m_fFadeDuration = SOFT_PAUSE_TIME;
}

// ---- The player -----------------------------------------------------------------------------------------------

void Tavik_Music_System::Initialise() {
    for (ActiveTrack& xTrack : s_axActiveTracks) {
        xTrack = ActiveTrack{};
    }
    s_uPrimaryTrack = 0;
}

void Tavik_Music_System::Shutdown() {
    // The stream still fading out is closed with every other stream by the sound system's own shutdown.
    s_axActiveTracks[s_uPrimaryTrack].StartFadeOut(SHUTDOWN_FADE_TIME);
    s_axActiveTracks[1u - s_uPrimaryTrack].Clear();
    s_uPrimaryTrack = 1u - s_uPrimaryTrack;
    for (ActiveTrack& xTrack : s_axActiveTracks) {
        xTrack = ActiveTrack{};
    }
    s_uPrimaryTrack = 0;
}

void Tavik_Music_System::Update() {
    s_axActiveTracks[0].Update(false);
    s_axActiveTracks[1].Update(false);
}

void Tavik_Music_System::ReplacePrimary(float fFadeTime) {
    ActiveTrack& xPrimary = s_axActiveTracks[s_uPrimaryTrack];
    ActiveTrack& xSecondary = s_axActiveTracks[1u - s_uPrimaryTrack];
    if (SS::Platform_GetMaxStreamingSounds() - SS::GetNumStreamingSoundsInUse() > 0) {
        if (fFadeTime == 0.0f) {
            xPrimary.Clear();
        } else {
            xPrimary.StartFadeOut(fFadeTime);
        }
        xSecondary.Clear();
    } else {
        // No channel for the new track: the old music is cut at once to make room.
        xPrimary.Clear();
        xSecondary.Clear();
    }
    s_uPrimaryTrack = 1u - s_uPrimaryTrack;
}

void Tavik_Music_System::StartTrack(Tavik_Music_TrackID uID, const char* pszPath, uint32_t uHash, float fVolume,
                                    bool bLoop, float fFadeTime) {
    ActiveTrack& xTrack = s_axActiveTracks[s_uPrimaryTrack];
    xTrack.m_iHandle = SS::CreateStreamingSound(pszPath, SS::SOUNDGROUP_MUSIC);
    if (xTrack.m_iHandle != -1) {
        SS::PlayStreamingSound(xTrack.m_iHandle, bLoop, false);
    }
    xTrack.m_uState = STATE_FADING_IN;
    xTrack.m_uTrackID = uID;
    xTrack.m_bLooping = bLoop;
    xTrack.m_fFadeTimeLeft = fFadeTime;
    xTrack.m_fFadeDuration = fFadeTime;
    xTrack.m_uHash = uHash;
    xTrack.m_fVolume = Sane(fVolume) * s_fCurrentTrackVolumeBias;
    // Silent until the first update sets the fade's volume.
    xTrack.SetOutputVolume(fFadeTime > 0.0f ? 0.0f : 1.0f);
}

void Tavik_Music_System::Play(Tavik_Music_TrackID uID, float fVolume, bool bLoop, float fFadeTime) {
    fFadeTime = Sane(fFadeTime);
    Tavik_StreamingBackgroundSound_System::NotifyMusicStarting(fFadeTime > 0.0f);
    ReplacePrimary(fFadeTime);
    if (uID == 0 || uID >= NUM_TRACKS) {
        return;
    }
    char szPath[256];
    std::snprintf(szPath, sizeof(szPath), "%s%s", s_szPath, s_aszFilenames[uID]);
    StartTrack(uID, szPath, Tavik_GetHashID(szPath), fVolume, bLoop, fFadeTime);
}

void Tavik_Music_System::Play(const char* pszFileName, float fVolume, bool bLoop, float fFadeTime) {
    fFadeTime = Sane(fFadeTime);
    Tavik_StreamingBackgroundSound_System::NotifyMusicStarting(fFadeTime > 0.0f);
    ReplacePrimary(fFadeTime);
    if (pszFileName == nullptr) {
        return;
    }
    StartTrack(0, pszFileName, Tavik_GetHashID(pszFileName), fVolume, bLoop, fFadeTime);
}

void Tavik_Music_System::Stop(float fFadeTime) {
    fFadeTime = Sane(fFadeTime);
    ActiveTrack& xPrimary = s_axActiveTracks[s_uPrimaryTrack];
    if (fFadeTime == 0.0f) {
        xPrimary.Clear();
    } else {
        xPrimary.StartFadeOut(fFadeTime);
    }
    s_axActiveTracks[1u - s_uPrimaryTrack].Clear();
    s_uPrimaryTrack = 1u - s_uPrimaryTrack;
}

bool Tavik_Music_System::StopSecondary() {
    ActiveTrack& xSecondary = s_axActiveTracks[1u - s_uPrimaryTrack];
    if (xSecondary.m_iHandle == -1) {
        return false;
    }
    xSecondary.Clear();
    return true;
}

void Tavik_Music_System::Pause(bool bImmediately) {
    s_axActiveTracks[0].Pause(bImmediately);
    s_axActiveTracks[1].Pause(bImmediately);
}

void Tavik_Music_System::Unpause(bool bImmediately) {
    s_axActiveTracks[0].Resume(bImmediately);
    s_axActiveTracks[1].Resume(bImmediately);
}

void Tavik_Music_System::HandleMessage(const Tavik_Message* pxMessage) {
    Tavik_Msg_MusicTrack xTrack;
    if (!Tavik_Msg_MusicTrack::ReadFrom(pxMessage, xTrack)) {
        return;
    }
    // The table has two entries: a larger id names no track and is ignored rather than read past it.
    if (xTrack.m_uTrackID >= NUM_TRACKS || xTrack.m_uTrackID == GetCurrentTrack()) {
        return;
    }
    if (xTrack.m_uTrackID == 0) {
        Stop(xTrack.m_fFadeTime);
    } else {
        Play(xTrack.m_uTrackID, static_cast<float>(xTrack.m_uVolume) / 128.0f, xTrack.m_uLoop != 0,
             xTrack.m_fFadeTime);
    }
}

// ---- Queries on the primary slot --------------------------------------------------------------------------------

Tavik_Music_TrackID Tavik_Music_System::GetCurrentTrack() { return GetPrimary().m_uTrackID; }

void Tavik_Music_System::GetCurrentTrackData(Tavik_Music_TrackID& uID, bool& bLoop) {
    uID = GetPrimary().m_uTrackID;
    bLoop = GetPrimary().m_bLooping;
}

uint32_t Tavik_Music_System::GetCurrentTrackHash() {
    return GetPrimary().m_iHandle != -1 ? GetPrimary().m_uHash : 0;
}

float Tavik_Music_System::GetCurrentTrackPosition() {
    return GetPrimary().m_iHandle != -1 ? SS::GetStreamingSoundPosition(GetPrimary().m_iHandle) : 0.0f;
}

float Tavik_Music_System::GetCurrentTrackLength() {
    return GetPrimary().m_iHandle != -1 ? SS::GetStreamingSoundLength(GetPrimary().m_iHandle) : 0.0f;
}

bool Tavik_Music_System::IsCurrentTrackFading() {
    const ActiveTrack& xTrack = GetPrimary();
    return xTrack.m_iHandle != -1 && (xTrack.m_uState == STATE_FADING_IN || xTrack.m_uState == STATE_FADING_OUT ||
                                      xTrack.m_uState == STATE_FADING_OUT_TO_PAUSE);
}

bool Tavik_Music_System::IsCurrentTrackLooping() { return GetPrimary().m_iHandle != -1 && GetPrimary().m_bLooping; }

int32_t Tavik_Music_System::GetNumberOfSoundHandlesUsed() {
    return (s_axActiveTracks[0].m_iHandle != -1 ? 1 : 0) + (s_axActiveTracks[1].m_iHandle != -1 ? 1 : 0);
}
