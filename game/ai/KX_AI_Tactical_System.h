// The part of an NPC's AI that holds its tactical temperament: whom it counts as friend or foe, whether
// it is injured, whether it aims to miss, and the tactical questions its goals ask.
// Not built yet beyond the friend-or-foe table and the settings that messages write; ranges, cover and
// the per-type temperament come later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_AI_System;

class KX_AI_Tactical_System {
public:
    static constexpr uint32_t kNumAllegianceGroups = 6;
    static constexpr uint8_t kHostile = 0;
    static constexpr uint8_t kFriendly = 1;
    // How long an NPC looks one way, and how long it looks about in all, in seconds.
    static constexpr float s_fAngleLookPeriodMin = 2.0f;
    static constexpr float s_fAngleLookPeriodMax = 4.0f;
    static constexpr float s_fTotalLookPeriodMin = 8.0f;
    static constexpr float s_fTotalLookPeriodMax = 12.0f;

    void SetOwner(KX_AI_System* owner) { m_pxOwner = owner; }
    KX_AI_System* GetOwner() const { return m_pxOwner; }
    void Reset();
    void Update() {}
    void InitialiseFromCharType(int32_t /*charType*/) {}
    void ModifyFromTeamParameters() {}
    // The coverpoint nearest a position that hides from the threat within the range; -1 for none.
    // Cover searches come with the coverpoint tactics; until then there is none.
    int GetNearestCoverFrom(const Tavik_Vector_3& /*from*/, const Tavik_Vector_3& /*threat*/, float /*range*/,
                            bool /*checkTeam*/, bool /*checkThreat*/) const {
        return -1;
    }

    bool IsInjured() const { return m_bInjured; }
    void SetInjured(bool injured) { m_bInjured = injured; }
    uint32_t GetShootToMissMode() const { return m_uShootToMissMode; }
    void SetShootToMissMode(uint32_t mode) { m_uShootToMissMode = mode; }
    float GetEmplacementCooldown() const { return m_fEmplacementCooldown; }
    void SetEmplacementCooldown(float seconds) { m_fEmplacementCooldown = seconds; }

    // The game's shared friend-or-foe table: the allegiance group (0-5) of a character type.
    static int32_t CharTypeToAllegiance(int32_t charType);
    // This NPC's level (0 hostile, 1 friendly) towards the group of a character type.
    uint8_t GetAllegianceLevel(int32_t charType) const;
    // False for a group outside 0-5.
    bool SetAllegianceLevel(uint32_t group, uint8_t level);
    uint8_t GetAllegianceLevelOfGroup(uint32_t group) const {
        return group < kNumAllegianceGroups ? m_aucAllegianceLevels[group] : kHostile;
    }

private:
    KX_AI_System* m_pxOwner = nullptr;
    uint8_t m_aucAllegianceLevels[kNumAllegianceGroups] = {};
    uint32_t m_uShootToMissMode = 0;
    float m_fEmplacementCooldown = 0.0f;
    bool m_bInjured = false;
};
