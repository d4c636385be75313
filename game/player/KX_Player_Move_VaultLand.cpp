#include "game/player/KX_Player_Move_VaultLand.h"

KX_Player_Move_VaultLand::KX_Player_Move_VaultLand(KX_Player_Movement_System* system) : KX_Player_Move(system, "VaultLand") {}
