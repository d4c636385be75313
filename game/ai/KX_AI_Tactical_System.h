// The part of an NPC's AI that holds its tactical temperament and answers the tactical questions its
// goals ask: coarse threat bands, friend or foe (the game's shared table), injury, whether to aim to
// miss, how long to stay in cover and out of it, how long to react to a sighting, melee reach, and the
// nearest coverpoint, gun emplacement, openpoint or fellow NPC.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_System;
class KX_ServerActor_NPC;
class KX_ServerEntity_AI_Openpoint;
class KX_ServerEntity_GunEmplacement;
class Tavik_DataReader;
class Tavik_DataWriter;

// Coarse distance bands of a threat: 0 close, 1 near, 2 mid, 3 between bands, 4 far, 5 beyond.
using KX_AI_ThreatRange = int32_t;
// 0 hostile, 1 friendly; 2 as a search filter means either.
using KX_AI_AllegianceLevel = uint8_t;

class KX_AI_Tactical_System {
public:
    static constexpr uint32_t kNumAllegianceGroups = 6;
    // A coverpoint of this group is open to every side.
    static constexpr int32_t kGroupEverySide = 6;
    static constexpr uint8_t kHostile = 0;
    static constexpr uint8_t kFriendly = 1;
    static constexpr uint8_t kEitherLevel = 2;
    static constexpr uint32_t kChunkVersion = 8;
    static constexpr uint32_t kChunkBytes = 24;
    // How long an NPC looks one way, and how long it looks about in all, in seconds.
    static constexpr float s_fAngleLookPeriodMin = 2.0f;
    static constexpr float s_fAngleLookPeriodMax = 4.0f;
    static constexpr float s_fAngleLookArcMax = 0.7853982f;
    static constexpr float s_fTotalLookPeriodMin = 8.0f;
    static constexpr float s_fTotalLookPeriodMax = 12.0f;
    // A team whose flag word has this bit never counts its members injured.
    static constexpr uint32_t kTeamFlagNeverInjured = 0x40000000u;

    void SetOwner(KX_AI_System* owner) { m_pxOwner = owner; }
    KX_AI_System* GetOwner() const { return m_pxOwner; }
    void Reset();
    void Update();
    void InitialiseFromCharType(int32_t charType);
    void ModifyFromTeamParameters();

    uint32_t GetChunkBufferSize() const { return kChunkBytes; }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const;
    // Versions 8, 7 and 6; any other is refused and changes nothing.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);

    // The game's shared friend-or-foe table: the allegiance group (0-5) of a character type.
    static int32_t CharTypeToAllegiance(int32_t charType);
    // This NPC's level (0 hostile, 1 friendly) towards the group of a character type.
    uint8_t GetAllegianceLevel(int32_t charType) const;
    // False for a group outside 0-5.
    bool SetAllegianceLevel(uint32_t group, uint8_t level);
    uint8_t GetAllegianceLevelOfGroup(uint32_t group) const {
        return group < kNumAllegianceGroups ? m_aucAllegianceLevels[group] : kHostile;
    }

    bool GetIsInjured() const;
    bool IsInjured() const { return GetIsInjured(); }
    bool GetIsAlerted() const { return m_bAlerted; }
    void SetIsAlerted(bool alerted) { m_bAlerted = alerted; }
    bool GetShouldShootToMiss(uint32_t targetGuid) const;
    float GetTimeInCover() const;
    float GetTimeInEmerge() const;
    float GetVisionDelayTime(float distance) const;
    float GetMeleePauseTime() const;
    float GetMaxMeleeRangeSq() const;
    KX_AI_ThreatRange GetThreatRange(float distanceSq) const;
    bool GetIsInsideCombatZone(const Tavik_Vector_3& position) const;

    // The nearest live server NPC of the level (2 = any level); distance is written in every case.
    KX_ServerActor_NPC* GetNearestNPC(float& distance, float range, KX_AI_AllegianceLevel level) const;
    // Coverpoint indices, -1 for none. The "From" forms also want the threat 5 m off and covered.
    int GetNearestCover(float range, bool allegianceFilter, bool inCombatZone) const;
    int GetNearestCover(const Tavik_Vector_3& around, float range, bool allegianceFilter, bool inCombatZone) const;
    int GetNearestCoverFrom(const Tavik_Vector_3& threat, float range, bool allegianceFilter, bool inCombatZone) const;
    int GetNearestCoverFrom(const Tavik_Vector_3& around, const Tavik_Vector_3& threat, float range,
                            bool allegianceFilter, bool inCombatZone) const;
    KX_ServerEntity_GunEmplacement* GetNearestEmplacementFrom(const Tavik_Vector_3& threat, float range, bool flag,
                                                              bool inCombatZone) const;
    KX_ServerEntity_GunEmplacement* GetPresetEmplacement(const Tavik_Vector_3& position) const;
    KX_ServerEntity_GunEmplacement* GetPresetEmplacement() const;
    KX_ServerEntity_AI_Openpoint* GetNearestOpenFrom(const Tavik_Vector_3& threat, float range, bool inCombatZone) const;
    KX_ServerEntity_AI_Openpoint* GetPresetOpenpoint(const Tavik_Vector_3& position) const;
    bool ShouldThrowGrenade() const;
    bool ShouldUseEmplacement() const;
    bool ShouldGetOffEmplacement(const Tavik_Vector_3& threat) const;

    // What tests and messages set.
    void SetInjured(bool injured) { m_fHealthFraction = injured ? 0.0f : 1.0f; }
    float GetHealthFraction() const { return m_fHealthFraction; }
    // The NPC's maximum health, which the health fraction divides by; the NPC actor sets it.
    void SetMaxHealth(float maxHealth) { m_fMaxHealth = maxHealth; }
    int32_t GetShootToMissMode() const { return m_iShootToMissMode; }
    void SetShootToMissMode(uint32_t mode) { m_iShootToMissMode = static_cast<int32_t>(mode); }
    float GetEmplacementCooldown() const { return m_fEmplacementCooldown; }
    void SetEmplacementCooldown(float seconds) { m_fEmplacementCooldown = seconds; }
    float GetGrenadeScatterFactor() const { return m_fGrenadeScatterFactor; }
    float GetGrenadeProbability() const { return m_fGrenadeProbability; }
    void SetGrenadeProbability(float probability) { m_fGrenadeProbability = probability; }
    float GetEmplacementProbability() const { return m_fEmplacementProbability; }
    float GetMidRange() const { return m_fMidRange; }
    float GetFarRange() const { return m_fFarRange; }
    float GetNearRange() const { return m_fNearRange; }
    float GetBaseTimeInCover() const { return m_fTimeInCover; }
    float GetBaseTimeEmerged() const { return m_fTimeEmerged; }
    float GetBaseVisionDelay() const { return m_fVisionDelay; }
    float GetLeaveEmplacementForwardDistance() const { return m_fLeaveEmplacementForward; }
    float GetLeaveEmplacementBackDistance() const { return m_fLeaveEmplacementBack; }

private:
    Tavik_Vector_3 OwnPosition() const;
    int32_t OwnCharType() const;
    int FindCover(const Tavik_Vector_3& around, const Tavik_Vector_3* threat, float range, bool allegianceFilter,
                  bool inCombatZone) const;

    KX_AI_System* m_pxOwner = nullptr;
    uint8_t m_aucAllegianceLevels[kNumAllegianceGroups] = {};
    float m_fGrenadeScatterFactor = 0.5f;
    float m_fHealthFraction = 1.0f;
    int32_t m_iShootToMissMode = 0;
    float m_fMidRange = 17.5f;
    float m_fFarRange = 25.0f;
    float m_fNearRange = 5.0f;
    float m_fGrenadeProbability = 0.25f;
    float m_fEmplacementProbability = 0.25f;
    float m_fEmplacementCooldown = 0.0f;
    float m_fTimeInCover = 4.0f;
    float m_fTimeEmerged = 3.0f;
    float m_fVisionDelay = 0.0f;
    bool m_bAlerted = false;
    float m_fLeaveEmplacementForward = 10.0f;
    float m_fLeaveEmplacementBack = 15.0f;
    float m_fMaxHealth = 100.0f;
};
