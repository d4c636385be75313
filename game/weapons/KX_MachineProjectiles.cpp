/*
 * Stateless helpers for server projectiles: aiming, probing for a hit, showing a blast, scattering
 * a miss and sending damage. Unit is the base of the facing and the probe, and its exact zero
 * result is their signal that there is no usable direction. Nothing is kept between calls, though
 * the miss offset advances the shared random generator.
 */
#include "game/weapons/KX_MachineProjectiles.h"

#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

namespace machine_projectiles {

namespace {
// Compared with a squared length, so vectors shorter than about 3.2e-8 count as zero.
constexpr float kTinySquared = 1.0e-15f;
constexpr uint32_t kNoGuid = 999;
}  // namespace

Tavik_Vector_3 Unit(const Tavik_Vector_3& vector) {
    const float squared = vector.LengthSquared();
    // Written as a negated comparison so that a NaN length also ends up as the zero vector; a
    // plain "less than or equal" test would let it through to the division.
    if (!(squared > kTinySquared)) {
        return Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    }
    return vector * (1.0f / std::sqrt(squared));
}

void FaceDirection(KX_ServerEntity_Projectile& projectile, const Tavik_Vector_3& direction) {
    const Tavik_Vector_3 unit = Unit(direction);
    // The exact comparison with zero works because Unit returns either literal zeros or a vector
    // of length about 1.
    if (unit.LengthSquared() == 0.0f) {
        return;
    }
    Tavik_Matrix_3x3 facing;
    Tavik_Maths::OrientationFromDirection(facing, unit);
    projectile.SetOrientation(facing);
}

uint32_t ProbeAlongFacing(const KX_ServerEntity_Projectile& projectile, float back, float length, uint32_t none,
                          Tavik_Vector_3* normal) {
    const Tavik_Vector_3 axis = Unit(projectile.GetOrientation().GetColumn(2));
    if (axis.LengthSquared() == 0.0f) {
        return none;
    }
    Tavik_LOS_InputData probe;
    // The length is measured from the pulled-back start, so the ray reaches only length minus back
    // ahead of the projectile: back 1 and length 3 cover 2 units in front of it.
    probe.Initialise(projectile.GetPosition() - axis * back, axis, projectile.GetGuid(), length, true);
    const Tavik_LOS_OutputData* const output = Tavik_LOS::TestAgainstEverything(probe);
    // A hit on the environment alone fills the normal, yet the function still returns `none`. A
    // caller that must tell a wall from a complete miss has to preset the normal and see whether
    // it changed.
    if (output != nullptr && normal != nullptr && (output->m_bHitEnvironment || output->m_uEntityGUID != 0)) {
        *normal = output->m_xNormal;
    }
    if (output != nullptr && output->m_uEntityGUID != 0) {
        return output->m_uEntityGUID;
    }
    return none;
}

void ShowBlast(uint32_t effect, const Tavik_Vector_3& position, bool upright) {
    KX_SpecialFX_System::MakeGlobalPFX(effect, position,
                                       upright ? KX_SpecialFX_System::s_xEffectOriUp : Tavik_Maths::IdentityQuat,
                                       kNoGuid, kBlastEffectFlags);
}

Tavik_Vector_3 MissOffset() {
    Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
    Tavik_Vector_3 offset;
    float squared = 0.0f;
    // Draws points in a cube and keeps those inside the unit ball, so that no direction is
    // favoured towards the cube's corners. (0.5, 0.5, 0.5) has squared length 0.75 and is kept;
    // (0.9, 0.9, 0.9) has 2.43 and is drawn again. The lower bound keeps the division below away
    // from zero.
    do {
        offset.x = -1.0f + 2.0f * random.GetUniformFloat();
        offset.y = -1.0f + 2.0f * random.GetUniformFloat();
        offset.z = -1.0f + 2.0f * random.GetUniformFloat();
        squared = offset.LengthSquared();
    } while (squared > 1.0f || squared < 0.01f);
    offset = offset * (1.0f / std::sqrt(squared));
    // The distance is drawn only after a direction is accepted, so each call uses three numbers
    // per try plus one; a last draw of 0.5 gives 15 units.
    return offset * (10.0f + 10.0f * random.GetUniformFloat());
}

bool SendVehicleDamage(uint32_t vehicle, uint32_t source, float total, uint32_t attacker, uint32_t weapon,
                       const Tavik_Vector_3& direction, const Tavik_Vector_3& position) {
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_Damage::kMessageID, KX_Msg_Damage::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return false;
    }
    KX_Msg_Damage payload;
    payload.m_xDirection = direction;
    payload.m_fTotalDamage = total;
    payload.m_uAttackerGuid = attacker;
    payload.m_uWeapon = weapon;
    payload.m_xPosition = position;
    Tavik_MessageData::Write(payload, *message);
    // The message is addressed to the vehicle's GUID before it is sent. A true result means that
    // it was handed to the network, not that the damage was applied.
    message->m_uDestination = vehicle;
    message->m_uSource = source;
    Tavik_Network::Send(message, true, true);
    return true;
}

// Infinity and NaN fail the first test, zero and negative values the second; 0.5 passes through
// unchanged.
float SaneFlightTime(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 3.0f; }

}  // namespace machine_projectiles
