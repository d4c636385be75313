/*
 * Keeps up to two background streams playing around the camera and blends their volumes. Update
 * takes the camera position and, at intervals, has TestVolumeTree collect candidate files through
 * the box tree. Slots whose file is no longer wanted are released, and the others are kept or
 * filled by PlaySound. Every Update that gets past its early exits then works out each occupied
 * slot's volume again, so the blend stays smooth between tree tests. All state is static and
 * shared: the slots refer to volumes by index, but streams are matched by filename hash.
 */
#include "engine/sound/Tavik_StreamingBackgroundSound_System.h"

#include <cmath>

#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Chunk_StreamingBackgroundSound.h"
#include "engine/sound/Tavik_Music_System.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "engine/sound/Tavik_Sound_System.h"

Tavik_String Tavik_StreamingBackgroundSound_System::s_xDefaultFilename;
// Has to belong to s_xDefaultFilename: slots are matched by this hash, while the stream is opened
// by the name.
uint32_t Tavik_StreamingBackgroundSound_System::s_uDefaultFilenameHash = 0;
float Tavik_StreamingBackgroundSound_System::s_fDefaultVolume = 1.0f;
uint32_t Tavik_StreamingBackgroundSound_System::s_uDefaultMixer = 0;
uint32_t Tavik_StreamingBackgroundSound_System::s_uFlags = 0;
int32_t Tavik_StreamingBackgroundSound_System::s_iNumberOfSounds = 0;
Tavik_StreamingBackgroundSound* Tavik_StreamingBackgroundSound_System::s_pxSounds = nullptr;
Tavik_AABB_Tree* Tavik_StreamingBackgroundSound_System::s_pxVolumeTree = nullptr;
bool Tavik_StreamingBackgroundSound_System::s_bFadeOut = false;
float Tavik_StreamingBackgroundSound_System::s_fFadeTimer = 0.0f;
Tavik_StreamingBackgroundSound_System::ActiveSound
    Tavik_StreamingBackgroundSound_System::s_axActiveSound[NUM_ACTIVE_SLOTS];

void Tavik_StreamingBackgroundSound_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SBSN"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_StreamingBackgroundSound>);
    SetStartValues();
}

// Overwrites the slots without stopping their streams, so a handle still open here would be lost.
// The volumes and their tree are left alone.
void Tavik_StreamingBackgroundSound_System::SetStartValues() {
    s_xDefaultFilename.Clear();
    for (ActiveSound& xSlot : s_axActiveSound) {
        xSlot = ActiveSound();
    }
    s_uDefaultFilenameHash = 0;
    s_uDefaultMixer = 0;
    s_fDefaultVolume = 1.0f;
    s_uFlags = 0;
    s_fFadeTimer = 0.0f;
    s_bFadeOut = false;
    s_fRetestTimer = 0.0f;
}

void Tavik_StreamingBackgroundSound_System::Reset() {
    StopAll();
    FreeSounds();
    // Comes after StopAll, which still needs the handles that this call wipes from the slots.
    SetStartValues();
}

void Tavik_StreamingBackgroundSound_System::Shutdown() {
    StopAll();
    FreeSounds();
    s_xDefaultFilename.Clear();
}

namespace {

using SBS = Tavik_StreamingBackgroundSound_System;
using SS = Tavik_Sound_System;

// Volumes from level data: negative or not a number counts as silence, so no NaN reaches a stream.
float Sane(float fValue) { return std::isfinite(fValue) && fValue > 0.0f ? fValue : 0.0f; }

// Borders count as inside, so a box of no thickness still holds the points on it. A coordinate
// that is not a number fails the comparisons and counts as outside.
bool Inside(const Tavik_Bounding_Box& xBox, const Tavik_Vector_3& xPoint) {
    return xPoint.x >= xBox.minX && xPoint.x <= xBox.maxX && xPoint.y >= xBox.minY && xPoint.y <= xBox.maxY &&
           xPoint.z >= xBox.minZ && xPoint.z <= xBox.maxZ;
}

// One axis of the fall-off between the inner and the outer box.
float AxisFalloff(float fPoint, float fInnerMin, float fInnerMax, float fOuterMin, float fOuterMax) {
    // GetVolumeWeighting has already found the point inside the outer box, so the quotient stays
    // between 0 and 1. With the inner edge at 6 and the outer at 10, a point at 7 gives (10 - 7) /
    // (10 - 6) = 0.75.
    if (fPoint > fInnerMax) {
        return fOuterMax != fInnerMax ? (fOuterMax - fPoint) / (fOuterMax - fInnerMax) : 0.0f;
    }
    // Both differences are negative on this side, so the quotient is positive again: edges at -6
    // and -10 with a point at -7 give -3 / -4 = 0.75.
    if (fPoint < fInnerMin) {
        return fOuterMin != fInnerMin ? (fOuterMin - fPoint) / (fOuterMin - fInnerMin) : 0.0f;
    }
    return 1.0f;
}

}  // namespace

// Working results of FindHeaviestSounds, rebuilt on each call; an index of -1 marks an empty
// entry.
Tavik_StreamingBackgroundSound_System::FoundSound
    Tavik_StreamingBackgroundSound_System::s_axFoundSound[NUM_ACTIVE_SLOTS];
// Held as a static because the tree callback is handed nothing but an index. It must be set before
// FindHeaviestSounds or WeightOf is called.
Tavik_Vector_3 Tavik_StreamingBackgroundSound_System::s_xTestPosition;
float Tavik_StreamingBackgroundSound_System::s_fRetestTimer = 0.0f;

float Tavik_StreamingBackgroundSound::GetVolumeWeighting(const Tavik_Vector_3& xPosition) const {
    Tavik_Vector_3 xPoint = xPosition;
    // For a unit quaternion, w = 1 means no turn, so the point can be used as it is.
    if (m_xOrientation.w != 1.0f) {
        const Tavik_Vector_3 xCentre((m_xOuterBox.minX + m_xOuterBox.maxX) * 0.5f,
                                     (m_xOuterBox.minY + m_xOuterBox.maxY) * 0.5f,
                                     (m_xOuterBox.minZ + m_xOuterBox.maxZ) * 0.5f);
        const Tavik_Vector_3 xV(xPoint.x - xCentre.x, xPoint.y - xCentre.y, xPoint.z - xCentre.z);
        // Turned by the inverse orientation: the conjugate's vector part.
        const Tavik_Vector_3 xU(-m_xOrientation.x, -m_xOrientation.y, -m_xOrientation.z);
        const float fW = m_xOrientation.w;
        const float fUdotV = xU.x * xV.x + xU.y * xV.y + xU.z * xV.z;
        const float fUdotU = xU.x * xU.x + xU.y * xU.y + xU.z * xU.z;
        const Tavik_Vector_3 xCross(xU.y * xV.z - xU.z * xV.y, xU.z * xV.x - xU.x * xV.z, xU.x * xV.y - xU.y * xV.x);
        const float fScale = fW * fW - fUdotU;
        // Rotates by 2(u.v)u + (w*w - u.u)v + 2w(u x v), which keeps lengths only if the
        // quaternion has unit length. For a quarter turn about y (w and y both about 0.707), an
        // offset of (1, 0, 0) becomes (0, 0, 1): the first two terms vanish and the cross product
        // supplies the z.
        xPoint = Tavik_Vector_3(xCentre.x + 2.0f * fUdotV * xU.x + fScale * xV.x + 2.0f * fW * xCross.x,
                                xCentre.y + 2.0f * fUdotV * xU.y + fScale * xV.y + 2.0f * fW * xCross.y,
                                xCentre.z + 2.0f * fUdotV * xU.z + fScale * xV.z + 2.0f * fW * xCross.z);
    }
    if (Inside(m_xInnerBox, xPoint)) {
        return 1.0f;
    }
    if (!Inside(m_xOuterBox, xPoint)) {
        return 0.0f;
    }
    // The axes multiply, so corners fade faster than faces: halfway out on x and on y, and within
    // the inner range on z, gives 0.5 * 0.5 * 1 = 0.25.
    return AxisFalloff(xPoint.x, m_xInnerBox.minX, m_xInnerBox.maxX, m_xOuterBox.minX, m_xOuterBox.maxX) *
           AxisFalloff(xPoint.y, m_xInnerBox.minY, m_xInnerBox.maxY, m_xOuterBox.minY, m_xOuterBox.maxY) *
           AxisFalloff(xPoint.z, m_xInnerBox.minZ, m_xInnerBox.maxZ, m_xOuterBox.minZ, m_xOuterBox.maxZ);
}

// Harmless on an empty slot. The index of -1 is what marks a slot as free; a handle of -1 alone
// does not, since a silent volume holds its slot without a stream. The last volume and the fade-in
// time are left stale, and PlaySound sets both when the slot is used again.
void Tavik_StreamingBackgroundSound_System::ReleaseSlot(ActiveSound& xSlot) {
    if (xSlot.m_iHandle != -1) {
        SS::StopStreamingSound(xSlot.m_iHandle);
        SS::ReleaseStreamingSound(xSlot.m_iHandle);
    }
    xSlot.m_iHandle = -1;
    xSlot.m_iVolumeIndex = -1;
    xSlot.m_uFilenameHash = 0;
}

// DEFAULT_INDEX and indices beyond the present volumes weigh 0, so callers may pass a slot's index
// unchecked.
float Tavik_StreamingBackgroundSound_System::WeightOf(int32_t iIndex) {
    return iIndex >= 0 && iIndex < s_iNumberOfSounds ? s_pxSounds[iIndex].GetVolumeWeighting(s_xTestPosition) : 0.0f;
}

bool Tavik_StreamingBackgroundSound_System::VolumeTreeCallback(uint32_t uIndex) {
    // The tree comes from level data: a leaf that names no volume is passed over.
    if (uIndex >= static_cast<uint32_t>(s_iNumberOfSounds)) {
        return true;
    }
    const Tavik_StreamingBackgroundSound& xSound = s_pxSounds[uIndex];
    const float fWeight = xSound.GetVolumeWeighting(s_xTestPosition);
    // The tree only proposes candidates; this weight decides. Written as a negation so that a
    // weight that is not a number is dropped too.
    if (!(fWeight > 0.0f)) {
        return true;
    }
    // Volumes that share a file share one entry, so the same file never takes both channels. A
    // volume with the default's file takes over the default's entry in this way, which Update
    // allows for when it mixes. Silent volumes all have hash 0 and share an entry as well.
    for (FoundSound& xFound : s_axFoundSound) {
        if (xFound.m_iVolumeIndex != -1 && xFound.m_uFilenameHash == xSound.m_uFilenameHash) {
            if (fWeight > xFound.m_fWeight) {
                xFound.m_iVolumeIndex = static_cast<int32_t>(uIndex);
                xFound.m_fWeight = fWeight;
            }
            return true;
        }
    }
    for (uint32_t k = 0; k < NUM_ACTIVE_SLOTS; ++k) {
        FoundSound& xFound = s_axFoundSound[k];
        if (xFound.m_iVolumeIndex == -1 || xFound.m_fWeight < fWeight) {
            if (k == 0) {
                s_axFoundSound[1] = s_axFoundSound[0];
            }
            xFound = FoundSound{static_cast<int32_t>(uIndex), fWeight, xSound.m_uFilenameHash};
            return true;
        }
    }
    return true;
}

void Tavik_StreamingBackgroundSound_System::FindHeaviestSounds() {
    for (FoundSound& xFound : s_axFoundSound) {
        xFound = FoundSound{};
    }
    if (s_xDefaultFilename.GetLength() > 0) {
        // The default enters with weight 0, so a volume that weighs anything goes ahead of it, and
        // a second volume with another file pushes it out altogether.
        s_axFoundSound[0] = FoundSound{DEFAULT_INDEX, 0.0f, s_uDefaultFilenameHash};
    }
    // The count is checked as signed here because the callback compares it as unsigned, where a
    // negative count would pass for a huge one.
    if (s_pxVolumeTree != nullptr && s_iNumberOfSounds > 0) {
        const Tavik_Bounding_Box xPoint(s_xTestPosition, s_xTestPosition);
        s_pxVolumeTree->TestTree(xPoint, &VolumeTreeCallback);
    }
}

void Tavik_StreamingBackgroundSound_System::TestVolumeTree() {
    FindHeaviestSounds();
    // Unwanted slots are released before anything is started: PlaySound only looks for a free slot
    // and gives up quietly if there is none.
    for (ActiveSound& xSlot : s_axActiveSound) {
        if (xSlot.m_iVolumeIndex == -1) {
            continue;
        }
        bool bWanted = false;
        for (const FoundSound& xFound : s_axFoundSound) {
            bWanted = bWanted || (xFound.m_iVolumeIndex != -1 && xFound.m_uFilenameHash == xSlot.m_uFilenameHash);
        }
        if (!bWanted) {
            ReleaseSlot(xSlot);
        }
    }
    for (const FoundSound& xFound : s_axFoundSound) {
        if (xFound.m_iVolumeIndex != -1) {
            PlaySound(xFound.m_iVolumeIndex);
        }
    }
}

void Tavik_StreamingBackgroundSound_System::PlaySound(int32_t iIndex) {
    const bool bDefault = iIndex == DEFAULT_INDEX;
    if (!bDefault && (iIndex < 0 || iIndex >= s_iNumberOfSounds)) {
        return;
    }
    const uint32_t uHash = bDefault ? s_uDefaultFilenameHash : s_pxSounds[iIndex].m_uFilenameHash;
    const Tavik_String& xName = bDefault ? s_xDefaultFilename : s_pxSounds[iIndex].m_xFilename;
    for (ActiveSound& xSlot : s_axActiveSound) {
        if (xSlot.m_iVolumeIndex != -1 && xSlot.m_uFilenameHash == uHash) {
            // The index still has to change, as the new volume, or the default, brings its own
            // weight and level to the running stream.
            xSlot.m_iVolumeIndex = iIndex;  // the same file goes on without a break
            // A stream that could not open (both channels were busy, say while a cutscene's sound
            // track played) is tried again, or the slot would stay silent for good.
            if (xSlot.m_iHandle == -1) {
                OpenStream(xSlot, xName);
            }
            return;
        }
    }
    for (ActiveSound& xSlot : s_axActiveSound) {
        if (xSlot.m_iVolumeIndex != -1) {
            continue;
        }
        // The slot is taken even if no stream opens. A silent volume needs this, because Update
        // mutes the other slot by way of the one it occupies.
        xSlot.m_iVolumeIndex = iIndex;
        xSlot.m_uFilenameHash = uHash;
        xSlot.m_fLastVolume = 1.0f;
        xSlot.m_fFadeInTimeLeft = FADE_TIME;
        xSlot.m_iHandle = -1;
        OpenStream(xSlot, xName);
        return;
    }
}

void Tavik_StreamingBackgroundSound_System::OpenStream(ActiveSound& xSlot, const Tavik_String& xName) {
    if (xName.GetLength() == 0) {
        return;
    }
    const char* pszName = Platform_ConvertFilename(xName.GetText());
    xSlot.m_iHandle = SS::CreateStreamingSound(pszName, SS::SOUNDGROUP_SFX);
    if (xSlot.m_iHandle != -1) {
        Tavik_Report("Ambience \"%s\" starts\n", pszName);
        SS::PlayStreamingSound(xSlot.m_iHandle, true, false);
        // Agrees with the m_fLastVolume of 1.0 that PlaySound gives a new slot. Update sends a
        // volume only when it differs from that field, so the two have to start out equal.
        SS::StreamingSoundSetVolume(xSlot.m_iHandle, 1.0f);
    }
}

void Tavik_StreamingBackgroundSound_System::Update() {
    if (s_xDefaultFilename.GetLength() == 0 && s_iNumberOfSounds == 0) {
        return;
    }
    // A cutscene's sound track owns the streaming channels (and the scene's sound) while it plays.
    if (Tavik_Phonon_System::s_bDisablePhonons || Tavik_Cutscene_System::s_bPlayingSoundTrack) {
        StopAll();
        return;
    }
    if (Tavik_Camera::s_iNumberOfCameras <= 0) {
        return;
    }
    if (Tavik_Camera::s_pxCurrentCamera != &Tavik_Camera::s_axCameraStorage[0]) {
        Tavik_Camera::SetCurrentCamera(0);
    }
    s_xTestPosition = Tavik_Camera::s_pxCurrentCamera->m_xPosition;
    const float fFrameTime = Tavik_Timers::s_fFrameTime;

    // No tree test runs during a fade-out, so no new stream can start while the old ones die away.
    if (!s_bFadeOut) {
        if ((s_uFlags & FLAG_GIVES_WAY_TO_MUSIC) != 0 && Tavik_Music_System::GetNumberOfSoundHandlesUsed() > 0) {
            StopAll();
        } else {
            bool bLeft = false;
            for (const ActiveSound& xSlot : s_axActiveSound) {
                if (xSlot.m_iVolumeIndex >= 0 && xSlot.m_iVolumeIndex < s_iNumberOfSounds &&
                    !Inside(s_pxSounds[xSlot.m_iVolumeIndex].m_xOuterBox, s_xTestPosition)) {
                    bLeft = true;
                }
            }
            // The timer starts at 0, so the first pass with a positive frame time tests at once
            // instead of waiting out RETEST_TIME.
            s_fRetestTimer -= fFrameTime;
            if (bLeft || s_fRetestTimer < 0.0f) {
                TestVolumeTree();
                s_fRetestTimer = RETEST_TIME;
            }
        }
    }

    const float fDefaultVolume = Sane(s_fDefaultVolume);
    for (uint32_t i = 0; i < NUM_ACTIVE_SLOTS; ++i) {
        ActiveSound& xSlot = s_axActiveSound[i];
        const ActiveSound& xOther = s_axActiveSound[1u - i];
        if (xSlot.m_iVolumeIndex == -1) {
            continue;
        }
        float fVolume = 0.0f;
        if (xSlot.m_iVolumeIndex == DEFAULT_INDEX) {
            // The default fills what the other volume leaves: at weight 0.75 and a default volume
            // of 0.8 it plays at 0.25 * 0.8 = 0.2. A silent volume pushes it down in the same way.
            fVolume = xOther.m_iVolumeIndex >= 0 ? (1.0f - WeightOf(xOther.m_iVolumeIndex)) * fDefaultVolume
                                                 : fDefaultVolume;
        } else {
            const float fWeight = WeightOf(xSlot.m_iVolumeIndex);
            // SetSounds can replace the volumes while a slot still holds an old index, hence the
            // upper bound check.
            const float fOwn = xSlot.m_iVolumeIndex < s_iNumberOfSounds ? Sane(s_pxSounds[xSlot.m_iVolumeIndex].m_fVolume)
                                                                         : 0.0f;
            fVolume = fWeight * fOwn;
            // One stream stands for both the volume and the default here, so their shares are
            // added: weight 0.25, own volume 1.0 and default volume 0.4 give 0.25 + 0.75 * 0.4 =
            // 0.55.
            if (xSlot.m_uFilenameHash == s_uDefaultFilenameHash && xOther.m_iVolumeIndex < 0) {
                fVolume += (1.0f - fWeight) * fDefaultVolume;
            }
            if (xOther.m_iVolumeIndex >= 0 && xOther.m_uFilenameHash == 0) {
                fVolume *= 1.0f - WeightOf(xOther.m_iVolumeIndex);  // a silent volume mutes what it covers
            }
        }
        if (xSlot.m_fFadeInTimeLeft > 0.0f) {
            // Rises from 0 to full over FADE_TIME; with 0.1 s left the factor is (0.5 - 0.1) / 0.5
            // = 0.8. The time is reduced after use, so the factor never passes 1.
            fVolume *= (FADE_TIME - xSlot.m_fFadeInTimeLeft) / FADE_TIME;
            xSlot.m_fFadeInTimeLeft -= fFrameTime;
        }
        if (s_bFadeOut) {
            fVolume *= s_fFadeTimer / FADE_TIME;
        }
        if (fVolume != xSlot.m_fLastVolume && xSlot.m_iHandle != -1) {
            xSlot.m_fLastVolume = fVolume;
            SS::StreamingSoundSetVolume(xSlot.m_iHandle, fVolume);
        }
    }

    // Runs after the volumes are set, so the factor above never sees a negative timer. StopAll
    // also clears s_bFadeOut, which lets the tree tests resume.
    if (s_bFadeOut && s_fFadeTimer > 0.0f) {
        s_fFadeTimer -= fFrameTime;
        if (s_fFadeTimer <= 0.0f) {
            StopAll();
        }
    }
}

// No paused state is kept: the slots stay taken, and timers and fades move on whenever Update is
// called.
void Tavik_StreamingBackgroundSound_System::Pause() {
    for (const ActiveSound& xSlot : s_axActiveSound) {
        if (xSlot.m_iHandle != -1) {
            SS::PauseStreamingSound(xSlot.m_iHandle);
        }
    }
}

void Tavik_StreamingBackgroundSound_System::Unpause() {
    for (const ActiveSound& xSlot : s_axActiveSound) {
        if (xSlot.m_iHandle != -1) {
            SS::ResumeStreamingSound(xSlot.m_iHandle);
        }
    }
}

// Also cancels a fade-out in progress. Update calls this on every pass while a sound track plays,
// which costs little because empty slots have no handle to stop.
void Tavik_StreamingBackgroundSound_System::StopAll() {
    for (ActiveSound& xSlot : s_axActiveSound) {
        ReleaseSlot(xSlot);
    }
    s_bFadeOut = false;
}

void Tavik_StreamingBackgroundSound_System::NotifyMusicStarting(bool /*bFade*/) {
    ActiveSound& xFirst = s_axActiveSound[0];
    ActiveSound& xSecond = s_axActiveSound[1];
    const int32_t iStreams = (xFirst.m_iHandle != -1 ? 1 : 0) + (xSecond.m_iHandle != -1 ? 1 : 0);
    if (iStreams == 0) {
        return;
    }
    if (Tavik_Music_System::GetNumberOfSoundHandlesUsed() == 0 &&
        SS::GetNumStreamingSoundsInUse() >= SS::Platform_GetMaxStreamingSounds()) {
        // The music needs a channel: with one stream the ambience stops, with two the quieter goes.
        if (iStreams == 1) {
            StopAll();
        } else {
            // The volumes compared are those last sent to the streams; on a tie the second slot
            // goes.
            ReleaseSlot(xFirst.m_fLastVolume < xSecond.m_fLastVolume ? xFirst : xSecond);
        }
    }
    // A fade already running is not restarted, so repeated calls cannot put off its end. After the
    // StopAll above, the flag still holds back new tree tests until the timer runs out.
    if ((s_uFlags & FLAG_GIVES_WAY_TO_MUSIC) != 0 && !s_bFadeOut) {
        s_bFadeOut = true;
        s_fFadeTimer = FADE_TIME;
    }
}

// The old array and tree are deleted first, so neither argument may be the one already held. A
// null array counts as no volumes whatever iCount says.
void Tavik_StreamingBackgroundSound_System::SetSounds(Tavik_StreamingBackgroundSound* pxSounds, int32_t iCount,
                                                      Tavik_AABB_Tree* pxTree) {
    FreeSounds();
    s_pxSounds = pxSounds;
    s_iNumberOfSounds = pxSounds != nullptr ? iCount : 0;
    s_pxVolumeTree = pxTree;
}

// Slots may keep indices into the deleted array; the count of 0 makes the range checks reject
// them.
void Tavik_StreamingBackgroundSound_System::FreeSounds() {
    delete[] s_pxSounds;
    s_pxSounds = nullptr;
    s_iNumberOfSounds = 0;
    delete s_pxVolumeTree;
    s_pxVolumeTree = nullptr;
}
