/*
 * Gathers the photons that matter most to a box in the world into one shared, fixed-size list,
 * strongest first. Dynamic photons live in a pool of blocks and are named by handles; static ones
 * sit in an array, with an optional tree and exact reach boxes beside it.
 * MakePhotonListForBoundingBox publishes its query through static pointers, runs both kinds
 * through their callbacks, then sorts and trims the list. Shadow volumes do not enter the list but
 * lower a shared scale. The list holds plain pointers, so freeing all the photons of either kind
 * also empties it.
 */
#include "engine/render/Tavik_Photon_System.h"

#include <cstdlib>
#include <new>

#include "engine/core/Tavik_Handle_List.h"
#include "engine/physics/Tavik_AABB_Tree.h"
#include "engine/physics/Tavik_AABB_Tree_Creator.h"

// The dynamic photons: blocks of 16 records, each block owning the handles base .. base + 15 and keeping
// its free local indices in a handle list (in-use ones together, a released index handed out next).
// Blocks are never moved or freed one by one, so a photon's address holds until the pool is emptied.
class Tavik_PhotonPool {
public:
    static constexpr int32_t kBlockSize = Tavik_Photon_System::DYNAMIC_BLOCK_SIZE;

    Tavik_PhotonPool() = default;
    ~Tavik_PhotonPool() { FreeAllBlocks(); }
    // The pool owns its blocks through raw pointers, so a copy would free them a second time.
    Tavik_PhotonPool(const Tavik_PhotonPool&) = delete;
    Tavik_PhotonPool& operator=(const Tavik_PhotonPool&) = delete;

    // Blocks are tried from the front; when all are full a new block, based at the lowest multiple of
    // the block size that no block uses, goes to the front.
    Tavik_Photon* Allocate(int32_t& iHandle) {
        // Stays -1 when no photon can be given, so the caller never sees a half-made handle.
        iHandle = -1;
        for (Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            if (Tavik_Photon* const pxPhoton = Take(*pxBlock, iHandle)) {
                return pxPhoton;
            }
        }
        Block* const pxBlock = NewBlock();
        return pxBlock != nullptr ? Take(*pxBlock, iHandle) : nullptr;
    }

    Tavik_Photon* Get(int32_t iHandle) {
        if (iHandle < 0) {
            return nullptr;
        }
        // Repeated lookups of one handle skip the block walk. The shortcut holds because blocks do
        // not move, and both Release and FreeAllBlocks clear it; without that, a released handle
        // would still give a photon.
        if (iHandle == m_iLastHandle && m_pxLastPhoton != nullptr) {
            return m_pxLastPhoton;
        }
        Block* const pxBlock = FindBlock(iHandle);
        if (pxBlock == nullptr || !pxBlock->m_xHandles.IsInUse(iHandle - pxBlock->m_iBase)) {
            return nullptr;
        }
        m_iLastHandle = iHandle;
        // Handle 37 lies in the block based at 32 and names its record 5.
        m_pxLastPhoton = &pxBlock->m_axPhotons[iHandle - pxBlock->m_iBase];
        return m_pxLastPhoton;
    }

    // Checks only that a block owns the handle, not that the handle is in use. DestroyPhoton
    // establishes that through Get before calling.
    void Release(int32_t iHandle) {
        Block* const pxBlock = iHandle >= 0 ? FindBlock(iHandle) : nullptr;
        if (pxBlock == nullptr) {
            return;
        }
        pxBlock->m_xHandles.ReleaseHandle(iHandle - pxBlock->m_iBase);
        if (iHandle == m_iLastHandle) {
            m_iLastHandle = -1;
            m_pxLastPhoton = nullptr;
        }
    }

    // Block by block from the front; within a block from the last in-use entry to the first, so a
    // visitor may destroy the photon it is given.
    template <typename Visitor>
    void ForEachInUse(Visitor&& visitor) {
        // A block that a visitor causes to be added goes to the front, behind this walk, so its
        // photons are not visited in the same pass.
        for (Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            for (int32_t iPosition = pxBlock->m_xHandles.GetCountInUse() - 1; iPosition >= 0; --iPosition) {
                const int32_t iLocal = pxBlock->m_xHandles.GetHandleInUse(iPosition);
                if (iLocal >= 0) {
                    visitor(pxBlock->m_axPhotons[iLocal]);
                }
            }
        }
    }

    uint32_t GetCountInUse() const {
        uint32_t uCount = 0;
        for (const Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            uCount += static_cast<uint32_t>(pxBlock->m_xHandles.GetCountInUse());
        }
        return uCount;
    }

    void FreeAllBlocks() {
        while (m_pxFirstBlock != nullptr) {
            Block* const pxNext = m_pxFirstBlock->m_pxNext;
            delete m_pxFirstBlock;
            m_pxFirstBlock = pxNext;
        }
        m_iLastHandle = -1;
        m_pxLastPhoton = nullptr;
    }

private:
    // The records are stored inside the block itself, so one allocation covers all 16 and their
    // addresses last as long as the block.
    struct Block {
        Block() : m_xHandles(kBlockSize) {}
        Tavik_Photon m_axPhotons[kBlockSize];
        int32_t m_iBase = 0;
        Tavik_Handle_List m_xHandles;
        Block* m_pxNext = nullptr;
    };

    static Tavik_Photon* Take(Block& xBlock, int32_t& iHandle) {
        const int32_t iLocal = xBlock.m_xHandles.GetHandle();
        if (iLocal < 0) {
            return nullptr;
        }
        iHandle = xBlock.m_iBase + iLocal;
        return &xBlock.m_axPhotons[iLocal];
    }

    Block* FindBlock(int32_t iHandle) {
        for (Block* pxBlock = m_pxFirstBlock; pxBlock != nullptr; pxBlock = pxBlock->m_pxNext) {
            if (iHandle >= pxBlock->m_iBase && iHandle - pxBlock->m_iBase < kBlockSize) {
                return pxBlock;
            }
        }
        return nullptr;
    }

    Block* NewBlock() {
        // With blocks based at 0 and 16, the search stops at 32. After FreeAllBlocks the bases
        // start from 0 again, so handle values from before are handed out anew.
        int32_t iBase = 0;
        while (FindBlock(iBase) != nullptr) {
            iBase += kBlockSize;
        }
        Block* const pxBlock = new (std::nothrow) Block();
        if (pxBlock == nullptr) {
            return nullptr;
        }
        // A handle list the heap could not fill hands out nothing.
        if (pxBlock->m_xHandles.GetCapacity() != kBlockSize) {
            delete pxBlock;
            return nullptr;
        }
        // The base is set before the block is linked in, because FindBlock identifies a block by
        // it.
        pxBlock->m_iBase = iBase;
        pxBlock->m_pxNext = m_pxFirstBlock;
        m_pxFirstBlock = pxBlock;
        return pxBlock;
    }

    Block* m_pxFirstBlock = nullptr;
    // The last handle looked up and its photon.
    int32_t m_iLastHandle = -1;
    Tavik_Photon* m_pxLastPhoton = nullptr;
};

Tavik_PhotonPool* Tavik_Photon_System::s_pxDynamicPhotonList = nullptr;
Tavik_Photon* Tavik_Photon_System::s_pxStaticPhotonStorage = nullptr;
uint32_t Tavik_Photon_System::s_uNumberOfStaticPhotons = 0;
Tavik_AABB_Tree* Tavik_Photon_System::s_pxStaticPhotonTree = nullptr;
Tavik_Bounding_Box* Tavik_Photon_System::s_pxStaticPhotonBoxes = nullptr;
Tavik_LocalPhoton Tavik_Photon_System::LocalPhotons[MAX_LOCAL_PHOTONS];
uint32_t Tavik_Photon_System::NumberOfLocalPhotons = 0;
// The query's centre and box belong to the caller. They are set only while a list is being
// gathered and are null otherwise, which makes the callbacks do nothing outside a gather.
const Tavik_Vector_3* Tavik_Photon_System::s_pxProximityTestCentre = nullptr;
const Tavik_Bounding_Box* Tavik_Photon_System::s_pxProximityTestBoundingBox = nullptr;
// The factor left by the shadow volumes of the last gather that included static photons: 1 is no
// darkening, 0 is full darkening.
float Tavik_Photon_System::s_fShadowVolumeScale = 1.0f;
bool Tavik_Photon_System::s_bGettingPhotonsForEnv = false;

namespace {

// The reach of a photon: the cube of half-width range around it, cut to its own box when it has one
// (a cut that crosses over leaves the maximum at the minimum).
Tavik_Bounding_Box ReachOf(const Tavik_Photon& xPhoton) {
    // With x 10 and range 5 the cube spans 5 to 15. An own box from 12 to 20 cuts that to 12 to
    // 15; one from 20 to 30 crosses over and leaves both ends at 20.
    const Tavik_Vector_3& xAt = xPhoton.m_xPosition;
    const float fRange = xPhoton.m_fRange;
    Tavik_Bounding_Box xBox(xAt.x - fRange, xAt.x + fRange, xAt.y - fRange, xAt.y + fRange, xAt.z - fRange,
                            xAt.z + fRange);
    if ((xPhoton.m_uFlags & Tavik_Photon::FLAG_BOX) != 0) {
        const Tavik_Bounding_Box& xOwn = xPhoton.m_xBoundingBox;
        auto Cut = [](float& fMin, float& fMax, float fOwnMin, float fOwnMax) {
            if (fOwnMin > fMin) {
                fMin = fOwnMin;
            }
            if (fOwnMax < fMax) {
                fMax = fOwnMax;
            }
            if (fMax < fMin) {
                fMax = fMin;
            }
        };
        Cut(xBox.minX, xBox.maxX, xOwn.minX, xOwn.maxX);
        Cut(xBox.minY, xBox.maxY, xOwn.minY, xOwn.maxY);
        Cut(xBox.minZ, xBox.maxZ, xOwn.minZ, xOwn.maxZ);
    }
    return xBox;
}

// Falls linearly from 1 at the photon to 0 at its range: distance 3 with range 12 gives 0.75. The
// range must be above 0, since it is the divisor; both callers check that first.
float FallOff(const Tavik_Photon& xPhoton, const Tavik_Vector_3& xCentre) {
    const float fFallOff = 1.0f - xPhoton.m_xPosition.DistanceTo(xCentre) / xPhoton.m_fRange;
    return fFallOff > 0.0f ? fFallOff : 0.0f;
}

// Keeps the strongest photons in the fixed list: append while there is room, else replace the weakest
// (the first of equals) when the newcomer is stronger.
void AddToList(Tavik_Photon* pxPhoton, float fInfluence) {
    Tavik_LocalPhoton* const axList = Tavik_Photon_System::LocalPhotons;
    uint32_t& uCount = Tavik_Photon_System::NumberOfLocalPhotons;
    // A photon with influence 0 is also appended while there is room, for instance when its cube
    // touches the box but the centre lies beyond its range.
    if (uCount < Tavik_Photon_System::MAX_LOCAL_PHOTONS) {
        axList[uCount].m_pxPhoton = pxPhoton;
        axList[uCount].m_fInfluence = fInfluence;
        ++uCount;
        return;
    }
    uint32_t uWeakest = 0;
    for (uint32_t uEntry = 1; uEntry < uCount; ++uEntry) {
        if (axList[uEntry].m_fInfluence < axList[uWeakest].m_fInfluence) {
            uWeakest = uEntry;
        }
    }
    // Strictly greater, so a newcomer that only equals the weakest is dropped and the earlier
    // entry stays. The list is not in order at this point; sorting waits until the gather ends.
    if (fInfluence > axList[uWeakest].m_fInfluence) {
        axList[uWeakest].m_pxPhoton = pxPhoton;
        axList[uWeakest].m_fInfluence = fInfluence;
    }
}

// The tree's boxes are stored coarsely and may report a photon whose reach misses the query box; the
// exact reach kept beside the tree decides.
bool StaticTreeLeaf(uint32_t uObject) {
    if (uObject >= Tavik_Photon_System::s_uNumberOfStaticPhotons) {
        return true;
    }
    const Tavik_Bounding_Box* const pxReaches = Tavik_Photon_System::s_pxStaticPhotonBoxes;
    if (pxReaches != nullptr && !pxReaches[uObject].Overlaps(*Tavik_Photon_System::s_pxProximityTestBoundingBox)) {
        return true;
    }
    // The level's lights, the source of static photons, are capped at 0x800, so the index fits in
    // 16 bits.
    return Tavik_Photon_System::StaticPhotonCallback(static_cast<unsigned short>(uObject));
}

}  // namespace

void Tavik_Photon_System::Initialise() {
    // An existing pool is emptied and kept. If a new one cannot be allocated the pointer stays
    // null, and the dynamic photon calls then return null, 0 or do nothing.
    if (s_pxDynamicPhotonList == nullptr) {
        s_pxDynamicPhotonList = new (std::nothrow) Tavik_PhotonPool();
    } else {
        s_pxDynamicPhotonList->FreeAllBlocks();
    }
    FreeStaticPhotons();
    NumberOfLocalPhotons = 0;
    s_fShadowVolumeScale = 1.0f;
}

// Only dynamic photons go. The static photons, their boxes and their tree stay for later gathers.
void Tavik_Photon_System::Reset() {
    if (s_pxDynamicPhotonList != nullptr) {
        s_pxDynamicPhotonList->FreeAllBlocks();
    }
    // The list may point into the blocks just freed.
    NumberOfLocalPhotons = 0;
}

void Tavik_Photon_System::Shutdown() {
    delete s_pxDynamicPhotonList;
    s_pxDynamicPhotonList = nullptr;
    FreeStaticPhotons();
    NumberOfLocalPhotons = 0;
}

Tavik_Photon* Tavik_Photon_System::CreatePhoton() {
    if (s_pxDynamicPhotonList == nullptr) {
        return nullptr;
    }
    int32_t iHandle = -1;
    Tavik_Photon* const pxPhoton = s_pxDynamicPhotonList->Allocate(iHandle);
    if (pxPhoton == nullptr) {
        return nullptr;
    }
    // Sets only the flags and the handle. A record used before keeps its other values, so the
    // caller fills in position, range and colour. Assigning the flags also drops any box or
    // geometry flag left by the earlier use.
    pxPhoton->m_uFlags = Tavik_Photon::FLAG_ON;
    pxPhoton->m_iHandle = iHandle;
    return pxPhoton;
}

void Tavik_Photon_System::DestroyPhoton(const Tavik_Photon* photon) {
    if (photon == nullptr || photon->m_iHandle == -1 || s_pxDynamicPhotonList == nullptr) {
        return;
    }
    // Only the photon the handle names goes: a stale pointer whose handle has been handed out again
    // must not free the new owner's photon.
    if (s_pxDynamicPhotonList->Get(photon->m_iHandle) != photon) {
        return;
    }
    s_pxDynamicPhotonList->Release(photon->m_iHandle);
}

Tavik_Photon* Tavik_Photon_System::GetDynamicPhoton(int32_t handle) {
    return s_pxDynamicPhotonList != nullptr ? s_pxDynamicPhotonList->Get(handle) : nullptr;
}

uint32_t Tavik_Photon_System::GetNumberOfDynamicPhotons() {
    return s_pxDynamicPhotonList != nullptr ? s_pxDynamicPhotonList->GetCountInUse() : 0;
}

void Tavik_Photon_System::ForEachDynamicPhoton(void (*visitor)(Tavik_Photon& photon, void* context), void* context) {
    if (s_pxDynamicPhotonList == nullptr || visitor == nullptr) {
        return;
    }
    // The capturing lambda carries the plain function pointer and its context through the pool's
    // template walk.
    s_pxDynamicPhotonList->ForEachInUse([visitor, context](Tavik_Photon& xPhoton) { visitor(xPhoton, context); });
}

void Tavik_Photon_System::MakePhotonListForBoundingBox(const Tavik_Bounding_Box& box, const Tavik_Vector_3& centre,
                                                       bool includeStatic, bool includeDynamic, unsigned maxCount,
                                                       bool clearList) {
    // Without clearing, new photons join those already listed, and the sort and the trim below
    // then cover old and new together.
    if (clearList) {
        NumberOfLocalPhotons = 0;
    }
    s_pxProximityTestCentre = &centre;
    s_pxProximityTestBoundingBox = &box;
    // A gather without static photons is treated as one for level geometry, so
    // DynamicPhotonCallback skips photons flagged as not meant for it.
    s_bGettingPhotonsForEnv = !includeStatic;
    if (includeDynamic && s_pxDynamicPhotonList != nullptr) {
        s_pxDynamicPhotonList->ForEachInUse([](Tavik_Photon& xPhoton) { DynamicPhotonCallback(&xPhoton); });
    }
    if (includeStatic && s_uNumberOfStaticPhotons > 0 && s_pxStaticPhotonStorage != nullptr) {
        // Starts at no darkening, because StaticPhotonCallback only ever lowers the scale.
        s_fShadowVolumeScale = 1.0f;
        if (s_pxStaticPhotonTree != nullptr) {
            s_pxStaticPhotonTree->TestTree(box, &StaticTreeLeaf);
        } else {
            // Without a tree (no memory for one) every photon is tested against its exact reach.
            for (uint32_t uPhoton = 0; uPhoton < s_uNumberOfStaticPhotons; ++uPhoton) {
                if (ReachOf(s_pxStaticPhotonStorage[uPhoton]).Overlaps(box)) {
                    StaticPhotonCallback(static_cast<unsigned short>(uPhoton));
                }
            }
        }
    }
    s_bGettingPhotonsForEnv = false;
    // The sort has to come before the trim: cutting the count then drops the weakest entries. With
    // 6 photons listed and a maxCount of 4, the 4 strongest remain.
    std::qsort(LocalPhotons, NumberOfLocalPhotons, sizeof(Tavik_LocalPhoton), &PhotonSortSub);
    if (NumberOfLocalPhotons > maxCount) {
        NumberOfLocalPhotons = maxCount;
    }
    // Both point at the caller's objects, which may not outlive this call.
    s_pxProximityTestCentre = nullptr;
    s_pxProximityTestBoundingBox = nullptr;
}

void Tavik_Photon_System::DynamicPhotonCallback(Tavik_Photon* photon) {
    if (photon == nullptr || s_pxProximityTestBoundingBox == nullptr || s_pxProximityTestCentre == nullptr) {
        return;
    }
    const Tavik_Bounding_Box& xQuery = *s_pxProximityTestBoundingBox;
    if ((photon->m_uFlags & Tavik_Photon::FLAG_ON) == 0) {
        return;
    }
    if (s_bGettingPhotonsForEnv && (photon->m_uFlags & Tavik_Photon::FLAG_NOT_FOR_LEVEL_GEOMETRY) != 0) {
        return;
    }
    // Written so that a range that is no number at all is skipped too.
    if (!(photon->m_fRange > 0.0f)) {
        return;
    }
    // A boxed photon has to pass this test and the cube test below; its box limits its reach but
    // does not replace its range.
    if ((photon->m_uFlags & Tavik_Photon::FLAG_BOX) != 0 && !photon->m_xBoundingBox.Overlaps(xQuery)) {
        return;
    }
    const Tavik_Vector_3& xAt = photon->m_xPosition;
    const float fRange = photon->m_fRange;
    const Tavik_Bounding_Box xCube(xAt.x - fRange, xAt.x + fRange, xAt.y - fRange, xAt.y + fRange, xAt.z - fRange,
                                   xAt.z + fRange);
    if (!xCube.Overlaps(xQuery)) {
        return;
    }
    // The influence is the sum of the three colours times the fall-off at the query centre.
    // Colours 0.5, 0.25 and 0.25 at half the range give 1.0 x 0.5 = 0.5.
    const float fBrightness = photon->m_fRed + photon->m_fGreen + photon->m_fBlue;
    AddToList(photon, FallOff(*photon, *s_pxProximityTestCentre) * fBrightness);
}

// Returns true on every path, so the result does not tell whether the photon was used.
bool Tavik_Photon_System::StaticPhotonCallback(unsigned short index) {
    if (index >= s_uNumberOfStaticPhotons || s_pxStaticPhotonStorage == nullptr ||
        s_pxProximityTestBoundingBox == nullptr || s_pxProximityTestCentre == nullptr) {
        return true;
    }
    Tavik_Photon& xPhoton = s_pxStaticPhotonStorage[index];
    const bool bBoxed = (xPhoton.m_uFlags & Tavik_Photon::FLAG_BOX) != 0;
    if (bBoxed && !xPhoton.m_xBoundingBox.Overlaps(*s_pxProximityTestBoundingBox)) {
        return true;
    }
    // Static photons come only from lights that reach further than 0, but the storage is public.
    if (!(xPhoton.m_fRange > 0.0f)) {
        return true;
    }
    const float fFallOff = FallOff(xPhoton, *s_pxProximityTestCentre);
    if ((xPhoton.m_uFlags & Tavik_Photon::FLAG_SHADOW_VOLUME) != 0) {
        // For a shadow volume the red field acts as the strength of the darkening. Strength 0.6
        // with fall-off 0.5 leaves 1 - 0.3 = 0.7.
        const float fRemaining = 1.0f - xPhoton.m_fRed * fFallOff;
        const float fScale = fRemaining > 0.0f ? fRemaining : 0.0f;
        // The darkest volume wins and the factors are not multiplied: 0.7 and 0.8 together give
        // 0.7.
        if (fScale < s_fShadowVolumeScale) {
            s_fShadowVolumeScale = fScale;
        }
        return true;
    }
    AddToList(&xPhoton, fFallOff * (xPhoton.m_fRed + xPhoton.m_fGreen + xPhoton.m_fBlue));
    return true;
}

bool Tavik_Photon_System::AABBTreeCreateCallback(unsigned count, Tavik_Bounding_Box* boxes, Tavik_Vector_3* centres) {
    (void)centres;
    // Box n describes static photon n, and StaticTreeLeaf relies on that when it uses the tree's
    // object number as a photon index. The centres are left unwritten.
    for (unsigned uPhoton = 0; uPhoton < count && uPhoton < s_uNumberOfStaticPhotons; ++uPhoton) {
        boxes[uPhoton] = ReachOf(s_pxStaticPhotonStorage[uPhoton]);
    }
    return false;
}

int Tavik_Photon_System::PhotonSortSub(const void* a, const void* b) {
    const float fA = static_cast<const Tavik_LocalPhoton*>(a)->m_fInfluence;
    const float fB = static_cast<const Tavik_LocalPhoton*>(b)->m_fInfluence;
    // Reversed from the usual order so that qsort puts the strongest first. The order among equal
    // influences is not defined.
    if (fA < fB) {
        return 1;
    }
    if (fA > fB) {
        return -1;
    }
    return 0;
}

void Tavik_Photon_System::FreeStaticPhotons() {
    // Tree and boxes describe the photon storage by index, so they go together with it, and the
    // count of 0 stops later gathers from reading it.
    delete s_pxStaticPhotonTree;
    s_pxStaticPhotonTree = nullptr;
    Tavik_Free(s_pxStaticPhotonBoxes);
    s_pxStaticPhotonBoxes = nullptr;
    Tavik_Free(s_pxStaticPhotonStorage);
    s_pxStaticPhotonStorage = nullptr;
    s_uNumberOfStaticPhotons = 0;
    // The list may point at the static photons just freed.
    NumberOfLocalPhotons = 0;
}

bool Tavik_Photon_System::BuildStaticPhotonTree() {
    // The old tree and boxes go first, so a failure below cannot leave them describing photons
    // that have since changed.
    delete s_pxStaticPhotonTree;
    s_pxStaticPhotonTree = nullptr;
    Tavik_Free(s_pxStaticPhotonBoxes);
    s_pxStaticPhotonBoxes = nullptr;
    // Nothing to build counts as success, with no tree and no boxes.
    if (s_uNumberOfStaticPhotons == 0 || s_pxStaticPhotonStorage == nullptr) {
        return true;
    }
    s_pxStaticPhotonBoxes =
        static_cast<Tavik_Bounding_Box*>(Tavik_Malloc(sizeof(Tavik_Bounding_Box) * s_uNumberOfStaticPhotons));
    if (s_pxStaticPhotonBoxes == nullptr) {
        // No tree exists at this point, so gathers fall back to testing each static photon in
        // turn; the photons still count.
        return false;
    }
    for (uint32_t uPhoton = 0; uPhoton < s_uNumberOfStaticPhotons; ++uPhoton) {
        // Tavik_Malloc gives raw memory, so each box is constructed in place.
        new (&s_pxStaticPhotonBoxes[uPhoton]) Tavik_Bounding_Box(ReachOf(s_pxStaticPhotonStorage[uPhoton]));
    }
    s_pxStaticPhotonTree = Tavik_AABB_Tree_Creator::Create(s_uNumberOfStaticPhotons, &AABBTreeCreateCallback);
    return s_pxStaticPhotonTree != nullptr;
}
