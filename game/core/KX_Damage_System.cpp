/*
 * Turns each hit into one damage message: SendDamage scales the block for certain NPC attackers,
 * adds the victim's resistance, applies friendly fire to the sum and sends the result. DealDamage
 * is the plain way in, while DealScaledDamage first thins the block by distance. CreateExplosion
 * harms the directly hit entity, announces the blast, then walks the world's hittables with
 * ExplosionVisitor, which uses the distance path for the rest. No state is kept here between
 * calls; resistance, player status and classification are read from KX_ServerWorld each time.
 */
#include "game/core/KX_Damage_System.h"

#include <algorithm>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_ServerWorld.h"
#include "game/core/KX_Settings.h"

namespace {

// The allegiance group of the player character, towards which an NPC's AI decides whether it is hostile.
constexpr int32_t kPlayerCharacterType = 3;
constexpr int32_t kMultiplayerGameType = 1;
constexpr uint32_t kNoGuid = KX_Damage_System::kNoGuid;

// The no-entity GUID is turned away before the world is asked.
bool IsLivePlayer(uint32_t guid) {
    return guid != kNoGuid && KX_ServerWorld::Get().IsLivePlayer(guid);
}

// Squared distance from a point to an axis-aligned box (0 inside it).
float SquaredDistanceToBox(const Tavik_Vector_3& point, const Tavik_Vector_3& boxMin, const Tavik_Vector_3& boxMax) {
    // Sums the squared gap on each axis where the point lies outside the box. For a box from 0 to
    // 2 on every axis and the point (3, 1, -2), the gaps are 1, 0 and 2, giving 5.
    float squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float value = point[axis];
        if (value < boxMin[axis]) {
            const float gap = boxMin[axis] - value;
            squared += gap * gap;
        } else if (value > boxMax[axis]) {
            const float gap = value - boxMax[axis];
            squared += gap * gap;
        }
    }
    return squared;
}

// Where a blast's damage comes from: the entity that explodes and its kind. The kind is taken as the blast
// is sent and travels in the message's header: a delivery nested too deep waits for the next frame, when
// the entity that exploded may have been deleted and can no longer be looked up.
struct DamageSource {
    uint32_t m_uGuid = kNoGuid;
    uint16_t m_usClassification = 0;
};

DamageSource SourceOf(uint32_t explodingGuid) {
    DamageSource source;
    source.m_uGuid = explodingGuid;
    if (explodingGuid != kNoGuid && !KX_ServerWorld::Get().GetServerEntityClassification(explodingGuid,
                                                                                         source.m_usClassification)) {
        // A failed lookup counts as kind 0, whatever it left in the output argument.
        source.m_usClassification = 0;
    }
    return source;
}

// DealDamage, with the message's source: the entity that exploded when the damage is its blast's, so that a
// victim can tell what hurt it (the attacker names who fired it); none for any other damage.
void SendDamage(const DamageSource& source, uint32_t attackerGuid, uint32_t victimGuid, const Tavik_Vector_3& direction,
                const KX_DamageBlock& damage, KX_WEAPON_ID weapon, int32_t boneId, uint32_t passedWord,
                const Tavik_Vector_3& position, uint32_t flags) {
    KX_ServerWorld& world = KX_ServerWorld::Get();
    KX_DamageBlock resistance;
    // A victim with no resistance to report takes the block unchanged, apart from components below
    // 0.
    if (victimGuid != kNoGuid && !world.GetResistance(victimGuid, resistance)) {
        resistance = KX_Damage_System::s_xZeroDamageBlock;
    }
    KX_DamageBlock adjusted = damage;
    int32_t allegiance = -1;
    // Only an NPC at level 0 towards the player's group gets the AI modifier. It must come before
    // resistance, which is added rather than multiplied: 10 at modifier 0.5 with resistance -2
    // gives 3, while the other order would give 4.
    if (attackerGuid != kNoGuid && world.GetNPCAllegianceLevel(attackerGuid, kPlayerCharacterType, allegiance) &&
        allegiance == 0) {
        adjusted = adjusted * KX_GameRules::GetAIDamageModifier(weapon);
    }
    adjusted = KX_Damage_System::ApplyResistance(adjusted, resistance);
    // Friendly fire changes the sum alone. The flags below come from the block, so a hit reduced
    // to a total of 0 can still carry the burning flag.
    const float total = KX_Damage_System::ApplyFriendlyFire(attackerGuid, victimGuid, adjusted.GetTotal());

    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Damage::kMessageID, KX_Msg_Damage::kDataSize,
                                                                source.m_usClassification, nullptr);
    // Without a message the hit is dropped; the caller is not told.
    if (message == nullptr) {
        return;
    }
    KX_Msg_Damage payload;
    payload.m_xDirection = direction;
    payload.m_uFlags = flags;
    // Both flag tests read the block after resistance, so fire that is fully resisted does not
    // mark the hit as burning. They add to the caller's flags and clear none.
    if (adjusted[KX_DamageBlock::COMPONENT_FLAG8] > 0.0f) {
        payload.m_uFlags |= KX_Msg_Damage::kFlagComponent4;
    }
    if (adjusted[KX_DamageBlock::COMPONENT_FIRE] > 0.0f) {
        payload.m_uFlags |= KX_Msg_Damage::kFlagBurning;
    }
    payload.m_fTotalDamage = total;
    payload.m_uAttackerGuid = attackerGuid;
    payload.m_uWeapon = weapon;
    payload.m_iBoneId = boneId;
    payload.m_uPassedWord = passedWord;
    payload.m_xPosition = position;
    Tavik_MessageData::Write(payload, *message);
    message->m_uDestination = victimGuid;
    message->m_uSource = source.m_uGuid;
    Tavik_Network::Send(message, true, true);
}

// DealDistanceRelativeDamage from the source.
bool DealScaledDamage(const DamageSource& source, uint32_t attackerGuid, uint32_t victimGuid,
                      const Tavik_Vector_3& direction, float squaredDistance, float squaredRadius,
                      const KX_DamageBlock& damage, KX_WEAPON_ID weapon, int32_t boneId) {
    // Guards the division below.
    if (squaredRadius == 0.0f) {
        return false;
    }
    // The loss grows with the squared distance. At distance 5 in a radius of 10 the fraction is 25
    // / 100, so a component of 40 loses 10 and keeps 30.
    const float fraction = squaredDistance / squaredRadius;
    KX_DamageBlock scaled = damage;
    for (uint32_t component = 0; component < KX_DamageBlock::kNumComponents; ++component) {
        const float value = scaled[component];
        // The clamp keeps the loss from exceeding the component, so beyond the radius the result
        // is 0 rather than negative. A negative component also ends at 0, because the loss then
        // equals the component itself.
        const float reduction = std::min(std::max(fraction * value, 0.0f), value);
        scaled[component] = value - reduction;
    }
    // This is tested before resistance, so true means that a hit was passed on, not that the
    // victim loses health.
    if (!scaled.AnyAboveZero()) {
        return false;
    }
    SendDamage(source, attackerGuid, victimGuid, direction, scaled, weapon, boneId, 0, Tavik_Vector_3(), 0);
    return true;
}

// The radius walk of one explosion.
class ExplosionVisitor final : public KX_ServerWorld::HittableVisitor {
public:
    ExplosionVisitor(const Tavik_Vector_3& centre, float radius, const KX_DamageBlock& damage, uint32_t directlyHitGuid,
                     uint32_t attackerGuid, KX_WEAPON_ID weapon, const DamageSource& source)
        : m_xCentre(centre),
          m_fRadius(radius),
          m_fSquaredRadius(radius * radius),
          m_xDamage(damage),
          m_uDirectlyHitGuid(directlyHitGuid),
          m_uAttackerGuid(attackerGuid),
          m_eWeapon(weapon),
          m_xSource(source) {}

    void Visit(const KX_ServerWorld::Hittable& hittable) override {
        const uint32_t guid = hittable.m_uGuid;
        // The exploding entity is not harmed by its own blast.
        if (guid == m_xSource.m_uGuid) {
            return;
        }
        Tavik_Vector_3 toHead = hittable.m_xHeadPosition - m_xCentre;
        float squaredDistance = 0.0f;
        Tavik_Vector_3 boxMin;
        Tavik_Vector_3 boxMax;
        // The box is relative to the head position, which is added to bring it into the world.
        // Distance is measured to the nearest point of the box, so a large object can be caught
        // while its head is out of range.
        if (KX_ServerWorld::Get().GetDynamicBoundingBox(guid, boxMin, boxMax)) {
            squaredDistance = SquaredDistanceToBox(m_xCentre, boxMin + hittable.m_xHeadPosition,
                                                   boxMax + hittable.m_xHeadPosition);
        }
        // Zero means either that there is no box or that the centre lies inside it. Both fall back
        // to the distance to the head.
        if (squaredDistance == 0.0f) {
            squaredDistance = toHead.LengthSquared();
        }
        if (squaredDistance > m_fSquaredRadius) {
            return;
        }
        float headDistance = 0.0f;
        // When the distance is still 0 the head is at the centre, and a zero vector has no
        // direction to normalise.
        if (squaredDistance != 0.0f) {
            headDistance = toHead.Normalise();
        }
        // A coarse ray that only the level can stop: another entity in between does not shield. It ends at
        // the head, so that level geometry behind an object (which its own body does not always hide from
        // the ray) is no cover.
        const float reach = headDistance < m_fRadius ? headDistance : m_fRadius;
        // The reach is capped at the radius: with radius 5 and a head 7 away, but a box within
        // range, the ray stops at 5.
        const Tavik_LOS_InputData ray(m_xCentre, toHead, m_xSource.m_uGuid, reach, true);
        const Tavik_LOS_OutputData* const result = Tavik_LOS::TestAgainstEverything(ray);
        if (result != nullptr && result->m_bHitEnvironment) {
            return;
        }
        // CreateExplosion has already dealt this entity the undiminished block, so harming it here
        // would count the blast twice.
        if (guid == m_uDirectlyHitGuid) {
            return;
        }
        KX_DamageBlock damage = m_xDamage;
        // A live player caught in their own blast takes half, before the falloff with distance.
        if (guid == m_uAttackerGuid && IsLivePlayer(guid)) {
            damage = damage * 0.5f;
        }
        // The falloff uses the distance found above, usually to the box, while the direction of
        // the hit points at the head.
        DealScaledDamage(m_xSource, m_uAttackerGuid, guid, toHead, squaredDistance, m_fSquaredRadius, damage,
                         m_eWeapon, 0);
    }

private:
    Tavik_Vector_3 m_xCentre;
    float m_fRadius;
    float m_fSquaredRadius;
    KX_DamageBlock m_xDamage;
    uint32_t m_uDirectlyHitGuid;
    uint32_t m_uAttackerGuid;
    KX_WEAPON_ID m_eWeapon;
    DamageSource m_xSource;
};

}  // namespace

const KX_DamageBlock KX_Damage_System::s_xZeroDamageBlock;
// The third constructor argument lands in the fire component, so this block is 12 of fire and
// nothing else.
const KX_DamageBlock KX_Damage_System::s_xFireDamageBlock(0.0f, 0.0f, KX_Damage_System::kBurningDamage, 0.0f, 0.0f);

// Resistance is added, so negative values protect and positive ones worsen the hit. Damage 10 with
// resistance -4 leaves 6, and with -15 leaves 0.
KX_DamageBlock KX_Damage_System::ApplyResistance(const KX_DamageBlock& damage, const KX_DamageBlock& resistance) {
    KX_DamageBlock adjusted;
    for (uint32_t component = 0; component < KX_DamageBlock::kNumComponents; ++component) {
        const float value = damage[component];
        // Resistance only acts on harm that is there: it neither creates a kind of damage nor heals.
        adjusted[component] = value > 0.0f ? std::max(value + resistance[component], 0.0f) : 0.0f;
    }
    return adjusted;
}

float KX_Damage_System::ApplyFriendlyFire(uint32_t attackerGuid, uint32_t victimGuid, float total) {
    if (KX_Settings::s_eGameType != kMultiplayerGameType) {
        return total;
    }
    KX_ServerWorld& world = KX_ServerWorld::Get();
    // The rule needs a live player as attacker and a live player or a player's decoy as victim.
    // Attacker and victim may be the same, so self-inflicted harm is reduced too.
    if (!IsLivePlayer(attackerGuid)) {
        return total;
    }
    if (victimGuid == kNoGuid || !(world.IsLivePlayer(victimGuid) || world.IsLivePlayerDecoy(victimGuid))) {
        return total;
    }
    // 0 removes the damage, 1 halves it and any other value leaves it whole. With 1, a player
    // directly hit by their own blast of 40 takes 20 after the explosion's halving and 10 after
    // this one, before any resistance.
    switch (KX_GameRules::s_eFriendlyFire) {
        case 0: return 0.0f;
        case 1: return total * 0.5f;
        default: return total;
    }
}

void KX_Damage_System::DealDamage(uint32_t attackerGuid, uint32_t victimGuid, const Tavik_Vector_3& direction,
                                  const KX_DamageBlock& damage, KX_WEAPON_ID weapon, int32_t boneId,
                                  uint32_t passedWord, const Tavik_Vector_3& position, uint32_t flags) {
    // The default source has no entity and kind 0, which marks the damage as not coming from a
    // blast.
    SendDamage(DamageSource{}, attackerGuid, victimGuid, direction, damage, weapon, boneId, passedWord, position,
               flags);
}

void KX_Damage_System::CreateExplosion(const Tavik_Vector_3& centre, const Tavik_Vector_3& direction, float radius,
                                       const KX_DamageBlock& damage, uint32_t directlyHitGuid, uint32_t attackerGuid,
                                       KX_WEAPON_ID weapon, uint32_t excludedGuid) {
    // Looked up once, before any message goes out, so all of this blast's damage messages carry
    // the same kind even if the entity is deleted meanwhile.
    const DamageSource source = SourceOf(excludedGuid);
    // Both 0 and 999 mean that nothing was hit directly.
    if (directlyHitGuid != 0 && directlyHitGuid != kNoGuid && directlyHitGuid != excludedGuid) {
        KX_DamageBlock direct = damage;
        if (directlyHitGuid == attackerGuid && IsLivePlayer(directlyHitGuid)) {
            direct = direct * 0.5f;
        }
        // The direct hit gets no falloff and no shielding test, and its message carries the blast
        // centre as position.
        SendDamage(source, attackerGuid, directlyHitGuid, direction, direct, weapon, 0, 0, centre, 0);
    }

    Tavik_Message* const announcement = Tavik_Network::CreateMessage(
        KX_Msg_ClientExplosion::kMessageID, KX_Msg_ClientExplosion::kDataSize, 0, nullptr);
    // If the announcement cannot be created, the walk below still does its harm.
    if (announcement != nullptr) {
        announcement->m_uDestination = Tavik_Network::ROUTE_ALL_CLIENTS;
        announcement->m_uSource = 0;
        if (announcement->HasData(KX_Msg_ClientExplosion::kDataSize)) {
            KX_Msg_ClientExplosion payload;
            payload.m_xCentre = centre;
            payload.m_fRadius = radius;
            // Clients get the raw total, before falloff, resistance or friendly fire, since those
            // differ for each victim.
            payload.m_fTotalDamage = damage.GetTotal();
            payload.m_ucBurning = damage[KX_DamageBlock::COMPONENT_FIRE] > 0.0f ? 1 : 0;
            Tavik_MessageData::Write(payload, *announcement);
        }
        Tavik_Network::Send(announcement, true, true);
    }

    ExplosionVisitor visitor(centre, radius, damage, directlyHitGuid, attackerGuid, weapon, source);
    KX_ServerWorld::Get().WalkHittables(visitor);
}

bool KX_Damage_System::DealDistanceRelativeDamage(uint32_t attackerGuid, uint32_t victimGuid,
                                                  const Tavik_Vector_3& direction, float squaredDistance,
                                                  float squaredRadius, const KX_DamageBlock& damage,
                                                  KX_WEAPON_ID weapon, int32_t boneId) {
    return DealScaledDamage(DamageSource{}, attackerGuid, victimGuid, direction, squaredDistance, squaredRadius, damage,
                            weapon, boneId);
}

void KX_Damage_System::DealBurningDamage(uint32_t victimGuid, uint32_t attackerGuid) {
    // The arguments swap here, as DealDamage takes the attacker first. The tick goes through
    // resistance and friendly fire like other damage: a fire resistance of -2 leaves 10 of the 12.
    DealDamage(attackerGuid, victimGuid, Tavik_Vector_3(), s_xFireDamageBlock, KX_WEAPON_NONE, 0, 0, Tavik_Vector_3(),
               0);
}
