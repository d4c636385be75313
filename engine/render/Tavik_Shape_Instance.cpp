/*
 * Places, culls, lights, draws and ray-tests one model, which is either a looked-up shape or an
 * owned animation; setting one drops the other. The model has to be set before the pose, because
 * the world box is worked out from the shape when the pose arrives. For a shape, Render turns the
 * world box and module list into a camera mask, then draws or queues it. For an animation, it
 * turns the instance flags into render flags and passes on a pose that may include root motion.
 */
#include "engine/render/Tavik_Shape_Instance.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Round.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Lighting_System.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/render/Tavik_SortedRender.h"

namespace {

// Animation render flags the instance's flags turn on.
constexpr uint32_t kRenderFlatLighting = 0x04000000u;
constexpr uint32_t kRenderNoShadow = 0x40000000u;
constexpr uint32_t kRenderNoModuleCulling = 0x20000000u;
constexpr uint32_t kRenderWorldspaceTween = 0x08000000u;
constexpr uint32_t kRenderNoFrustumCulling = 0x10000000u;
constexpr uint32_t kMidGrey = 0x808080u;

// The sphere against the current camera, in the camera's axes (right, down, forward as its orientation's
// columns): in front of the eye, and inside the four side planes by at most the radius.
bool SphereInCurrentCamera(const Tavik_Vector_3& xCentre, float fRadius) {
    const Tavik_CameraData* const pxCamera = Tavik_Camera::s_pxCurrentCamera;
    if (pxCamera == nullptr) {
        return false;
    }
    const Tavik_Vector_3 xOffset = xCentre - pxCamera->m_xPosition;
    const float fX = xOffset.Dot(pxCamera->m_xOrientation.GetColumn(0));
    const float fY = xOffset.Dot(pxCamera->m_xOrientation.GetColumn(1));
    const float fZ = xOffset.Dot(pxCamera->m_xOrientation.GetColumn(2));
    // Drops only a sphere that lies wholly behind the eye: radius 2 at depth -1 gives 1 and goes
    // on to the side planes. There is no far limit.
    if (fZ + fRadius < 0.0f) {
        return false;
    }
    // The distance to a side plane is (x - z * tan) * cos, so scaling the radius by 1/cos saves
    // scaling each side. At a half angle of 45 degrees, radius 1 reaches 1.414: a centre at x 6, z
    // 5 gives 1 and is kept, while x 7 gives 2 and is out.
    const float fHorizontalReach = fRadius * pxCamera->m_fOneOverCosHalfHorizontalFOV;
    if (fX - fZ * pxCamera->m_fTanHalfHorizontalFOV > fHorizontalReach ||
        -fX - fZ * pxCamera->m_fTanHalfHorizontalFOV > fHorizontalReach) {
        return false;
    }
    const float fVerticalReach = fRadius * pxCamera->m_fOneOverCosHalfVerticalFOV;
    return !(fY - fZ * pxCamera->m_fTanHalfVerticalFOV > fVerticalReach ||
             -fY - fZ * pxCamera->m_fTanHalfVerticalFOV > fVerticalReach);
}

// Shifts of 16, 8 and 0 pick red, green and blue; a byte of 0x80 becomes 128 / 255, about 0.502.
float Channel(uint32_t uRGB, uint32_t uShift) { return static_cast<float>((uRGB >> uShift) & 0xFFu) / 255.0f; }

}  // namespace

Tavik_Shape_Instance::Tavik_Shape_Instance() = default;

Tavik_Shape_Instance::Tavik_Shape_Instance(unsigned int shapeHash) : m_uShapeHash(shapeHash) {
    m_pxShape = shapeHash != 0 ? Tavik_Shape_System::s_xHandler.GetDataByHash(shapeHash) : nullptr;
}

Tavik_Shape_Instance::~Tavik_Shape_Instance() { DestroyAnimation(); }

void Tavik_Shape_Instance::DestroyAnimation() {
    if (m_pxAnimation != nullptr) {
        // The link is cleared before the delete, so the animation's destructor finds no parent.
        m_pxAnimation->m_pxParent = nullptr;
        delete m_pxAnimation;
        m_pxAnimation = nullptr;
    }
}

void Tavik_Shape_Instance::SetShape(unsigned int hash) {
    // The animation goes even when the hash is unchanged. Repeating a stored hash does no second
    // lookup, even if the first one found nothing.
    DestroyAnimation();
    if (hash != m_uShapeHash) {
        m_uShapeHash = hash;
        m_pxShape = hash != 0 ? Tavik_Shape_System::s_xHandler.GetDataByHash(hash) : nullptr;
    }
}

void Tavik_Shape_Instance::SetSkinAndAnimID(unsigned int skinHash, unsigned int animHash, int mode, float time) {
    m_uShapeHash = 0;
    m_pxShape = nullptr;
    // An existing animation is reused. A new skin restarts the clip with no tween, a new clip on
    // the same skin gets a tween of 0.2, and the same skin and clip are left running, with mode
    // and time ignored, so repeated calls do not restart the clip.
    if (m_pxAnimation != nullptr) {
        const Tavik_Hierarchy_Skin* const pxSkin = m_pxAnimation->GetSkin();
        const uint32_t uCurrentSkin = pxSkin != nullptr ? pxSkin->m_uNameHash : 0;
        if (uCurrentSkin != skinHash) {
            m_pxAnimation->SetSkin(skinHash, false);
            m_pxAnimation->StartAnim2(animHash, mode, 0.0f, -time);
        } else if (m_pxAnimation->GetPrimaryAnimHashID() != animHash) {
            m_pxAnimation->StartAnim2(animHash, mode, 0.2f, -time);
        }
        return;
    }
    m_pxAnimation = new (std::nothrow) Tavik_Animation(skinHash);
    if (m_pxAnimation == nullptr) {
        return;
    }
    m_pxAnimation->StartAnim2(animHash, mode, 0.0f, -time);
    // SetParentAnimation may have been called before there was an animation to link, so the stored
    // parent is passed on here.
    if (m_pxParentAnimation != nullptr) {
        m_pxAnimation->m_pxParent = m_pxParentAnimation;
    }
}

void Tavik_Shape_Instance::ChangeAnimation(unsigned int animHash, int mode, float tween) {
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->StartAnim2(animHash, mode, tween, 0.0f);
    }
}

void Tavik_Shape_Instance::ChangeAnimation(unsigned int animHash, int mode, float a, float b, float c) {
    if (m_pxAnimation == nullptr) {
        return;
    }
    // With mode bit 0x4 set, an end of exactly 1.0 is sent as 0.0; other values, such as 0.75, go
    // through unchanged. The arguments also change order: b and the end go before the mode, and a
    // goes last.
    const float fEnd = ((mode & 0x4) != 0 && c == 1.0f) ? 0.0f : c;
    m_pxAnimation->PlayAnimToPos(animHash, b, fEnd, mode, a);
}

void Tavik_Shape_Instance::SetNewPosAndOri(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    // Stored ahead of the early return, so an animated skin keeps its pose for Render although its
    // world box is not updated.
    m_xPosition = position;
    m_xOrientation = orientation;
    if (m_pxShape == nullptr) {
        return;
    }
    const Tavik_Collision_Object* const pxBounds = m_pxShape->GetBounds();
    if (pxBounds == nullptr) {
        // Neither a collision mesh nor a render mesh has given the shape a size: it is a point.
        m_xWorldBox = Tavik_Bounding_Box(position, position);
        return;
    }
    // The box is turned about the shape's own origin and only then moved; the other order would
    // swing the position around the world origin. The module list is not refreshed here, so after
    // a move the caller has to recalculate or invalidate it.
    m_xWorldBox.FromOBB(pxBounds->GetBoundingBox(), orientation, false);
    m_xWorldBox.Translate(position);
}

void Tavik_Shape_Instance::CalculateModuleList() {
    Tavik_Module_System::s_xHandler.TestModuleTree(m_xWorldBox, &Tavik_Module_Handler::CullingListModuleCallback);
    int16_t asModules[kModuleListSize] = {-1, -1, -1, -1};
    Tavik_Module_Handler::FillModuleList(asModules);
    bool bEnded = false;
    for (uint32_t uEntry = 0; uEntry < kModuleListSize; ++uEntry) {
        // The first negative entry ends the list for good: 7, 3, -1, 5 is stored as 7, 3, end,
        // end. If the first entry is negative, the list looks the same as one that was never
        // computed, and CullForCameras falls back to the world box.
        bEnded = bEnded || asModules[uEntry] < 0;
        m_ausModuleList[uEntry] = bEnded ? MODULE_LIST_END : static_cast<uint16_t>(asModules[uEntry]);
    }
}

bool Tavik_Shape_Instance::SphereTest() const {
    const Tavik_Collision_Object* const pxBounds = m_pxShape != nullptr ? m_pxShape->GetBounds() : nullptr;
    if (pxBounds == nullptr) {
        // A shape without bounds is tested as a point at its position.
        return SphereInCurrentCamera(m_xPosition, 0.0f);
    }
    // The box centre is in the shape's own axes, so it is rotated before the position is added.
    const Tavik_Vector_3 xCentre = m_xPosition + m_xOrientation * pxBounds->GetBoundingBox().GetCentre();
    return SphereInCurrentCamera(xCentre, pxBounds->GetRadius());
}

uint32_t Tavik_Shape_Instance::CullForCameras() {
    Tavik_Module_Handler& xModules = Tavik_Module_System::s_xHandler;
    // Read before the loop below starts selecting other cameras.
    const uint32_t uAskedCamera = Tavik_Camera::s_uCameraIndex;
    const bool bModuleListComputed = m_ausModuleList[0] != MODULE_LIST_END;
    int32_t iCameras = Tavik_Camera::s_iNumberOfCameras;
    if (iCameras > static_cast<int32_t>(Tavik_Camera::kNumCameras)) {
        iCameras = static_cast<int32_t>(Tavik_Camera::kNumCameras);
    }
    uint32_t uMask = 0;
    // Counts down so that camera 0 ends in the lowest bit. The shift comes before any continue, so
    // a skipped camera still leaves a zero in its place: if cameras 2 and 0 see the shape and 1
    // does not, the mask grows 1, 10, 101 in binary.
    for (int32_t iCamera = iCameras - 1; iCamera >= 0; --iCamera) {
        uMask <<= 1;
        if (m_pxParentAnimation != nullptr && Tavik_Hierarchy_System::s_bJustRenderForCurCam &&
            static_cast<uint32_t>(iCamera) != uAskedCamera) {
            continue;
        }
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        const Tavik_CameraData* const pxCamera = Tavik_Camera::s_pxCurrentCamera;
        if (pxCamera == nullptr || !pxCamera->m_bActive) {
            continue;
        }
        const uint32_t uIgnored = pxCamera->m_uEntityToIgnore;
        // An exclusive GUID limits the shape to cameras that ignore that entity: with 12, a camera
        // ignoring 7 is skipped. The other two tests work the opposite way and hide the shape from
        // a camera that ignores its owner or the entity at the root of its parent animation.
        if ((m_uExclusiveCameraGUID != NO_GUID && m_uExclusiveCameraGUID != uIgnored) ||
            (m_pxParentAnimation != nullptr && m_pxParentAnimation->GetRootParentEntityGUID() == uIgnored) ||
            m_uOwnerGUID == uIgnored) {
            continue;
        }
        bool bVisible;
        if (bModuleListComputed) {
            if ((m_uFlags & FLAG_IGNORE_MODULES) == 0) {
                bool bInSeenModule = false;
                for (uint32_t uEntry = 0; uEntry < kModuleListSize && m_ausModuleList[uEntry] != MODULE_LIST_END; ++uEntry) {
                    // One listed module seen by this camera is enough. The bit flag belongs to the
                    // current camera, so SetCurrentCamera has to come first.
                    if ((xModules.GetVisibleByte(m_ausModuleList[uEntry]) & Tavik_Camera::s_ucCameraIndexBitFlag) != 0) {
                        bInSeenModule = true;
                        break;
                    }
                }
                if (!bInSeenModule) {
                    continue;
                }
            }
            bVisible = (m_uFlags & FLAG_NO_SPHERE_TEST) != 0 || SphereTest();
        } else {
            // Without a list the sphere test goes first, so the box is checked against the modules
            // only for shapes that pass it.
            if ((m_uFlags & FLAG_NO_SPHERE_TEST) == 0 && !SphereTest()) {
                continue;
            }
            bVisible = (m_uFlags & FLAG_IGNORE_MODULES) != 0 || xModules.DoesBBIntersectVisibleModule(m_xWorldBox, m_iModuleHint);
        }
        if (bVisible) {
            uMask |= 1u;
        }
    }
    return uMask;
}

uint32_t Tavik_Shape_Instance::GetPackedColour() const {
    float fAlpha = m_fAlpha * 255.0f;
    // Clamped before packing, because extra bits would be lost in the shift: an alpha of 1.5 would
    // round to 383, or 0x17F, and be stored as 0x7F. An alpha of 0.5 gives 127.5, which rounds to
    // 0x80.
    fAlpha = fAlpha < 0.0f ? 0.0f : (fAlpha > 255.0f ? 255.0f : fAlpha);
    const uint32_t uAlpha = static_cast<uint32_t>(Tavik_RoundHalfAwayFromZero(fAlpha)) << 24;
    if ((m_uFlags & FLAG_FLAT_GREY) != 0) {
        return uAlpha | kMidGrey;
    }
    // Only the colour of the ambient word: its top byte would otherwise land in the instance's alpha.
    const uint32_t uAmbient =
        (m_uFlags & FLAG_DEFAULT_AMBIENT) != 0 ? Tavik_Lighting_System::s_uEntityAmbientRGB : m_uAmbientRGB;
    return uAlpha | (uAmbient & 0x00FFFFFFu);
}

void Tavik_Shape_Instance::ApplyRootMotion(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const {
    if ((m_uFlags & FLAG_ROOT_MOTION) == 0 || m_pxAnimation == nullptr) {
        return;
    }
    const Tavik_AnimationStatus* const pxPrimary = m_pxAnimation->GetPrimaryStatus();
    Tavik_Vector_3 xOffset;
    Tavik_Quat xRotation;
    // The pose is changed only when the query succeeds, so a clip without root motion leaves it as
    // it came.
    if (pxPrimary == nullptr || !pxPrimary->GetMovementOffset(m_pxAnimation->GetSkin(), &xOffset, &xRotation)) {
        return;
    }
    // The offset is in the model's axes before the clip turns it, so the position has to be moved
    // while the orientation is still the incoming one.
    position = position + orientation * xOffset;
    orientation = orientation * xRotation.ToMatrix();
}

void Tavik_Shape_Instance::Render(unsigned int cameraMask) {
    // The exact comparison works because a new instance's position is initialised from this same
    // constant.
    if ((m_pxShape == nullptr && m_pxAnimation == nullptr) || m_xPosition.x == kUnplaced) {
        return;
    }
    if (m_pxShape != nullptr) {
        if ((m_pxShape->m_uShapeData & Tavik_Shape::DATA_NOT_DRAWN) != 0) {
            return;
        }
        const uint32_t uMask = cameraMask != 0 ? cameraMask : CullForCameras();
        if (uMask == 0) {
            return;
        }
        if (Tavik_SortedRender::m_bActive) {
            Tavik_SortedRender::AddShape(this, uMask);
            return;
        }
        // The colour is packed only for immediate drawing; the sorted list above is given just the
        // instance and its mask.
        const Tavik_Shape::RenderFunction pfnDraw =
            Tavik_Shape::s_pfnRenderFunction != nullptr ? Tavik_Shape::s_pfnRenderFunction : &Tavik_Shape::Project_Render;
        pfnDraw(this, GetPackedColour(), uMask);
        return;
    }

    // From here on cameraMask is not used: the animation receives the culling choices as render
    // flags instead.
    uint32_t uRenderFlags = 0;
    if ((m_uFlags & (FLAG_FLAT_AMBIENT | FLAG_FLAT_GREY)) != 0) {
        uRenderFlags |= kRenderFlatLighting;
        // Grey is tested first, so it wins when both lighting flags are set.
        if ((m_uFlags & FLAG_FLAT_GREY) != 0) {
            m_pxAnimation->SetRGB(0.5f, 0.5f, 0.5f, true);
        } else {
            const uint32_t uAmbient =
                (m_uFlags & FLAG_DEFAULT_AMBIENT) != 0 ? Tavik_Lighting_System::s_uEntityAmbientRGB : m_uAmbientRGB;
            m_pxAnimation->SetRGB(Channel(uAmbient, 16), Channel(uAmbient, 8), Channel(uAmbient, 0), true);
        }
    }
    if ((m_uFlags & FLAG_NO_SHADOW) != 0) {
        uRenderFlags |= kRenderNoShadow;
    }
    if ((m_uFlags & FLAG_IGNORE_MODULES) != 0) {
        uRenderFlags |= kRenderNoModuleCulling;
    }
    if ((m_uFlags & FLAG_WORLDSPACE_TWEEN) != 0) {
        uRenderFlags |= kRenderWorldspaceTween;
    }
    if ((m_uFlags & FLAG_NO_SPHERE_TEST) != 0) {
        uRenderFlags |= kRenderNoFrustumCulling;
    }
    m_pxAnimation->SetAlpha(m_fAlpha, false);
    // Root motion is applied to copies. Written back to m_xPosition, the offset would be added
    // again on each Render.
    m_xRenderPosition = m_xPosition;
    m_xRenderOrientation = m_xOrientation;
    ApplyRootMotion(m_xRenderPosition, m_xRenderOrientation);
    m_pxAnimation->Update(m_xRenderPosition, m_xRenderOrientation, m_fTimeStep, uRenderFlags);
}

bool Tavik_Shape_Instance::LOSTest(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                   const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr) {
        return false;
    }
    if (m_pxShape != nullptr && m_pxShape->m_pxCollisionMesh != nullptr) {
        // A shape's collision mesh answers with the pose as given, since root motion concerns only
        // the animation below.
        return m_pxShape->m_pxCollisionMesh->LOSTest(position, orientation, *input, *output);
    }
    if (m_pxAnimation == nullptr) {
        return false;
    }
    // Adds the same root motion as Render, so a ray tested at the drawn pose meets the skin where
    // it is shown.
    Tavik_Vector_3 xPosition = position;
    Tavik_Matrix_3x3 xOrientation = orientation;
    ApplyRootMotion(xPosition, xOrientation);
    return m_pxAnimation->LOSTest(xPosition, xOrientation, input, output);
}

unsigned int Tavik_Shape_Instance::GetShapeOrSkinHashID() const {
    // Tests the pointer and not the hash, so a shape whose lookup failed reports 0.
    if (m_pxShape != nullptr) {
        return m_uShapeHash;
    }
    if (m_pxAnimation != nullptr && m_pxAnimation->GetSkin() != nullptr) {
        return m_pxAnimation->GetSkin()->m_uNameHash;
    }
    return 0;
}

bool Tavik_Shape_Instance::GetMarkerLocationFromHash(unsigned int hash, Tavik_Vector_3* position,
                                                     Tavik_Matrix_3x3* orientation) const {
    // Without an animation this returns false and leaves both outputs untouched.
    return m_pxAnimation != nullptr && m_pxAnimation->GetMarkerLocationFromHash(hash, position, orientation, true);
}

void Tavik_Shape_Instance::UpdateLighting() const {
    if ((m_uFlags & (FLAG_FLAT_AMBIENT | FLAG_FLAT_GREY)) != 0) {
        const uint32_t uColour = (m_uFlags & FLAG_FLAT_GREY) != 0 ? kMidGrey : m_uAmbientRGB;
        Tavik_SphericalHarmonics_Order2_RGB& xLighting = Tavik_GI_Solution::s_xSHForCurrentRender;
        constexpr int kTerms = Tavik_SphericalHarmonics_Order2_RGB::COEFFICIENTS_PER_CHANNEL;
        // Clears the terms of the previous render, so that only each channel's constant term is
        // set and the light is equal from all directions. The channels lie one after another,
        // which puts those terms at 0, kTerms and 2 * kTerms.
        xLighting = Tavik_SphericalHarmonics_Order2_RGB();
        xLighting.m_afCoefficients[0] = Channel(uColour, 16);
        xLighting.m_afCoefficients[kTerms] = Channel(uColour, 8);
        xLighting.m_afCoefficients[2 * kTerms] = Channel(uColour, 0);
        return;
    }
    // An attached instance takes its parent's lighting, and its own solution is left alone.
    if (m_pxParentAnimation != nullptr) {
        m_pxParentAnimation->UpdateLighting(0);
        return;
    }
    const bool bKeepPlace = (m_uFlags & FLAG_KEEP_LIGHTING_PLACE) != 0;
    // With the keep flag the position is set on the first call only, so later moves do not shift
    // the lighting. Since m_bLightingPlaced also becomes true without the flag, switching the flag
    // on later holds the last position used.
    if (!(bKeepPlace && m_bLightingPlaced)) {
        m_xLightingSolution.SetPosition(m_xPosition);
        m_bLightingPlaced = true;
    }
    m_xLightingSolution.RecalculateLighting(true, !bKeepPlace);
}

void Tavik_Shape_Instance::SetParentAnimation(Tavik_Animation* parent) {
    // The parent is borrowed and never deleted here; null detaches both this instance and its
    // animation.
    m_pxParentAnimation = parent;
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->m_pxParent = parent;
    }
}

void Tavik_Shape_Instance::SetTextureAnimSequence(unsigned int sequence) {
    // Nothing is remembered when there is no animation, so the sequence, like the speed below, has
    // to be set after SetSkinAndAnimID.
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->m_xTextureAnimation.SetSequence(sequence);
    }
}

void Tavik_Shape_Instance::SetTextureAnimSpeed(float speed) {
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->m_xTextureAnimation.m_fSpeed = speed;
    }
}

void Tavik_Shape_Instance::Platform_SetAmbientRGB(unsigned char red, unsigned char green, unsigned char blue,
                                                  unsigned char alpha) {
    // Each byte is widened before its shift, so that an alpha of 128 or more does not run into the
    // sign bit of an int. Red 255, green 128, blue 0 and alpha 255 give 0xFFFF8000.
    // FLAG_DEFAULT_AMBIENT is not cleared here, and while it is set GetPackedColour and Render use
    // the lighting system's colour instead.
    m_uAmbientRGB = (uint32_t{alpha} << 24) | (uint32_t{red} << 16) | (uint32_t{green} << 8) | uint32_t{blue};
}
