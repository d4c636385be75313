#include "engine/net/Tavik_Network.h"

void* Tavik_Network::s_pxMessagePool{};
bool Tavik_Network::s_bReadyForMessages{};
bool Tavik_Network::s_bIsPlayingOnInternet{};

void Tavik_Network::Initialise(bool /*externalNetwork*/, bool /*server*/, Tavik_ProjectMessageHandler /*serverHandler*/,
                               Tavik_ProjectMessageHandler /*clientHandler*/, uint32_t /*localPlayers*/,
                               uint32_t /*maxPlayers*/, uint32_t /*maxMachines*/, const char* /*address*/) {}
void Tavik_Network::Shutdown() {}
void Tavik_Network::Update() {}
void Tavik_Network::EndOfFrameUpdate() {}
void Tavik_Network::SetServerLANReporting(bool /*report*/) {}
