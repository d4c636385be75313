/*
 * Keeps the registries of animation clips and skins, both looked up by the hash of their name, and
 * ties them to the start and end of the animation system. Initialise sets up the hierarchy and
 * table systems and then registers a reader for each animation chunk type. Clips live inside their
 * registry's nodes, while skins are separate objects that the registry owns through pointers,
 * which is why ReleaseAll empties the two in different ways. Reset and Shutdown both empty the
 * registries before they turn to the other two systems.
 */
#include "engine/animation/Tavik_Animation_System.h"

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Chunk_AnimationTable.h"
#include "engine/animation/Tavik_Chunk_ExportedAnimationTable.h"
#include "engine/animation/Tavik_Chunk_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Chunk_Hierarchy_CompressedAnim.h"
#include "engine/animation/Tavik_Chunk_Hierarchy_MarkerPoints.h"
#include "engine/animation/Tavik_Chunk_Hierarchy_SectionBBs.h"
#include "engine/animation/Tavik_Chunk_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Chunk_Hierarchy_SkinLOD.h"
#include "engine/animation/Tavik_Chunk_Hierarchy_Sounds.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_Animation_Handler Tavik_Animation_System::s_xHandler;
Tavik_ResizingMempool Tavik_Animation_System::s_xAnimationStatusMempool(32, sizeof(Tavik_AnimationStatus));

// ---- Tavik_Animation_Handler ----------------------------------------------------------------------------

Tavik_Animation_Handler::~Tavik_Animation_Handler() { ReleaseAll(); }

// Returns true only when a new clip was entered. On false, pxClip tells the cases apart: non-null
// is the clip already held under that hash, null means that no node could be added.
bool Tavik_Animation_Handler::NewAnimation(const char* pszName, Tavik_Hierarchy_Anim*& pxClip) {
    const uint32_t uHash = Tavik_GetHashID(pszName);
    pxClip = m_xAnimations.GetDataByHash(uHash);
    if (pxClip != nullptr) {
        return false;
    }
    pxClip = m_xAnimations.AddNode(uHash);
    if (pxClip == nullptr) {
        return false;
    }
    pxClip->m_uNameHash = uHash;
    return true;
}

// Follows the convention of NewAnimation: true for a new skin, false with a non-null pxSkin for
// one already present, false with null when creating or entering it failed.
bool Tavik_Animation_Handler::NewSkin(const char* pszName, Tavik_Hierarchy_Skin*& pxSkin) {
    pxSkin = GetSkin(pszName);
    if (pxSkin != nullptr) {
        return false;
    }
    Tavik_Hierarchy_Skin* const pxNewSkin = Tavik_Hierarchy_System::Project_AllocateSkin();
    if (pxNewSkin == nullptr) {
        return false;
    }
    if (!AddSkin(pszName, pxNewSkin)) {
        // The registry didn't take the skin, so it still belongs to this function and has to be
        // freed here.
        delete pxNewSkin;
        return false;
    }
    pxSkin = pxNewSkin;
    return true;
}

// Ownership passes to the registry only when this returns true; after false the caller still has
// to free the skin. A name whose hash is already present is refused and the earlier skin stays.
bool Tavik_Animation_Handler::AddSkin(const char* pszName, Tavik_Hierarchy_Skin* pxSkin) {
    const uint32_t uHash = Tavik_GetHashID(pszName);
    if (pxSkin == nullptr || m_xSkins.GetDataByHash(uHash) != nullptr || !pxSkin->m_xName.Set(pszName)) {
        return false;
    }
    // The slot is added last, after the name has been set, so a failed name can't leave an empty
    // slot in the registry.
    Tavik_Hierarchy_Skin** const ppxSlot = m_xSkins.AddNode(uHash);
    if (ppxSlot == nullptr) {
        return false;
    }
    *ppxSlot = pxSkin;
    pxSkin->m_uNameHash = uHash;
    return true;
}

Tavik_Hierarchy_Skin* Tavik_Animation_Handler::GetSkin(const char* pszName) {
    return GetSkinByHash(Tavik_GetHashID(pszName));
}

Tavik_Hierarchy_Skin* Tavik_Animation_Handler::GetSkinByHash(uint32_t uHash) {
    Tavik_Hierarchy_Skin** const ppxSkin = m_xSkins.GetDataByHash(uHash);
    // The registry stores pointers, so a lookup yields the address of a slot, or null for an
    // unknown hash, which must be checked before it is read.
    return ppxSkin != nullptr ? *ppxSkin : nullptr;
}

Tavik_Hierarchy_Anim* Tavik_Animation_Handler::GetAnimationByHash(uint32_t uHash) {
    // The pointer leads into the registry's own node, so it is good only until ReleaseAll.
    return m_xAnimations.GetDataByHash(uHash);
}

void Tavik_Animation_Handler::ReleaseAll() {
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_ANIMATION);
    // Freeing a node destroys the clip it holds.
    m_xAnimations.Clear();
    // No skin may be entered while the registry is being emptied.
    const bool bWasReadOnly = m_xSkins.IsReadOnly();
    m_xSkins.SetReadOnly(true);
    // These nodes hold plain pointers, and freeing a node would not free the skin, so each one is
    // deleted explicitly.
    m_xSkins.Clear([](Tavik_Hierarchy_Skin*& pxSkin) {
        delete pxSkin;
        pxSkin = nullptr;
    });
    // Puts back the earlier state instead of simply clearing the flag, so a registry that was
    // read-only before stays so.
    m_xSkins.SetReadOnly(bWasReadOnly);
    Tavik_ResourceAllocator::PopResource();
}

// ---- Tavik_Animation_System -----------------------------------------------------------------------------

void Tavik_Animation_System::Initialise() {
    Tavik_Hierarchy_System::Initialise();
    Tavik_AnimTable_System::Initialise();
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("HSKN"), &Tavik_RunChunkReader<Tavik_Chunk_Hierarchy_Skin>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("HSKL"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_Hierarchy_SkinLOD>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("HMPT"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_Hierarchy_MarkerPoints>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("HSBB"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_Hierarchy_SectionBBs>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("HSND"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_Hierarchy_Sounds>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("HANM"), &Tavik_RunChunkReader<Tavik_Chunk_Hierarchy_Anim>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("HCAN"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_Hierarchy_CompressedAnim>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("ATBL"), &Tavik_RunChunkReader<Tavik_Chunk_AnimationTable>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("ATEX"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_ExportedAnimationTable>);
}

// Unlike Shutdown, this leaves the systems initialised. The chunk readers are not registered again
// here.
void Tavik_Animation_System::Reset() {
    s_xHandler.ReleaseAll();
    Tavik_Hierarchy_System::Reset();
    Tavik_AnimTable_System::Reset();
    // The status pool gives a block back as soon as its last record is freed, so with no record in use
    // it is already empty; live instances keep their records across levels.
}

void Tavik_Animation_System::Shutdown() {
    // The handler's destructor calls ReleaseAll once more when the program ends, so it must also
    // work on registries that are already empty.
    s_xHandler.ReleaseAll();
    Tavik_Hierarchy_System::Shutdown();
    Tavik_AnimTable_System::Shutdown();
}
