// Moving objects against the world: a dynamic object's box is swept along its displacement in steps
// no longer than its step length; the first contact is found by bisection to within 0.0016 units, and
// the object then steps up a ledge, or slides along the surface and bounces its impulse off it by its
// elasticity. Particles and shards use a simpler ray form against the level only.
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_Dynamics_System_Internal.h"

using tavik_dynamics::ExtendAlong;
using tavik_dynamics::Moved;
using tavik_dynamics::SafeLength;
using tavik_dynamics::Widened;

Tavik_Bounding_Box Tavik_Dynamics_System::DynamicBoundingBox;
Tavik_Vector_3 Tavik_Dynamics_System::s_xDirectionOfTravel;
Tavik_Vector_3 Tavik_Dynamics_System::s_xOngoingCollisionNormal;
float Tavik_Dynamics_System::s_fDistanceToStepUp = 0.0f;
Tavik_Vector_3 Tavik_Dynamics_System::s_xParticlesLastObstacleNormal;

namespace {

using Flags = Tavik_Dynamic_Object;

// Contact is located to within this distance, and a remaining distance at or below it counts as none.
constexpr float kContactTolerance = 0.0016f;
constexpr int32_t kMaxStepsPerDisplacement = 10;
// Candidates are gathered for the whole displacement's box widened by this much.
constexpr float kCandidateMargin = 0.2f;
// The settle presses a stepper down by the bump lift and a little more.
constexpr float kSettleDistance = Tavik_Dynamics_System::s_fBumpSmoothing + 0.0001f;
constexpr float kSettleMargin = 0.1f;
// A surface whose normal y lies below this gives floor contact; below kFloorNormalY it is a floor.
constexpr float kFloorContactNormalY = -0.458f;
constexpr float kFloorNormalY = -0.707f;
// Ledges are climbed when their top lies between these heights above the mover's bottom. A stepper
// moves with its bottom up to the bump lift (plus the contact tolerance) above the floor it stands on,
// so the height measured from its box can fall short of the ledge's real height by that much; the
// upper limit allows for it, so that a ledge 0.5 high is a wall however high the stepper happens to be
// carried when it meets it.
constexpr float kMinStepHeight = 0.001f;
constexpr float kMaxStepHeight = 0.5f - Tavik_Dynamics_System::s_fBumpSmoothing - kContactTolerance;
// Added to a found ledge height, so the lifted box clears the ledge's top.
constexpr float kStepClearance = 0.05f;
// How far forward the lifted box is tested.
constexpr float kStepForward = 0.1f;
// Sliding pushes out of the surface by this factor of the motion into it.
constexpr float kSlidePushOut = 1.01f;
// Falling fast while hardly moving down means the object is caught on something.
constexpr float kStuckFallImpulse = 10.0f;
constexpr float kStuckDrop = 0.02f;
constexpr float kStuckImpulseY = -0.01f;
constexpr int32_t kMaxRayPasses = 2;

float DistanceLeftOf(const Tavik_Vector_3& xDisplacement) {
    const float fLength = SafeLength(xDisplacement);
    return fLength <= kContactTolerance ? 0.0f : fLength;
}

// The obstacle traversals' test of the lifted box: false (stop) on the first object touching it.
bool ObjectClearOfStepBox(Tavik_Dynamic_Object* /*pxMover*/, Tavik_Dynamic_Object* pxOther) {
    return pxOther == nullptr || !pxOther->GetBoundingBox().Overlaps(Tavik_Dynamics_System::DynamicBoundingBox);
}

// The ray form shared by particles and shards: at most two passes of the step against the level's
// polygons, the second sliding along whatever the first hit.
bool MoveRayAgainstLevel(Tavik_Vector_3& xPosition, Tavik_Vector_3& xVelocity, Tavik_Vector_3 xStep, float fElasticity,
                         Tavik_Vector_3& xLastNormal) {
    bool bHit = false;
    for (int32_t iPass = 0; iPass < kMaxRayPasses; ++iPass) {
        Tavik_Bounding_Box xSpan(xPosition, xPosition);
        xSpan.AddPoint(xPosition + xStep);
        Tavik_Dynamics_System::DynamicBoundingBox = xSpan;
        Tavik_Dynamics_System::EmptyCollisionPolys();
        Tavik_Dynamics_System::FindLandscapePolygonsInObjectsPath();

        float fFraction = 1.0f;
        for (int32_t iPoly = 0; iPoly < Tavik_Dynamics_System::s_iNumberOfCollisionPolys; ++iPoly) {
            const Tavik_Collision_Poly& xPoly = Tavik_Dynamics_System::s_pxCollisionPolysArray[iPoly];
            bool bFrontFacing = false;
            const float fT = Tavik_Maths::RayIntersectsTri(xPosition, xStep, xPoly.m_axVertex[0], xPoly.m_axVertex[1],
                                                           xPoly.m_axVertex[2], &bFrontFacing);
            if (fT != Tavik_Maths::NO_TRI_HIT && bFrontFacing && fT >= 0.0f && fT < fFraction) {
                fFraction = fT;
                xLastNormal = xPoly.m_xNormal;
            }
        }
        if (fFraction < 1.0f) {
            xVelocity -= xLastNormal * (xLastNormal.Dot(xVelocity) * (1.0f + fElasticity));
            // Stop a hundredth of the step short of the surface.
            fFraction -= 0.01f;
            bHit = true;
        }
        if (fFraction > 0.0f) {
            xPosition += xStep * fFraction;
        }
        if (fFraction > 0.9f) {
            break;
        }
        xStep -= xLastNormal * (kSlidePushOut * xLastNormal.Dot(xStep));
    }
    return bHit;
}

}  // namespace

void Tavik_Dynamics_System::DisplaceDynamicObject(Tavik_Dynamic_DynamicObject* pxObject) {
    if (pxObject == nullptr) {
        return;
    }
    s_pxCurrentlyUpdatingObject = pxObject;
    const Tavik_Vector_3 xStart = pxObject->GetPosition();

    DynamicBoundingBox =
        Widened(ExtendAlong(pxObject->GetBoundingBox(), pxObject->GetDisplacement()), kCandidateMargin);
    FindCollisionCandidates(pxObject);

    const bool bStepper = pxObject->HasFlags(Flags::FLAG_STEPPER);
    if (bStepper) {
        // Lift the stepper over small bumps before it moves; the settle below puts it back down.
        s_xDirectionOfTravel = Tavik_Vector_3();
        s_fDistanceToStepUp = s_fBumpSmoothing;
        SteppingUpIsValid(pxObject);
    }

    pxObject->SetDistanceLeftToMove(SafeLength(pxObject->GetDisplacement()));
    pxObject->SetFlagsTo(Flags::FLAG_PREVIOUS_FLOOR_CONTACT, pxObject->HasFlags(Flags::FLAG_FLOOR_CONTACT));
    pxObject->ClearFlags(Flags::FLAG_FLOOR_CONTACT | Flags::FLAG_ON_FLOOR | Flags::FLAG_HIT_WALL |
                         Flags::FLAG_COLLIDED | Flags::FLAG_MOVING);
    s_xOngoingCollisionNormal = Tavik_Vector_3();

    // At most ten steps: whatever is left after them is dropped with the next displacement.
    for (int32_t iStep = 0; iStep < kMaxStepsPerDisplacement && pxObject->GetDistanceLeftToMove() != 0.0f; ++iStep) {
        MakeDynamicBoundingBoxForObject(pxObject);
        FindCollisionPolygons(pxObject);
        s_fDistanceToStepUp = 0.0f;
        MoveObject(pxObject);
    }

    if (bStepper) {
        // Press the stepper back onto the floor it was lifted from.
        pxObject->SetDisplacement(Tavik_Vector_3(0.0f, kSettleDistance, 0.0f));
        pxObject->SetDistanceLeftToMove(kSettleDistance);
        s_xOngoingCollisionNormal = Tavik_Vector_3();
        DynamicBoundingBox =
            Widened(ExtendAlong(pxObject->GetBoundingBox(), pxObject->GetDisplacement()), kSettleMargin);
        FindCollisionPolygons(pxObject);
        s_fDistanceToStepUp = 0.0f;
        MoveObject(pxObject);
        if (pxObject->GetDistanceLeftToMove() != 0.0f) {
            s_fDistanceToStepUp = 0.0f;
            MoveObject(pxObject);
        }
    }

    if (pxObject->HasFlags(Flags::FLAG_ON_FLOOR)) {
        Tavik_Vector_3 xImpulse = pxObject->GetLinImpulse();
        xImpulse.x = 0.0f;
        xImpulse.z = 0.0f;
        pxObject->SetLinImpulse(xImpulse);
    }
    pxObject->SetCollisionNormal(s_xOngoingCollisionNormal);

    if (pxObject->GetPosition().y - xStart.y < kStuckDrop && pxObject->GetLinImpulse().y > kStuckFallImpulse) {
        Tavik_Vector_3 xImpulse = pxObject->GetLinImpulse();
        xImpulse.y = kStuckImpulseY;
        pxObject->SetLinImpulse(xImpulse);
    }
    s_pxCurrentlyUpdatingObject = nullptr;
}

bool Tavik_Dynamics_System::MoveObject(Tavik_Dynamic_Object* pxBaseObject, unsigned short /*uUnused*/,
                                       bool* /*pbUnused*/) {
    if (pxBaseObject == nullptr || pxBaseObject->GetType() != TAVIK_DYNAMIC_BLOCK_DYNAMIC) {
        return false;
    }
    auto* const pxObject = static_cast<Tavik_Dynamic_DynamicObject*>(pxBaseObject);
    Tavik_Vector_3 xDisplacement = pxObject->GetDisplacement();
    const float fDistanceLeft = pxObject->GetDistanceLeftToMove();

    const float fLength = SafeLength(xDisplacement);
    s_xDirectionOfTravel = fLength > 0.0f ? xDisplacement / fLength : Tavik_Vector_3();
    const Tavik_Vector_3 xDirection = s_xDirectionOfTravel;

    // [lo, hi] brackets the first contact as fractions of the displacement.
    float fLow = 0.0f;
    float fHigh = 1.0f;
    float fT = 1.0f;
    const float fStepLength = pxObject->GetStepLength();
    if (fDistanceLeft > fStepLength) {
        fT = fHigh = fStepLength / fDistanceLeft;
    }

    bool bContact = false;
    if (fDistanceLeft > 0.0f && kContactTolerance / fDistanceLeft <= 1.0f) {
        const float fFirst = kContactTolerance / fDistanceLeft;
        if (InterferenceAt(fFirst, pxObject) != 0) {
            // Already touching: no advance this step, but the surface is still responded to.
            fT = 0.0f;
            bContact = true;
        } else {
            fLow = fFirst;
        }
    }
    if (!bContact && InterferenceAt(fT, pxObject) != 0) {
        float fMid = (fLow + fHigh) * 0.5f;
        while (fDistanceLeft * (fHigh - fLow) > kContactTolerance) {
            if (InterferenceAt(fMid, pxObject) != 0) {
                fHigh = fMid;
            } else {
                fLow = fMid;
            }
            fMid = (fLow + fHigh) * 0.5f;
        }
        // Leave the interference list holding what is met just past the free position.
        InterferenceAt(fHigh, pxObject);
        fT = fLow;
        bContact = true;
    }

    if (fT != 0.0f) {
        const Tavik_Vector_3 xMove = xDisplacement * fT;
        pxObject->MoveBy(xMove);
        xDisplacement -= xMove;
    }
    if (bContact) {
        pxObject->AddFlags(Flags::FLAG_COLLIDED);
    }
    if (!bContact) {
        pxObject->SetDisplacement(xDisplacement);
        pxObject->SetDistanceLeftToMove(DistanceLeftOf(xDisplacement));
        return false;
    }

    // The box's leading point along the direction of travel.
    const Tavik_Bounding_Box& xBox = pxObject->GetBoundingBox();
    const Tavik_Vector_3 xCentre = xBox.GetCentre();
    const Tavik_Vector_3 xBoxMin = xBox.GetMin();
    const Tavik_Vector_3 xBoxMax = xBox.GetMax();
    Tavik_Vector_3 xLeading;
    for (int32_t iAxis = 0; iAxis < 3; ++iAxis) {
        xLeading[iAxis] = xDirection[iAxis] > 0.0f   ? xBoxMax[iAxis]
                          : xDirection[iAxis] < 0.0f ? xBoxMin[iAxis]
                                                     : xCentre[iAxis];
    }

    if (pxObject->HasFlags(Flags::FLAG_STEPPER)) {
        float fStepHeight = 0.0f;
        for (int32_t iPoly = s_iNumberOfInterferencePolygons - 1; iPoly >= 0; --iPoly) {
            const Tavik_Collision_Poly& xPoly = s_pxInterferencePolygons[iPoly];
            const Tavik_Vector_3& xNormal = xPoly.m_xNormal;
            const bool bFacesTravel = xNormal.x * xDirection.x + xNormal.z * xDirection.z < -0.01f;
            const bool bSteep = xNormal.y > -0.5f && xNormal.y < 0.5f;
            if (!bFacesTravel || !bSteep) {
                continue;
            }
            float fTop = xPoly.m_axVertex[0].y;
            if (xPoly.m_axVertex[1].y < fTop) fTop = xPoly.m_axVertex[1].y;
            if (xPoly.m_axVertex[2].y < fTop) fTop = xPoly.m_axVertex[2].y;
            const float fHeight = xBoxMax.y - fTop;
            if (fHeight > kMinStepHeight && fHeight < kMaxStepHeight && fHeight > fStepHeight) {
                fStepHeight = fHeight;
            }
        }
        s_fDistanceToStepUp = fStepHeight;
        if (fStepHeight > 0.0f) {
            s_fDistanceToStepUp = fStepHeight + kStepClearance;
            if (SteppingUpIsValid(pxObject)) {
                pxObject->AddFlags(Flags::FLAG_FLOOR_CONTACT | Flags::FLAG_MOVING);
                // The remaining displacement is kept, to be made from the ledge's top.
                pxObject->SetDisplacement(xDisplacement);
                pxObject->SetDistanceLeftToMove(DistanceLeftOf(xDisplacement));
                return true;
            }
            s_fDistanceToStepUp = 0.0f;
        }
    }

    // The surface responded to: of those facing the travel, the one the leading point is least far in
    // front of (a point behind a surface counts 100 further).
    const Tavik_Collision_Poly* pxSurface = nullptr;
    float fBestDistance = 0.0f;
    for (int32_t iPoly = s_iNumberOfInterferencePolygons - 1; iPoly >= 0; --iPoly) {
        const Tavik_Collision_Poly& xPoly = s_pxInterferencePolygons[iPoly];
        if (xPoly.m_xNormal.Dot(xDirection) >= 0.0f) {
            continue;
        }
        float fDistance = (xLeading - xPoly.m_axVertex[0]).Dot(xPoly.m_xNormal);
        if (fDistance < 0.0f) {
            fDistance += 100.0f;
        }
        if (pxSurface == nullptr || fDistance < fBestDistance) {
            pxSurface = &xPoly;
            fBestDistance = fDistance;
        }
    }

    if (pxSurface != nullptr) {
        const Tavik_Vector_3 xNormal = pxSurface->m_xNormal;
        Tavik_Vector_3 xImpulse = pxObject->GetLinImpulse();
        xImpulse -= xNormal * (xNormal.Dot(xImpulse) * (1.0f + pxObject->GetElasticity()));
        pxObject->SetLinImpulse(xImpulse);
        s_xOngoingCollisionNormal = xNormal;
        xDisplacement -= xNormal * (kSlidePushOut * xNormal.Dot(xDisplacement));
        if (xNormal.y < kFloorContactNormalY) {
            pxObject->AddFlags(Flags::FLAG_FLOOR_CONTACT);
            if (xNormal.y < kFloorNormalY) {
                pxObject->AddFlags(Flags::FLAG_ON_FLOOR);
            }
        }
        if (xNormal.y > kFloorNormalY && xDirection.y < 0.5f &&
            (xLeading - pxSurface->m_axVertex[0]).Dot(xNormal) > 0.0f && xNormal.Dot(xDirection) < -0.35f) {
            pxObject->AddFlags(Flags::FLAG_HIT_WALL);
        }
    }
    pxObject->SetDisplacement(xDisplacement);
    pxObject->SetDistanceLeftToMove(DistanceLeftOf(xDisplacement));
    return true;
}

bool Tavik_Dynamics_System::SteppingUpIsValid(Tavik_Dynamic_DynamicObject* pxObject) {
    if (pxObject == nullptr) {
        return false;
    }
    const Tavik_Vector_3 xOffset(kStepForward * s_xDirectionOfTravel.x, -s_fDistanceToStepUp,
                                 kStepForward * s_xDirectionOfTravel.z);
    const Tavik_Bounding_Box xTestBox = Moved(pxObject->GetBoundingBox(), xOffset);
    DynamicBoundingBox = xTestBox;

    // The level and the solid objects around, but no dynamic objects: those are tested by box below.
    EmptyCollisionPolys();
    if (g_pfnFindCollPolyCB != nullptr) {
        FindCollisionPolygons(pxObject);
    } else {
        FindLandscapePolygonsInObjectsPath();
        FindStaticObjectPolygonsInObjectsPath(pxObject);
        FindExternalControlObjectPolygonsInObjectsPath(pxObject);
        FindPusherObjectPolygonsInObjectsPath();
    }
    for (int32_t iPoly = 0; iPoly < s_iNumberOfCollisionPolys; ++iPoly) {
        if (DoesPolygonIntersectBox(&s_pxCollisionPolysArray[iPoly], xTestBox)) {
            return false;
        }
    }
    if (!TraverseObstaclePusher(pxObject, &ObjectClearOfStepBox) ||
        !TraverseObstacleDynamic(pxObject, &ObjectClearOfStepBox)) {
        return false;
    }
    pxObject->SetPosition(pxObject->GetPosition() + xOffset);
    pxObject->SetBoundingBox(xTestBox);
    return true;
}

void Tavik_Dynamics_System::MoveExternalObject(Tavik_Dynamic_Object* pxObject, const Tavik_Vector_3& xDisplacement,
                                               bool bClearImpulse) {
    // Only dynamic objects can be swept.
    if (pxObject == nullptr || pxObject->GetType() != TAVIK_DYNAMIC_BLOCK_DYNAMIC) {
        return;
    }
    if (bClearImpulse) {
        pxObject->SetLinImpulse(Tavik_Vector_3());
    }
    pxObject->SetDisplacement(xDisplacement);
    DisplaceDynamicObject(static_cast<Tavik_Dynamic_DynamicObject*>(pxObject));
}

void Tavik_Dynamics_System::MoveCollisionObject(const Tavik_Collision_Object& xShape, const Tavik_Vector_3& xStart,
                                                const Tavik_Vector_3& xDisplacement, Tavik_Vector_3& xResult,
                                                int32_t iHandleToIgnore) {
    Tavik_Dynamic_DynamicObject xMover;
    xMover.InitialiseProbe(xStart, &xShape, iHandleToIgnore);
    xMover.AddFlags(Flags::FLAG_FLOOR_CONTACT | Flags::FLAG_PREVIOUS_FLOOR_CONTACT | Flags::FLAG_STEPPER |
                    Flags::FLAG_IGNORE_OBJECTS);
    xMover.SetLinImpulse(Tavik_Vector_3());
    xMover.SetDisplacement(xDisplacement);
    DisplaceDynamicObject(&xMover);
    // Untouched, the answer is exact: the lift and settle of a stepper need not come back to the start.
    xResult = xMover.HasFlags(Flags::FLAG_COLLIDED) ? xMover.GetPosition() : xStart + xDisplacement;
}

bool Tavik_Dynamics_System::MoveParticle(Tavik_Vector_3& xPosition, Tavik_Vector_3& xVelocity, float fElasticity) {
    return MoveRayAgainstLevel(xPosition, xVelocity, xVelocity * Tavik_Timers::s_fGameTime, fElasticity,
                               s_xParticlesLastObstacleNormal);
}

void Tavik_Dynamics_System::MoveShard(Tavik_Vector_3& xPosition, Tavik_Vector_3& xVelocity, float fTimeStep,
                                      float fElasticity) {
    // 1.0e30 stands for the frame's own step.
    const float fStep = fTimeStep == 1.0e30f ? Tavik_Timers::s_fGameTime : fTimeStep;
    Tavik_Vector_3 xNormal;
    MoveRayAgainstLevel(xPosition, xVelocity, xVelocity * fStep, fElasticity, xNormal);
}
