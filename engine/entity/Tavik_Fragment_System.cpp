#include "engine/entity/Tavik_Fragment_System.h"

#include <new>

#include "engine/entity/Tavik_Chunk_Fragment.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_TemplateHashTree<int32_t> Tavik_Fragment_System::s_xFragmentTree;
Tavik_FragmentType* Tavik_Fragment_System::s_apxFragmentTypes[MAX_FRAGMENT_TYPES] = {};
int32_t Tavik_Fragment_System::s_iNumberOfFragmentTypes = 0;

Tavik_FragmentType::~Tavik_FragmentType() {
    Tavik_Free(m_pxFragments);
    m_pxFragments = nullptr;
    m_iNumFragments = 0;
}

void Tavik_Fragment_System::Initialise() {
    Reset();
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FRAG"), &Tavik_RunChunkReader<Tavik_Chunk_Fragment>);
}

void Tavik_Fragment_System::Shutdown() { Reset(); }

void Tavik_Fragment_System::Reset() {
    for (Tavik_FragmentType*& pxType : s_apxFragmentTypes) {
        delete pxType;
        pxType = nullptr;
    }
    s_iNumberOfFragmentTypes = 0;
    s_xFragmentTree.Clear();
}

bool Tavik_Fragment_System::NewFragmentType(uint32_t uTypeID, Tavik_FragmentType*& pxType) {
    pxType = nullptr;
    const int32_t* piSlot = s_xFragmentTree.GetDataByHash(uTypeID);
    if (piSlot != nullptr) {
        pxType = s_apxFragmentTypes[*piSlot];
        return false;
    }
    // Slots are handed out in order and only Reset frees them, so the count is the next slot.
    const int32_t iSlot = s_iNumberOfFragmentTypes;
    if (iSlot >= MAX_FRAGMENT_TYPES) {
        return false;
    }
    Tavik_FragmentType* pxNew = new (std::nothrow) Tavik_FragmentType;
    if (pxNew == nullptr) {
        return false;
    }
    int32_t* piEntry = s_xFragmentTree.AddNode(uTypeID);
    if (piEntry == nullptr) {
        delete pxNew;
        return false;
    }
    *piEntry = iSlot;
    pxNew->m_uTypeID = uTypeID;
    s_apxFragmentTypes[iSlot] = pxNew;
    ++s_iNumberOfFragmentTypes;
    pxType = pxNew;
    return true;
}

Tavik_FragmentType* Tavik_Fragment_System::GetFragmentType(uint32_t uTypeID) {
    const int32_t* piSlot = s_xFragmentTree.GetDataByHash(uTypeID);
    return piSlot != nullptr ? s_apxFragmentTypes[*piSlot] : nullptr;
}

uint32_t Tavik_Fragment_System::GetDestroyedShapeHash(uint32_t uTypeID) {
    const Tavik_FragmentType* pxType = GetFragmentType(uTypeID);
    if (pxType == nullptr) {
        return 0;
    }
    for (int32_t iPiece = 0; iPiece < pxType->m_iNumFragments; ++iPiece) {
        if ((pxType->m_pxFragments[iPiece].m_uFlags & Tavik_Fragment::FLAG_DESTROYED_SHAPE) != 0) {
            return pxType->m_pxFragments[iPiece].m_uShapeHash;
        }
    }
    return 0;
}
