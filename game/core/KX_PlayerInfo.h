// One player's record in the score table: identity, name, character choice, status and counters.
// Not built yet: a shell with its real name, so the game flow and the message handlers run.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_PlayerInfo {
public:
    void SetPlayerName(const char16_t* name);
    void SetPlayerStatus(int32_t status);
    void SetCharacter(int32_t character, int32_t underslungType);
    void StartRespawnFlare(const Tavik_Vector_3& position);

    int32_t m_eCharacter = 0;
    int32_t m_eUnderslungType = 0;
};
