#include "game/core/KX_MP_Scoring.h"

uint32_t KX_MP_Scoring::s_uLastFinishedLevel = 0;

void KX_MP_Scoring::Initialise() {}
void KX_MP_Scoring::Shutdown() {}
void KX_MP_Scoring::Update() {}
void KX_MP_Scoring::NextRound() {}
void KX_MP_Scoring::RestartRound() {}
void KX_MP_Scoring::Client_RequestUpdate() {}
uint32_t KX_MP_Scoring::GetNumberOfPlayers() { return 0; }
KX_PlayerInfo* KX_MP_Scoring::GetPlayerInfoByIndex(uint32_t /*index*/) { return nullptr; }
KX_PlayerInfo* KX_MP_Scoring::GetPlayerInfo(uint32_t /*guid*/) { return nullptr; }
bool KX_MP_Scoring::Server_AddPlayer(uint32_t /*guid*/, const char16_t* /*name*/, const void* /*setup*/) { return false; }
void KX_MP_Scoring::Server_RemovePlayer(uint32_t /*guid*/) {}
void KX_MP_Scoring::Server_SendAllScores(uint32_t /*destination*/, uint32_t /*guid*/) {}
void KX_MP_Scoring::Server_UpdateCharacterData(const uint8_t* /*data*/, uint32_t /*size*/) {}
void KX_MP_Scoring::Client_AddPlayer(const uint8_t* /*data*/, uint32_t /*size*/) {}
void KX_MP_Scoring::Client_RemovePlayer(const uint8_t* /*data*/, uint32_t /*size*/) {}
void KX_MP_Scoring::Client_UpdateScore(const uint8_t* /*data*/, uint32_t /*size*/) {}
void KX_MP_Scoring::Client_UpdateCharacterData(const uint8_t* /*data*/, uint32_t /*size*/) {}
