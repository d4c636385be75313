// The console half of the particles: each batch becomes one four-vertex fan per particle per camera
// that sees its effect, shaped, turned, coloured and framed as the particle template says. The colour
// comes from the texture on map 0 times the vertex colour, the alpha from the texture's alpha map on
// map 4 times the vertex alpha.
#include <cmath>
#include <cstring>

#include "console/graphics.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Effect.h"
#include "engine/fx/Tavik_PFX_Particle.h"
#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_ImmediateDraw.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"

namespace gfx = console::gfx;

namespace {

using Template = Tavik_PFX_Particle_Template;
constexpr float kPi = 3.14159265358979f;
// The format passed to gfx::Begin; the position, colour and texture coordinate calls in
// Platform_RenderParticles have to agree with it.
constexpr uint8_t kParticleVertexFormat = 3;
constexpr uint8_t kAlphaMap = Tavik_GX_Texture_Management::kAlphaMapOffset;
// Entry of the triangle counters that counts particles.
constexpr int kParticleTriangleCounter = 9;

// A channel clamped to [0, 1], times 255, rounded half away from zero. The scaled value lies in
// [0, 255], where the fraction left after truncation is exact, so comparing it with one half rounds as
// lround does without a library call for each of the four channels of every particle.
uint8_t ToByte(float fValue) {
    // Both tests are written so that a NaN fails the first one and becomes 0, which keeps the
    // integer conversion below in range.
    const float fClamped = fValue > 0.0f ? (fValue < 1.0f ? fValue : 1.0f) : 0.0f;
    const float fScaled = fClamped * 255.0f;
    // For example 0.5 scales to 127.5, truncates to 127 with 0.5 left over, and so becomes 128.
    const int32_t iWhole = static_cast<int32_t>(fScaled);
    return static_cast<uint8_t>(fScaled - static_cast<float>(iWhole) >= 0.5f ? iWhole + 1 : iWhole);
}

}  // namespace

// Sets what the batches of a pass share; Platform_RenderParticles then changes only texture, depth
// compare, blending and depth writing per template. Platform_EndRender must follow, because the
// depth offset of the sky pass would otherwise carry over into later drawing.
void Tavik_PFX_System::Platform_BeginRender() {
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    if (!xStates.m_bZBufferEnabled) {
        xStates.SetZBufferEnabled(true);
    }
    if (xStates.m_bZBufferWriteEnabled) {
        xStates.SetZBufferWriteEnabled(false);
    }
    if (xStates.m_eCullMode != TAVIK_CULLMODE_NONE) {
        xStates.SetCullMode(TAVIK_CULLMODE_NONE);
    }
    xStates.SetAlphaReference(1);
    xStates.SetAlphaTest(true);
    // Other drawing binds maps and swap tables of its own between the passes: the pass's first batch
    // binds its texture (and with it the alpha map and its swap table) again.
    xStates.SetTextureIndexOrMark(0, Tavik_Render_States::kTextureIndexUnknown);
    if (s_eCurrentRenderType == TAVIK_PFX_RENDER_SKYBOX) {
        // The sky pass pushes every particle to the far plane.
        gfx::SetZScaleOffset(1.0f, 1.0f);
    }
    // Lighting is off and the material colour comes from the vertex, so the colour packed for each
    // particle reaches the stages unaltered.
    gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0, gfx::DiffuseFn::Clamp,
                     gfx::AttnFn::None);
    Tavik_GX_ImmediateDraw::DescribeDirectVertices();
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0, gfx::kTexMtxIdentity, gfx::TexMtxType::Mtx2x4);
    gfx::SetTexCoordGen(1, gfx::TexGenSource::TexCoord0, gfx::kTexMtxIdentity, gfx::TexMtxType::Mtx2x4);
    gfx::SetNumTexGens(1);
    gfx::SetNumChans(1);
    gfx::SetNumIndStages(0);
    // Stage 0 makes the colour and stage 1 the alpha, because the two come from different maps.
    gfx::SetNumTevStages(2);
    gfx::SetTevDirect(0);
    gfx::SetTevDirect(1);

    gfx::SetTevSwapMode(0, 0, 0);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourChannel0);
    Tavik_GX_ImmediateDraw::SetStage0TextureTimesVertexColour(gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero,
                                                              gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::Zero);

    // Stage 1 reads its texture through swap table 1, the one that goes with the alpha map. It
    // shares texture coordinate 0 with stage 0, so colour and alpha are sampled at the same place.
    gfx::SetTevSwapMode(1, 0, 1);
    gfx::SetTevOrder(1, 0, kAlphaMap, gfx::kColourChannel0);
    // With the first three inputs zero, the colour of stage 0 passes through untouched.
    gfx::SetTevColourIn(1, gfx::TevColourArg::Zero, gfx::TevColourArg::Zero, gfx::TevColourArg::Zero,
                        gfx::TevColourArg::PrevColour);
    // The stage computes d + (1 - c) x a + c x b. With a and d zero this is texture alpha times
    // vertex alpha, so 0.5 and 0.5 give 0.25.
    gfx::SetTevAlphaIn(1, gfx::TevAlphaArg::Zero, gfx::TevAlphaArg::TexAlpha, gfx::TevAlphaArg::RasAlpha,
                       gfx::TevAlphaArg::Zero);
    Tavik_GX_ImmediateDraw::SetAddOps(1);
}

// Done whatever the pass was, so it needs no record of whether Platform_BeginRender set the sky
// offset.
void Tavik_PFX_System::Platform_EndRender() { gfx::SetZScaleOffset(1.0f, 0.0f); }

// Binds the template's state once, then builds the quads again for each camera, since facing,
// fading and the sky offset depend on it. The shared camera statics are left on the last camera
// drawn.
void Tavik_PFX_Effect::Platform_RenderParticles(const Tavik_PFX_Particle* pxParticles, uint32_t uCount,
                                                const Tavik_PFX_Particle_Template* pxTemplate,
                                                const Tavik_RGBA& xLighting) const {
    // The frame count must be at least 1: the frame choice below works with the count minus one,
    // which would wrap round at zero.
    if (uCount == 0 || pxTemplate == nullptr || pxParticles == nullptr || pxTemplate->m_pxFrames == nullptr ||
        pxTemplate->m_uNumFrames == 0) {
        return;
    }
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    if (pxTemplate->m_iTextureIndex == Tavik_Render_States::kTextureIndexUnknown) {
        xStates.SetTextureIndexOrMark(0, Tavik_Render_States::kTextureIndexUnknown);
    } else if (pxTemplate->m_iTextureIndex != xStates.m_aiTextureIndex[0]) {
        xStates.SetTextureIndex(0, pxTemplate->m_iTextureIndex);
    }
    const TAVIK_ZBUFFERCMP_ID eCompare = (m_usFlags & FLAG_NO_DEPTH_TEST) != 0 ? TAVIK_ZBUFFERCMP_ALWAYS
                                                                              : TAVIK_ZBUFFERCMP_LESSEQUAL;
    if (xStates.m_eZBufferCompareMode != eCompare) {
        xStates.SetZBufferCompareMode(eCompare);
    }
    const auto eMode = static_cast<TAVIK_TRANSLUCENCY_MODE>(pxTemplate->m_uBlendMode);
    if (xStates.m_eTranslucencyMode != eMode) {
        xStates.SetTranslucencyMode(eMode);
    }
    // Blend mode 0 writes depth and the other modes do not. Each batch sets this for itself, so
    // the order of batches in a pass does not matter.
    const bool bWrite = pxTemplate->m_uBlendMode == 0;
    if (xStates.m_bZBufferWriteEnabled != bWrite) {
        xStates.SetZBufferWriteEnabled(bWrite);
    }

    const uint32_t uFlags = pxTemplate->m_uFlags;
    const bool bSkybox = (m_usFlags & FLAG_SKYBOX) != 0;
    const Tavik_Matrix_3x3* const pxOrientation = GetOrientation();
    // Random angles are drawn anew on each call, so without this test particles would go on
    // flickering while game time stands still.
    const bool bNoRandomAngle = Tavik_Timers::s_bSystemPause || Tavik_Timers::s_fGameTimeScale == 0.0f;
    for (int32_t iCamera = 0; iCamera < Tavik_Camera::s_iNumberOfCameras && iCamera < 4; ++iCamera) {
        Tavik_CameraData& xCamera = Tavik_Camera::s_axCameraStorage[iCamera];
        if (!xCamera.m_bActive || (m_ucInViewCameras & (1u << iCamera)) == 0) {
            continue;
        }
        // The camera statics describe one camera between them and must change together; the
        // frustum planes belong to the previous camera until they are rebuilt.
        if (static_cast<uint32_t>(iCamera) != Tavik_Camera::s_uCameraIndex) {
            Tavik_Camera::s_pxCurrentCamera = &xCamera;
            Tavik_Camera::s_uCameraIndex = static_cast<uint32_t>(iCamera);
            Tavik_Camera::s_ucCameraIndexBitFlag = static_cast<uint8_t>(1u << iCamera);
            Tavik_Camera::s_bCameraHasChanged = true;
            Tavik_Camera::s_xFrustumPlanes.m_bNeedsRebuild = true;
        }
        Tavik_Render::Platform_ApplyCameraSettings();
        const Tavik_Vector_3 xCameraRight = xCamera.m_xOrientation.GetColumn(0);
        const Tavik_Vector_3 xCameraUp = xCamera.m_xOrientation.GetColumn(1);

        for (uint32_t uParticle = 0; uParticle < uCount; ++uParticle) {
            const Tavik_PFX_Particle& xParticle = pxParticles[uParticle];
            const float fAge = xParticle.m_fAge;
            const float fRandom = xParticle.m_fRandom;
            Tavik_Vector_3 xCentre = xParticle.m_xPosition;
            // Sky particles are held relative to the camera, so adding its position keeps them
            // from drawing nearer as it moves.
            if (bSkybox) {
                xCentre += xCamera.m_xPosition;
            }
            Tavik_RGBA xColour = pxTemplate->m_xColourCurve.GetSampledValue(fAge);
            // Lighting scales red, green and blue only. Alpha stays as the curve gave it, and
            // results above 1 are clamped later by ToByte.
            if ((uFlags & Template::FLAG_LIT) != 0) {
                xColour.r *= xLighting.r;
                xColour.g *= xLighting.g;
                xColour.b *= xLighting.b;
            }
            if ((uFlags & (Template::FLAG_NEAR_FADE | Template::FLAG_FAR_FADE)) != 0) {
                const float fDistance = xCamera.m_xPosition.DistanceTo(xCentre);
                if ((uFlags & Template::FLAG_NEAR_FADE) != 0 && fDistance < pxTemplate->m_fNearFadeFull) {
                    // With full at 4 and zero at 2, a distance of 3 gives (3 - 2) / 2, half the
                    // alpha. Nearer than 2 the result is negative and the particle is dropped
                    // below. An empty span gives 0 instead of a division by zero.
                    const float fSpan = pxTemplate->m_fNearFadeFull - pxTemplate->m_fNearFadeZero;
                    xColour.a = fSpan == 0.0f ? 0.0f : xColour.a * (fDistance - pxTemplate->m_fNearFadeZero) / fSpan;
                }
                if ((uFlags & Template::FLAG_FAR_FADE) != 0 && fDistance > pxTemplate->m_fFarFadeStart) {
                    // The span is negative when the end lies beyond the start: from 10 to 20, a
                    // distance of 15 gives (15 - 20) / -10, or one half. Past 20 the alpha turns
                    // negative.
                    const float fSpan = pxTemplate->m_fFarFadeStart - pxTemplate->m_fFarFadeEnd;
                    xColour.a = fSpan == 0.0f ? 0.0f : xColour.a * (fDistance - pxTemplate->m_fFarFadeEnd) / fSpan;
                }
            }
            // Written as a negation so that a NaN alpha is skipped as well as zero and negative
            // ones.
            if (!(xColour.a > 0.0f)) {
                continue;
            }
            float fSize = pxTemplate->m_xSizeCurve.GetSampledValue(fAge);
            if ((uFlags & Template::FLAG_SIZE_SCALE) != 0) {
                fSize *= m_fSizeScale;
            }
            // A random value of 0.5 with a variance of 0.4 leaves 0.8 of the size. The size is a
            // half extent: the corners lie this far to either side of the centre.
            fSize *= 1.0f - fRandom * pxTemplate->m_xSizeVarianceCurve.GetSampledValue(fAge);
            const float fLife = pxTemplate->GetParticleLife(fRandom);
            // The tail is where the particle was the stretch time ago at its present velocity, but
            // no further back than its birth. Age is a fraction of life: at age 0.1 of a 2 second
            // life, a stretch time of 0.5 is cut to 0.2 seconds.
            const Tavik_Vector_3 xTail =
                xCentre - xParticle.m_xVelocity * std::fmin(pxTemplate->m_fStretchTime, fAge * fLife);

            const bool bStretched = (uFlags & Template::FLAG_STRETCHED) != 0;
            const bool bTumble = (uFlags & Template::FLAG_TUMBLE) != 0;
            float fAngle = 0.0f;
            if ((uFlags & Template::FLAG_FIXED_ANGLE) != 0) {
                fAngle = pxTemplate->m_fFixedAngle * kPi / 180.0f;
                // Spreads particles over evenly spaced steps added to the fixed angle. With 4
                // steps and a random value of 0.6, floor(2.4) is 2, which adds half a turn.
                if (pxTemplate->m_uAngleCount > 1) {
                    const float fCount = static_cast<float>(pxTemplate->m_uAngleCount);
                    fAngle += 2.0f * kPi * std::floor(fRandom * fCount) / fCount;
                }
            } else if (!(bStretched && !bTumble)) {
                // A stretched particle that does not tumble has no use for an angle, so it skips
                // this branch and takes no step from the shared generator.
                if ((uFlags & Template::FLAG_RANDOM_ANGLE) != 0) {
                    fAngle = bNoRandomAngle
                                 ? 0.0f
                                 : 2.0f * kPi * static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) /
                                       2147483648.0f;
                } else {
                    // The curve is in whole turns: a random value of 0.25 and a sample of 0.5 make
                    // three quarters of a turn.
                    fAngle = 2.0f * kPi * (fRandom + pxTemplate->m_xRotationCurve.GetSampledValue(fAge));
                }
                uint32_t uRandomBits = 0;
                static_assert(sizeof(uRandomBits) == sizeof(fRandom));
                std::memcpy(&uRandomBits, &fRandom, sizeof(uRandomBits));
                // The lowest bit of the stored random value picks the direction, so a particle
                // keeps its direction from frame to frame.
                if ((uFlags & Template::FLAG_RANDOM_SPIN) != 0 && (uRandomBits & 1u) != 0) {
                    fAngle = -fAngle;
                }
            }

            // Facing the camera is the default. The first matching case below replaces one or both
            // vectors, and the plane and axial cases need an orientation, without which the
            // particle still faces the camera.
            Tavik_Vector_3 xRight = xCameraRight * fSize;
            Tavik_Vector_3 xUp = xCameraUp * fSize;
            if (bTumble) {
                const float fC = std::cos(fAngle);
                const float fS = std::sin(fAngle);
                // These two stay at right angles and of equal length for any angle. At angle 0
                // they are the world X and Y axes; an unstretched particle is also turned by the
                // same angle in its plane further down.
                xRight = Tavik_Vector_3(fC, 0.0f, -fS) * fSize;
                xUp = Tavik_Vector_3(fS * fS, fC, fS * fC) * fSize;
            } else if (pxOrientation != nullptr && (uFlags & Template::FLAG_PLANE_YZ) != 0) {
                xRight = pxOrientation->GetColumn(1) * fSize;
                xUp = pxOrientation->GetColumn(2) * fSize;
            } else if (pxOrientation != nullptr && (uFlags & Template::FLAG_PLANE_XZ) != 0) {
                xRight = pxOrientation->GetColumn(0) * fSize;
                xUp = pxOrientation->GetColumn(2) * fSize;
            } else if (pxOrientation != nullptr && (uFlags & Template::FLAG_PLANE_XY) != 0) {
                xRight = pxOrientation->GetColumn(0) * fSize;
                xUp = pxOrientation->GetColumn(1) * fSize;
            } else if (pxOrientation != nullptr && (uFlags & Template::FLAG_AXIAL_EFFECT_Z) != 0) {
                // Only the up vector follows the effect here; right remains the camera's.
                xUp = pxOrientation->GetColumn(2) * fSize;
            } else if (pxOrientation != nullptr && (uFlags & Template::FLAG_AXIAL_EFFECT_Y) != 0) {
                xRight = pxOrientation->GetColumn(1) * fSize;
            }

            const uint32_t uFrames = pxTemplate->m_uNumFrames;
            const Tavik_PFX_TextureFrame* pxFrame = &pxTemplate->m_pxFrames[0];
            if ((uFlags & Template::FLAG_CROSSFADE) != 0) {
                const Tavik_PFX_TextureFrame* pxOther = nullptr;
                float fWeight = 0.0f;
                pxTemplate->GetTextureFramesForCrossfadeAtTime(fAge, pxFrame, pxOther, fWeight);
                // The lookup may leave no frame, and the texture corners are read from this
                // pointer below.
                if (pxFrame == nullptr) {
                    pxFrame = &pxTemplate->m_pxFrames[0];
                }
            } else if ((uFlags & Template::FLAG_FRAME_RATE) != 0) {
                // Uses the template's life, not the particle's own, so particles at the same age
                // fraction show the same frame. A rate of 10, a life of 2 and an age of 0.5 give
                // frame 10.
                const float fFrame = std::trunc(pxTemplate->m_fFrameRate * pxTemplate->m_fLife * fAge);
                const float fLast = static_cast<float>(uFrames - 1u);
                if ((uFlags & Template::FLAG_FRAMES_LOOP) != 0) {
                    // With 4 frames, frame 10 wraps to 10 - 2 x 4 = 2. The finite test and the
                    // clamp keep the conversion to an unsigned index valid.
                    const float fWrapped = fFrame - std::floor(fFrame / static_cast<float>(uFrames)) * static_cast<float>(uFrames);
                    const float fIndex = std::isfinite(fWrapped) ? std::fmin(std::fmax(fWrapped, 0.0f), fLast) : 0.0f;
                    pxFrame = &pxTemplate->m_pxFrames[static_cast<uint32_t>(fIndex)];
                } else {
                    // Without looping the last frame is held: frame 10 of 4 shows index 3. A
                    // negative or NaN value falls to index 0.
                    const float fIndex = fFrame >= 0.0f ? std::fmin(fFrame, fLast) : 0.0f;
                    pxFrame = &pxTemplate->m_pxFrames[static_cast<uint32_t>(fIndex)];
                }
            } else {
                // Searches back for the latest frame already begun, which relies on ascending
                // times: starts of 0, 0.3 and 0.6 give index 1 at age 0.5. Stopping at 1 keeps the
                // unsigned counter from wrapping and leaves frame 0 as the default.
                for (uint32_t uFrame = uFrames - 1u; uFrame >= 1u; --uFrame) {
                    if (pxTemplate->m_pxFrames[uFrame].time <= fAge) {
                        pxFrame = &pxTemplate->m_pxFrames[uFrame];
                        break;
                    }
                }
            }
            float fU0 = pxFrame->u0;
            float fV0 = pxFrame->v0;
            float fU1 = pxFrame->u1;
            float fV1 = pxFrame->v1;
            if ((uFlags & Template::FLAG_KEEP_ASPECT) != 0) {
                // A frame 0.5 wide and 0.25 high in texture space doubles the width. This must
                // come before the random mirroring, whose swap of a single axis would turn the
                // ratio negative.
                xRight *= fV1 != fV0 ? (fU1 - fU0) / (fV1 - fV0) : 1.0f;
            }

            Tavik_Vector_3 axCorners[4];
            // A stretched particle runs head to tail and is never turned in its plane, tumbling or not
            // (tumbling only chose its right and up vectors).
            if (bStretched) {
                Tavik_Vector_3 xM = xCentre - xTail;
                // Each end is pushed out by at most 0.1 along the motion. Shorter stretches use
                // their own length, which also avoids normalising a zero vector.
                if (xM.LengthSquared() > 0.01f) {
                    xM.Normalise();
                    xM *= 0.1f;
                }
                const Tavik_Vector_3 xHead = xCentre + xM;
                const Tavik_Vector_3 xEnd = xTail - xM;
                const float fAlongRight = xM.Dot(xRight);
                const float fAlongUp = xM.Dot(xUp);
                Tavik_Vector_3 axEnds[4];
                // The quad axis lying closer to the motion carries the stretch. If that is right,
                // corners 1 and 2 take the end on its positive side; if it is up, corners 2 and 3
                // do. The sign test keeps the quad from folding over itself.
                if (std::fabs(fAlongRight) > std::fabs(fAlongUp)) {
                    const Tavik_Vector_3& xPlus = fAlongRight > 0.0f ? xHead : xEnd;
                    const Tavik_Vector_3& xMinus = fAlongRight > 0.0f ? xEnd : xHead;
                    axEnds[0] = xMinus;
                    axEnds[1] = xPlus;
                    axEnds[2] = xPlus;
                    axEnds[3] = xMinus;
                } else {
                    const Tavik_Vector_3& xPlus = fAlongUp > 0.0f ? xHead : xEnd;
                    const Tavik_Vector_3& xMinus = fAlongUp > 0.0f ? xEnd : xHead;
                    axEnds[0] = xMinus;
                    axEnds[1] = xMinus;
                    axEnds[2] = xPlus;
                    axEnds[3] = xPlus;
                }
                axCorners[0] = axEnds[0] - xRight - xUp;
                axCorners[1] = axEnds[1] + xRight - xUp;
                axCorners[2] = axEnds[2] + xRight + xUp;
                axCorners[3] = axEnds[3] - xRight + xUp;
            } else {
                Tavik_Vector_3 xR = xRight;
                Tavik_Vector_3 xU = xUp;
                if (fAngle != 0.0f) {
                    const float fC = std::cos(fAngle);
                    const float fS = std::sin(fAngle);
                    // Both lines read the unturned vectors, so the results need variables of their
                    // own. A quarter turn makes right into up and up into minus right.
                    xR = xRight * fC + xUp * fS;
                    xU = xUp * fC - xRight * fS;
                }
                axCorners[0] = xCentre - xR - xU;
                axCorners[1] = xCentre + xR - xU;
                axCorners[2] = xCentre + xR + xU;
                axCorners[3] = xCentre - xR + xU;
            }
            if ((uFlags & Template::FLAG_RANDOM_MIRROR) != 0) {
                // Quarters of the random range choose the flip: none, V, both, then U. A value of
                // 0.6 gives 2, so both axes swap.
                const int iMirror = static_cast<int>(std::floor(4.0f * fRandom));
                if (iMirror == 1 || iMirror == 2) {
                    const float fV = fV0;
                    fV0 = fV1;
                    fV1 = fV;
                }
                if (iMirror == 2 || iMirror == 3) {
                    const float fU = fU0;
                    fU0 = fU1;
                    fU1 = fU;
                }
            }
            // Red goes in the top byte and alpha in the lowest, so opaque red is 0xFF0000FF.
            const uint32_t uColour = (static_cast<uint32_t>(ToByte(xColour.r)) << 24) |
                                     (static_cast<uint32_t>(ToByte(xColour.g)) << 16) |
                                     (static_cast<uint32_t>(ToByte(xColour.b)) << 8) | ToByte(xColour.a);
            // Listed in corner order, so corner 0 takes u0, v0 and corner 2 the opposite u1, v1.
            const float afS[4] = {fU0, fU1, fU1, fU0};
            const float afT[4] = {fV0, fV0, fV1, fV1};
            gfx::Begin(gfx::Primitive::TriangleFan, kParticleVertexFormat, 4);
            for (int iCorner = 0; iCorner < 4; ++iCorner) {
                gfx::Position3f(axCorners[iCorner].x, axCorners[iCorner].y, axCorners[iCorner].z);
                gfx::Colour1u32(uColour);
                gfx::TexCoord2f(afS[iCorner], afT[iCorner]);
            }
            gfx::End();
        }
        // Counts the whole batch at two triangles a particle for each camera drawn, including
        // particles skipped for having no alpha.
        Tavik_Render::s_uNumParticlesRendered += uCount;
        Tavik_Render::s_iNumTriPassesRendered += static_cast<int32_t>(2u * uCount);
        Tavik_Render::s_aiNumberOfTrianglesRendered[kParticleTriangleCounter] += static_cast<int32_t>(2u * uCount);
    }
    gfx::FlushCommands();
}
