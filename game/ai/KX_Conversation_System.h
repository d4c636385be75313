// AI conversations.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Conversation_System {
public:
    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();
    // Queues a line of a team member in the team's conversation. The conversation slots are not built
    // yet: the line is only counted.
    static void AddToConversation(uint32_t teamGuid, uint32_t speakerGuid, uint32_t line);
    static uint32_t s_uLinesAdded;
};
