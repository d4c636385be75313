/*
 * Carries falling vehicle wrecks as projectiles that roll, turn their nose into their path and
 * blow up once. Plain kinds come from a table through MakeKind, while derived wrecks pass their
 * own values to the constructor and can replace the model with SetModel. PoseClientModel and
 * PieceStart serve derived wrecks that shed pieces: the first brings the client model up to date,
 * the second reads a marker from it, so they must be called in that order.
 */
#include "game/vehicles/KX_ServerEntity_VehicleWreck.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_NameIDs.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/vehicles/KX_ServerActor_Vehicle.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_ProjectileVehicleLinks.h"

namespace {
namespace KX_ServerEntity_VehicleWreck_scope {

constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kStandardRestAnim = 0x581FF49Au;  // "standard_rest_anim"

// One row of the table: the entity type it is looked up by and the model, collision shape and
// bounding box index the constructor needs for it.
struct WreckKind {
    uint16_t type;
    uint32_t skin;
    uint32_t shape;
    int32_t box;
};

// The plain wrecks: the attack dropship's hull and the loose pieces of the troop dropship and the
// patrol boat. The troop dropship and the boat themselves fall as wrecks of their own classes.
const WreckKind kKinds[] = {
    {0x8044, KX_NameID::kAttackVirud, 0x7D40AEB4u, 15},
    {0x804C, 0x7CD451D7u, 0x052D9CABu, 6},
    {0x804D, 0xC203EDAEu, 0x1C7D3D82u, 6},
    {0x8051, 0x7A74F33Cu, 0x212E1797u, 6},
    {0x8052, 0x5405FC3Cu, 0x2415BED7u, 6},
};

}  // namespace KX_ServerEntity_VehicleWreck_scope
}  // namespace

using namespace KX_ServerEntity_VehicleWreck_scope;

// The owner is used here only for the starting orientation. A wreck with neither a known owner nor
// a later SetOrientation keeps the orientation its bases gave it.
KX_ServerEntity_VehicleWreck::KX_ServerEntity_VehicleWreck(uint32_t skinHash, uint32_t shapeHash, int32_t boxType,
                                                           uint32_t owner, uint16_t classification, uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, classification) {
    SetBBIndex(boxType);
    m_uPhysicalObjectFlags |= FLAG_IGNORE_MODULES;
    SetModel(skinHash, kStandardRestAnim, shapeHash, kSecondAnimationWord);
    m_fTimer = kLifetime;
    // The roll is about the z axis alone and may go either way, so wrecks of the same kind do not
    // all fall alike.
    m_xSpinVelocity = Tavik_Vector_3(0.0f, 0.0f, Tavik_Random::s_xSharedGenerator.GetFloatInRange(-kMaxRollSpeed,
                                                                                                   kMaxRollSpeed));
    // Doors, lifts and other moving bodies do not treat a falling wreck as something in their way.
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
    // The troop dropship's nose and tail do not copy the owner's orientation; it has to be set
    // elsewhere if they need one.
    if (classification != kTroopDropshipNose && classification != kTroopDropshipTail) {
        TakeOwnerOrientation(owner);
    }
}

KX_ServerEntity_VehicleWreck::~KX_ServerEntity_VehicleWreck() = default;

// Null means either a type that is not in the table or no memory. The types with classes of their
// own are not listed, so asking for one of them here gives null as well.
KX_ServerEntity_VehicleWreck* KX_ServerEntity_VehicleWreck::MakeKind(uint16_t type, uint32_t owner) {
    for (const WreckKind& kind : kKinds) {
        if (kind.type == type) {
            return new (std::nothrow) KX_ServerEntity_VehicleWreck(kind.skin, kind.shape, kind.box, owner, type, kNoGuid);
        }
    }
    return nullptr;
}

// Can be called again after construction, as the patrol boat does to replace its placeholder
// hashes. The last reset must follow the shape and the second animation word, or the collision
// object would not be reset after they changed.
void KX_ServerEntity_VehicleWreck::SetModel(uint32_t skinHash, uint32_t animationHash, uint32_t shapeHash,
                                            uint32_t secondAnimationWord) {
    SetSkinHash(skinHash);
    m_uAnimationHash = animationHash;
    ResetCollisionObject();
    SetShapeHash(shapeHash);
    m_uSecondAnimationWord = secondAnimationWord;
    ResetCollisionObject();
}

// Tries the owner as a vehicle first and as a wave NPC second. If it is neither, or there is no
// owner, the orientation is left alone.
void KX_ServerEntity_VehicleWreck::TakeOwnerOrientation(uint32_t owner) {
    if (owner == kNoGuid) {
        return;
    }
    if (const KX_ServerActor_Vehicle* const vehicle = KX_ServerActor_Vehicle::FindVehicle(owner)) {
        SetOrientation(vehicle->GetOrientation());
        return;
    }
    Tavik_Matrix_3x3 orientation;
    if (KX_ProjectileVehicleLinks::Get().m_pfnWaveNPCOrientation(owner, orientation)) {
        SetOrientation(orientation);
    }
}

// Spherical blend from one rotation to another, with t from 0 (from) to 1 (to). For two rotations
// 90 degrees apart the dot product is 0.707; halfway, the spherical weights are 0.383 / 0.707 =
// 0.541 each.
Tavik_Quat KX_ServerEntity_VehicleWreck::Blend(const Tavik_Quat& from, const Tavik_Quat& to, float t) {
    Tavik_Quat target = to;
    float cosine = from.Dot(to);
    // A quaternion and its negative are the same rotation. Turning the target round when the dot
    // product is negative makes the blend take the shorter way.
    if (cosine < 0.0f) {
        cosine = -cosine;
        target = Tavik_Quat(-to.x, -to.y, -to.z, -to.w);
    }
    float fromWeight = 1.0f - t;
    float toWeight = t;
    // Close to parallel the sine nears zero and the division would fail, so the plain linear
    // weights are kept there; over such a small angle they are nearly the same.
    if (cosine < kLinearBlendDot) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        fromWeight = std::sin((1.0f - t) * angle) / sine;
        toWeight = std::sin(t * angle) / sine;
    }
    Tavik_Quat blended(from.x * fromWeight + target.x * toWeight, from.y * fromWeight + target.y * toWeight,
                       from.z * fromWeight + target.z * toWeight, from.w * fromWeight + target.w * toWeight);
    // A blend that came out (almost) nothing is left as it is rather than blown up by a tiny length.
    if (blended.LengthSquared() >= 1.0e-30f) {
        blended.Normalise();
    }
    return blended;
}

void KX_ServerEntity_VehicleWreck::Update() {
    Tavik_Matrix_3x3 facing;
    Tavik_Maths::OrientationFromDirection(facing, m_xVelocity);
    m_xFacing = Tavik_Quat::FromRotationMatrix(facing);
    // The time slice itself is the share of the remaining turn made this update: 0.05 seconds
    // closes 5 % of the gap, so the nose swings quickly at first and then settles. The clamp stops
    // a slice of more than a second from turning past the target.
    const float t = std::clamp(Tavik_Timers::GetGameTimeSlice(), 0.0f, 1.0f);
    const Tavik_Quat current = Tavik_Quat::FromRotationMatrix(GetOrientation());
    SetOrientation(Blend(current, m_xFacing, t).ToMatrix());
    UpdateSpinAngle();
    KX_ServerEntity_Projectile::Update();
}

// Marks the wreck as destroyed before it makes the blast, so that a call coming back here because
// of that blast stops at the test above it.
void KX_ServerEntity_VehicleWreck::Explode() {
    if (IsDestroyed()) {
        return;
    }
    SetThisAndClientsAsDestroyed();
    const Tavik_Vector_3 position = GetPosition();
    KX_SpecialFX_System::MakeGlobalPFX(kExplosionEffect, position, Tavik_Quat(), kNoGuid, kExplosionEffectFlags);
    // The direction (0, -1, 0) is straight up, since y points down. The firer's GUID goes along as
    // well as the wreck's own, so both are known to the damage system.
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), kBlastRadius,
                                      KX_ServerActor_Vehicle::xDEATH_DAMAGE, kNoGuid, GetFirerGuid(),
                                      static_cast<KX_WEAPON_ID>(0), GetGuid());
}

// Finds the client half on this machine by the shared GUID and updates its model at the client's
// current pose, so that markers read afterwards match it. On null, for want of the client half or
// its model, neither output is written.
Tavik_Animation* KX_ServerEntity_VehicleWreck::PoseClientModel(Tavik_Vector_3& position,
                                                               Tavik_Matrix_3x3& orientation) const {
    const KX_ClientEntity_Projectile* const client = KX_ClientEntity_Projectile::s_xList.FindObject(GetGuid());
    Tavik_Animation* const model = client != nullptr ? client->GetAnimation() : nullptr;
    if (model == nullptr) {
        return nullptr;
    }
    position = client->GetCurrentPosition();
    orientation = client->GetCurrentOrientation();
    model->Update(position, orientation, -1.0f, kPoseFlags);
    return model;
}

// The marker's offset is in model space, so it is rotated by the model's orientation and then
// moved by its position: an unrotated model at (100, 0, 50) with a marker at (2, -1, 3) gives
// (102, -1, 53). A model without the marker lets the piece start at the wreck's own position.
Tavik_Vector_3 KX_ServerEntity_VehicleWreck::PieceStart(const Tavik_Animation& model, uint32_t marker,
                                                        const Tavik_Vector_3& modelPosition,
                                                        const Tavik_Matrix_3x3& modelOrientation) const {
    Tavik_Vector_3 offset;
    Tavik_Matrix_3x3 markerOrientation;
    if (!model.GetMarkerLocationFromHash(marker, &offset, &markerOrientation, false)) {
        return GetPosition();
    }
    return modelOrientation * offset + modelPosition;
}
