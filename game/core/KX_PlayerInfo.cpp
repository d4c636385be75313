#include "game/core/KX_PlayerInfo.h"

void KX_PlayerInfo::SetPlayerName(const char16_t* /*name*/) {}
void KX_PlayerInfo::SetPlayerStatus(int32_t /*status*/) {}
void KX_PlayerInfo::SetCharacter(int32_t character, int32_t underslungType) {
    m_eCharacter = character;
    m_eUnderslungType = underslungType;
}
void KX_PlayerInfo::StartRespawnFlare(const Tavik_Vector_3& /*position*/) {}
