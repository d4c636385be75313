// The game's message kinds: each listed kind gets its name, and with it its leave to be read.
#include "game/core/KX_MessageKinds.h"

#include "engine/net/Tavik_MessageKindName.h"

KX_GAME_MESSAGE_KINDS(TAVIK_LIST_MESSAGE_KIND)
