// The game's answer when the engine would make a glass object from message 110: this game has no such
// object, so the message makes nothing.
#include "engine/entities/Tavik_ClientEntity_Glass.h"

Tavik_ClientEntity_Glass* Tavik_ClientEntity_Glass::Project_Create(const Tavik_Message* /*message*/) { return nullptr; }
