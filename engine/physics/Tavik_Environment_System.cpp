/*
 * Keeps one environment record per hashed level name and gives index-checked access to its start
 * positions and module descriptions. CreateEnvironment finds or adds the record in the shared
 * tree; ResizeStartPositions and AllocateModuleDescriptions then size its arrays. Pointers from
 * the getters last until the array behind them is next resized, reallocated or freed. Update
 * clears the link accumulators of the current environment, and Reset and Shutdown run the platform
 * half first, then free every record and drop the current pointer.
 */
#include "engine/physics/Tavik_Environment_System.h"

#include <cstring>
#include <new>

#include "engine/core/Tavik_GetHashID.h"

Tavik_TemplateHashTree<Tavik_Environment> Tavik_Environment_System::s_xEnvironmentTree;
// Does not own its target: it points at a record held by the tree, so it must return to null
// whenever the tree is cleared.
Tavik_Environment* Tavik_Environment_System::s_pxCurrentEnvironment = nullptr;

// ---- Tavik_Environment ------------------------------------------------------------------------------------

const Tavik_Vector_3* Tavik_Environment::GetStartPosition(int32_t iIndex) const {
    if (iIndex < 0 || iIndex >= m_iNumStartPositions || m_pxStartPositions == nullptr) {
        return nullptr;
    }
    return &m_pxStartPositions[iIndex].m_xPosition;
}

const Tavik_Matrix_3x3* Tavik_Environment::GetStartOrientation(int32_t iIndex) const {
    if (iIndex < 0 || iIndex >= m_iNumStartPositions || m_pxStartPositions == nullptr) {
        return nullptr;
    }
    return &m_pxStartPositions[iIndex].m_xOrientation;
}

Tavik_Environment_StartPosition* Tavik_Environment::GetStartPositionRecord(int32_t iIndex) {
    if (iIndex < 0 || iIndex >= m_iNumStartPositions || m_pxStartPositions == nullptr) {
        return nullptr;
    }
    return &m_pxStartPositions[iIndex];
}

bool Tavik_Environment::ResizeStartPositions(int32_t iCount) {
    // Zero and negative counts both empty the array, but a negative one reports false.
    if (iCount <= 0) {
        delete[] m_pxStartPositions;
        m_pxStartPositions = nullptr;
        m_iNumStartPositions = 0;
        return iCount == 0;
    }
    // The new array is allocated before the old one is touched, so a failed allocation leaves the
    // old entries and count intact.
    Tavik_Environment_StartPosition* const pxNew =
        new (std::nothrow) Tavik_Environment_StartPosition[static_cast<uint32_t>(iCount)];
    if (pxNew == nullptr) {
        return false;
    }
    for (int32_t iIndex = 0; iIndex < iCount; ++iIndex) {
        // Growing from 2 to 4 copies entries 0 and 1 and gives 2 and 3 the default position;
        // shrinking from 4 to 2 drops entries 2 and 3.
        if (iIndex < m_iNumStartPositions) {
            pxNew[iIndex] = m_pxStartPositions[iIndex];
        } else {
            pxNew[iIndex].m_xPosition.Set(0.0f, kDefaultStartHeight, 0.0f);
        }
    }
    delete[] m_pxStartPositions;
    m_pxStartPositions = pxNew;
    m_iNumStartPositions = iCount;
    return true;
}

bool Tavik_Environment::AllocateModuleDescriptions(int32_t iCount) {
    // Without the flag the array is not this environment's to delete, so the pointer is merely
    // dropped.
    if (m_bDescriptionsAllocated) {
        delete[] m_pxModuleDescriptions;
    }
    // Unlike the start positions, nothing is carried over: the fields are emptied first, so a
    // failed allocation leaves no descriptions and a count of 0.
    m_pxModuleDescriptions = nullptr;
    m_bDescriptionsAllocated = false;
    m_iNumModules = 0;
    if (iCount <= 0) {
        return iCount == 0;
    }
    m_pxModuleDescriptions = new (std::nothrow) Tavik_Environment_Module[static_cast<uint32_t>(iCount)];
    if (m_pxModuleDescriptions == nullptr) {
        return false;
    }
    m_bDescriptionsAllocated = true;
    m_iNumModules = iCount;
    return true;
}

Tavik_Environment_Module* Tavik_Environment::GetModuleDescription(int32_t iIndex) {
    if (iIndex < 0 || iIndex >= m_iNumModules || m_pxModuleDescriptions == nullptr) {
        return nullptr;
    }
    return &m_pxModuleDescriptions[iIndex];
}

const Tavik_Environment_Module* Tavik_Environment::GetModuleDescription(int32_t iIndex) const {
    // The cast is sound because the non-const overload changes nothing; it just computes an
    // address.
    return const_cast<Tavik_Environment*>(this)->GetModuleDescription(iIndex);
}

void Tavik_Environment::Free() {
    if (m_bDescriptionsAllocated) {
        delete[] m_pxModuleDescriptions;
    }
    // Pointers and counts are reset because the destructor calls Free again after an explicit
    // call; the second run must find nothing to delete.
    m_pxModuleDescriptions = nullptr;
    m_bDescriptionsAllocated = false;
    m_iNumModules = 0;
    delete[] m_pxStartPositions;
    m_pxStartPositions = nullptr;
    m_iNumStartPositions = 0;
    m_xName.Clear();
}

// ---- Tavik_Environment_System -------------------------------------------------------------------------------

void Tavik_Environment_System::Initialise() {}

void Tavik_Environment_System::Update() {
    Platform_Update();
    // A level without a module list has no environment: nothing to clear.
    if (s_pxCurrentEnvironment == nullptr) {
        return;
    }
    // The module link walk ORs bits into both fields, so without this reset bits from earlier
    // frames would pile up.
    s_pxCurrentEnvironment->m_uLinkedFlags = 0;
    s_pxCurrentEnvironment->m_uLinkedGroupMask = 0;
}

namespace {

void FreeEnvironments() {
    Tavik_Environment_System::s_xEnvironmentTree.Clear([](Tavik_Environment& xEnvironment) { xEnvironment.Free(); });
    // The record it pointed at has just gone with the tree.
    Tavik_Environment_System::s_pxCurrentEnvironment = nullptr;
}

}  // namespace

void Tavik_Environment_System::Reset() {
    Platform_Reset();
    FreeEnvironments();
}

// The console half's shutdown alone frees the level geometry: its reset is not run on top of it.
void Tavik_Environment_System::Shutdown() {
    Platform_Shutdown();
    FreeEnvironments();
}

Tavik_Environment* Tavik_Environment_System::CreateEnvironment(const char* pszName) {
    const uint32_t uHash = Tavik_GetHashID(pszName);
    Tavik_Environment* pxEnvironment = s_xEnvironmentTree.GetDataByHash(uHash);
    if (pxEnvironment == nullptr) {
        pxEnvironment = s_xEnvironmentTree.AddNode(uHash);
        if (pxEnvironment == nullptr) {
            return nullptr;
        }
    }
    // A name that hashes alike keeps the environment but takes the latest spelling.
    const char* const pszStored = pxEnvironment->m_xName.GetText();
    if (pszName == nullptr) {
        pxEnvironment->m_xName.Clear();
    } else if (pszStored == nullptr || std::strcmp(pszStored, pszName) != 0) {
        pxEnvironment->m_xName.Set(pszName);
    }
    // The first environment created becomes current; creating a second leaves the first current
    // until the tree is cleared.
    if (s_pxCurrentEnvironment == nullptr) {
        s_pxCurrentEnvironment = pxEnvironment;
    }
    return pxEnvironment;
}
