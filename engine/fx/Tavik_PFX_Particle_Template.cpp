/*
 * Reads a particle's look from a chunk and picks the texture frames for a given age. Read takes
 * the fields strictly in stream order, filling in defaults for those that older versions lack, and
 * gives up at the first failure. The frame lookup then relies on the frame count, which is set
 * only once the whole frame array has been read.
 */
#include "engine/fx/Tavik_PFX_Particle_Template.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/fx/Tavik_PFX_Curve.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace {

// Five 32-bit floats: u0, v0, u1, v1 and time.
constexpr uint32_t kFrameBytes = 20;

bool ReadFloats(Tavik_Chunk_Stream& xStream, std::initializer_list<float*> apfValues) {
    for (float* const pfValue : apfValues) {
        if (!Tavik_ReadChunkFloat(xStream, *pfValue)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool Tavik_PFX_Particle_Template::Read(Tavik_Chunk_Stream& xStream, uint32_t uVersion) {
    if (!Tavik_PFX_Curve::Read(xStream, m_xColourCurve) || !Tavik_PFX_Curve::Read(xStream, m_xSizeCurve) ||
        !Tavik_PFX_Curve::Read(xStream, m_xRotationCurve) || !Tavik_PFX_Curve::Read(xStream, m_xSizeVarianceCurve)) {
        return false;
    }
    uint32_t uFrames = 0;
    // The count is checked against what the chunk can hold before it sizes the allocation, so a
    // corrupt count cannot ask for a huge array.
    if (!Tavik_ReadChunkU32(xStream, uFrames) || !Tavik_ChunkCanHold(xStream, uFrames, kFrameBytes)) {
        return false;
    }
    // Every drawing path picks a frame by index modulo or up to the count: a template without frames
    // gets the whole texture as its one frame.
    const uint32_t uKept = uFrames > 0 ? uFrames : 1u;
    delete[] m_pxFrames;
    m_pxFrames = new (std::nothrow) Tavik_PFX_TextureFrame[uKept];
    // The count stays 0 until the frames are complete, so after a failure in between the lookup
    // answers null frames instead of half-read ones.
    m_uNumFrames = 0;
    if (m_pxFrames == nullptr) {
        return false;
    }
    for (uint32_t u = 0; u < uFrames; ++u) {
        Tavik_PFX_TextureFrame& xFrame = m_pxFrames[u];
        if (!ReadFloats(xStream, {&xFrame.u0, &xFrame.v0, &xFrame.u1, &xFrame.v1, &xFrame.time})) {
            return false;
        }
    }
    m_uNumFrames = uKept;
    // The order of these reads is the layout of the chunk; swapping two of them would shift the
    // values between fields.
    if (!Tavik_ReadChunkU32(xStream, m_uBlendMode) || !ReadFloats(xStream, {&m_fLife, &m_fLifeVariance}) ||
        !ReadFloats(xStream, {&m_fStretchTime, &m_fFixedAngle}) || !Tavik_ReadChunkU32(xStream, m_uAngleCount) ||
        !ReadFloats(xStream, {&m_fLightingAmount, &m_fNearFadeFull, &m_fNearFadeZero}) ||
        !Tavik_ReadChunkU32(xStream, m_uFlags)) {
        return false;
    }
    if (uVersion >= 10) {
        if (!ReadFloats(xStream, {&m_fFarFadeStart, &m_fFarFadeEnd})) {
            return false;
        }
    } else {
        m_fFarFadeStart = 100.0f;
        m_fFarFadeEnd = 200.0f;
    }
    if (uVersion >= 11) {
        if (!Tavik_ReadChunkFloat(xStream, m_fFrameRate)) {
            return false;
        }
    } else {
        m_fFrameRate = 1.0f;
        // Without a stored rate the frames are keyed by time, whatever the flags in the chunk say.
        m_uFlags &= ~(FLAG_FRAMES_LOOP | FLAG_FRAME_RATE);
    }
    char acTexture[Tavik_Chunk_Stream::STRING_CAPACITY];
    const char* pszTexture = Tavik_PFX_System::GetParticleTextureName();
    if (uVersion >= 12) {
        if (!Tavik_ReadChunkString(xStream, acTexture, sizeof(acTexture))) {
            return false;
        }
        pszTexture = acTexture;
    }
    m_fSpare = 0.0f;
    if (uVersion >= 13 && !Tavik_ReadChunkFloat(xStream, m_fSpare)) {
        return false;
    }
    m_iTextureIndex = Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(pszTexture));
    // Life, variance and rate feed the life and frame arithmetic, where an infinity or NaN would
    // spread, so such a template is refused.
    return std::isfinite(m_fLife) && std::isfinite(m_fLifeVariance) && std::isfinite(m_fFrameRate);
}

// GetParticleLife adds a fraction below 1 of the variance, so for a variance of 0 or more this is
// an upper bound: life 2 and variance 0.5 give 2.5.
float Tavik_PFX_Particle_Template::GetMaximumLife() const {
    return (m_uFlags & FLAG_LIFE_VARIANCE) != 0 ? m_fLife + m_fLifeVariance : m_fLife;
}

void Tavik_PFX_Particle_Template::GetTextureFramesForCrossfadeAtTime(float fAge, const Tavik_PFX_TextureFrame*& pxFrameA,
                                                                     const Tavik_PFX_TextureFrame*& pxFrameB,
                                                                     float& fWeight) const {
    const uint32_t uCount = m_uNumFrames;
    if (uCount == 0 || m_pxFrames == nullptr) {
        pxFrameA = pxFrameB = nullptr;
        fWeight = 0.0f;
        return;
    }
    if ((m_uFlags & FLAG_FRAME_RATE) != 0) {
        // Rate times age times life is a frame number. Rate 10, age 0.33 and life 2 give 6.6:
        // frame 6 with weight 0.4, blending into frame 7. With four frames, looping turns these
        // into 2 and 3; otherwise both stay on the last, 3.
        const float fFrame = m_fFrameRate * fAge * m_fLife;
        const float fTruncated = std::trunc(fFrame);
        fWeight = 1.0f - (fFrame - fTruncated);
        // A frame number too large (or no number) for the integer conversion counts as the last.
        const uint32_t uFrame = fTruncated >= 0.0f && fTruncated < 4294967040.0f ? static_cast<uint32_t>(fTruncated)
                                                                                  : (fTruncated >= 0.0f ? 0xFFFFFFFFu : 0u);
        if ((m_uFlags & FLAG_FRAMES_LOOP) != 0) {
            pxFrameA = &m_pxFrames[uFrame % uCount];
            pxFrameB = &m_pxFrames[(uFrame + 1u) % uCount];
        } else {
            pxFrameA = &m_pxFrames[uFrame < uCount ? uFrame : uCount - 1u];
            // The second test stops the largest frame number from wrapping to 0 when 1 is added,
            // which would jump back to the first frame.
            pxFrameB = &m_pxFrames[uFrame + 1u < uCount && uFrame != 0xFFFFFFFFu ? uFrame + 1u : uCount - 1u];
        }
        return;
    }
    if (fAge >= m_pxFrames[uCount - 1u].time) {
        pxFrameA = pxFrameB = &m_pxFrames[uCount - 1u];
        fWeight = 0.0f;
        return;
    }
    fWeight = 1.0f;
    // Searches backwards for the latest frame that starts before the age. With times 0, 0.25 and
    // 0.75, age 0.5 lies between the last two and A weighs (0.75 - 0.5) / 0.5 = 0.5. At exactly
    // 0.25, A is the first frame with weight 0, so B shows fully.
    for (uint32_t uLater = uCount - 1u; uLater >= 1u; --uLater) {
        const Tavik_PFX_TextureFrame& xEarlier = m_pxFrames[uLater - 1u];
        if (xEarlier.time < fAge) {
            const Tavik_PFX_TextureFrame& xLater = m_pxFrames[uLater];
            pxFrameA = &xEarlier;
            pxFrameB = &xLater;
            const float fSpan = xLater.time - xEarlier.time;
            fWeight = fSpan != 0.0f ? (xLater.time - fAge) / fSpan : 0.0f;
            return;
        }
    }
    // The age is not past the first frame's time: that frame stands alone, with the weight of 1
    // set above.
    pxFrameA = pxFrameB = &m_pxFrames[0];
}
