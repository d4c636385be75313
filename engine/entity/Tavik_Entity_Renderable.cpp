/*
 * Holds a drawn entity's pose as a per-frame cache in front of its interpolator. Server samples go
 * in through ProcessNewPositionAndOrientationData; the getters ask the interpolator on their first
 * call in a frame and answer from the cached members for the rest of it. With no interpolator,
 * those members are the pose itself. Apart from this, the invisible flags decide whether the
 * entity stands in the render list.
 */
#include "engine/entity/Tavik_Entity_Renderable.h"

#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_PosAndOriInterpolator.h"

Tavik_Combined_List<Tavik_Entity_Renderable> Tavik_Entity_Renderable::s_xList(32);
Tavik_Classified_List<Tavik_Entity_Renderable> Tavik_Entity_Renderable::s_xRenderableList;

namespace {

// Signed to match the frame marks, which start at -1 so that the first query asks the interpolator
// even in frame 0.
int32_t CurrentFrame() { return static_cast<int32_t>(Tavik_Timers::s_uFrameNumber); }

}  // namespace

Tavik_Entity_Renderable::Tavik_Entity_Renderable() {
    m_pxInterpolator = new (std::nothrow) Tavik_PosAndOriInterpolator();
    // From zero the flags come out as 0x50. Moving starts set, so the first sample that finds the
    // entity at rest is reported as a change.
    m_ucStateFlags = static_cast<uint8_t>((m_ucStateFlags | kStateCurrentlyMoving | kStateRenderListFollowsVisibility) &
                                          ~(kStateClearedAtConstruction | kStateAlwaysMoving));
    s_xList.Add(this);
    s_xRenderableList.Add(this);
}

Tavik_Entity_Renderable::~Tavik_Entity_Renderable() {
    delete m_pxInterpolator;
    m_pxInterpolator = nullptr;
    s_xList.Remove(this);
    s_xRenderableList.Remove(this);
}

void Tavik_Entity_Renderable::DeleteInterpolator() {
    delete m_pxInterpolator;
    m_pxInterpolator = nullptr;
}

bool Tavik_Entity_Renderable::CreateInterpolator() {
    if (m_pxInterpolator != nullptr) {
        return true;
    }
    m_pxInterpolator = new (std::nothrow) Tavik_PosAndOriInterpolator();
    if (m_pxInterpolator == nullptr) {
        return false;
    }
    m_pxInterpolator->TeleportTo(m_xPosition, m_xOrientation);
    return true;
}

// One mark serves position and velocity, since the interpolator delivers both at once. The pointer
// is not tested here: callers check it first.
void Tavik_Entity_Renderable::RefreshPosition() const {
    if (m_iPositionFrame != CurrentFrame()) {
        m_iPositionFrame = CurrentFrame();
        m_pxInterpolator->GetCurrentPosition(m_xPosition, m_xVelocity);
    }
}

Tavik_Vector_3 Tavik_Entity_Renderable::GetCurrentPosition() const {
    if (m_pxInterpolator != nullptr) {
        RefreshPosition();
    }
    return m_xPosition;
}

void Tavik_Entity_Renderable::GetCurrentVelocity(Tavik_Vector_3& xVelocity) const {
    if (m_pxInterpolator == nullptr) {
        xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        return;
    }
    RefreshPosition();
    xVelocity = m_xVelocity;
}

Tavik_Matrix_3x3 Tavik_Entity_Renderable::GetCurrentOrientation() const {
    // Orientation has its own mark, so a frame that needs only the position never asks for it.
    if (m_pxInterpolator != nullptr && m_iOrientationFrame != CurrentFrame()) {
        m_iOrientationFrame = CurrentFrame();
        m_pxInterpolator->GetCurrentOrientation(m_xOrientation);
    }
    return m_xOrientation;
}

void Tavik_Entity_Renderable::TeleportTo(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xMatrix) {
    if (m_pxInterpolator != nullptr) {
        m_pxInterpolator->TeleportTo(xPosition, xMatrix);
    }
    // With both marks at this frame, the getters return exactly the given pose until the next
    // frame, when an interpolator, if there is one, is asked again.
    m_iPositionFrame = CurrentFrame();
    m_iOrientationFrame = CurrentFrame();
    m_xPosition = xPosition;
    m_xOrientation = xMatrix;
    m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
}

void Tavik_Entity_Renderable::RenderShadow() {}

bool Tavik_Entity_Renderable::LOSTest(const Tavik_LOS_InputData* /*pxInput*/, Tavik_LOS_OutputData* /*pxOutput*/) {
    return false;
}

// Nothing is recorded here, so unless a class overrides this and updates the flag, each further
// sample that disagrees with the flag calls it again.
void Tavik_Entity_Renderable::SetEntityCurrentlyMoving(bool /*bMoving*/) {}

void Tavik_Entity_Renderable::ProcessNewPositionAndOrientationData(const Tavik_Vector_3& xPosition,
                                                                   const Tavik_Quat& xOrientation, float fTime) {
    // Without an interpolator the sample becomes the pose at once and its time plays no part. The
    // moving flag is cleared directly, with no call to SetEntityCurrentlyMoving.
    if (m_pxInterpolator == nullptr) {
        m_xPosition = xPosition;
        m_xOrientation = xOrientation.ToMatrix();
        m_ucStateFlags = static_cast<uint8_t>(m_ucStateFlags & ~kStateCurrentlyMoving);
        return;
    }
    m_pxInterpolator->ProcessNewData(xPosition, xOrientation, fTime, nullptr);
    const bool bMoving = (m_ucStateFlags & kStateAlwaysMoving) != 0 || m_pxInterpolator->IsMoving();
    if (bMoving != IsCurrentlyMoving()) {
        SetEntityCurrentlyMoving(bMoving);
    }
}

void Tavik_Entity_Renderable::InitialiseMovingObject(const Tavik_Vector_3& xPosition, const Tavik_Quat& xOrientation,
                                                     const Tavik_Vector_3& xVelocity, float fTime) {
    if (m_pxInterpolator != nullptr) {
        m_pxInterpolator->InitialiseMovingObject(xPosition, xOrientation, xVelocity, fTime);
    }
}

Tavik_Vector_3 Tavik_Entity_Renderable::GetLastReportedPosition() const {
    return m_pxInterpolator != nullptr ? m_pxInterpolator->GetLastReportedPosition() : m_xPosition;
}

void Tavik_Entity_Renderable::GetLastReportedOrientationMatrix(Tavik_Matrix_3x3& xMatrix) const {
    xMatrix = m_pxInterpolator != nullptr ? m_pxInterpolator->GetLastReportedOrientation().ToMatrix() : m_xOrientation;
}

void Tavik_Entity_Renderable::SetTimeLagType(TimeLagType eType) {
    // The type is held by the interpolator alone: set while there is none, it is lost, and
    // CreateInterpolator does not restore it.
    if (m_pxInterpolator != nullptr) {
        m_pxInterpolator->SetTimeLagType(eType);
    }
}

void Tavik_Entity_Renderable::SetInvisibleFlag(bool bInvisible) { SetInvisible(kInvisibleOwnChoice, bInvisible); }

void Tavik_Entity_Renderable::SetInvisibleByPhysicalFlag(bool bInvisible) {
    SetInvisible(kInvisiblePhysical, bInvisible);
}

void Tavik_Entity_Renderable::SetInvisibleByCutscene(bool bInvisible) { SetInvisible(kInvisibleCutscene, bInvisible); }

// Each reason to hide has its own bit, and the render list changes only between no reason and
// some. Hidden by its own choice (0x80), then by a cutscene as well (0xA0), then no longer by
// choice (0x20), the entity leaves the list at the first step and returns only when the cutscene
// bit goes too.
void Tavik_Entity_Renderable::SetInvisible(uint8_t ucFlag, bool bInvisible) {
    const bool bWasHidden = m_ucInvisibleFlags != 0;
    m_ucInvisibleFlags =
        static_cast<uint8_t>(bInvisible ? (m_ucInvisibleFlags | ucFlag) : (m_ucInvisibleFlags & ~ucFlag));
    // The bits are recorded even when the list does not follow them.
    if ((m_ucStateFlags & kStateRenderListFollowsVisibility) == 0) {
        return;
    }
    const bool bHidden = m_ucInvisibleFlags != 0;
    if (bHidden == bWasHidden) {
        return;
    }
    if (bHidden) {
        s_xRenderableList.Remove(this);
    } else {
        s_xRenderableList.Add(this);
    }
}

void Tavik_Entity_Renderable::SetStateFlag(uint8_t ucFlag, bool bSet) {
    // Only the bits change: no moving call is made and the render list stays as it is.
    m_ucStateFlags = static_cast<uint8_t>(bSet ? (m_ucStateFlags | ucFlag) : (m_ucStateFlags & ~ucFlag));
}
