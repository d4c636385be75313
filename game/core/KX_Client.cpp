#include "game/core/KX_Client.h"

bool KX_Client::MessageHandler(Tavik_Message* /*message*/) { return false; }
