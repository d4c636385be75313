// The engine's message kinds: each listed kind gets its name, and with it its leave to be read.
#include "engine/net/Tavik_MessageKinds.h"

#include "engine/net/Tavik_MessageKindName.h"

TAVIK_ENGINE_MESSAGE_KINDS(TAVIK_LIST_MESSAGE_KIND)
