#include "engine/entity/Tavik_Entity_Ephemeron.h"

#include <cmath>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamics_System.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

}  // namespace

Tavik_Entity_Ephemeron::Tavik_Entity_Ephemeron(uint32_t uShapeHash, const Tavik_Vector_3& xPosition,
                                               const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xVelocity,
                                               float fSpin, float fLife) {
    m_usClassification = kClassification;
    // No server ever sends this entity a pose: it keeps its own, set through the renderable's teleport.
    DeleteInterpolator();
    Tavik_Entity_Renderable::TeleportTo(xPosition, xOrientation);

    // Drawn z first, then y, then x.
    Tavik_RandomGenerator& xRandom = Tavik_Random::s_xSharedGenerator;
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
    const float (&m)[3][3] = xOrientation.m;
    const float fSinX = -m[1][2];
    if (fSinX >= 1.0f) {
        return {kHalfPi, std::atan2(m[0][1], m[2][1]), 0.0f};
    }
    if (fSinX <= -1.0f) {
        return {-kHalfPi, std::atan2(-m[2][0], m[0][0]), 0.0f};
    }
    return {std::asin(fSinX), std::atan2(m[0][2], m[2][2]), std::atan2(m[1][0], m[1][1])};
}

Tavik_Matrix_3x3 Tavik_Entity_Ephemeron::OrientationFromAngles(const Tavik_Vector_3& xAngles) {
    const float cx = std::cos(xAngles.x);
    const float sx = std::sin(xAngles.x);
    const float cy = std::cos(xAngles.y);
    const float sy = std::sin(xAngles.y);
    const float cz = std::cos(xAngles.z);
    const float sz = std::sin(xAngles.z);
    return Tavik_Matrix_3x3(cy * cz + sx * sy * sz, sx * sy * cz - cy * sz, cx * sy,  //
                            cx * sz, cx * cz, -sx,                                 //
                            sx * cy * sz - sy * cz, sy * sz + sx * cy * cz, cx * cy);
}

void Tavik_Entity_Ephemeron::Update() {
    const float fStep = Tavik_Timers::s_fGameTime;
    if (m_bMoving) {
        m_xVelocity.y += Tavik_Dynamics_System::s_fGravity * fStep;
        const Tavik_Vector_3 xVelocityBefore = m_xVelocity;
        Tavik_Vector_3 xPosition = GetCurrentPosition();
        Tavik_Dynamics_System::MoveParticle(xPosition, m_xVelocity, kElasticity);
        // The tumble follows the speed after the bounce, even when the impact brings the piece to rest.
        const Tavik_Vector_3 xTurn = m_xAngularRates * m_xVelocity.Length();
        if ((m_xVelocity - xVelocityBefore).LengthSquared() >= kImpactThresholdSqd) {
            DealWithImpact();
        }
        m_xVelocity -= m_xVelocity * fStep * kDragPerSecond;
        m_xAngles += xTurn * fStep;
        Tavik_Entity_Renderable::TeleportTo(xPosition, OrientationFromAngles(m_xAngles));
    }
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
        m_xAngularRates = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        m_bMoving = false;
    }
}

void Tavik_Entity_Ephemeron::Render() {
    if ((GetStateFlags() & kStateCurrentlyMoving) != 0) {
        m_xShapeInstance.SetNewPosAndOri(GetCurrentPosition(), GetCurrentOrientation());
    }
    m_xShapeInstance.Render(0);
}
