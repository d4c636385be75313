// Every harm in the game passes through here, on the machine that runs the server: a block is adjusted
// for the victim's resistance, the difficulty and the multiplayer friendly-fire rule, summed, and sent to
// the victim's server entity as the damage message. Explosions also tell every client and then harm
// whatever lies within their radius that the level does not shield.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_WeaponID.h"

class KX_Damage_System {
public:
    static constexpr uint32_t kNoGuid = 999;
    // The word a fall passes through to the victim.
    static constexpr uint32_t kFallPassedWord = 1;
    // Fire damage of one burning tick, before resistance.
    static constexpr float kBurningDamage = 12.0f;

    // Adjusts the block and sends the damage message to the victim (even when nothing is left of it).
    static void DealDamage(uint32_t attackerGuid, uint32_t victimGuid, const Tavik_Vector_3& direction,
                           const KX_DamageBlock& damage, KX_WEAPON_ID weapon, int32_t boneId, uint32_t passedWord,
                           const Tavik_Vector_3& position, uint32_t flags);
    // Harms the directly hit entity, announces the explosion to every client, then harms every hittable
    // object within the radius that the level does not shield from the centre. Its damage messages come
    // from the excluded GUID, the entity that explodes (999 when there is none), and carry that entity's
    // classification in their header, taken as the blast is sent (0 when no server entity has the GUID).
    static void CreateExplosion(const Tavik_Vector_3& centre, const Tavik_Vector_3& direction, float radius,
                                const KX_DamageBlock& damage, uint32_t directlyHitGuid, uint32_t attackerGuid,
                                KX_WEAPON_ID weapon, uint32_t excludedGuid);
    // Scales the block down with the square of the distance (nothing at the radius) and deals what is
    // left; false, sending nothing, when nothing is left or the radius is 0.
    static bool DealDistanceRelativeDamage(uint32_t attackerGuid, uint32_t victimGuid, const Tavik_Vector_3& direction,
                                           float squaredDistance, float squaredRadius, const KX_DamageBlock& damage,
                                           KX_WEAPON_ID weapon, int32_t boneId);
    // One tick of fire. The victim comes first.
    static void DealBurningDamage(uint32_t victimGuid, uint32_t attackerGuid);

    // The adjustments of DealDamage before sending, apart so that they can be reasoned about alone.
    // Adds the resistance to every component above 0 and clamps each at 0; components at or below 0
    // become 0.
    static KX_DamageBlock ApplyResistance(const KX_DamageBlock& damage, const KX_DamageBlock& resistance);
    // The total after the multiplayer friendly-fire rule (only the total changes).
    static float ApplyFriendlyFire(uint32_t attackerGuid, uint32_t victimGuid, float total);

    static const KX_DamageBlock s_xZeroDamageBlock;
    static const KX_DamageBlock s_xFireDamageBlock;
};
