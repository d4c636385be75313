/*
 * Keeps a linked list of face keys for the region around one ragdoll and searches the level again
 * only when the ragdoll leaves that region. Update grows the box, empties the list and calls
 * FillCache, which comes back through AddFaceToCache with the faces found. Flush leaves inverted
 * bounds, so the next Update with an ordinary box is sure to refill.
 */
#include "engine/physics/Tavik_Physics_EnvironmentCache.h"

#include "engine/core/Tavik_MemoryManagement_System.h"

namespace {

// The empty region: any box lies outside it.
constexpr float kEmptyMinimum = 1.0e30f;
constexpr float kEmptyMaximum = -1.0e30f;

}  // namespace

Tavik_Physics_EnvironmentCache::Tavik_Physics_EnvironmentCache() {
    m_pxFaces = nullptr;
    Reset();
}

Tavik_Physics_EnvironmentCache::~Tavik_Physics_EnvironmentCache() { Reset(); }

void Tavik_Physics_EnvironmentCache::Reset() {
    Flush();
    m_uIgnoreFlags = kDefaultIgnoreFlags;
}

void Tavik_Physics_EnvironmentCache::Flush() {
    PruneCache();
    m_xBox = Tavik_Bounding_Box(kEmptyMinimum, kEmptyMaximum, kEmptyMinimum, kEmptyMaximum, kEmptyMinimum,
                                kEmptyMaximum);
}

void Tavik_Physics_EnvironmentCache::PruneCache() {
    while (m_pxFaces != nullptr) {
        // Read before the entry is freed, as the link lives inside it.
        Tavik_Physics_FaceEntry* pxNext = m_pxFaces->m_pxNext;
        Tavik_Free(m_pxFaces);
        m_pxFaces = pxNext;
    }
}

void Tavik_Physics_EnvironmentCache::Update(const Tavik_Bounding_Box& xBox, float fMargin) {
    // With a margin of 0.5, a box from 0 to 1 caches -0.5 to 1.5. A later box from 0.4 to 1.4
    // still fits and costs no search, while one from 0.6 to 1.6 refills.
    if (xBox.minX >= m_xBox.minX && xBox.minY >= m_xBox.minY && xBox.minZ >= m_xBox.minZ &&
        xBox.maxX <= m_xBox.maxX && xBox.maxY <= m_xBox.maxY && xBox.maxZ <= m_xBox.maxZ) {
        return;
    }
    // The new box must be in place before FillCache, which searches with GetBox().
    m_xBox = Tavik_Bounding_Box(xBox.minX - fMargin, xBox.maxX + fMargin, xBox.minY - fMargin, xBox.maxY + fMargin,
                                xBox.minZ - fMargin, xBox.maxZ + fMargin);
    PruneCache();
    Tavik_Physics_Environment::FillCache(this);
}

void Tavik_Physics_EnvironmentCache::AddFaceToCache(Tavik_Physics_FaceKey uKey) {
    // A linear search, so the cost of a refill grows with the square of the number of faces.
    if (HoldsFace(uKey)) {
        return;
    }
    auto* pxEntry = static_cast<Tavik_Physics_FaceEntry*>(Tavik_Malloc(sizeof(Tavik_Physics_FaceEntry)));
    if (pxEntry == nullptr) {
        return;
    }
    pxEntry->m_uFaceKey = uKey;
    pxEntry->m_pxNext = m_pxFaces;
    m_pxFaces = pxEntry;
}

bool Tavik_Physics_EnvironmentCache::HoldsFace(Tavik_Physics_FaceKey uKey) const {
    for (const Tavik_Physics_FaceEntry* pxEntry = m_pxFaces; pxEntry != nullptr; pxEntry = pxEntry->m_pxNext) {
        if (pxEntry->m_uFaceKey == uKey) {
            return true;
        }
    }
    return false;
}

uint32_t Tavik_Physics_EnvironmentCache::GetNumberOfFaces() const {
    uint32_t uCount = 0;
    for (const Tavik_Physics_FaceEntry* pxEntry = m_pxFaces; pxEntry != nullptr; pxEntry = pxEntry->m_pxNext) {
        ++uCount;
    }
    return uCount;
}
