// The message pool and message routing.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

// The game's server or client message handler.
using Tavik_ProjectMessageHandler = bool (*)(Tavik_Message* message);

class Tavik_Network {
public:
    static void Initialise(bool externalNetwork, bool server, Tavik_ProjectMessageHandler serverHandler,
                           Tavik_ProjectMessageHandler clientHandler, uint32_t localPlayers, uint32_t maxPlayers,
                           uint32_t maxMachines, const char* address);
    static void Shutdown();
    static void Update();
    static void EndOfFrameUpdate();
    static void SetServerLANReporting(bool report);

    static void* s_pxMessagePool;
    static bool s_bReadyForMessages;
    static bool s_bIsPlayingOnInternet;
};
