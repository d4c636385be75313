/*
 * Loads an effect template from a versioned chunk stream and owns what it loads. Read consumes the
 * fields in their stored order, from light curves through sources, cycle length and sound to the
 * flags, so a field read or skipped at the wrong version shifts everything after it. Counts are
 * checked against the chunk before they size an array. A failed step returns false and leaves the
 * object partly filled but still destructible, because arrays are attached to it as soon as they
 * are allocated.
 */
#include "engine/fx/Tavik_PFX_Effect_Template.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/fx/Tavik_PFX_Curve.h"
#include "engine/fx/Tavik_PFX_System.h"

namespace {

// Hash, offset, orientation, velocity, start time, the smallest volume and the group.
constexpr uint32_t kSmallestSourceBytes = 4 + 12 + 36 + 12 + 4 + 8 + 4;
// Size of the records Read passes over from version 7 on. The stored count is tested against this
// size before the two are multiplied.
constexpr uint32_t kSkippedRecordBytes = 8;

// Takes nine floats, 36 bytes, row by row. If the stream runs short, the elements already read
// stay overwritten.
bool ReadMatrix(Tavik_Chunk_Stream& xStream, Tavik_Matrix_3x3& xMatrix) {
    for (int iRow = 0; iRow < 3; ++iRow) {
        for (int iColumn = 0; iColumn < 3; ++iColumn) {
            if (!Tavik_ReadChunkFloat(xStream, xMatrix.m[iRow][iColumn])) {
                return false;
            }
        }
    }
    return true;
}

bool Skip(Tavik_Chunk_Stream& xStream, uint32_t uBytes) {
    return Tavik_ChunkHasBytes(xStream, uBytes) && xStream.SkipData(uBytes);
}

// The numeric sound fields the version stores after the name count.
uint32_t SoundFieldBytes(uint32_t uVersion) { return uVersion >= 12 ? 28u : (uVersion >= 11 ? 20u : 8u); }

}  // namespace

Tavik_PFX_Effect_Template::~Tavik_PFX_Effect_Template() {
    delete[] m_pxSources;
    delete m_pxSound;
}

// May run again on the same object: the old sources and sound are freed before their replacements
// are attached.
bool Tavik_PFX_Effect_Template::Read(Tavik_Chunk_Stream& xStream, uint32_t uVersion) {
    if (!Tavik_PFX_Curve::Read(xStream, m_xLightColourCurve) || !Tavik_PFX_Curve::Read(xStream, m_xLightRangeCurve)) {
        return false;
    }
    // Versions below 13 store no light source, so they keep -1, which IsLitSource in the entity
    // effect takes as every source.
    m_iLightSource = -1;
    if (uVersion >= 13 && !Tavik_ReadChunkS32(xStream, m_iLightSource)) {
        return false;
    }
    uint32_t uSources = 0;
    if (!Tavik_ReadChunkU32(xStream, uSources) || !Tavik_ChunkCanHold(xStream, uSources, kSmallestSourceBytes)) {
        return false;
    }
    delete[] m_pxSources;
    // The count stays zero until every source has been read, so a failure in the loop never
    // exposes half-read entries; the destructor still frees the array.
    m_uNumSources = 0;
    m_pxSources = uSources > 0 ? new (std::nothrow) Tavik_PFX_Effect_SourceProperties[uSources] : nullptr;
    // A null array is normal for an effect with no sources, so only a null with a nonzero count is
    // an allocation failure.
    if (uSources > 0 && m_pxSources == nullptr) {
        return false;
    }
    for (uint32_t u = 0; u < uSources; ++u) {
        Tavik_PFX_Effect_SourceProperties& xSource = m_pxSources[u];
        if (!Tavik_ReadChunkU32(xStream, xSource.m_uSourceTemplateHash) ||
            !Tavik_ReadChunkVector3(xStream, xSource.m_xOffset) || !ReadMatrix(xStream, xSource.m_xOrientation) ||
            !Tavik_ReadChunkVector3(xStream, xSource.m_xVelocity) || !Tavik_ReadChunkFloat(xStream, xSource.m_fStartTime) ||
            !xSource.m_xVolume.ProcessFromFileHandle(xStream) || !Tavik_ReadChunkS32(xStream, xSource.m_iGroup)) {
            return false;
        }
        // A source template may be registered after the effect that names it, so the answer is only noted.
        (void)Tavik_PFX_System::DoesSourceHashExist(xSource.m_uSourceTemplateHash);
    }
    m_uNumSources = uSources;
    // Rejects NaN and infinity, since the entity effect divides its time step by this value.
    if (!Tavik_ReadChunkFloat(xStream, m_fDuration) || !std::isfinite(m_fDuration)) {
        return false;
    }

    delete m_pxSound;
    m_pxSound = nullptr;
    if (uVersion >= 3 && uVersion <= 9) {
        // Versions 3 to 9 hold a 16-byte block here that is passed over, so these effects have no
        // sound. Below version 3 there is nothing to skip.
        if (!Skip(xStream, 16)) {
            return false;
        }
    } else if (uVersion >= 10) {
        uint32_t uNames = 0;
        if (!Tavik_ReadChunkU32(xStream, uNames)) {
            return false;
        }
        if (uNames == 0) {
            // The numeric fields are present even when no names are, so they must be stepped over:
            // 8 bytes for two floats, 20 for five, 28 for seven.
            if (!Skip(xStream, SoundFieldBytes(uVersion))) {
                return false;
            }
        } else {
            // Stored in the member at once, so the early returns below leave it to the destructor.
            m_pxSound = new (std::nothrow) Tavik_PFX_Effect_SoundSettings;
            if (m_pxSound == nullptr) {
                return false;
            }
            Tavik_PFX_Effect_SoundSettings& xSound = *m_pxSound;
            if (!Tavik_ReadChunkFloat(xStream, xSound.m_fMinPitch) || !Tavik_ReadChunkFloat(xStream, xSound.m_fMaxPitch)) {
                return false;
            }
            // Fields the version lacks keep the defaults from the struct, for example a volume of
            // 1 in version 10.
            if (uVersion >= 11 && (!Tavik_ReadChunkFloat(xStream, xSound.m_fInnerRadius) ||
                                   !Tavik_ReadChunkFloat(xStream, xSound.m_fOuterRadius) ||
                                   !Tavik_ReadChunkFloat(xStream, xSound.m_fVolume))) {
                return false;
            }
            if (uVersion >= 12 && (!Tavik_ReadChunkFloat(xStream, xSound.m_fMinDelay) ||
                                   !Tavik_ReadChunkFloat(xStream, xSound.m_fMaxDelay))) {
                return false;
            }
            // Each stored name takes at least one 4-byte group.
            if (!Tavik_ChunkCanHold(xStream, uNames, 4u)) {
                return false;
            }
            xSound.m_puSoundHashes = new (std::nothrow) uint32_t[uNames];
            if (xSound.m_puSoundHashes == nullptr) {
                return false;
            }
            for (uint32_t u = 0; u < uNames; ++u) {
                char acName[Tavik_Chunk_Stream::STRING_CAPACITY];
                if (!Tavik_ReadChunkString(xStream, acName, sizeof(acName))) {
                    return false;
                }
                // Sound names are hashed whole, extension included.
                xSound.m_puSoundHashes[u] = Tavik_GetHashID(acName);
                // Raised one at a time so that the count covers only hashes already written if a
                // later name fails to read.
                xSound.m_uNumSounds = u + 1u;
            }
        }
    }
    if (!Tavik_ReadChunkU32(xStream, m_uFlags)) {
        return false;
    }
    // After a successful Read, the sound flag implies that sound settings with at least one hash
    // exist.
    if (m_pxSound == nullptr) {
        m_uFlags &= ~FLAG_SOUND;
    }
    // Bits are cleared for versions below the one from which they are honoured, whatever the
    // stored flags say.
    if (uVersion < 9) {
        m_uFlags &= ~FLAG_HUD;
    }
    if (uVersion < 8) {
        m_uFlags &= ~FLAG_LIGHT_PER_PARTICLE;
    }
    if (uVersion >= 7) {
        uint32_t uRecords = 0;
        if (!Tavik_ReadChunkU32(xStream, uRecords) || !Tavik_ChunkCanHold(xStream, uRecords, kSkippedRecordBytes) ||
            !xStream.SkipData(uRecords * kSkippedRecordBytes)) {
            return false;
        }
    }
    if (uVersion >= 14 && !Skip(xStream, 4)) {
        return false;
    }
    // Live effects raise and lower this count, and reading starts it afresh.
    m_uUseCount = 0;
    return true;
}
