// One ragdoll's cache of the level faces around it. The cached region is the ragdoll's box grown by a
// margin when it was last filled; while the ragdoll's box stays inside it the same faces serve step
// after step, so collision does not query the polygon trees in every constraint iteration.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/physics/Tavik_Physics_Environment.h"

struct Tavik_Physics_FaceEntry {
    Tavik_Physics_FaceKey m_uFaceKey;
    Tavik_Physics_FaceEntry* m_pxNext;
};

class Tavik_Physics_EnvironmentCache {
public:
    // Ragdolls pass through every surface with this polygon flag.
    static constexpr uint16_t kDefaultIgnoreFlags = 0x0004u;

    // An empty face list, then Reset.
    Tavik_Physics_EnvironmentCache();
    // Reset, which frees every face entry.
    ~Tavik_Physics_EnvironmentCache();
    Tavik_Physics_EnvironmentCache(const Tavik_Physics_EnvironmentCache&) = delete;
    Tavik_Physics_EnvironmentCache& operator=(const Tavik_Physics_EnvironmentCache&) = delete;

    // Flush, then the ignore flags to 0x0004.
    void Reset();
    // Frees every face entry and empties the box (minima 1.0e30, maxima -1.0e30), so that any box
    // lies outside it.
    void Flush();
    // Nothing while xBox lies inside the cached box; otherwise the cached box becomes xBox grown by
    // fMargin on all six sides and the face list is refilled from the level.
    void Update(const Tavik_Bounding_Box& xBox, float fMargin);
    // An entry at the head of the face list unless the key is held already (or memory runs out).
    void AddFaceToCache(Tavik_Physics_FaceKey uKey);
    // Empties the face list ahead of a refill.
    void PruneCache();

    // Newest first; null when empty.
    const Tavik_Physics_FaceEntry* GetFirstFace() const { return m_pxFaces; }
    uint32_t GetNumberOfFaces() const;
    bool HoldsFace(Tavik_Physics_FaceKey uKey) const;
    const Tavik_Bounding_Box& GetBox() const { return m_xBox; }
    uint16_t GetIgnoreFlags() const { return m_uIgnoreFlags; }

private:
    Tavik_Bounding_Box m_xBox;
    Tavik_Physics_FaceEntry* m_pxFaces = nullptr;
    uint16_t m_uIgnoreFlags = kDefaultIgnoreFlags;
};
