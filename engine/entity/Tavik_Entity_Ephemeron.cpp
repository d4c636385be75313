/*
 * Flies a short-lived shape on its own, with no server samples. The constructor sets pose, tumble
 * and life and joins the update list. Update then moves the piece, hands a large change of
 * velocity to DealWithImpact, stores the new pose through the renderable's teleport and ages the
 * piece. Render copies the stored pose to the shape instance.
 */
#include "engine/entity/Tavik_Entity_Ephemeron.h"

#include <cmath>

#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamics_System.h"


Tavik_Entity_Ephemeron::Tavik_Entity_Ephemeron(uint32_t uShapeHash, const Tavik_Vector_3& xPosition,
                                               const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xVelocity,
                                               float fSpin, float fLife) {
    m_usClassification = kClassification;
    // No server ever sends this entity a pose: it keeps its own, set through the renderable's teleport.
    DeleteInterpolator();
    Tavik_Entity_Renderable::TeleportTo(xPosition, xOrientation);

    // Drawn z first, then y, then x.
    Tavik_RandomGenerator& xRandom = Tavik_Random::s_xSharedGenerator;
    // Each draw is spread evenly around zero: a draw of 0.75 with a spin of 6 gives (0.75 - 0.5) *
    // 2 * 6 = 3, and a draw of 0.5 gives no turn on that axis.
    m_xAngularRates.z = (xRandom.GetUniformFloat() - 0.5f) * 2.0f * fSpin;
    m_xAngularRates.y = (xRandom.GetUniformFloat() - 0.5f) * 2.0f * fSpin;
    m_xAngularRates.x = (xRandom.GetUniformFloat() - 0.5f) * 2.0f * fSpin;
    m_xAngles = AnglesFromOrientation(xOrientation);

    m_xVelocity = xVelocity;
    m_fLife = fLife;
    m_xShapeInstance.SetShape(uShapeHash);
    m_xShapeInstance.SetNewPosAndOri(xPosition, xOrientation);
    m_bMoving = true;
    AddToUpdateableList();
}

Tavik_Entity_Ephemeron::~Tavik_Entity_Ephemeron() { RemoveFromUpdateableList(); }

Tavik_Vector_3 Tavik_Entity_Ephemeron::AnglesFromOrientation(const Tavik_Matrix_3x3& xOrientation) {
    Tavik_Euler_3 xAngles;
    xAngles.FromMatrix(xOrientation);
    return {xAngles.x, xAngles.y, xAngles.z};
}

Tavik_Matrix_3x3 Tavik_Entity_Ephemeron::OrientationFromAngles(const Tavik_Vector_3& xAngles) {
    Tavik_Matrix_3x3 xOrientation;
    xOrientation.FromEuler(Tavik_Euler_3(xAngles.x, xAngles.y, xAngles.z));
    return xOrientation;
}

void Tavik_Entity_Ephemeron::Update() {
    const float fStep = Tavik_Timers::s_fGameTime;
    if (m_bMoving) {
        m_xVelocity.y += Tavik_Dynamics_System::s_fGravity * fStep;
        // Taken after gravity is added, so that gravity's own gain in speed never counts towards
        // an impact.
        const Tavik_Vector_3 xVelocityBefore = m_xVelocity;
        Tavik_Vector_3 xPosition = GetCurrentPosition();
        Tavik_Dynamics_System::MoveParticle(xPosition, m_xVelocity, kElasticity);
        // The tumble follows the speed after the bounce, even when the impact brings the piece to rest.
        const Tavik_Vector_3 xTurn = m_xAngularRates * m_xVelocity.Length();
        // The limit is a square: 0.3 stands for a change of about 0.55 units per second.
        if ((m_xVelocity - xVelocityBefore).LengthSquared() >= kImpactThresholdSqd) {
            DealWithImpact();
        }
        // A step of 0.05 seconds takes off 0.05 * 2, a tenth of the velocity.
        m_xVelocity -= m_xVelocity * fStep * kDragPerSecond;
        m_xAngles += xTurn * fStep;
        // The pose is stored on the frame that ends the flight too, so the piece rests where its
        // last move left it.
        Tavik_Entity_Renderable::TeleportTo(xPosition, OrientationFromAngles(m_xAngles));
    }
    // Ageing stands outside the moving block, so a piece at rest still fades and goes.
    m_fLife -= fStep;
    if (m_fLife <= 0.0f) {
        SetAsDestroyed();
    } else if (m_fLife < 1.0f) {
        // Fades out over its last second.
        m_xShapeInstance.SetAlpha(m_fLife);
    }
}

void Tavik_Entity_Ephemeron::MakeImpactSound() {}

void Tavik_Entity_Ephemeron::DealWithImpact() {
    MakeImpactSound();
    // y points down: anything but a fast upward bounce ends the flight.
    if (m_xVelocity.y > -kRestingRiseSpeed) {
        // With the limit at 0.8, a y of -0.5 or any downward speed ends here, while a y of -1
        // flies on.
        m_xAngularRates = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        m_bMoving = false;
    }
}

void Tavik_Entity_Ephemeron::Render() {
    // This flag is the renderable's own, set at construction; m_bMoving, which stops the flight in
    // Update, is separate from it.
    if ((GetStateFlags() & kStateCurrentlyMoving) != 0) {
        m_xShapeInstance.SetNewPosAndOri(GetCurrentPosition(), GetCurrentOrientation());
    }
    m_xShapeInstance.Render(0);
}
