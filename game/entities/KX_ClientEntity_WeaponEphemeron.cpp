#include "game/entities/KX_ClientEntity_WeaponEphemeron.h"

#include <new>

namespace {

// The two resting rolls: on one flat side, or turned half a circle onto the other.
constexpr float kSideRoll = 0.25f;
constexpr float kOtherSideRoll = 0.25f - 3.14159265f;
// Rolls at or above this are nearer the first side.
constexpr float kSideBoundary = 0.25f - 3.14159265f / 2.0f;
// y points down: the model's origin sits this far above the floor when it lies flat.
constexpr float kLift = 0.05f;

}  // namespace

KX_ClientEntity_WeaponEphemeron* KX_ClientEntity_WeaponEphemeron::Create(
    uint32_t uHash, const Tavik_Matrix_3x3& xOrientation, const Tavik_Vector_3& xPosition,
    const Tavik_Vector_3& xVelocity, bool bFloorMode, float fLifetime, float fSpin) {
    return new (std::nothrow)
        KX_ClientEntity_WeaponEphemeron(uHash, xOrientation, xPosition, xVelocity, bFloorMode, fLifetime, fSpin);
}

KX_ClientEntity_WeaponEphemeron::KX_ClientEntity_WeaponEphemeron(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation,
                                                                 const Tavik_Vector_3& xPosition,
                                                                 const Tavik_Vector_3& xVelocity, bool bFloorMode,
                                                                 float fLifetime, float fSpin)
    : KX_ClientEntity_Ephemeron(uHash, xOrientation, xPosition, xVelocity, bFloorMode, fLifetime, fSpin) {
    m_fBounce = 0.0f;
}

KX_ClientEntity_WeaponEphemeron::~KX_ClientEntity_WeaponEphemeron() = default;

void KX_ClientEntity_WeaponEphemeron::ResolveToFloor() {
    Tavik_Vector_3 xAngles = m_xAngles;
    xAngles.z = xAngles.z >= kSideBoundary ? kSideRoll : kOtherSideRoll;
    xAngles.x = 0.0f;
    SetAngles(xAngles);
    Tavik_Vector_3 xPosition = GetCurrentPosition();
    xPosition.y -= kLift;
    Tavik_Entity_Renderable::TeleportTo(xPosition, GetCurrentOrientation());
    ComeToRest();
}
