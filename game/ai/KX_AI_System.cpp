#include "game/ai/KX_AI_System.h"

void KX_AI_System::PreLoadInitialise() {}
