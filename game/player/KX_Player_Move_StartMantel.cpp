#include "game/player/KX_Player_Move_StartMantel.h"

KX_Player_Move_StartMantel::KX_Player_Move_StartMantel(KX_Player_Movement_System* system) : KX_Player_Move(system, "StartMantel") {}
