#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"

#include <new>

#include "engine/cutscene/Tavik_Cutscene.h"

namespace {

// The first free slot of a table, doubling a full one first; -1 when no memory.
int32_t TakeFreeSlot(Tavik_Cutscene_StringTable& table) {
    int32_t slot = table.FirstEmptySlot();
    if (slot < 0) {
        const int32_t oldCapacity = table.m_iCapacity;
        if (oldCapacity >= Tavik_Cutscene::kMaxCount || !table.Grow()) {
            return -1;
        }
        slot = oldCapacity;
    }
    return slot;
}

}  // namespace

bool Tavik_Cutscene_Event_AnimationChange::ReadNamedLayout(Tavik_FieldReader<Tavik_Chunk_FieldCursor>& archive) {
    Tavik_String name;
    Tavik_String fileName;
    archive(m_uAnimationMode, name);
    if (archive.GetVersion() >= 2) {
        archive(m_fTweenTime);
    }
    if (archive.GetVersion() >= 3) {
        archive(fileName);
    }
    if (archive.HasFailed()) {
        return false;
    }
    m_iAnimationIndex = -1;
    if (name.IsNull() || name.GetLength() == 0 || m_pxCutscene == nullptr) {
        return true;
    }
    const int32_t nameSlot = TakeFreeSlot(m_pxCutscene->m_xAnimationNames);
    if (nameSlot < 0) {
        return false;
    }
    m_pxCutscene->m_xAnimationNames.m_pxEntries[nameSlot] = name;
    ++m_pxCutscene->m_xAnimationNames.m_iCount;
    const int32_t fileSlot = TakeFreeSlot(m_pxCutscene->m_xAnimationFileNames);
    if (fileSlot < 0) {
        return false;
    }
    m_pxCutscene->m_xAnimationFileNames.m_pxEntries[fileSlot].Set(fileName.GetTextOrEmpty());
    ++m_pxCutscene->m_xAnimationFileNames.m_iCount;
    m_iAnimationIndex = nameSlot;
    return true;
}

bool Tavik_Cutscene_Event_AttachmentControl::SetRecordCount(uint32_t count) {
    delete[] m_pxRecords;
    m_pxRecords = nullptr;
    m_uRecordCount = 0;
    if (count == 0) {
        return true;
    }
    m_pxRecords = new (std::nothrow) Record[count];
    if (m_pxRecords == nullptr) {
        return false;
    }
    m_uRecordCount = count;
    return true;
}
