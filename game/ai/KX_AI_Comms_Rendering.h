// The AI's on-screen comms display of development builds. This build shows nothing: goals may still
// hand it their messages, which go nowhere.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_AI_Comms_Rendering {
public:
    // A line for the display: the NPC's GUID, the text and how long it would show, in seconds.
    static void AddMessage(uint32_t /*guid*/, const char* /*text*/, float /*seconds*/) {}
};
