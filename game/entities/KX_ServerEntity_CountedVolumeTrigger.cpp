/*
 * Counts the objects inside the volumes by adding up one count for each class selected in the
 * mask. GetTriggerObjectCount does a real count only on the trigger's own frame and otherwise
 * returns the stored number. That number is also saved and loaded, so a restored trigger can
 * answer before its first new count.
 */
#include "game/entities/KX_ServerEntity_CountedVolumeTrigger.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/entities/KX_VolumeOccupancy.h"

uint32_t KX_ServerEntity_CountedVolumeTrigger::s_uUpdateFrameCounter = 0;

namespace {
constexpr uint32_t kMaskPlayers = 1u << 0;
constexpr uint32_t kMaskNPCs = 1u << 1;
constexpr uint32_t kMaskDecoys = 1u << 4;
}  // namespace

KX_ServerEntity_CountedVolumeTrigger::KX_ServerEntity_CountedVolumeTrigger(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_ServerEntity_CountedVolumeTrigger(guid, data) {
    m_usClassification = kClassification;
    // This class has its own counter, so its slots are dealt out separately from other trigger
    // types: counter 9 gives slot 1, and that trigger counts on frames 1, 9, 17 and so on.
    m_uUpdateSlot = s_uUpdateFrameCounter++ % 8;
    uint32_t version = 0;
    if (data.IsInError() || !data.ReadU32(version) || version != kVersion) {
        return;
    }
    uint32_t flags = 0;
    uint32_t count = 0;
    // Both words are read before either is stored, so a record that ends after the flags leaves
    // both at 0.
    if (data.ReadU32(flags) && data.ReadU32(count)) {
        m_uGameFlags = flags;
        m_uCount = count;
    }
}

KX_ServerEntity_CountedVolumeTrigger::~KX_ServerEntity_CountedVolumeTrigger() = default;

uint32_t KX_ServerEntity_CountedVolumeTrigger::GetChunkBufferSize() {
    // Three 32-bit words: version, flags and count, as FillInChunkBuffer writes them.
    return Tavik_ServerEntity_CountedVolumeTrigger::GetChunkBufferSize() + 12;
}

bool KX_ServerEntity_CountedVolumeTrigger::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return Tavik_ServerEntity_CountedVolumeTrigger::FillInChunkBuffer(writer) && writer.WriteU32(kVersion) &&
           writer.WriteU32(m_uGameFlags) && writer.WriteU32(m_uCount);
}

uint32_t KX_ServerEntity_CountedVolumeTrigger::GetTriggerObjectCount() {
    if (Tavik_Timers::s_uFrameNumber % 8 != m_uUpdateSlot) {
        return m_uCount;
    }
    const bool livingOnly = (m_uGameFlags & kFlagLivingOnly) != 0;
    auto inside = [this](const Tavik_Vector_3& position) { return Contains(position); };
    // The total restarts on each scan, so objects that have left drop out. With mask 3, two
    // players and three NPCs inside give 5; decoys add nothing, as bit 4 is clear.
    m_uCount = 0;
    if ((m_uObjectMask & kMaskPlayers) != 0) {
        m_uCount += KX_VolumeOccupancy::CountPlayers(inside, false, livingOnly, false);
    }
    if ((m_uObjectMask & kMaskNPCs) != 0) {
        m_uCount += KX_VolumeOccupancy::CountNPCs(inside, livingOnly, false);
    }
    if ((m_uObjectMask & kMaskDecoys) != 0) {
        m_uCount += KX_VolumeOccupancy::CountPlayers(inside, true, livingOnly, false);
    }
    return m_uCount;
}
