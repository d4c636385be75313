// The level's static messages: the two message sets read from the level's static-message chunks and
// the queue of delayed messages, held by one handler. Its Update is the first step of the entity
// system's frame work.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_StaticMessage_Handler.h"

class Tavik_StaticMessage_System {
public:
    // Both sets empty, the queue empty; registers the static-message chunk's reader.
    static void Initialise();
    // Frees both sets and empties the queue.
    static void Shutdown();
    // Between levels: as Shutdown.
    static void Reset();
    // Sends the delayed messages that fell due this frame.
    static void Update();
    // Empties the queue without sending (before a saved game is put back).
    static void ResetDelayedMessages();

    static Tavik_StaticMessage_Handler s_xHandler;
};
