#include "game/ai/KX_Conversation_System.h"

void KX_Conversation_System::Initialise() {}
void KX_Conversation_System::Shutdown() {}
void KX_Conversation_System::Update() {}
void KX_Conversation_System::Reset() {}

uint32_t KX_Conversation_System::s_uLinesAdded = 0;

void KX_Conversation_System::AddToConversation(uint32_t /*teamGuid*/, uint32_t /*speakerGuid*/, uint32_t /*line*/) {
    ++s_uLinesAdded;
}
