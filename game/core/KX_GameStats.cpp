#include "game/core/KX_GameStats.h"

#include <cstring>

#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"

uint8_t KX_GameStats::s_aucBlock[kBlockSize] = {};
bool KX_GameStats::s_bLogging = false;

void KX_GameStats::Initialise() { Reset(); }
void KX_GameStats::Update() {}
void KX_GameStats::StartLogging() { s_bLogging = true; }
void KX_GameStats::Reset() { std::memset(s_aucBlock, 0, sizeof s_aucBlock); }
void KX_GameStats::Shutdown() { s_bLogging = false; }
bool KX_GameStats::IsLogging() { return s_bLogging; }
void KX_GameStats::StopLog() { s_bLogging = false; }

bool KX_GameStats::InitialiseFromChunkBuffer(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < kBlockSize) {
        return false;
    }
    std::memcpy(s_aucBlock, data, kBlockSize);
    return true;
}

bool KX_GameStats::CreateChunk(Tavik_ProtoSaveBlock& block) {
    Tavik_Chunk_SaveBlock_Stream stream(&block);
    bool ok = stream.WriteChunk_Start(TAVIK_CHUNK_ID("gsts"), 0, 0);
    ok = stream.WriteData(s_aucBlock, kBlockSize) && ok;
    ok = stream.WriteChunk_End() && ok;
    return ok && !stream.IsInError();
}
