#include "game/core/KX_PlayerSetupData.h"

KX_PlayerSetupData* KX_PlayerSetupData::s_apxRecords[kMaxRecords] = {};

KX_PlayerSetupData::KX_PlayerSetupData(uint32_t playerId) : m_uPlayerId(playerId) {}

void KX_PlayerSetupData::Initialise() { Reset(); }

void KX_PlayerSetupData::Shutdown() { Reset(); }

void KX_PlayerSetupData::Reset() {
    for (KX_PlayerSetupData*& record : s_apxRecords) {
        delete record;
        record = nullptr;
    }
}

KX_PlayerSetupData* KX_PlayerSetupData::FindDataForPlayer(uint32_t playerId) {
    for (KX_PlayerSetupData* record : s_apxRecords) {
        if (record != nullptr && record->m_uPlayerId == playerId) {
            return record;
        }
    }
    return nullptr;
}

bool KX_PlayerSetupData::AddDataForPlayer(KX_PlayerSetupData* data) {
    for (KX_PlayerSetupData*& record : s_apxRecords) {
        if (record == nullptr) {
            record = data;
            return true;
        }
    }
    return false;
}

void KX_PlayerSetupData::InitialiseFromSetupData(KX_ClientActor_Player* /*player*/) {}
