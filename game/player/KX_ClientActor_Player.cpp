#include "game/player/KX_ClientActor_Player.h"

#include <new>

#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Settings.h"

KX_ClientActor_Player* KX_ClientActor_Player::s_apxPlayers[kMaxLocalPlayers] = {};
uint32_t KX_ClientActor_Player::s_uNumPlayers = 0;

KX_ClientActor_Player::KX_ClientActor_Player(uint32_t localIndex, uint32_t guid, uint32_t skinHash)
    : m_uGUID(guid), m_uLocalIndex(localIndex), m_uSkinHash(skinHash) {
    m_pxProfile = KX_Settings::GetPlayerProfile(localIndex);
}

KX_ClientActor_Player* KX_ClientActor_Player::Create(uint32_t localIndex, uint32_t skinHash) {
    if (localIndex >= kMaxLocalPlayers || s_uNumPlayers >= kMaxLocalPlayers || GetPlayerByIndex(localIndex) != nullptr) {
        return nullptr;
    }
    KX_ClientActor_Player* player =
        new (std::nothrow) KX_ClientActor_Player(localIndex, Tavik_Network::GetClientID() + localIndex, skinHash);
    if (player == nullptr) {
        return nullptr;
    }
    s_apxPlayers[s_uNumPlayers++] = player;
    return player;
}

KX_ClientActor_Player* KX_ClientActor_Player::GetListEntry(uint32_t position) {
    return position < s_uNumPlayers ? s_apxPlayers[position] : nullptr;
}

KX_ClientActor_Player* KX_ClientActor_Player::GetPlayerByIndex(uint32_t localIndex) {
    for (uint32_t position = 0; position < s_uNumPlayers; ++position) {
        if (s_apxPlayers[position]->m_uLocalIndex == localIndex) {
            return s_apxPlayers[position];
        }
    }
    return nullptr;
}

bool KX_ClientActor_Player::InitialiseFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ClientActor_Player* const player = GetPlayerByGUID(guid);
    if (player == nullptr) {
        data.SkipData(data.GetChunkBytesLeft());
        return false;
    }
    return player->m_xCreationData.Keep(data);
}

KX_ClientActor_Player* KX_ClientActor_Player::GetPlayerByGUID(uint32_t guid) {
    for (uint32_t position = 0; position < s_uNumPlayers; ++position) {
        if (s_apxPlayers[position]->m_uGUID == guid) {
            return s_apxPlayers[position];
        }
    }
    return nullptr;
}

void KX_ClientActor_Player::DeleteAll() {
    for (uint32_t position = 0; position < s_uNumPlayers; ++position) {
        delete s_apxPlayers[position];
        s_apxPlayers[position] = nullptr;
    }
    s_uNumPlayers = 0;
}

void KX_ClientActor_Player::RenderAllPlayers() {}
void KX_ClientActor_Player::ResetAllPlayers() {}

void KX_ClientActor_Player::HandleInput() { ++m_uInputSteps; }
void KX_ClientActor_Player::StopPlayer() { ++m_uStops; }
void KX_ClientActor_Player::SetCamera() {}
