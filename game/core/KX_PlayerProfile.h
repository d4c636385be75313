// A player's profile: settings, key configuration and progress.
// Not built yet beyond what the in-game frame reads and writes: the key configuration and the level
// progress fields; storing profiles comes later.
#pragma once

#include "engine/core/Tavik_Base.h"

// 60 key identifiers, one per game control; 0 means unbound.
struct KX_PlayerKeyConfig {
    static constexpr uint32_t kNumSlots = 60;
    uint32_t m_auKeys[kNumSlots] = {};
};

class KX_PlayerProfile {
public:
    static constexpr uint32_t kNumCheats = 22;

    KX_PlayerProfile(uint32_t slot, bool loaded);
    void RestoreSettings(uint32_t slot, bool applyGlobalSettings);
    void SavePlayerAttributes();

    KX_PlayerKeyConfig& GetKeyConfig() { return m_xKeyConfig; }
    const KX_PlayerKeyConfig& GetKeyConfig() const { return m_xKeyConfig; }
    int32_t GetDifficultyLevel() const { return m_iDifficulty; }
    int32_t GetHighestCompletedDifficultyLevel() const { return m_iHighestCompletedDifficulty; }
    void SetHighestCompletedDifficultyLevel(int32_t difficulty);

    uint32_t m_uSlot;
    KX_PlayerKeyConfig m_xKeyConfig;
    uint32_t m_uTotalSalvage = 0;
    uint32_t m_uHighestLevelReached = 0;
    uint32_t m_uHighestLevelPlayed = 0;
    uint32_t m_uNextLevel = 0;
    bool m_abCheatAvailable[kNumCheats] = {};
    int32_t m_iDifficulty = 0;
    int32_t m_iHighestCompletedDifficulty = -1;  // -1: none
    bool m_bLevelInProgressFlag = false;
    bool m_bChanged = false;
};
