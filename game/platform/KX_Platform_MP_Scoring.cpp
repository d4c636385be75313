#include "game/core/KX_MP_Scoring.h"

// This console keeps no records of players who left: their records are deleted with them.
uint32_t KX_MP_Scoring::Platform_GetNumberOfDepartedPlayersToTrack() { return 0; }
void KX_MP_Scoring::Platform_PlayerHasDeparted(KX_PlayerInfo* /*info*/) {}
void KX_MP_Scoring::Platform_Server_AddPlayer(KX_PlayerInfo* /*info*/, const void* /*extraData*/) {}
