/*
 * Decides which cameras may see a particle effect and moves the particles of its sources.
 * SetBoundingBox supplies the box that GetCameraFlags needs and drops the answers kept for the old
 * one. GetCameraFlags then fills two masks, module-visible and in view, and RenderParticles draws
 * a batch only when the second is not empty. The member UpdateParticles asks the effect for its
 * collision plane and gravity position and passes them to the static one, which does the
 * integration and touches nothing of the effect itself.
 */
#include "engine/fx/Tavik_PFX_Effect.h"

#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Particle.h"
#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_Source_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/fx/Tavik_PerlinNoise_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"

// The registry receives the pointer while only the base part of the object exists, so
// RegisterEffect must not call the effect's virtual methods.
Tavik_PFX_Effect::Tavik_PFX_Effect(uint16_t usFlags) : m_usFlags(usFlags) {
    const uint32_t uID = Tavik_PFX_System::TakeNextEffectID();
    if (Tavik_PFX_System::s_xHandler.RegisterEffect(this, uID)) {
        m_uID = uID;
    } else {
        m_uState = STATE_DEAD;
    }
}

void Tavik_PFX_Effect::SetBoundingBox(const Tavik_Bounding_Box& xBox) {
    // CULL_BOX is tested too, because a first box equal to the all-zero default would otherwise be
    // taken for unchanged and never count as set.
    if ((m_uCullingFlags & CULL_BOX) != 0 && xBox == m_xBoundingBox) {
        return;
    }
    m_xBoundingBox = xBox;
    // Half the diagonal, the radius of the sphere around the box: a box of 6 by 8 by 0 has a
    // diagonal of 10 and a radius of 5.
    m_fRadius = 0.5f * xBox.GetSize().Length();
    m_uLastFrame = 0;
    m_uCullingFlags &= ~(CULL_LIST | CULL_CACHED);
    m_uCullingFlags |= CULL_BOX;
}

uint8_t Tavik_PFX_Effect::GetCameraFlags(bool bInView) {
    const uint32_t uFrame = Tavik_Timers::s_uFrameNumber;
    if ((m_uCullingFlags & CULL_CACHED) != 0 && m_uLastFrame == uFrame) {
        return bInView ? m_ucInViewCameras : m_ucModuleVisibleCameras;
    }
    // Nothing is cached here, so a box set later in the same frame still gets a full answer.
    if ((m_uCullingFlags & CULL_BOX) == 0) {
        return 0;
    }
    if (m_uRetryFrame != 0 && m_uRetryFrame == uFrame) {
        m_uRetryFrame = 0;
        m_uCullingFlags &= ~CULL_ABANDONED;
    }
    Tavik_Module_Handler& xModules = Tavik_Module_System::s_xHandler;
    // Without a level world there are no modules to cull against: only the view decides.
    const bool bNoModules = xModules.GetNumModules() == 0;
    const bool bIgnoreModules = bNoModules || (m_usFlags & FLAG_IGNORE_MODULE_LINKING) != 0;
    // Dropping the list sends the camera loop to its staggered branch.
    if ((m_uCullingFlags & CULL_ABANDONED) != 0) {
        m_uCullingFlags &= ~CULL_LIST;
    } else if (!bIgnoreModules && (m_uCullingFlags & CULL_LIST) == 0) {
        // These three calls work through state shared in the module handler, so they must stay
        // together and in this order. If the fill fails, CULL_LIST stays off and the list is tried
        // again next frame, even for a box that does not move.
        Tavik_Module_Handler::SetLengthOfVariableLengthCullingList(kMaxModules);
        xModules.TestModuleTree(m_xBoundingBox, &Tavik_Module_Handler::VariableLengthCullingListCallback);
        if (Tavik_Module_Handler::FillVariableLengthModuleList(m_asModuleList)) {
            m_uCullingFlags |= CULL_LIST;
        } else {
            m_uCullingFlags &= ~CULL_LIST;
        }
        // An effect whose box keeps changing rebuilds every frame: after a run of such frames module
        // culling is given up for a while in favour of the staggered exact test.
        if (m_uLastListFrame + 1u == uFrame) {
            ++m_uRebuildCount;
            if (m_uRebuildCount >= kMaxRebuilds) {
                m_uRebuildCount = 0;
                m_uRetryFrame = uFrame + kRetryFrames;
                m_uCullingFlags |= CULL_ABANDONED;
            }
        }
        m_uLastListFrame = uFrame;
    }

    // Kept before the masks are cleared, because the staggered branch repeats a camera's old bit
    // on frames when it does not test.
    const uint8_t ucOldModuleVisible = m_ucModuleVisibleCameras;
    m_ucInViewCameras = 0;
    m_ucModuleVisibleCameras = 0;
    const uint32_t uSavedCamera = Tavik_Camera::s_uCameraIndex;
    const int32_t iCameras = Tavik_Camera::s_iNumberOfCameras;
    for (int32_t iCamera = 0; iCamera < iCameras && iCamera < static_cast<int32_t>(kMaxCameras); ++iCamera) {
        const Tavik_CameraData& xCamera = Tavik_Camera::s_axCameraStorage[iCamera];
        const uint8_t ucBit = static_cast<uint8_t>(1u << iCamera);
        // The low four flag bits are the wanted cameras, in the same order as ucBit. The loop
        // limit of four keeps ucBit at 8 or less; a fifth camera would read FLAG_HUD.
        if (!xCamera.m_bActive || (m_usFlags & ucBit) == 0) {
            continue;
        }
        bool bModuleVisible = false;
        if (bIgnoreModules) {
            bModuleVisible = true;
        } else if ((m_uCullingFlags & CULL_LIST) != 0) {
            for (uint32_t u = 0; u < kMaxModules && m_asModuleList[u] != -1; ++u) {
                if ((xModules.GetVisibleByte(m_asModuleList[u]) & ucBit) != 0) {
                    bModuleVisible = true;
                    break;
                }
            }
        } else if ((uFrame & 7u) == (m_uID & 7u)) {
            // Each effect takes this costlier test on one frame in eight, chosen by its id: id 13
            // gives 5, so it runs on frames 5, 13, 21. A new effect counts as visible until its
            // turn, as its mask starts at 0xFF. The test works on the current camera, hence the
            // switch.
            Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
            bModuleVisible = xModules.DoesBBIntersectVisibleModule(m_xBoundingBox, m_aiModuleHints[iCamera]);
        } else {
            bModuleVisible = (ucOldModuleVisible & ucBit) != 0;
        }
        if (!bModuleVisible) {
            continue;
        }
        // Set before the view test, so callers asking with bInView false also get cameras that are
        // turned away from the effect.
        m_ucModuleVisibleCameras |= ucBit;

        Tavik_Vector_3 xCentre = m_xBoundingBox.GetCentre();
        // A sky-box effect's box is relative to the camera. Adding the camera position here
        // cancels the subtraction below, so the effect stays at the same offset wherever the
        // camera goes.
        if ((m_usFlags & FLAG_SKYBOX) != 0) {
            xCentre += xCamera.m_xPosition;
        }
        const Tavik_Vector_3 xOffset = xCentre - xCamera.m_xPosition;
        const float fX = xCamera.m_xOrientation.GetColumn(0).Dot(xOffset);
        const float fY = xCamera.m_xOrientation.GetColumn(1).Dot(xOffset);
        const float fZ = xCamera.m_xOrientation.GetColumn(2).Dot(xOffset);
        const float fR = m_fRadius;
        const float fH1 = xCamera.m_fTanHalfHorizontalFOV;
        const float fH2 = xCamera.m_fOneOverCosHalfHorizontalFOV;
        const float fV1 = fH1 * xCamera.m_fInvAspectRatio;
        const float fV2 = xCamera.m_fOneOverCosHalfVerticalFOV;
        // Sphere against the near side and four slanted planes, with the radius stretched by one
        // over the cosine because the gap is measured along the axis, not square to the plane.
        // With a half angle of 45 degrees, fZ 10 and fX 12, the gap is 2: radius 2 reaches 2.83
        // and is in view, radius 1 reaches 1.41 and is not.
        const bool bInView = fZ + fR >= 0.0f && fX - fZ * fH1 <= fR * fH2 && -fX - fZ * fH1 <= fR * fH2 &&
                             fY - fZ * fV1 <= fR * fV2 && -fY - fZ * fV1 <= fR * fV2;
        if (bInView) {
            m_ucInViewCameras |= ucBit;
        }
    }
    Tavik_Camera::SetCurrentCamera(uSavedCamera);
    m_uLastFrame = uFrame;
    m_uCullingFlags |= CULL_CACHED;
    return bInView ? m_ucInViewCameras : m_ucModuleVisibleCameras;
}

void Tavik_PFX_Effect::RenderParticles(const Tavik_PFX_Particle* pxParticles, uint32_t uCount,
                                       const Tavik_PFX_Particle_Template* pxTemplate, const Tavik_RGBA& xColour) {
    if (GetCameraFlags(true) != 0) {
        Platform_RenderParticles(pxParticles, uCount, pxTemplate, xColour);
    }
}

void Tavik_PFX_Effect::UpdateParticles(Tavik_PFX_Particle* pxParticles, uint32_t uCount,
                                       const Tavik_PFX_Source_Template* pxSource,
                                       const Tavik_PFX_Particle_Template* pxParticle) {
    if (pxSource == nullptr) {
        return;
    }
    Tavik_Vector_3 xPlanePoint;
    Tavik_Vector_3 xPlaneNormal;
    Tavik_Vector_3 xGravity;
    // The effect is asked only when the source has the flag; if it has no plane, the points stay
    // unused because bCollide is false.
    const bool bCollide =
        (pxSource->m_uFlags & Tavik_PFX_Source_Template::FLAG_COLLIDE) != 0 && GetCollisionPlane(xPlanePoint, xPlaneNormal);
    const bool bAttract =
        (pxSource->m_uFlags & Tavik_PFX_Source_Template::FLAG_ATTRACT) != 0 && GetGravityPosition(xGravity);
    UpdateParticles(pxParticles, uCount, pxSource, bCollide, xPlanePoint, xPlaneNormal, bAttract, xGravity, m_fSizeScale,
                    Tavik_Timers::s_fGameTime, Tavik_Timers::s_fLocalScaledTime, pxParticle);
}

void Tavik_PFX_Effect::UpdateParticles(Tavik_PFX_Particle* pxParticles, uint32_t uCount,
                                       const Tavik_PFX_Source_Template* pxSource, bool bCollide,
                                       const Tavik_Vector_3& xPlanePoint, const Tavik_Vector_3& xPlaneNormal, bool bAttract,
                                       const Tavik_Vector_3& xGravityPosition, float fSizeScale, float fStep, float fTime,
                                       const Tavik_PFX_Particle_Template* pxParticle) {
    if (uCount == 0 || pxParticles == nullptr || pxSource == nullptr) {
        return;
    }
    using Source = Tavik_PFX_Source_Template;
    const uint32_t uFlags = pxSource->m_uFlags;
    const float fDt = pxSource->ScaleTime(fStep);
    Tavik_PFX_Particle* const pxEnd = pxParticles + uCount;

    // Positions move with the velocity of the previous step; the forces below change only the
    // velocity and show in the next step's position.
    for (Tavik_PFX_Particle* pxP = pxParticles; pxP != pxEnd; ++pxP) {
        pxP->m_xPosition += pxP->m_xVelocity * fDt;
    }
    if (bCollide) {
        const float fBounce = 1.0f + pxSource->m_fRestitution;
        const float fFriction = pxSource->m_fFriction * fDt;
        for (Tavik_PFX_Particle* pxP = pxParticles; pxP != pxEnd; ++pxP) {
            const float fSide = (pxP->m_xPosition - xPlanePoint).Dot(xPlaneNormal);
            if (fSide >= 0.0f) {
                continue;
            }
            // Mirrors the position across the plane, which needs a normal of length one: at fSide
            // -0.2 the particle moves 0.4 along the normal and ends 0.2 in front.
            pxP->m_xPosition -= xPlaneNormal * (2.0f * fSide);
            const float fNormalSpeed = pxP->m_xVelocity.Dot(xPlaneNormal);
            const Tavik_Vector_3 xTangent = pxP->m_xVelocity - xPlaneNormal * fNormalSpeed;
            // A particle already moving away keeps its normal speed. Otherwise restitution 0.5
            // makes fBounce 1.5, and a normal speed of -4 becomes -4 + 6 = 2.
            if (fNormalSpeed < 0.0f) {
                pxP->m_xVelocity -= xPlaneNormal * (fBounce * fNormalSpeed);
            }
            pxP->m_xVelocity -= xTangent * fFriction;
        }
    }
    if (bAttract) {
        for (Tavik_PFX_Particle* pxP = pxParticles; pxP != pxEnd; ++pxP) {
            const Tavik_Vector_3 xToward = xGravityPosition - pxP->m_xPosition;
            const float fLength = xToward.Length();
            // Dividing by the length makes the pull independent of distance; a particle exactly on
            // the point has no direction and is left alone.
            if (fLength > 0.0f) {
                pxP->m_xVelocity += xToward * (pxSource->m_xForceCurve.GetSampledValue(pxP->m_fAge) * fDt / fLength);
            }
        }
    } else if ((uFlags & Source::FLAG_FORCE) != 0) {
        for (Tavik_PFX_Particle* pxP = pxParticles; pxP != pxEnd; ++pxP) {
            pxP->m_xVelocity += pxSource->m_xForceVector * (fDt * pxSource->m_xForceCurve.GetSampledValue(pxP->m_fAge));
        }
    }
    if ((uFlags & Source::FLAG_TURBULENCE) != 0) {
        const float fFrequency = pxSource->m_fTurbulenceFrequency;
        for (Tavik_PFX_Particle* pxP = pxParticles; pxP != pxEnd; ++pxP) {
            const float fA = fDt * pxSource->m_xTurbulenceCurve.GetSampledValue(pxP->m_fAge);
            const Tavik_Vector_3 xP = pxP->m_xPosition * fFrequency;
            // Each axis samples the noise at the other two coordinates, with time as the third, so
            // the three pushes differ and the field changes over time.
            pxP->m_xVelocity.x += fA * Tavik_PerlinNoise_System::GetNoise(Tavik_Vector_3(xP.y, xP.z, fTime));
            pxP->m_xVelocity.y += fA * Tavik_PerlinNoise_System::GetNoise(Tavik_Vector_3(xP.z, xP.x, fTime));
            pxP->m_xVelocity.z += fA * Tavik_PerlinNoise_System::GetNoise(Tavik_Vector_3(xP.x, xP.y, fTime));
        }
    }
    if ((uFlags & Source::FLAG_SIZE_DRAG) != 0) {
        // Without a particle template there is no size to use, and the plain drag below is not
        // applied instead.
        if (pxParticle != nullptr) {
            const bool bScaled = (pxParticle->m_uFlags & Tavik_PFX_Particle_Template::FLAG_SIZE_SCALE) != 0;
            for (Tavik_PFX_Particle* pxP = pxParticles; pxP != pxEnd; ++pxP) {
                float fSize = pxParticle->m_xSizeCurve.GetSampledValue(pxP->m_fAge);
                if (bScaled) {
                    fSize *= fSizeScale;
                }
                // The floor at zero lets strong drag stop a particle but not reverse it: size 2,
                // drag 3 and a step of 0.1 keep 0.4 of the velocity, while size 5 would give -0.5
                // and keeps none.
                pxP->m_xVelocity *= std::fmax(0.0f, 1.0f - fSize * pxSource->m_fDrag * fDt);
            }
        }
    } else if ((uFlags & Source::FLAG_DRAG) != 0) {
        const float fKeep = std::fmax(0.0f, 1.0f - pxSource->m_fDrag * fDt);
        for (Tavik_PFX_Particle* pxP = pxParticles; pxP != pxEnd; ++pxP) {
            pxP->m_xVelocity *= fKeep;
        }
    }
}
