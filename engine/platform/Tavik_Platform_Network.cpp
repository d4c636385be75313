// The network transport's console half. A game on this console never leaves the machine: every
// operation is empty and answers the fixed results the router relies on; what would be sent goes only
// to a loopback when one is installed.
#include "engine/net/Tavik_Network.h"

void Tavik_Network::PlatformInitialise() {}
void Tavik_Network::PlatformShutdown() {}
void Tavik_Network::PlatformUpdate() {}
bool Tavik_Network::PlatformStartServer() { return true; }
void Tavik_Network::PlatformStopServer() {}
void Tavik_Network::PlatformStartClient(const char* /*address*/) {}
void Tavik_Network::PlatformStopClient() {}
namespace {
Tavik_Network::Platform_Loopback g_pfnLoopback = nullptr;
}  // namespace

void Tavik_Network::Platform_SetLoopback(Platform_Loopback loopback) { g_pfnLoopback = loopback; }
void Tavik_Network::Platform_SendMessageToServer(Tavik_Message* message) {
    if (g_pfnLoopback != nullptr && message != nullptr) {
        g_pfnLoopback(message, 0);
    }
}
void Tavik_Network::Platform_SendMessageToClientMachine(Tavik_Message* message, uint32_t machine) {
    if (g_pfnLoopback != nullptr && message != nullptr) {
        g_pfnLoopback(message, machine);
    }
}
void Tavik_Network::Platform_LockMessageQueue() {}
void Tavik_Network::Platform_UnlockMessageQueue() {}
float Tavik_Network::Platform_GetLatency() { return 0.0f; }
uint32_t Tavik_Network::Platform_GetLatencyForPlayer(uint32_t /*playerGuid*/) { return 0; }
void Tavik_Network::Platform_EndOfFrame() {}
void Tavik_Network::Platform_StartGame() {}
void Tavik_Network::Platform_SetServerLANReporting(bool /*report*/) {}
void Tavik_Network::Platform_RemoveMachineFromGame(uint32_t /*machine*/, float /*delay*/) {}
bool Tavik_Network::Platform_ClientMessageHandler(Tavik_Message* /*message*/) { return false; }
bool Tavik_Network::Platform_ServerMessageHandler(Tavik_Message* /*message*/) { return false; }
