#include "game/player/KX_Player_Movement_System.h"

void KX_Player_Movement_System::Update() {}
void KX_Player_Movement_System::Reset() {}
void KX_Player_Movement_System::HandlePlayerDeath() {}
