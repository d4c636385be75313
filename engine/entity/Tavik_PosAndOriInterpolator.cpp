/*
 * Turns timed position and orientation reports into smooth motion. ProcessNewData keeps the last
 * two reports in a pair of slots, and m_iState says which is newer, or that there is one or none.
 * GetCurrentPosition and GetCurrentOrientation then blend between them at the server's absolute
 * time. With a spline block and internet play, position follows a cubic curve instead, which
 * starts from the pose that GetCurrentPosition last stored; that method must therefore run
 * regularly, as a stale pose makes the next report snap.
 */
#include "engine/entity/Tavik_PosAndOriInterpolator.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"

Tavik_PosAndOriInterpolator::~Tavik_PosAndOriInterpolator() { delete m_pxSpline; }

// May be called again: an existing block and its curve are kept. False means no memory, and motion
// then stays linear.
bool Tavik_PosAndOriInterpolator::EnableSpline() {
    if (m_pxSpline == nullptr) {
        m_pxSpline = new (std::nothrow) SplineBlock{};
    }
    return m_pxSpline != nullptr;
}

// Gives 0 during a system pause, so callers compare it with kMinimumTimeScale before they divide
// by it.
float Tavik_PosAndOriInterpolator::GetVelocityTimeScale() {
    return Tavik_Timers::s_bSystemPause ? 0.0f : Tavik_Timers::s_fGameTimeScale;
}

void Tavik_PosAndOriInterpolator::ProcessNewData(const Tavik_Vector_3& xPosition, const Tavik_Quat& xOrientation,
                                                 float fTime, const Tavik_Vector_3* pxVelocity) {
    // Reports are shown late by the lag, so that the next one has usually arrived by then. With a
    // lag of 0.1, a report stamped 5.0 is reached at 5.1.
    const float fShownAt = fTime + m_fLag;
    const Sample xNew{xPosition, xOrientation, fShownAt};
    if (m_iState == kNoSample) {
        m_axSamples[0] = xNew;
        m_iState = kOneSample;
        return;
    }
    if (m_iState == kOneSample) {
        if (!(fShownAt > m_axSamples[0].m_fTime)) {
            return;
        }
        // The single sample lies in slot 0, so it becomes the previous one and the new report goes
        // into slot 1.
        m_iState = 0;
    }
    const int32_t iPrevious = m_iState;
    const Sample& xPrevious = m_axSamples[iPrevious];
    // Late and repeated reports are dropped, which keeps the two times strictly rising and the gap
    // above zero for the divisions below.
    if (!(fShownAt > xPrevious.m_fTime)) {
        return;
    }
    // The new report overwrites the older slot, so xPrevious stays valid here. Writing slot 0
    // further down may overwrite what xPrevious refers to, which is why those branches return at
    // once.
    const int32_t iNewer = 1 - iPrevious;
    m_axSamples[iNewer] = xNew;
    m_iState = iNewer;
    const float fGap = fShownAt - xPrevious.m_fTime;
    // After a long silence the object jumps to the new pose instead of gliding across the gap.
    if (fGap > kSnapGap) {
        m_axSamples[0] = xNew;
        m_iState = kOneSample;
        return;
    }
    if (xNew.m_xPosition.SqdDistanceTo(xPrevious.m_xPosition) < kRestDistanceSquared &&
        std::fabs(xNew.m_xOrientation.Dot(xPrevious.m_xOrientation)) >= kRestDot) {
        // The entity stands still: one sample holds it there.
        m_axSamples[0] = xNew;
        m_iState = kOneSample;
        return;
    }
    if (m_pxSpline == nullptr) {
        return;
    }
    const float fNow = Tavik_Timers::s_fServerAbsoluteTime;
    // The curve would start from the last evaluated pose. If that is older than one segment, the
    // object snaps to the report instead.
    if (fNow - m_fLastEvaluationTime > kSplineSegment) {
        m_axSamples[0] = xNew;
        m_iState = kOneSample;
        return;
    }
    const Tavik_Vector_3 xVelocity =
        pxVelocity != nullptr ? *pxVelocity : (xNew.m_xPosition - xPrevious.m_xPosition) / fGap;
    // Starting at the last evaluation joins the curve to the pose already shown. If it ends at
    // 10.3 and the report is due at 10.2, the target lies 0.1 seconds of velocity past the
    // reported position.
    m_fSplineStartTime = m_fLastEvaluationTime;
    m_fSplineEndTime = m_fSplineStartTime + kSplineSegment;
    const float fAhead = m_fSplineEndTime - fShownAt;
    const Tavik_Vector_3 xTarget =
        (fAhead > 0.0f && fAhead < kSnapGap) ? xNew.m_xPosition + xVelocity * fAhead : xNew.m_xPosition;
    // A cubic Hermite segment from the current pose to the target over one segment length.
    const Tavik_Vector_3 xP0 = m_xCurrentPosition;
    // The curve's parameter runs from 0 to 1, so velocities are scaled by the segment length. At 0
    // the cubic gives xP0, and at 1 its coefficients add up to xTarget with slope xU1.
    const Tavik_Vector_3 xU0 = m_xCurrentVelocity * kSplineSegment;
    const Tavik_Vector_3 xU1 = xVelocity * kSplineSegment;
    m_pxSpline->a = xP0 * 2.0f - xTarget * 2.0f + xU0 + xU1;
    m_pxSpline->b = xTarget * 3.0f - xP0 * 3.0f - xU0 * 2.0f - xU1;
    m_pxSpline->c = xU0;
    m_pxSpline->d = xP0;
}

// Not a plain getter: it stores the pose, velocity and time that the next curve starts from.
void Tavik_PosAndOriInterpolator::GetCurrentPosition(Tavik_Vector_3& xPosition, Tavik_Vector_3& xVelocity) {
    const float fNow = Tavik_Timers::s_fServerAbsoluteTime;
    if (m_iState == kOneSample) {
        m_xCurrentPosition = m_axSamples[0].m_xPosition;
        m_xCurrentVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        m_fLastEvaluationTime = fNow;
        xPosition = m_xCurrentPosition;
        xVelocity = m_xCurrentVelocity;
        return;
    }
    const bool bInternet = Tavik_Network::s_bIsPlayingOnInternet;
    const float fLimit = bInternet && (m_iTimeLagType == 2 || m_pxCollisionObject != nullptr)
                             ? kInternetExtrapolationLimit
                             : kExtrapolationLimit;
    if (bInternet && m_pxSpline != nullptr && m_fSplineStartTime <= fNow && fNow <= m_fSplineEndTime) {
        const float fS = (fNow - m_fSplineStartTime) / (m_fSplineEndTime - m_fSplineStartTime);
        const SplineBlock& xSpline = *m_pxSpline;
        m_xCurrentPosition = xSpline.a * (fS * fS * fS) + xSpline.b * (fS * fS) + xSpline.c * fS + xSpline.d;
        m_xCurrentVelocity =
            (xSpline.a * (3.0f * fS * fS) + xSpline.b * (2.0f * fS) + xSpline.c) * (1.0f / kSplineSegment);
        // Slope per second of server time becomes velocity per second of game time: at a scale of
        // 0.5, a speed of 1 is reported as 2.
        const float fScale = GetVelocityTimeScale();
        if (fScale > kMinimumTimeScale) {
            m_xCurrentVelocity /= fScale;
        }
    } else {
        GetPosAndVel(m_xCurrentPosition, m_xCurrentVelocity, fNow, fLimit);
    }
    m_fLastEvaluationTime = fNow;
    xPosition = m_xCurrentPosition;
    xVelocity = m_xCurrentVelocity;
}

void Tavik_PosAndOriInterpolator::GetPosAndVel(Tavik_Vector_3& xPosition, Tavik_Vector_3& xVelocity, float fNow,
                                               float fMaxExtrapolation) const {
    const Tavik_Vector_3 xZero(0.0f, 0.0f, 0.0f);
    if (m_iState < 0) {
        xPosition = m_axSamples[0].m_xPosition;
        xVelocity = xZero;
        return;
    }
    const Sample& xNewer = m_axSamples[m_iState];
    const Sample& xOlder = m_axSamples[1 - m_iState];
    const float fGap = xNewer.m_fTime - xOlder.m_fTime;
    if (fGap > kSnapGap || !(fGap > 0.0f)) {
        xPosition = xNewer.m_xPosition;
        xVelocity = xZero;
        return;
    }
    // Negative while the newer sample is still ahead. With samples at 10.0 and 10.2, 4 units
    // apart, 10.15 gives -0.05 and an offset of -1, three quarters of the way; 10.25 gives +1,
    // beyond the newer sample. Only the forward side is limited.
    float fPast = fNow - xNewer.m_fTime;
    if (fPast > fMaxExtrapolation) {
        fPast = fMaxExtrapolation;
    }
    const Tavik_Vector_3 xDelta = xNewer.m_xPosition - xOlder.m_xPosition;
    xVelocity = xDelta / fGap;
    const float fScale = GetVelocityTimeScale();
    if (fScale > kMinimumTimeScale) {
        xVelocity /= fScale;
    }
    const Tavik_Vector_3 xOffset = xDelta * (fPast / fGap);
    if (fPast > 0.0f && m_pxCollisionObject != nullptr) {
        // Extrapolated motion is swept through the world, so that a guessed position never ends inside
        // a wall; the object stops where the sweep does. With no offset nothing moves.
        if (xOffset.x != 0.0f || xOffset.y != 0.0f || xOffset.z != 0.0f) {
            Tavik_Dynamics_System::MoveCollisionObject(*m_pxCollisionObject, xNewer.m_xPosition, xOffset, xPosition,
                                                       m_iCollisionFlags);
        }
        return;
    }
    xPosition = xNewer.m_xPosition + xOffset;
}

void Tavik_PosAndOriInterpolator::GetCurrentOrientation(Tavik_Matrix_3x3& xMatrix) const {
    if (m_iState < 0) {
        xMatrix = m_axSamples[0].m_xOrientation.ToMatrix();
        return;
    }
    const Sample& xNewer = m_axSamples[m_iState];
    const Sample& xOlder = m_axSamples[1 - m_iState];
    const float fGap = xNewer.m_fTime - xOlder.m_fTime;
    float fPast = Tavik_Timers::s_fServerAbsoluteTime - xNewer.m_fTime;
    if (fPast > 0.0f) {
        fPast = 0.0f;  // orientations are never extrapolated
    }
    if (fGap > kSnapGap || !(fGap > 0.0f)) {
        xMatrix = xNewer.m_xOrientation.ToMatrix();
        return;
    }
    // Runs from 0 at the older sample to 1 at the newer: with times 10.0 and 10.2, 10.15 gives
    // 0.75.
    const float fS = 1.0f + fPast / fGap;
    Tavik_Quat xTo = xNewer.m_xOrientation;
    float fCos = xOlder.m_xOrientation.Dot(xTo);
    // A quaternion and its negative are the same rotation. Flipping one makes the blend take the
    // shorter way round.
    if (fCos <= 0.0f) {
        xTo = Tavik_Quat(-xTo.x, -xTo.y, -xTo.z, -xTo.w);
        fCos = -fCos;
    }
    float fFromWeight = 1.0f - fS;
    float fToWeight = fS;
    // For nearly equal orientations the sine approaches zero, so the linear weights are kept
    // rather than divided by it. The blend is normalised afterwards in both cases.
    if (fCos < kSlerpThreshold) {
        const float fAngle = std::acos(fCos);
        const float fSin = std::sin(fAngle);
        fFromWeight = std::sin((1.0f - fS) * fAngle) / fSin;
        fToWeight = std::sin(fS * fAngle) / fSin;
    }
    const Tavik_Quat& xFrom = xOlder.m_xOrientation;
    Tavik_Quat xBlend(xFrom.x * fFromWeight + xTo.x * fToWeight, xFrom.y * fFromWeight + xTo.y * fToWeight,
                      xFrom.z * fFromWeight + xTo.z * fToWeight, xFrom.w * fFromWeight + xTo.w * fToWeight);
    if (xBlend.LengthSquared() > 1e-15f) {
        xBlend.Normalise();
    }
    xMatrix = xBlend.ToMatrix();
}

bool Tavik_PosAndOriInterpolator::IsMoving() const {
    if (m_iState < 0) {
        return true;
    }
    const Sample& xA = m_axSamples[0];
    const Sample& xB = m_axSamples[1];
    // The absolute value makes a quaternion and its negative count as the same orientation.
    return xA.m_xPosition != xB.m_xPosition || std::fabs(xA.m_xOrientation.Dot(xB.m_xOrientation)) < 1.0f;
}

void Tavik_PosAndOriInterpolator::TeleportTo(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xMatrix) {
    // Forgetting the old samples makes ProcessNewData store this pose alone; otherwise the object
    // would glide over from its old place, or the pose would be dropped if its time were not
    // later.
    m_iState = kNoSample;
    m_fSplineStartTime = 0.0f;
    m_fSplineEndTime = 0.0f;
    m_fLastEvaluationTime = 0.0f;
    Tavik_Quat xOrientation;
    xOrientation.FromMatrix(xMatrix);
    ProcessNewData(xPosition, xOrientation, Tavik_Timers::s_fServerAbsoluteTime, nullptr);
}

void Tavik_PosAndOriInterpolator::InitialiseMovingObject(const Tavik_Vector_3& xPosition,
                                                         const Tavik_Quat& xOrientation,
                                                         const Tavik_Vector_3& xVelocity, float fTime) {
    m_iState = kNoSample;
    m_fSplineStartTime = 0.0f;
    m_fSplineEndTime = 0.0f;
    m_fLastEvaluationTime = 0.0f;
    // The velocity is per game second but the samples are timed in server time. If kLag were 0.1,
    // a velocity of 10 at scale 0.5 would put the first sample 0.5 units back, and GetPosAndVel
    // would turn 0.5 / 0.1 / 0.5 into 10 again.
    const float fStep = kLag * GetVelocityTimeScale();
    // The back-dated sample has to go in first, as ProcessNewData drops a report that is not later
    // than the one it holds.
    ProcessNewData(xPosition - xVelocity * fStep, xOrientation, fTime - kLag, nullptr);
    ProcessNewData(xPosition, xOrientation, fTime, nullptr);
}

// Gives the newest report itself, not the blended position on show, and the origin when there is
// none.
Tavik_Vector_3 Tavik_PosAndOriInterpolator::GetLastReportedPosition() const {
    if (m_iState == kNoSample) {
        return Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    }
    return m_axSamples[m_iState < 0 ? 0 : m_iState].m_xPosition;
}

Tavik_Quat Tavik_PosAndOriInterpolator::GetLastReportedOrientation() const {
    if (m_iState == kNoSample) {
        return Tavik_Quat();
    }
    // A lone sample is held in slot 0, so a negative state reads that slot.
    return m_axSamples[m_iState < 0 ? 0 : m_iState].m_xOrientation;
}
