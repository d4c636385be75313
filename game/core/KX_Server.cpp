#include "game/core/KX_Server.h"

bool KX_Server::MessageHandler(Tavik_Message* /*message*/) { return false; }
