/*
 * Runs a simulated body: the constructor copies the source animation and hands the copy to the
 * ragdoll system, and Render lets the simulation pose the bones before the animation is updated. A
 * shared list and counter limit the number of bodies, as each new one may cause a listed one to be
 * destroyed or faded. m_fFade is negative while no fade runs and falls from 1 to 0 once one has
 * started. The physics body is held by index, with -1 for none, and is looked up again for each
 * use.
 */
#include "engine/entities/Tavik_ClientEntity_Ragdoll.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/physics/Tavik_Physics_Ragdoll_System.h"
#include "engine/render/Tavik_Camera.h"

uint32_t Tavik_ClientEntity_Ragdoll::s_uTotalNumberOfRagdolls = 0;
int32_t Tavik_ClientEntity_Ragdoll::s_iNextRagdollID = 0;
Tavik_Hashed_List<Tavik_ClientEntity_Ragdoll> Tavik_ClientEntity_Ragdoll::s_xList(4);

Tavik_ClientEntity_Ragdoll::Tavik_ClientEntity_Ragdoll(const Tavik_Vector_3& xPosition,
                                                       const Tavik_Matrix_3x3& xOrientation,
                                                       const Tavik_Animation* pxSource, uint32_t uValue,
                                                       const Tavik_Physics_Ragdoll_Description& xDescription,
                                                       bool bFlag) {
    // The total compared below already includes this body, while its physics does not exist yet
    // and is not part of the active count.
    ++s_uTotalNumberOfRagdolls;
    // Make room before this body is listed, so that it is never its own victim.
    if (Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls() >= kMaxActiveRagdolls) {
        // At the active limit only bodies that are still awake are considered, and the chosen one
        // is destroyed at once.
        RemoveMostObsoleteRagdoll(true, true);
    } else if (s_uTotalNumberOfRagdolls >= kFadeAtTotal) {
        // From kFadeAtTotal on, the chosen body fades; from kDestroyAtTotal on, it is destroyed at
        // once. Sleeping bodies can be chosen here too.
        RemoveMostObsoleteRagdoll(s_uTotalNumberOfRagdolls >= kDestroyAtTotal, false);
    }

    m_usClassification = kClassification;
    if (pxSource != nullptr) {
        m_pxAnimation = new (std::nothrow) Tavik_Animation(pxSource);
    }
    if (m_pxAnimation != nullptr) {
        // The body is drawn with its bones already in world space. Gear hanging on it must still be
        // placed from those bones like any attachment: it must not take the world-space flag as its own,
        // or it would be drawn as if the offset from its marker were a world position and stay behind.
        for (Tavik_AnimationAttachment* pxAttachment = m_pxAnimation->GetAttachments(); pxAttachment != nullptr;
             pxAttachment = pxAttachment->m_pxNext) {
            pxAttachment->m_uRenderFlagsToClear |= kRenderBonesInWorldSpace;
        }
    }

    m_iRagdollID = s_iNextRagdollID++;
    for (int32_t& iEntry : m_aiModuleCache) {
        iEntry = -1;
    }
    m_uAnimationUpdateFlags = 0;
    s_xList.AddToList(this);

    // With no source, or after a failed allocation, there is no animation and so no physics body
    // is created.
    if (m_pxAnimation != nullptr) {
        m_iPhysicsRagdoll =
            Tavik_Physics_Ragdoll_System::CreateRagdoll(xDescription, m_pxAnimation, xPosition, xOrientation, bFlag);
    }
    m_fFade = -1.0f;
    m_uSourceValue = uValue;
    // IsBetterToRemoveThan compares these stamps across a wrap: 0xFFFFFFFE counts as older than 1,
    // because the difference read as signed is -3.
    m_uCreationFrame = Tavik_Timers::s_uFrameNumber;
    // The simulation places the body; no server pose is ever interpolated.
    DeleteInterpolator();
    Tavik_Entity_Renderable::TeleportTo(xPosition, xOrientation);
}

Tavik_ClientEntity_Ragdoll::~Tavik_ClientEntity_Ragdoll() {
    // The physics body was created on m_pxAnimation, so it goes first, before the animation is
    // deleted.
    if (m_iPhysicsRagdoll != -1) {
        Tavik_Physics_Ragdoll_System::DestroyRagdoll(m_iPhysicsRagdoll);
        m_iPhysicsRagdoll = -1;
    }
    s_xList.Remove(this);
    --s_uTotalNumberOfRagdolls;
    delete m_pxAnimation;
    m_pxAnimation = nullptr;
}

void Tavik_ClientEntity_Ragdoll::Update() {
    if (m_fFade < 0.0f) {
        return;
    }
    m_fFade -= kFadeRate * Tavik_Timers::s_fGameTime;
    if (m_fFade < 0.0f) {
        SetAsDestroyed();
        // Held at 0 because a negative value would mean that no fade is running, and
        // SetAsFadingOut could then start it again at 1.
        m_fFade = 0.0f;
    }
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->SetAlpha(m_fFade, true);
    }
}

void Tavik_ClientEntity_Ragdoll::Render() {
    // The fade advances with drawing, and does so even when there is no animation to show.
    Update();
    if (m_pxAnimation == nullptr) {
        return;
    }
    Tavik_Physics_Ragdoll* const pxRagdoll = GetPhysicsRagdollPointer();
    if (pxRagdoll == nullptr) {
        // Without a physics body the animation is placed at the entity's own pose.
        m_pxAnimation->Update(GetCurrentPosition(), GetCurrentOrientation(), -1.0f, m_uAnimationUpdateFlags);
        return;
    }
    pxRagdoll->UpdateAnimation();
    // The simulated bones are already in world space, so a default pose is passed; the entity's
    // pose would place them a second time.
    m_pxAnimation->Update(Tavik_Vector_3(), Tavik_Matrix_3x3(), -1.0f,
                          m_uAnimationUpdateFlags | kRenderBonesInWorldSpace);
}

void Tavik_ClientEntity_Ragdoll::ApplyImpulse(int32_t iBone, const Tavik_Vector_3& xImpulse) {
    Tavik_Physics_Ragdoll* const pxRagdoll = GetPhysicsRagdollPointer();
    if (pxRagdoll == nullptr) {
        return;
    }
    // GetSkin returns null when there is no animation, so testing pxSkin also covers the use of
    // m_pxAnimation below.
    const Tavik_Hierarchy_Skin* const pxSkin = GetSkin();
    Tavik_Vector_3 xPoint;
    // The bone's place in the world (converted from object space unless the bones already are there).
    if (pxSkin != nullptr && iBone >= 0 && iBone < pxSkin->GetNumBones() &&
        m_pxAnimation->GetBoneLocation(iBone, &xPoint, nullptr, true)) {
        pxRagdoll->ApplyImpulseToNearestNode(xImpulse, xPoint);
    }
    // Also runs after the push at the bone. A bone index out of range therefore loses only the
    // local push, and the body as a whole still moves.
    pxRagdoll->ApplyImpulseToAll(xImpulse);
}

void Tavik_ClientEntity_Ragdoll::ApplyImpulse(const Tavik_Vector_3& xImpulse) {
    Tavik_Physics_Ragdoll* const pxRagdoll = GetPhysicsRagdollPointer();
    if (pxRagdoll != nullptr) {
        pxRagdoll->ApplyImpulseToAll(xImpulse);
    }
}

void Tavik_ClientEntity_Ragdoll::SetAsFadingOut() {
    // A fade already running goes on from where it is: at 0.4 it is not set back to 1.
    if (m_fFade < 0.0f) {
        m_fFade = 1.0f;
    }
}

void Tavik_ClientEntity_Ragdoll::Deactivate() {
    Tavik_Physics_Ragdoll* const pxRagdoll = GetPhysicsRagdollPointer();
    if (pxRagdoll != nullptr) {
        pxRagdoll->Sleep();
    }
}

Tavik_Physics_Ragdoll* Tavik_ClientEntity_Ragdoll::GetPhysicsRagdollPointer() const {
    return m_iPhysicsRagdoll == -1 ? nullptr : Tavik_Physics_Ragdoll_System::GetRagdoll(m_iPhysicsRagdoll);
}

Tavik_Hierarchy_Skin* Tavik_ClientEntity_Ragdoll::GetSkin() const {
    return m_pxAnimation != nullptr ? m_pxAnimation->GetSkin() : nullptr;
}

Tavik_Bounding_Box Tavik_ClientEntity_Ragdoll::GetBB() const {
    const Tavik_Physics_Ragdoll* const pxRagdoll = GetPhysicsRagdollPointer();
    if (pxRagdoll != nullptr) {
        return pxRagdoll->GetBoundingBox();
    }
    Tavik_Bounding_Box xEmpty;
    xEmpty.SetEmpty();
    return xEmpty;
}

// The tests are ranked: outside the visible modules, then out of view, then already fading, then
// older. Null loses to any body, so the first one examined becomes the candidate. UpdateVisibility
// must have run on both bodies, since the first two tests read its results.
bool Tavik_ClientEntity_Ragdoll::IsBetterToRemoveThan(const Tavik_ClientEntity_Ragdoll* pxOther, bool) const {
    if (pxOther == nullptr) {
        return true;
    }
    if (m_bInVisibleModule != pxOther->m_bInVisibleModule) {
        return !m_bInVisibleModule;
    }
    if (m_bInView != pxOther->m_bInView) {
        return !m_bInView;
    }
    if (IsFading() != pxOther->IsFading()) {
        return IsFading();
    }
    // Frame stamps count up and may wrap: the signed difference orders them.
    return static_cast<int32_t>(m_uCreationFrame - pxOther->m_uCreationFrame) < 0;
}

Tavik_ClientEntity_Ragdoll* Tavik_ClientEntity_Ragdoll::FindRagdollEntity(int32_t iRagdollID) {
    for (Tavik_Hashed_List_It<Tavik_ClientEntity_Ragdoll> xIt(s_xList, true); !xIt.Done(); xIt.Next(true)) {
        if (xIt.GetCurrent()->m_iRagdollID == iRagdollID) {
            return xIt.GetCurrent();
        }
    }
    return nullptr;
}

void Tavik_ClientEntity_Ragdoll::UpdateVisibility() {
    m_bInVisibleModule = false;
    m_bInView = false;
    const Tavik_Physics_Ragdoll* const pxRagdoll = GetPhysicsRagdollPointer();
    // Nothing simulated: the body has no box to be seen by, so it counts as nowhere near the players.
    if (pxRagdoll == nullptr) {
        return;
    }
    const Tavik_Bounding_Box xBox = pxRagdoll->GetBoundingBox();
    const Tavik_Vector_3 xCentre = xBox.GetCentre();
    const Tavik_Vector_3 xSize = xBox.GetSize();
    // Half the diagonal gives a sphere around the whole box: a size of 2, 4, 4 has a diagonal of 6
    // and a radius of 3.
    const float fRadius = 0.5f * std::sqrt(xSize.x * xSize.x + xSize.y * xSize.y + xSize.z * xSize.z);
    const int32_t iCameras = Tavik_Camera::s_iNumberOfCameras;
    for (int32_t iCamera = 0; iCamera < iCameras && iCamera < static_cast<int32_t>(Tavik_Camera::kNumCameras);
         ++iCamera) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(iCamera));
        const Tavik_CameraData& xCamera = *Tavik_Camera::s_pxCurrentCamera;
        if (!xCamera.m_bActive) {
            continue;
        }
        if (!Tavik_Module_System::s_xHandler.DoesBBIntersectVisibleModule(xBox, m_aiModuleCache[iCamera])) {
            continue;
        }
        // One active camera is enough, and later cameras do not take this back.
        m_bInVisibleModule = true;
        const Tavik_Vector_3 xOffset = xCentre - xCamera.m_xPosition;
        const Tavik_Matrix_3x3& xAxes = xCamera.m_xOrientation;
        const float fX = xAxes.GetColumn(0).Dot(xOffset);
        const float fY = xAxes.GetColumn(1).Dot(xOffset);
        const float fZ = xAxes.GetColumn(2).Dot(xOffset);
        const float fTan = xCamera.m_fTanHalfHorizontalFOV;
        // Tests the sphere against the near side and the slanted sides of the view. Dividing the
        // radius by the cosine turns distance from a slanted plane into distance along the axis.
        // With a tangent of 1, a radius of 1 and fZ of 10, the limit is about 1.414: fX of 11
        // gives 1 and passes, 12 gives 2 and fails.
        const bool bInView = fZ + fRadius >= 0.0f &&
                             std::fabs(fX) - fZ * fTan <= fRadius * xCamera.m_fOneOverCosHalfHorizontalFOV &&
                             std::fabs(fY) - fZ * fTan * xCamera.m_fInvAspectRatio <=
                                 fRadius * xCamera.m_fOneOverCosHalfVerticalFOV;
        if (bInView) {
            m_bInView = true;
            return;
        }
    }
}

void Tavik_ClientEntity_Ragdoll::RemoveMostObsoleteRagdoll(bool bDestroyNow, bool bOnlyActive) {
    Tavik_ClientEntity_Ragdoll* pxCandidate = nullptr;
    {
        Tavik_Hashed_List_It<Tavik_ClientEntity_Ragdoll> xIt(s_xList, false);
        for (; !xIt.Done(); xIt.Next(false)) {
            Tavik_ClientEntity_Ragdoll* const pxRagdoll = xIt.GetCurrent();
            if (bOnlyActive) {
                const Tavik_Physics_Ragdoll* const pxPhysics = pxRagdoll->GetPhysicsRagdollPointer();
                if (pxPhysics == nullptr || pxPhysics->IsAsleep()) {
                    continue;
                }
            }
            // Refreshed just before the comparison that reads it; the current candidate was
            // refreshed earlier in the same walk.
            pxRagdoll->UpdateVisibility();
            if (pxRagdoll->IsBetterToRemoveThan(pxCandidate, false)) {
                pxCandidate = pxRagdoll;
            }
        }
    }
    // Happens when the list is empty or, with bOnlyActive, when no listed body is awake.
    if (pxCandidate == nullptr) {
        return;
    }
    if (bDestroyNow) {
        pxCandidate->SetAsDestroyed();
    } else {
        pxCandidate->SetAsFadingOut();
    }
}
