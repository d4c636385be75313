#include "game/ai/KX_Conversation_System.h"

void KX_Conversation_System::Initialise() {}
void KX_Conversation_System::Shutdown() {}
void KX_Conversation_System::Update() {}
void KX_Conversation_System::Reset() {}
