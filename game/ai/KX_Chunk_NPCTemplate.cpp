/*
 * Loads the NPC template table from its chunk. The version and the record count are checked first,
 * then space is allocated, the raw records are read into it, and the template hash values are
 * rebuilt last, once the read has succeeded.
 */
#include "game/ai/KX_Chunk_NPCTemplate.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"

namespace {
constexpr uint32_t kVersion = 8;
}  // namespace

bool KX_Chunk_NPCTemplate::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetVersion() != kVersion) {
        return false;
    }
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    // Dividing the bytes left, instead of multiplying the count, cannot overflow however large the
    // stored count is.
    if (uCount > xStream.GetChunkBytesLeft() / KX_AI_NPCTemplate::kRecordSize) {
        return false;
    }
    if (!KX_AI_NPCTemplate_System::AllocateSpace(uCount)) {
        return false;
    }
    for (uint32_t i = 0; i < uCount; ++i) {
        xStream.ReadData(KX_AI_NPCTemplate_System::s_pxTemplates[i].m_aucRecord, KX_AI_NPCTemplate::kRecordSize);
    }
    if (xStream.IsInError()) {
        KX_AI_NPCTemplate_System::Shutdown();
        return false;
    }
    KX_AI_NPCTemplate_System::RecreateTemplateHashValues();
    return true;
}
