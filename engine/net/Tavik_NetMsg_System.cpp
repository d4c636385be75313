#include "engine/net/Tavik_NetMsg_System.h"

uint16_t Tavik_NetMsg_System::s_usEntityClassificationPlayer{};

void Tavik_NetMsg_System::Reset() {}
void Tavik_NetMsg_System::AllowLODUpdates(bool /*allow*/) {}
