#include "game/ai/KX_AI_Tactical_System.h"

void KX_AI_Tactical_System::Reset() {
    for (uint8_t& level : m_aucAllegianceLevels) {
        level = kHostile;
    }
    m_uShootToMissMode = 0;
    m_fEmplacementCooldown = 0.0f;
    m_bInjured = false;
}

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

uint8_t KX_AI_Tactical_System::GetAllegianceLevel(int32_t charType) const {
    return GetAllegianceLevelOfGroup(static_cast<uint32_t>(CharTypeToAllegiance(charType)));
}

bool KX_AI_Tactical_System::SetAllegianceLevel(uint32_t group, uint8_t level) {
    if (group >= kNumAllegianceGroups) {
        return false;
    }
    m_aucAllegianceLevels[group] = level;
    return true;
}
