/*
 * Counts what players do and how long the level takes, and saves and restores those numbers.
 * Events from play arrive through the Register methods, which update the KX_PlayerInfo records
 * held by KX_MP_Scoring and mark them as changed; most of them count only while logging is on.
 * KX_GameRules decides whether a victim was an enemy, a friend or the player, and in turn uses the
 * time kept here for its time limits. Saving writes the first player's counters as one versioned
 * block, and loading checks the whole block before it replaces anything.
 */
#include "game/core/KX_GameStats.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_ServerWorld.h"

bool KX_GameStats::s_bLoggingStats = false;
float KX_GameStats::s_fTimeTaken = 0.0f;
uint32_t KX_GameStats::s_uTotalSalvage = 0;

namespace {

// Stands for a victim without a value. RoundedAmount turns it into 0, so such a kill counts but
// brings no points.
constexpr float kNoScoreValue = -1.0f;
constexpr uint32_t kKillMovePointsFactor = 4;

// What destroying a hittable object that is not an actor is worth, by its classification.
struct ObjectScore {
    uint16_t m_usClassification;
    float m_fValue;
};
constexpr ObjectScore kObjectScores[] = {
    {0x8016, 25.0f},   // decapitators
    {0x8033, 25.0f},
    {0x8024, 200.0f},  // dropship
    {0x8025, 200.0f},  // patrol boat
    {0x8028, 175.0f},  // pill boxes
    {0x802A, 175.0f},
    {0x8037, 112.5f},  // attack dropship
    {0x803D, 120.0f},  // decapitator launcher
};

// The record of a player while events count; null otherwise.
KX_PlayerInfo* CountingRecord(uint32_t player) {
    // Null covers both logging being off and a player without a record, so callers need a single
    // check.
    return KX_GameStats::IsLogging() ? KX_MP_Scoring::GetPlayerInfo(player) : nullptr;
}

// One more of a counted event for a player while events count.
void CountOne(uint32_t player, uint32_t KX_PlayerInfo::*counter) {
    KX_PlayerInfo* const info = CountingRecord(player);
    if (info != nullptr) {
        // The caller passes a pointer to a member, which selects the counter to raise in whichever
        // record was found.
        ++(info->*counter);
        info->MarkChanged();
    }
}

// Rounds half away from zero into a counter's increment. Nothing for amounts that are not positive
// numbers (a negative amount would wrap the unsigned counter); the largest counter step for huge ones.
uint32_t RoundedAmount(float amount) {
    // The negated test also catches NaN, which would pass a plain check for values at or below
    // zero.
    if (!(amount > 0.0f)) {
        return 0;
    }
    // An amount of 2.5 becomes 3 and 2.4 becomes 2. The limit in the next line is the largest
    // float below 2^32; converting a larger one to uint32_t would be undefined.
    const float rounded = std::floor(amount + 0.5f);
    return rounded >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(rounded);
}

// The counters of the statistics block in file order from kills to damage taken (the time before and
// damage dealt after are apart).
uint32_t* BlockCounter(KX_PlayerInfo& info, uint32_t position) {
    // This order is the layout of the saved block. Moving an entry would load old saves into the
    // wrong counters, and kSalvageCounter has to follow the salvage entry. The position is not
    // checked and must be below kBlockCounters.
    uint32_t* const counters[] = {&info.m_uKills,        &info.m_uTeamKills,      &info.m_uGrenadesThrown,
                                  &info.m_uMinesLaid,    &info.m_uReservedCounter, &info.m_uShotsFired,
                                  &info.m_uKillMoves,    &info.m_uSalvageCollected, &info.m_uWeapon4Kills,
                                  &info.m_uHeadshots,    &info.m_uTankShots,      &info.m_uShotsHit,
                                  &info.m_uDamageTaken};
    return counters[position];
}
constexpr uint32_t kBlockCounters = 13;
// The salvage-collected word's place among the block counters.
constexpr uint32_t kSalvageCounter = 7;

// The block after its version word: the time taken, the counters, and from version 11 the damage dealt.
struct StatsBlock {
    float m_fTimeTaken = 0.0f;
    uint32_t m_auCounters[kBlockCounters] = {};
    uint32_t m_uDamageDealt = 0;

    // Used for both writing and reading, so the two directions cannot drift apart. A block of the
    // older version has no damage-dealt word, and the field then keeps its default of 0.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_fTimeTaken, m_auCounters);
        if (archive.GetVersion() >= KX_GameStats::kBlockVersion) {
            archive(m_uDamageDealt);
        }
    }
};

}  // namespace

void KX_GameStats::Initialise() { Reset(); }

// Clears the level's own totals only; the logging switch and the players' records stay as they
// are.
void KX_GameStats::Reset() {
    s_fTimeTaken = 0.0f;
    s_uTotalSalvage = 0;
}

void KX_GameStats::Shutdown() {}

void KX_GameStats::Update() {
    // The clock stands still while logging is off. KX_GameRules subtracts this time from its
    // limits, so they pause as well.
    if (s_bLoggingStats) {
        s_fTimeTaken += Tavik_Timers::s_fGameTime;
    }
}

float KX_GameStats::GetVictimScoreValue(uint32_t victim) {
    KX_ServerWorld& world = KX_ServerWorld::Get();
    float value = kNoScoreValue;
    // A score value from the world takes precedence; the classification table is searched only
    // when there is none. An attack dropship found there gives 112.5, which RegisterKill rounds to
    // 113 points.
    if (world.GetScoreValue(victim, value)) {
        return value;
    }
    uint16_t classification = 0;
    if (world.GetHittableClassification(victim, classification)) {
        for (const ObjectScore& entry : kObjectScores) {
            if (entry.m_usClassification == classification) {
                return entry.m_fValue;
            }
        }
    }
    return kNoScoreValue;
}

void KX_GameStats::RegisterKill(uint32_t killer, uint32_t victim, bool weapon4) {
    if (!s_bLoggingStats) {
        return;
    }
    KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(killer);
    if (info != nullptr) {
        // Off the server the relationship is neutral, so no kill, team kill or suicide is counted
        // there. Enemies alone bring points.
        switch (KX_GameRules::GetEntityRelationship(killer, victim)) {
            case KX_GameRules::RELATIONSHIP_SELF:
                ++info->m_uSuicides;
                break;
            case KX_GameRules::RELATIONSHIP_ENEMY: {
                ++info->m_uKills;
                if (weapon4) {
                    ++info->m_uWeapon4Kills;
                }
                info->m_uPoints += RoundedAmount(GetVictimScoreValue(victim));
                break;
            }
            case KX_GameRules::RELATIONSHIP_FRIENDLY:
                ++info->m_uTeamKills;
                break;
            default:
                break;
        }
        info->MarkChanged();
    }
    // A suicide is counted above as such and does not add to the deaths. Victims without a player
    // record are passed over.
    if (victim != killer) {
        KX_PlayerInfo* const victimInfo = KX_MP_Scoring::GetPlayerInfo(victim);
        if (victimInfo != nullptr) {
            ++victimInfo->m_uDeaths;
            victimInfo->MarkChanged();
        }
    }
}

void KX_GameStats::RegisterDamage(uint32_t attacker, uint32_t victim, float amount) {
    KX_PlayerInfo* const info = CountingRecord(attacker);
    // Damage to friends, to neutral objects or to oneself is left out of the total.
    if (info != nullptr && KX_GameRules::GetEntityRelationship(attacker, victim) == KX_GameRules::RELATIONSHIP_ENEMY) {
        // Each hit is rounded on its own before it is added, so ten hits of 0.4 add nothing.
        info->m_uDamageDealt += RoundedAmount(amount);
        info->MarkChanged();
    }
}

void KX_GameStats::RegisterDamageTaken(uint32_t player, float amount) {
    KX_PlayerInfo* const info = CountingRecord(player);
    if (info != nullptr) {
        // Unlike damage dealt, this counts whatever the source, because no attacker is passed in.
        info->m_uDamageTaken += RoundedAmount(amount);
        info->MarkChanged();
    }
}

void KX_GameStats::RegisterShotFired(uint32_t player, bool hit) {
    KX_PlayerInfo* const info = CountingRecord(player);
    if (info != nullptr) {
        ++info->m_uShotsFired;
        if (hit) {
            ++info->m_uShotsHit;
        }
        info->MarkChanged();
    }
}

void KX_GameStats::RegisterMineLaid(uint32_t player) { CountOne(player, &KX_PlayerInfo::m_uMinesLaid); }

void KX_GameStats::RegisterGrenadeThrow(uint32_t player) { CountOne(player, &KX_PlayerInfo::m_uGrenadesThrown); }

void KX_GameStats::RegisterHeadshot(uint32_t player) { CountOne(player, &KX_PlayerInfo::m_uHeadshots); }

void KX_GameStats::RegisterTankshot(uint32_t player) { CountOne(player, &KX_PlayerInfo::m_uTankShots); }

void KX_GameStats::RegisterSalvageCollected(uint32_t amount) {
    // The call does not say who collected the salvage, so it can be credited only when there is
    // exactly one player.
    if (!s_bLoggingStats || KX_MP_Scoring::GetNumberOfPlayers() != 1) {
        return;
    }
    KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfoByIndex(0);
    if (info != nullptr) {
        info->m_uSalvageCollected += amount;
        info->MarkChanged();
    }
}

// Not tied to logging, unlike the collected amount, so salvage registered while logging is off
// still counts towards the total.
void KX_GameStats::RegisterSalvageInLevel(uint32_t amount) { s_uTotalSalvage += amount; }

void KX_GameStats::RegisterKillMove(uint32_t killer, uint32_t victim) {
    KX_PlayerInfo* const info = CountingRecord(killer);
    if (info == nullptr) {
        return;
    }
    ++info->m_uKillMoves;
    float value = 0.0f;
    // Only the world's score value counts here, without the classification table. If there is
    // none, the move is still counted but brings no points.
    if (KX_ServerWorld::Get().GetScoreValue(victim, value)) {
        // Rounded before it is multiplied: a value of 12.4 gives 4 * 12 = 48 points, not 50. The
        // victim's relationship plays no part here.
        info->m_uPoints += kKillMovePointsFactor * RoundedAmount(value);
    }
    info->MarkChanged();
}

bool KX_GameStats::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Without a first player the block is the version word and zeros.
    StatsBlock block;
    // Only the first player's record goes into the block.
    if (KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfoByIndex(0)) {
        block.m_fTimeTaken = s_fTimeTaken;
        for (uint32_t position = 0; position < kBlockCounters; ++position) {
            block.m_auCounters[position] = *BlockCounter(*info, position);
        }
        block.m_uDamageDealt = info->m_uDamageDealt;
    }
    return writer.WriteU32(kBlockVersion) && Tavik_FieldList::Write(writer, block, kBlockVersion);
}

// A loaded time feeds the time limits of KX_GameRules, so a negative, overlong or NaN value
// becomes 0 instead of distorting them.
void KX_GameStats::SetTimeTakenFromOutside(float seconds) {
    // Compared so that NaN fails too.
    s_fTimeTaken = seconds >= 0.0f && seconds <= kLongestTimeTaken ? seconds : 0.0f;
}

bool KX_GameStats::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    // Only the current and the one older layout are known; for any other version the meaning of
    // the following words is unclear, so nothing is read.
    if (!reader.ReadU32(version) || (version != kBlockVersion && version != kOldBlockVersion)) {
        return false;
    }
    // Everything is read before anything changes: a block cut short leaves the statistics as they were.
    StatsBlock block;
    if (!Tavik_FieldList::Read(reader, block, version)) {
        return false;
    }
    SetTimeTakenFromOutside(block.m_fTimeTaken);
    s_uTotalSalvage = block.m_auCounters[kSalvageCounter];
    KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfoByIndex(0);
    // Without a first player the time and salvage are still taken over, and the load counts as
    // successful.
    if (info == nullptr) {
        return true;
    }
    // Comes before the copy so that it cannot undo the loaded counters. The block holds no points,
    // deaths or suicides, so those are not restored from it.
    info->Reset();
    for (uint32_t position = 0; position < kBlockCounters; ++position) {
        *BlockCounter(*info, position) = block.m_auCounters[position];
    }
    info->m_uDamageDealt = block.m_uDamageDealt;
    info->MarkChanged();
    return true;
}

bool KX_GameStats::InitialiseFromChunkBuffer(const uint8_t* data, uint32_t size) {
    // Null data is treated as an empty buffer, whatever size was passed.
    Tavik_DataReader reader(data, data != nullptr ? size : 0);
    return InitialiseFromChunkBuffer(reader);
}

bool KX_GameStats::CreateChunk(Tavik_ProtoSaveBlock& block) {
    // The chunk has a fixed size; bytes that the writer does not fill stay zero.
    uint8_t bytes[kBlockSize] = {};
    Tavik_DataWriter writer(bytes, sizeof bytes);
    if (!FillInChunkBuffer(writer)) {
        return false;
    }
    Tavik_Chunk_SaveBlock_Stream stream(&block);
    bool ok = stream.WriteChunk_Start(TAVIK_CHUNK_ID("gsts"), 0, 0);
    // The call stands to the left of ok so that it runs even after an earlier failure. That way
    // the chunk is ended whenever it was started, and the first failure is still reported.
    ok = stream.WriteData(bytes, kBlockSize) && ok;
    ok = stream.WriteChunk_End() && ok;
    return ok && !stream.IsInError();
}

bool KX_GameStats::Debug_ShowStats(char* text, uint32_t capacity) {
    if (text == nullptr || capacity == 0) {
        return false;
    }
    constexpr float kLongestShown = 359999.0f;  // 99:59:59
    // NaN and negative times show as zero, and long ones stop at 99:59:59 so that the hours keep
    // two digits. A time of 3725.9 seconds is cut to 3725 and shown as 01:02:05.
    const float seconds = s_fTimeTaken > 0.0f ? (s_fTimeTaken < kLongestShown ? s_fTimeTaken : kLongestShown) : 0.0f;
    const uint32_t totalSeconds = static_cast<uint32_t>(seconds);
    const int written = std::snprintf(text, capacity, "%02u:%02u:%02u", totalSeconds / 3600, (totalSeconds / 60) % 60,
                                      totalSeconds % 60);
    // snprintf returns the length it needed, not what fitted, so a truncated text gives false. The
    // eight characters and the terminator need a capacity of at least 9.
    return written > 0 && static_cast<uint32_t>(written) < capacity;
}
