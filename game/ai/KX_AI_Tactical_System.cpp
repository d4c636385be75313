/*
 * Turns an NPC's character type, its team's parameters and its health into combat decisions: whom
 * it sides with, how it judges range, and which cover, gun or open point is nearest and usable.
 * Reset gives the defaults, InitialiseFromCharType overwrites some of them, and
 * ModifyFromTeamParameters then adjusts the result, so they need to run in that order. Update
 * keeps the health fraction and the emplacement cooldown current for the queries. The queries are
 * const and reserve nothing: a search returns a candidate, and two NPCs asking in turn can get the
 * same one until it is marked as taken. The saved block holds five values, so the rest has to come
 * from the setup calls again.
 */
#include "game/ai/KX_AI_Tactical_System.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/KX_ServerEntity_AI_Openpoint.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"

namespace {
// Starting "best" of the searches, larger than any distance in a level. GetNearestNPC also hands
// it back as the distance when it finds nobody.
constexpr float kNoDistanceSq = 1.0e30f;
constexpr float kCacheRange = 15.0f;
// Squared, like the distances it is compared with: 5 m here and 15 m for open points below.
constexpr float kMinThreatDistanceSq = 25.0f;
constexpr float kMinOpenpointThreatDistanceSq = 225.0f;
constexpr float kInjuredFraction = 0.25f;
constexpr float kVisionDelayDistance = 20.0f;
constexpr float kVisionDelayFullDistance = 50.0f;
constexpr float kMinVisionDelay = 1.0f;
constexpr int32_t kCharTypeBigMelee = 25;

// Each call takes a new number from the shared generator, so the getters built on it give a
// different answer each time. A caller that needs a steady value has to keep the first one.
float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

struct CharTypeSettings {
    uint8_t levels[6];
    bool setRanges;
    float mid, near, far;
};
}  // namespace

// Leaves the owner and the maximum health alone. All groups start as hostile, so an NPC whose type
// InitialiseFromCharType does not know stays hostile to everyone unless SetAllegianceLevel is
// used.
void KX_AI_Tactical_System::Reset() {
    for (uint8_t& level : m_aucAllegianceLevels) {
        level = kHostile;
    }
    m_fGrenadeScatterFactor = 0.5f;
    m_fHealthFraction = 1.0f;
    m_iShootToMissMode = 0;
    m_fMidRange = 17.5f;
    m_fFarRange = 25.0f;
    m_fNearRange = 5.0f;
    m_fGrenadeProbability = 0.25f;
    m_fEmplacementProbability = 0.25f;
    m_fEmplacementCooldown = 0.0f;
    m_fTimeInCover = 4.0f;
    m_fTimeEmerged = 3.0f;
    m_fVisionDelay = 0.0f;
    m_bAlerted = false;
    m_fLeaveEmplacementForward = KX_AI_Constants::fLEAVE_EMPL_FORWARD_DISTANCE;
    m_fLeaveEmplacementBack = KX_AI_Constants::fLEAVE_EMPL_BACK_DISTANCE;
}

// Takes one time step off the cooldown per call, so a second call in the same frame would drain it
// twice as fast. The last step can carry it below zero, which is why the readers test for above
// zero or not, rather than for equality.
void KX_AI_Tactical_System::Update() {
    const KX_ServerActor_NPC* const npc = m_pxOwner != nullptr ? m_pxOwner->GetOwnerNPC() : nullptr;
    if (npc != nullptr) {
        // A maximum health of zero gives a fraction of 0 instead of a division by zero, and 0
        // counts as injured in GetIsInjured. With no NPC the last fraction is kept.
        m_fHealthFraction = m_fMaxHealth > 0.0f ? npc->GetHealth() / m_fMaxHealth : 0.0f;
    }
    if (m_fEmplacementCooldown > 0.0f) {
        m_fEmplacementCooldown -= Tavik_Timers::s_fGameTime;
    }
}

// Sets just the fields in which a type differs, so the others keep what they held: types 13, 17,
// 22 and 35 change the allegiance levels alone. Calling it for a second type without Reset between
// would leave the first type's vision delay or grenade probability behind.
void KX_AI_Tactical_System::InitialiseFromCharType(int32_t charType) {
    // Indexed by the group that CharTypeToAllegiance returns for the other character. Type 3
    // meeting type 4 looks up group 0 and gets 0, while type 4 looking at its own kind gets 1.
    // Every type with a table here has 1 for its own group, so a new type needs its case in both
    // switches to agree.
    static constexpr uint8_t kHumans[6] = {0, 1, 1, 1, 0, 1};
    static constexpr uint8_t kEnemies[6] = {1, 0, 0, 1, 0, 1};
    static constexpr uint8_t kCreatures[6] = {0, 0, 0, 1, 1, 1};
    static constexpr uint8_t kEveryone[6] = {1, 1, 1, 1, 1, 1};
    const uint8_t* levels = nullptr;
    bool standardRanges = false;
    switch (charType) {
        case 3: case 5: case 6: case 7: case 8: case 21: case 30: case 31: case 32: case 36:
            levels = kHumans;
            standardRanges = true;
            break;
        case 4: case 10: case 11: case 12: case 25: case 26: case 27: case 33:
            levels = kEnemies;
            standardRanges = true;
            m_fVisionDelay = 5.0f;
            break;
        case 9: case 34:
            levels = kEnemies;
            standardRanges = true;
            m_fGrenadeProbability = 0.5f;
            m_fVisionDelay = 5.0f;
            break;
        case 13: case 17: case 22: case 35:
            levels = kEnemies;
            break;
        case 16:
            levels = kEnemies;
            m_fMidRange = 30.0f;
            m_fNearRange = 15.0f;
            m_fFarRange = 50.0f;
            break;
        case 18:
            levels = kEnemies;
            standardRanges = true;
            m_fVisionDelay = 1.5f;
            break;
        case 19: case 20:
            levels = kCreatures;
            m_fMidRange = 3.0f;
            m_fNearRange = 2.0f;
            m_fFarRange = 5.0f;
            break;
        case 24:
            levels = kEveryone;
            m_fMidRange = 5.0f;
            m_fNearRange = 3.0f;
            m_fFarRange = 20.0f;
            break;
        // An unlisted type returns before the copy below, as there is no table to read from;
        // levels and ranges stay as they were.
        default:
            return;
    }
    for (uint32_t group = 0; group < kNumAllegianceGroups; ++group) {
        m_aucAllegianceLevels[group] = levels[group];
    }
    // The same numbers as in Reset, written again so that ranges changed earlier by another type
    // or by team parameters do not survive.
    if (standardRanges) {
        m_fMidRange = 17.5f;
        m_fNearRange = 5.0f;
        m_fFarRange = 25.0f;
    }
}

// For each parameter 1 means less, 3 means more, and other values leave the setting alone. The
// grenade and emplacement chances are scaled from their current value, so this must run once per
// setup: a second call would take 0.25 to 0.5 and then to the 0.8 cap. Cover times and ranges are
// plain assignments and can be repeated.
void KX_AI_Tactical_System::ModifyFromTeamParameters() {
    const KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
    if (team == nullptr) {
        return;
    }
    switch (team->GetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_GRENADES)) {
        case 1: m_fGrenadeProbability = 0.0f; break;
        // The cap keeps some chance of not throwing: types 9 and 34 start at 0.5, which doubles to
        // 1.0 and is held at 0.8.
        case 3: m_fGrenadeProbability = std::fmin(2.0f * m_fGrenadeProbability, 0.8f); break;
        default: break;
    }
    switch (team->GetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_COVER)) {
        case 1: m_fTimeInCover = 1.0f; m_fTimeEmerged = 6.0f; break;
        case 3: m_fTimeInCover = 8.0f; m_fTimeEmerged = 2.0f; break;
        default: break;
    }
    switch (team->GetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_EMPLACEMENTS)) {
        case 1: m_fEmplacementProbability = 0.0f; break;
        case 3: m_fEmplacementProbability = std::fmin(2.0f * m_fEmplacementProbability, 0.8f); break;
        default: break;
    }
    // The near range is left as the type set it, so the bands in GetThreatRange stretch or shrink
    // between it and the new middle range.
    switch (team->GetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_RANGE)) {
        case 1: m_fMidRange = 10.0f; m_fFarRange = 20.0f; break;
        case 3: m_fMidRange = 25.0f; m_fFarRange = 30.0f; break;
        default: break;
    }
}

// Six words, 24 bytes, in the order InitialiseFromChunkBuffer reads them. A new field needs a new
// version and a matching branch there, since the block carries no length and whatever follows it
// would be read from the wrong place. The first failed write ends the chain.
bool KX_AI_Tactical_System::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    return writer.WriteU32(kChunkVersion) && writer.WriteFloat(m_fGrenadeScatterFactor) &&
           writer.WriteFloat(m_fHealthFraction) && writer.WriteS32(m_iShootToMissMode) &&
           writer.WriteFloat(m_fLeaveEmplacementForward) && writer.WriteFloat(m_fLeaveEmplacementBack);
}

// Accepts version 6 up to the current one. Everything is read into locals first, so a refused
// version or a short buffer returns false with the object unchanged, though the reader has already
// moved on.
bool KX_AI_Tactical_System::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    float scatter = 0.0f;
    float health = 0.0f;
    if (!reader.ReadU32(version) || version < 6 || version > kChunkVersion || !reader.ReadFloat(scatter) ||
        !reader.ReadFloat(health)) {
        return false;
    }
    int32_t mode = 0;
    // Start from the current values, so that a block without these distances leaves them as they
    // are.
    float forward = m_fLeaveEmplacementForward;
    float back = m_fLeaveEmplacementBack;
    if (version == 6) {
        // A flag byte padded to a word: set meant "always miss".
        uint8_t flag = 0;
        // The three skipped bytes complete the word; without the skip the next block would be read
        // from inside it.
        if (!reader.ReadU8(flag) || !reader.Skip(3)) {
            return false;
        }
        mode = flag != 0 ? 1 : 0;
    } else if (!reader.ReadS32(mode)) {
        return false;
    }
    if (version == 8 && (!reader.ReadFloat(forward) || !reader.ReadFloat(back))) {
        return false;
    }
    m_fGrenadeScatterFactor = scatter;
    // Holds until the next Update with an NPC, which works the fraction out again from its health.
    m_fHealthFraction = health;
    m_iShootToMissMode = mode;
    m_fLeaveEmplacementForward = forward;
    m_fLeaveEmplacementBack = back;
    return true;
}

// Gives the group used as an index into the allegiance levels. Every input gets a valid group, so
// callers need no range check. Group 3 is not returned for any type, though the tables have an
// entry for it.
int32_t KX_AI_Tactical_System::CharTypeToAllegiance(int32_t charType) {
    switch (charType) {
        case 4:
        case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
        case 22:
        case 25: case 26: case 27: case 28:
        case 33: case 34: case 35: case 37:
            return 0;
        case 3: case 5: case 6: case 7: case 29: case 36:
            return 2;
        case 19: case 20:
            return 4;
        case 24:
            return 5;
        default:
            // 0, 1, 2, 8, 21, 23, 30, 31, 32 and every type above 37 (and any stray value).
            return 1;
    }
}

// How this NPC regards a character of the given type. The answer comes from this NPC's own levels,
// so after SetAllegianceLevel two NPCs may regard each other differently.
uint8_t KX_AI_Tactical_System::GetAllegianceLevel(int32_t charType) const {
    return GetAllegianceLevelOfGroup(static_cast<uint32_t>(CharTypeToAllegiance(charType)));
}

// The group check protects the array from a write past its end. A level set here is lost when
// InitialiseFromCharType runs for a listed type, and it is not part of the saved block.
bool KX_AI_Tactical_System::SetAllegianceLevel(uint32_t group, uint8_t level) {
    if (group >= kNumAllegianceGroups) {
        return false;
    }
    m_aucAllegianceLevels[group] = level;
    return true;
}

Tavik_Vector_3 KX_AI_Tactical_System::OwnPosition() const {
    return m_pxOwner != nullptr ? m_pxOwner->GetMovementSystem().GetPosition() : Tavik_Vector_3();
}

// Without an NPC the type is 0, which takes the ordinary branch in the melee getters.
int32_t KX_AI_Tactical_System::OwnCharType() const {
    const KX_ServerActor_NPC* const npc = m_pxOwner != nullptr ? m_pxOwner->GetOwnerNPC() : nullptr;
    return npc != nullptr ? npc->GetCharType() : 0;
}

// The team flag wins even at zero health. The comparison is strict: exactly a quarter of full
// health is not yet injured.
bool KX_AI_Tactical_System::GetIsInjured() const {
    const KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
    if (team != nullptr && (team->GetTeamFlags() & kTeamFlagNeverInjured) != 0) {
        return false;
    }
    return m_fHealthFraction < kInjuredFraction;
}

// Mode 1 misses everyone and mode 2 misses players alone. Any other mode, 0 included, still misses
// a player in cover who is shot at from behind. Difficulty 1 or 2 replaces the stored mode by 0
// for this call without changing the field; with no profile the stored mode stands.
bool KX_AI_Tactical_System::GetShouldShootToMiss(uint32_t targetGuid) const {
    int32_t mode = m_iShootToMissMode;
    if (const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0)) {
        const int32_t difficulty = profile->GetDifficultyLevel();
        if (difficulty == 1 || difficulty == 2) {
            mode = 0;
        }
    }
    if (mode == 1) {
        return true;
    }
    // 999 stands for "no entity", so it is not looked up. A target that is not a player also gives
    // null here, which mode 2 and the cover test both answer with false.
    const KX_ClientActor_Player* const player =
        targetGuid != 999 ? KX_ClientActor_Player::s_xList.FindObject(targetGuid) : nullptr;
    if (mode == 2) {
        return player != nullptr;
    }
    if (player == nullptr || !player->IsUsingCover()) {
        return false;
    }
    // Behind a player in cover: his cover is between them, so the shots go wide.
    const Tavik_Vector_3 facing = player->GetBodyOrientation().GetColumn(2);
    // A negative dot product puts the NPC on the side the player faces away from. With the player
    // at the origin facing +z, an NPC at z = -10 gives -10 and misses; one exactly to the side
    // gives 0 and does not.
    return (OwnPosition() - player->GetCurrentPosition()).Dot(facing) < 0.0f;
}

// Spreads the time by a tenth either way, so that NPCs with the same settings do not move in step:
// 4 seconds becomes 3.6 to 4.4 for draws from 0 to 1.
float KX_AI_Tactical_System::GetTimeInCover() const { return m_fTimeInCover * (0.9f + 0.2f * Draw()); }

float KX_AI_Tactical_System::GetTimeInEmerge() const { return m_fTimeEmerged * (0.9f + 0.2f * Draw()); }

// No delay below 20 m, then a share of the type's delay that grows up to 50 m, with at least one
// second. A type with 5 seconds waits 3 at 30 m and 5 at 60 m. One with 1.5 works out at 0.6 at 20
// m and is raised to 1, and so is a type whose delay is 0.
float KX_AI_Tactical_System::GetVisionDelayTime(float distance) const {
    if (distance < kVisionDelayDistance) {
        return 0.0f;
    }
    float share = distance / kVisionDelayFullDistance;
    share = share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
    const float delay = m_fVisionDelay * share;
    return delay > kMinVisionDelay ? delay : kMinVisionDelay;
}

// The big melee type pauses 3 to 5 seconds for draws from 0 to 1; the others use the range in the
// constants.
float KX_AI_Tactical_System::GetMeleePauseTime() const {
    const float r = Draw();
    if (OwnCharType() == kCharTypeBigMelee) {
        return 3.0f + 2.0f * r;
    }
    return KX_AI_Constants::fMELEE_PAUSE_TIME_MIN +
           (KX_AI_Constants::fMELEE_PAUSE_TIME_MAX - KX_AI_Constants::fMELEE_PAUSE_TIME_MIN) * r;
}

// Squared, so compare it with a squared distance: 16 is a reach of 4 m.
float KX_AI_Tactical_System::GetMaxMeleeRangeSq() const {
    return OwnCharType() == kCharTypeBigMelee ? 16.0f : KX_AI_Constants::fMAX_MELEE_RANGE_SQ;
}

// Takes a squared distance. With ranges 5, 17.5 and 25, the quarter steps are 3.125 and 1.875:
// below 5 m gives 0, up to 8.125 gives 1, 14.375 to 20.625 gives 2, 23.125 to 25 gives 4 and
// beyond 25 gives 5. The gaps between these bands, and exact hits on most of their edges, give 3.
KX_AI_ThreatRange KX_AI_Tactical_System::GetThreatRange(float distanceSq) const {
    const float q1 = 0.25f * (m_fMidRange - m_fNearRange);
    const float q2 = 0.25f * (m_fFarRange - m_fMidRange);
    const auto squared = [](float value) { return value * value; };
    if (distanceSq < squared(m_fNearRange)) {
        return 0;
    }
    if (distanceSq < squared(m_fNearRange + q1)) {
        return 1;
    }
    // Tested before the far band, and so it wins where they overlap. With near 5, middle 25 and
    // far 30 this band runs from 20 to 30 m, and a threat at 29 m gives 2 rather than 4.
    if (squared(m_fMidRange - q1) < distanceSq && distanceSq < squared(m_fMidRange + q1)) {
        return 2;
    }
    if (squared(m_fFarRange - q2) < distanceSq && distanceSq < squared(m_fFarRange)) {
        return 4;
    }
    if (distanceSq > squared(m_fFarRange)) {
        return 5;
    }
    return 3;
}

// The edge itself is outside, so a zone of radius zero contains nothing. FindCover makes its own
// test, in which a point exactly on the edge still passes.
bool KX_AI_Tactical_System::GetIsInsideCombatZone(const Tavik_Vector_3& position) const {
    if (m_pxOwner == nullptr) {
        return false;
    }
    const KX_AI_GuardParameters& guard = m_pxOwner->GetGuardParameters();
    return guard.m_xCombatZoneCentre.SqdDistanceTo(position) < guard.m_fCombatZoneRadius * guard.m_fCombatZoneRadius;
}

// The distance is written in every case: metres to the NPC found, or the huge starting value when
// the result is null. For a range of 15 or less the answer can lie beyond the range asked for, say
// 12 m away for a range of 5, so a caller with a tight limit must check the distance too.
KX_ServerActor_NPC* KX_AI_Tactical_System::GetNearestNPC(float& distance, float range, KX_AI_AllegianceLevel level) const {
    float bestSq = kNoDistanceSq;
    KX_ServerActor_NPC* best = nullptr;
    const Tavik_Vector_3 position = OwnPosition();
    // Shared by both searches. The strict comparison keeps the first of two NPCs at equal
    // distance.
    const auto consider = [&](KX_ServerActor_NPC* npc) {
        const float distanceSq = npc->GetPosition().SqdDistanceTo(position);
        if (distanceSq < bestSq && (level == kEitherLevel || GetAllegianceLevel(npc->GetCharType()) == level)) {
            bestSq = distanceSq;
            best = npc;
        }
    };
    if (range <= kCacheRange) {
        // The movement system's cache already holds what is within 15 m; the range is not tested again.
        if (m_pxOwner != nullptr) {
            const KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
            const uint32_t* const guids = movement.GetNearbyGuids();
            for (int32_t index = 0; index < movement.GetNearbyCount(); ++index) {
                // A cached guid may belong to an NPC that has since gone, so it is looked up again
                // and passed over if not found.
                if (KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guids[index])) {
                    consider(npc);
                }
            }
        }
    } else {
        const uint32_t ownGuid = m_pxOwner != nullptr ? m_pxOwner->GetGuid() : 999;
        for (Tavik_Hashed_List_It<KX_ServerActor_NPC> it(KX_ServerActor_NPC::s_xList, false); !it.Done();
             it.Next(false)) {
            KX_ServerActor_NPC* const npc = it.GetCurrent();
            // This list holds every NPC, so the dead, the owner itself and those out of range have
            // to be removed here.
            if (npc->GetHealth() <= 0.0f || npc->GetGuid() == ownGuid ||
                npc->GetPosition().SqdDistanceTo(position) > range * range) {
                continue;
            }
            consider(npc);
        }
    }
    // The 1e30 marker is returned as it is, without a square root, so "nobody" stays easy to
    // recognise.
    distance = best == nullptr ? kNoDistanceSq : (bestSq > 1.0e-15f ? std::sqrt(bestSq) : 0.0f);
    return best;
}

// Shared by the four cover queries. Returns an index into the coverpoint table, or -1 if nothing
// fits. Distance is measured from the given place, which need not be where the NPC stands; a null
// threat drops the tests of separation and shelter.
int KX_AI_Tactical_System::FindCover(const Tavik_Vector_3& around, const Tavik_Vector_3* threat, float range,
                                     bool allegianceFilter, bool inCombatZone) const {
    int best = -1;
    float bestSq = kNoDistanceSq;
    const float rangeSq = range * range;
    const KX_AI_GuardParameters* const guard = m_pxOwner != nullptr ? &m_pxOwner->GetGuardParameters() : nullptr;
    const KX_AI_Coverpoint* const coverpoints = KX_AI_Location_System::s_pxCoverpoints;
    // With no table loaded the capacity is taken as 0, so the loop does not run and the result is
    // -1.
    const int capacity = coverpoints != nullptr ? KX_AI_Location_System::s_iMaxCoverpoints : 0;
    for (int index = 0; index < capacity; ++index) {
        const KX_AI_Coverpoint& coverpoint = coverpoints[index];
        // The distance first: it rules out most points for the price of a subtraction or three.
        const Tavik_Vector_3& position = coverpoint.m_xPosition;
        const float distanceSq = around.SqdDistanceTo(position);
        // A point exactly at the range still counts, and of two equally near points the lower
        // index wins. As the best distance shrinks, fewer points reach the tests below.
        if (distanceSq > rangeSq || distanceSq >= bestSq || !coverpoint.IsValid() || coverpoint.IsOccupied()) {
            continue;
        }
        const int32_t group = coverpoint.m_iAllegianceGroup;
        if (group < 0 || group > kGroupEverySide) {
            // A group outside the six sides and "every side" names nobody who may use it.
            continue;
        }
        // "Every side" has no entry among the levels, so it must be let through before the lookup.
        if (allegianceFilter && group != kGroupEverySide &&
            GetAllegianceLevelOfGroup(static_cast<uint32_t>(group)) != kFriendly) {
            continue;
        }
        // Without an owner there is no zone to be inside, so a search limited to the zone finds
        // nothing.
        if (inCombatZone && (guard == nullptr || guard->m_xCombatZoneCentre.SqdDistanceTo(position) >
                                                     guard->m_fCombatZoneRadius * guard->m_fCombatZoneRadius)) {
            continue;
        }
        // Cover within 5 m of the threat is refused even if it faces the right way.
        if (threat != nullptr &&
            (threat->SqdDistanceTo(position) < kMinThreatDistanceSq || !coverpoint.ProvidesCoverFrom(*threat))) {
            continue;
        }
        best = index;
        bestSq = distanceSq;
    }
    return best;
}

int KX_AI_Tactical_System::GetNearestCover(float range, bool allegianceFilter, bool inCombatZone) const {
    return FindCover(OwnPosition(), nullptr, range, allegianceFilter, inCombatZone);
}

int KX_AI_Tactical_System::GetNearestCover(const Tavik_Vector_3& around, float range, bool allegianceFilter,
                                           bool inCombatZone) const {
    return FindCover(around, nullptr, range, allegianceFilter, inCombatZone);
}

int KX_AI_Tactical_System::GetNearestCoverFrom(const Tavik_Vector_3& threat, float range, bool allegianceFilter,
                                               bool inCombatZone) const {
    return FindCover(OwnPosition(), &threat, range, allegianceFilter, inCombatZone);
}

int KX_AI_Tactical_System::GetNearestCoverFrom(const Tavik_Vector_3& around, const Tavik_Vector_3& threat, float range,
                                               bool allegianceFilter, bool inCombatZone) const {
    return FindCover(around, &threat, range, allegianceFilter, inCombatZone);
}

// A gun must be a free heavy machine gun past its no-use period, in range, at least 5 m from the
// threat and able to fire at it. The cooldown after leaving a gun is not looked at here;
// ShouldUseEmplacement covers that.
KX_ServerEntity_GunEmplacement* KX_AI_Tactical_System::GetNearestEmplacementFrom(const Tavik_Vector_3& threat,
                                                                                 float range, bool /*flag*/,
                                                                                 bool inCombatZone) const {
    const Tavik_Vector_3 position = OwnPosition();
    KX_ServerEntity_GunEmplacement* best = nullptr;
    float bestSq = kNoDistanceSq;
    for (Tavik_Hashed_List_It<KX_ServerEntity_GunEmplacement> it(KX_ServerEntity_GunEmplacement::s_xList, false);
         !it.Done(); it.Next(false)) {
        KX_ServerEntity_GunEmplacement* const gun = it.GetCurrent();
        if (gun->GetClassification() != KX_ServerEntity_GunEmplacement::kHeavyMachineGun) {
            continue;
        }
        const Tavik_Vector_3& where = gun->GetPosition();
        const float distanceSq = where.SqdDistanceTo(position);
        if (gun->GetTakeFocusGuid() != 999 || gun->GetPendingUserGuid() != 999 || !gun->NoUsePeriodExpired() ||
            (inCombatZone && !GetIsInsideCombatZone(where)) || distanceSq > range * range ||
            where.SqdDistanceTo(threat) < kMinThreatDistanceSq || !gun->CanShootAt(threat) || distanceSq >= bestSq) {
            continue;
        }
        // Comes last, so it runs just for a gun that would become the new best. It tests the place
        // where the user stands, not the gun's own position, because that is where the NPC has to
        // walk.
        if (m_pxOwner == nullptr || !m_pxOwner->GetMovementSystem().InSameWaypointZoneAs(gun->GetUsePosition(999))) {
            continue;
        }
        best = gun;
        bestSq = distanceSq;
    }
    return best;
}

KX_ServerEntity_GunEmplacement* KX_AI_Tactical_System::GetPresetEmplacement(const Tavik_Vector_3& /*position*/) const {
    return GetPresetEmplacement();
}

// The gun named in the guard parameters, if it is free and the cooldown is over. Unlike the search
// above, it checks neither distance, nor type, nor whether the gun can reach a threat.
KX_ServerEntity_GunEmplacement* KX_AI_Tactical_System::GetPresetEmplacement() const {
    if (m_fEmplacementCooldown > 0.0f || m_pxOwner == nullptr) {
        return nullptr;
    }
    KX_ServerEntity_GunEmplacement* const gun =
        KX_ServerEntity_GunEmplacement::FindEntity(m_pxOwner->GetGuardParameters().m_uPresetEmplacementGuid);
    if (gun == nullptr || gun->GetTakeFocusGuid() != 999 || gun->GetPendingUserGuid() != 999) {
        return nullptr;
    }
    return gun;
}

// Works like the emplacement search, but keeps 15 m from the threat and asks for a clear view of
// it instead of shelter.
KX_ServerEntity_AI_Openpoint* KX_AI_Tactical_System::GetNearestOpenFrom(const Tavik_Vector_3& threat, float range,
                                                                        bool inCombatZone) const {
    const Tavik_Vector_3 position = OwnPosition();
    KX_ServerEntity_AI_Openpoint* best = nullptr;
    float bestSq = kNoDistanceSq;
    for (Tavik_Hashed_List_It<KX_ServerEntity_AI_Openpoint> it(KX_ServerEntity_AI_Openpoint::s_xList, false);
         !it.Done(); it.Next(false)) {
        KX_ServerEntity_AI_Openpoint* const openpoint = it.GetCurrent();
        const Tavik_Vector_3& where = openpoint->GetPosition();
        const float distanceSq = where.SqdDistanceTo(position);
        if (openpoint->IsOccupied() || (inCombatZone && !GetIsInsideCombatZone(where)) || distanceSq > range * range ||
            where.SqdDistanceTo(threat) < kMinOpenpointThreatDistanceSq || !openpoint->IsOpenFrom(threat) ||
            distanceSq >= bestSq) {
            continue;
        }
        best = openpoint;
        bestSq = distanceSq;
    }
    return best;
}

// Gives null when the assigned point is taken; it does not look for another.
KX_ServerEntity_AI_Openpoint* KX_AI_Tactical_System::GetPresetOpenpoint(const Tavik_Vector_3& /*position*/) const {
    if (m_pxOwner == nullptr) {
        return nullptr;
    }
    KX_ServerEntity_AI_Openpoint* const openpoint = KX_ServerEntity_AI_Openpoint::FindEntity(m_pxOwner->GetOpenpointGuid());
    return openpoint != nullptr && !openpoint->IsOccupied() ? openpoint : nullptr;
}

// The strict comparison makes a chance of 0, as set by team parameter 1, fail even on a draw of 0.
bool KX_AI_Tactical_System::ShouldThrowGrenade() const { return Draw() < m_fGrenadeProbability; }

bool KX_AI_Tactical_System::ShouldUseEmplacement() const {
    // The cooldown is tested first, so no random number is used up while it runs.
    return m_fEmplacementCooldown <= 0.0f && Draw() < m_fEmplacementProbability;
}

// True at once while the cooldown runs; otherwise true when the threat is within the leaving
// distance, which differs for threats in front and behind.
bool KX_AI_Tactical_System::ShouldGetOffEmplacement(const Tavik_Vector_3& threat) const {
    if (m_fEmplacementCooldown > 0.0f) {
        return true;
    }
    const Tavik_Vector_3 toThreat = threat - OwnPosition();
    Tavik_Vector_3 facing(0.0f, 0.0f, 1.0f);
    if (m_pxOwner != nullptr) {
        facing = m_pxOwner->GetMovementSystem().GetOrientation().GetColumn(2);
    }
    // A threat exactly to the side, or at the NPC's own position, gives a dot product of 0 and
    // uses the back distance.
    const float limit = toThreat.Dot(facing) > 0.0f ? m_fLeaveEmplacementForward : m_fLeaveEmplacementBack;
    return toThreat.LengthSquared() <= limit * limit;
}
