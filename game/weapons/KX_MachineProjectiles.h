// Small steps that the bolts, missiles, bombs and rockets of NPCs, machines and vehicles share: unit
// vectors that leave zero at zero, facing the direction of travel, the probe along the facing that finds
// what a projectile struck, the blast effect, the scattered miss offset, and the damage message sent
// straight to the level's simple vehicle.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_ServerEntity_Projectile;
class Tavik_Quat;

namespace machine_projectiles {

constexpr uint32_t kStandardRestAnim = 0x581FF49Au;  // "standard_rest_anim"
constexpr uint16_t kBlastEffectFlags = 15;

// The unit vector, or zero for a zero (or nearly zero) vector.
Tavik_Vector_3 Unit(const Tavik_Vector_3& vector);
// Turns the projectile's forward axis along the direction; a zero direction keeps the orientation.
void FaceDirection(KX_ServerEntity_Projectile& projectile, const Tavik_Vector_3& direction);
// A ray from `back` behind the projectile along its forward axis for `length`, ignoring the projectile:
// the GUID of the entity it meets, or `none` (also without a forward axis). When given, `normal` takes the
// normal of whatever the ray meets and is left as it was when it meets nothing.
uint32_t ProbeAlongFacing(const KX_ServerEntity_Projectile& projectile, float back, float length, uint32_t none,
                          Tavik_Vector_3* normal = nullptr);
// The explosion effect for every client, turned upright or left unturned.
void ShowBlast(uint32_t effect, const Tavik_Vector_3& position, bool upright);
// A random direction (the shared generator, x, y, z, until its squared length lies in [0.01, 1]) scaled
// to 10 + 10 r with one more draw: an offset of 10 to 20 units.
Tavik_Vector_3 MissOffset();
// Sends the 48-byte damage message 0x804C from the projectile to the vehicle; false when no message is
// free.
bool SendVehicleDamage(uint32_t vehicle, uint32_t source, float total, uint32_t attacker, uint32_t weapon,
                       const Tavik_Vector_3& direction, const Tavik_Vector_3& position);
// A flight time from cutscene data or a save that is not a positive finite number would divide by zero
// every frame: 3 seconds instead.
float SaneFlightTime(float seconds);

}  // namespace machine_projectiles
