#include "engine/sound/Tavik_Phonon_System.h"

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Chunk_Phonons.h"
#include "engine/sound/Tavik_Sound_System.h"

Tavik_Phonon_Handler Tavik_Phonon_System::s_xHandler;
uint32_t Tavik_Phonon_System::s_uNextGuid = Tavik_Phonon_System::FIRST_AUTOMATIC_GUID;
float Tavik_Phonon_System::s_fVolumeScale = 1.0f;
bool Tavik_Phonon_System::s_bDisablePhonons = false;
uint32_t Tavik_Phonon_System::s_uNumPlayingPhonons = 0;

namespace {

// a + (b - a) x r with r uniform in [0, 1) from the shared generator; a itself for an empty or
// reversed range (which draws nothing, so the sequence of later draws is the same either way).
float RandomInRange(float fLow, float fHigh) {
    if (!(fLow < fHigh)) {
        return fLow;
    }
    return fLow + (fHigh - fLow) * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
}

// A new volume (kept, and scaled for all emitters) and a new pitch for the next shot.
void ChooseVolumeAndPitch(Tavik_Phonon& xPhonon) {
    xPhonon.m_fCurrentVolume = RandomInRange(xPhonon.m_fMinVolume, xPhonon.m_fMaxVolume);
    Tavik_Sound_System::SetSoundVolume(xPhonon.m_iSoundHandle,
                                       xPhonon.m_fCurrentVolume * Tavik_Phonon_System::s_fVolumeScale);
    Tavik_Sound_System::SetSoundPitch(xPhonon.m_iSoundHandle, RandomInRange(xPhonon.m_fMinPitch, xPhonon.m_fMaxPitch));
}

// Hands the emitter's shape, fall-off and limits to the sound it has just taken.
void SetUpSound(Tavik_Phonon& xPhonon) {
    const int32_t iHandle = xPhonon.m_iSoundHandle;
    ChooseVolumeAndPitch(xPhonon);
    Tavik_Sound_System::SetSoundPosition(iHandle, xPhonon.m_xPosition, Tavik_Sound_System::s_b3dSoundEQDefault);
    if (xPhonon.m_bCuboidFalloff) {
        Tavik_Sound_System::SetSoundCuboidParameters(iHandle, xPhonon.m_xCuboidInnerExtent,
                                                     xPhonon.m_xCuboidOuterExtent);
    } else {
        Tavik_Sound_System::SetSoundRadius(iHandle, xPhonon.m_fInnerRadius, xPhonon.m_fOuterRadius);
    }
    Tavik_Sound_System::SetSoundUseCuboidFalloff(iHandle, xPhonon.m_bCuboidFalloff);
    Tavik_Sound_System::SetSoundSpatial(iHandle, xPhonon.m_bSpatial);
    Tavik_Sound_System::SetSoundUseBoundingBox(iHandle, xPhonon.m_bUseBoundingBox);
    if (xPhonon.m_bUseBoundingBox) {
        Tavik_Sound_System::SetSoundInvertBoundingBox(iHandle, xPhonon.m_bInvertBoundingBox);
        Tavik_Sound_System::SetSoundBoundingBox(iHandle, xPhonon.m_xBoundingBox);
    }
    Tavik_Sound_System::SetSoundUseOrient(iHandle, xPhonon.m_bUseOrientation);
    if (xPhonon.m_bUseOrientation) {
        Tavik_Sound_System::SetSoundOrient(iHandle, xPhonon.m_xOrientation);
    }
    if (xPhonon.m_bRandomStartDelay) {
        xPhonon.m_fDelayTimer = RandomInRange(xPhonon.m_fMinDelay, xPhonon.m_fMaxDelay);
    }
    xPhonon.m_bSetupPending = false;
}

// A handle whose record the sound system freed or gave to another sound (its reset, or the unloading of
// the emitter's sound) is dropped, not destroyed: destroying it would stop someone else's sound.
void ForgetLostSound(Tavik_Phonon& xPhonon) {
    if (xPhonon.m_iSoundHandle != -1 &&
        (!Tavik_Sound_System::SoundHandleIsInUse(xPhonon.m_iSoundHandle) ||
         Tavik_Sound_System::GetSoundID(xPhonon.m_iSoundHandle) != xPhonon.m_uSoundID)) {
        xPhonon.m_iSoundHandle = -1;
    }
}

void GiveBackSound(uint32_t uGuid, Tavik_Phonon& xPhonon) {
    ForgetLostSound(xPhonon);
    if (xPhonon.m_iSoundHandle == -1) {
        return;
    }
    Tavik_Sound_System::DestroySound(xPhonon.m_iSoundHandle);
    xPhonon.m_iSoundHandle = -1;
    Tavik_Report("Emitter %u stops\n", uGuid);
}

}  // namespace

// ---- Emitter ------------------------------------------------------------------------------------------------

void Tavik_Phonon::CalculateLargestRadius() {
    m_fLargestRadius = m_bCuboidFalloff ? m_xCuboidOuterExtent.Length() : m_fOuterRadius;
}

void Tavik_Phonon::Trigger() {
    m_bActive = true;
    m_fDelayTimer = 0.0f;
}

void Tavik_Phonon::SetPosition(const Tavik_Vector_3& xPosition) {
    m_xPosition = xPosition;
    if (m_iSoundHandle != -1) {
        Tavik_Sound_System::SetSoundPosition(m_iSoundHandle, xPosition, Tavik_Sound_System::s_b3dSoundEQDefault);
    }
}

// ---- Handler ------------------------------------------------------------------------------------------------

Tavik_Phonon* Tavik_Phonon_Handler::AllocatePhonon(uint32_t uGuid) {
    if (uGuid == AUTOMATIC_KEY) {
        // Automatic keys skip any the level gave its emitters itself.
        uGuid = Tavik_Phonon_System::s_uNextGuid;
        while (uGuid == AUTOMATIC_KEY || m_xTree.GetDataByHash(uGuid) != nullptr) {
            ++uGuid;
        }
        Tavik_Phonon_System::s_uNextGuid = uGuid + 1;
    } else if (uGuid >= Tavik_Phonon_System::s_uNextGuid) {
        Tavik_Phonon_System::s_uNextGuid = uGuid + 1;
    }
    // Emitters are found by GUID: a second one under the same GUID could never be reached.
    if (m_bTraversing || m_xTree.GetDataByHash(uGuid) != nullptr) {
        return nullptr;
    }
    Tavik_Phonon* const pxPhonon = m_xTree.AddNode(uGuid);
    if (pxPhonon == nullptr) {
        return nullptr;
    }
    pxPhonon->m_uGuid = uGuid;
    pxPhonon->m_iSoundHandle = -1;
    pxPhonon->m_fDelayTimer = 0.0f;
    pxPhonon->m_bActive = false;
    return pxPhonon;
}

template <typename FN>
void Tavik_Phonon_Handler::Traverse(FN&& fn) {
    // Nothing removes emitters during a walk, so there are no removals to queue; the flag keeps
    // allocations out of the tree while it is walked.
    const bool bWasTraversing = m_bTraversing;
    m_bTraversing = true;
    m_xTree.ForEach([&fn](uint32_t uGuid, Tavik_Phonon& xPhonon) { fn(uGuid, &xPhonon); });
    m_bTraversing = bWasTraversing;
}

void Tavik_Phonon_Handler::Clear() {
    SilenceAllPhonons();
    m_xTree.Clear();
}

void Tavik_Phonon_Handler::UpdatePhonon(uint32_t uGuid, Tavik_Phonon* pxPhonon) {
    if (pxPhonon == nullptr) {
        return;
    }
    Tavik_Phonon& xPhonon = *pxPhonon;
    ForgetLostSound(xPhonon);
    if (Tavik_Phonon_System::s_bDisablePhonons) {
        GiveBackSound(uGuid, xPhonon);
        return;
    }
    const bool bInRange = Tavik_Sound_System::IsSphereInRange(xPhonon.m_xPosition, xPhonon.m_fLargestRadius);
    if (xPhonon.m_iSoundHandle == -1) {
        if (!xPhonon.m_bActive || !bInRange) {
            return;
        }
        // When the core has no sound to give, the emitter asks again next frame.
        xPhonon.m_iSoundHandle = Tavik_Sound_System::CreateSound(xPhonon.m_uSoundID);
        xPhonon.m_bSetupPending = xPhonon.m_iSoundHandle != -1;
        if (xPhonon.m_iSoundHandle == -1) {
            return;
        }
        Tavik_Report("Emitter %u starts\n", uGuid);
    } else if (!xPhonon.m_bActive || !bInRange) {
        GiveBackSound(uGuid, xPhonon);
        return;
    }

    if (xPhonon.m_bSetupPending) {
        SetUpSound(xPhonon);
    }
    if (!Tavik_Sound_System::SoundIsPlaying(xPhonon.m_iSoundHandle)) {
        if (xPhonon.m_bLooped && xPhonon.m_fMaxDelay == 0.0f) {
            Tavik_Sound_System::PlaySound(xPhonon.m_iSoundHandle, true);
        } else {
            // The delay runs only while nothing plays: it is measured from the end of one shot to the
            // start of the next.
            xPhonon.m_fDelayTimer -= Tavik_Timers::s_fGameTime;
            if (xPhonon.m_fDelayTimer <= 0.0f) {
                ChooseVolumeAndPitch(xPhonon);
                Tavik_Sound_System::PlaySound(xPhonon.m_iSoundHandle, false);
                xPhonon.m_fDelayTimer =
                    xPhonon.m_bLooped ? RandomInRange(xPhonon.m_fMinDelay, xPhonon.m_fMaxDelay) : Tavik_Phonon::NEVER;
            }
        }
    }
    if (Tavik_Sound_System::SoundIsPlaying(xPhonon.m_iSoundHandle)) {
        ++Tavik_Phonon_System::s_uNumPlayingPhonons;
    }
}

void Tavik_Phonon_Handler::SilencePhonon(uint32_t uGuid, Tavik_Phonon* pxPhonon) {
    if (pxPhonon != nullptr) {
        GiveBackSound(uGuid, *pxPhonon);
    }
}

void Tavik_Phonon_Handler::UpdateAllPhonons() {
    Traverse([this](uint32_t uGuid, Tavik_Phonon* pxPhonon) { UpdatePhonon(uGuid, pxPhonon); });
}

void Tavik_Phonon_Handler::SilenceAllPhonons() {
    Traverse([this](uint32_t uGuid, Tavik_Phonon* pxPhonon) { SilencePhonon(uGuid, pxPhonon); });
}

// ---- System -------------------------------------------------------------------------------------------------

void Tavik_Phonon_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("PHON"), &Tavik_RunChunkReader<Tavik_Chunk_Phonons>);
}

void Tavik_Phonon_System::Silence() { s_xHandler.SilenceAllPhonons(); }

void Tavik_Phonon_System::Shutdown() { s_xHandler.Clear(); }

void Tavik_Phonon_System::Reset() { s_xHandler.Clear(); }
