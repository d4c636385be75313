/*
 * Starts one behaviour in slot 0 on the first Update that has an owner, and holds the coverpoint
 * indices and three times that go with it. The indices live in a heap array that this goal owns:
 * loading replaces it, AddSpecificCoverpoint swaps in a longer copy, and the destructor frees it.
 * Saving and loading must keep the same field order: base part, own version, count, times,
 * indices.
 */
#include "game/ai/goals/KX_AI_LTG_Divuro.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Divuro.h"

namespace {
// Gives null, not an exception, when memory runs out. The type argument is ignored because the
// class passes its own type to the base.
KX_AI_LongTermGoal* MakeDivuro(KX_AI_System* owner, KX_AI_LTG_TYPE) { return new (std::nothrow) KX_AI_LTG_Divuro(owner); }
}  // namespace

KX_AI_LTG_Divuro::KX_AI_LTG_Divuro(KX_AI_System* owner) : KX_AI_LongTermGoal(owner, KX_AI_LTG_DIVURO) {}

KX_AI_LTG_Divuro::~KX_AI_LTG_Divuro() { delete[] m_puCoverpoints; }

void KX_AI_LTG_Divuro::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_DIVURO, &MakeDivuro);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Divuro>(KX_AI_BEHAVIOUR_DIVURO, "Divuro");
}

bool KX_AI_LTG_Divuro::Update() {
    if (m_iBehaviourStarted == 0 && m_pxOwner != nullptr) {
        m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_DIVURO, KX_AI_SLOT_0, nullptr);
        m_iBehaviourStarted = 1;
    }
    return false;
}

// Grows the array by exactly one entry per call. The old array is freed only after the copy, so a
// failed allocation leaves list and count as they were.
void KX_AI_LTG_Divuro::AddSpecificCoverpoint(uint32_t index) {
    uint32_t* const grown = new (std::nothrow) uint32_t[static_cast<size_t>(m_iCoverpointCount) + 1];
    if (grown == nullptr) {
        return;
    }
    for (int32_t entry = 0; entry < m_iCoverpointCount; ++entry) {
        grown[entry] = m_puCoverpoints[entry];
    }
    grown[m_iCoverpointCount] = index;
    delete[] m_puCoverpoints;
    m_puCoverpoints = grown;
    ++m_iCoverpointCount;
}

// Writes on after a failure and reports it at the end. With three coverpoints the block takes 24 +
// 4 * 3 = 36 bytes, the size GetChunkBufferSize gives.
bool KX_AI_LTG_Divuro::FillInChunkBuffer(Tavik_DataWriter& writer) {
    bool ok = KX_AI_LongTermGoal::FillInChunkBuffer(writer);
    ok = writer.WriteU32(kDivuroChunkVersion) && ok;
    ok = writer.WriteS32(m_iCoverpointCount) && ok;
    ok = writer.WriteFloat(m_fExposureTime) && writer.WriteFloat(m_fHideTime) && writer.WriteFloat(m_fAimTime) && ok;
    for (int32_t entry = 0; entry < m_iCoverpointCount; ++entry) {
        ok = writer.WriteU32(m_puCoverpoints[entry]) && ok;
    }
    return ok;
}

bool KX_AI_LTG_Divuro::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t baseVersion = 0;
    if (!reader.ReadU32(baseVersion)) {
        return false;
    }
    if (baseVersion < kFirstBaseVersionWithPart) {
        return true;
    }
    uint32_t version = 0;
    int32_t count = 0;
    if (!reader.ReadU32(version) || !reader.ReadS32(count)) {
        return false;
    }
    // Starting from the current times lets a version 0 block, which has none, leave them
    // unchanged.
    float times[3] = {m_fExposureTime, m_fHideTime, m_fAimTime};
    // The times came with version 1; a later version is read for the fields this one knows.
    if (version >= 1) {
        for (float& time : times) {
            if (!reader.ReadFloat(time)) {
                return false;
            }
        }
    }
    // The count indexes the list by modulo later: a negative one, or one the bytes left cannot hold, is
    // refused before anything is allocated.
    if (count < 0 || !reader.HasRoomFor(static_cast<uint32_t>(count), 4)) {
        reader.SetError();
        return false;
    }
    m_fExposureTime = times[0];
    m_fHideTime = times[1];
    m_fAimTime = times[2];
    delete[] m_puCoverpoints;
    m_puCoverpoints = count > 0 ? new (std::nothrow) uint32_t[static_cast<size_t>(count)] : nullptr;
    // Null means either an empty list or a failed allocation. Skipping 4 bytes per index (0 for an
    // empty list) still leaves the reader just past this block.
    if (m_puCoverpoints == nullptr) {
        m_iCoverpointCount = 0;
        return reader.Skip(4u * static_cast<uint32_t>(count));
    }
    m_iCoverpointCount = count;
    for (int32_t entry = 0; entry < count; ++entry) {
        if (!reader.ReadU32(m_puCoverpoints[entry])) {
            return false;
        }
    }
    return true;
}
