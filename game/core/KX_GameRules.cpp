#include "game/core/KX_GameRules.h"

bool KX_GameRules::s_bMPMirrorWorld = false;
int32_t KX_GameRules::s_eGameFailReason = 0;
uint32_t KX_GameRules::s_uLivesRemaining_Client = 0;

void KX_GameRules::Update() {}
void KX_GameRules::Reset() {}
void KX_GameRules::Shutdown() {}
uint32_t KX_GameRules::GetCharacterSkin(int32_t /*character*/) { return 0; }
