/*
 * Owns the effect system's shared state: the registered templates, the table of live effects, the
 * render queue and the heat haze list. Templates are stored in arrays and found through hash trees
 * that hold their index. Each frame Update advances the effects, and Render draws those of one
 * type, deletes the dead ones, flushes the queued batches and then draws the heat haze sources.
 * Queue and heat haze list hold bare pointers into effects and sources, so they have to be emptied
 * before what they point to goes away, and effects have to go before their templates.
 */
#include "engine/fx/Tavik_PFX_System.h"

#include <new>

#include "engine/fx/Tavik_PFX_Effect.h"
#include "engine/fx/Tavik_PFX_Effect_Template.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_Source.h"
#include "engine/fx/Tavik_PFX_Source_Template.h"
#include "engine/fx/Tavik_Chunk_PFX_EffectTemp.h"
#include "engine/fx/Tavik_Chunk_PFX_ParticleTemp.h"
#include "engine/fx/Tavik_Chunk_PFX_SourceTemp.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

Tavik_PFX_Handler Tavik_PFX_System::s_xHandler;
// Starts at 1 because the handler treats 0 as no effect.
uint32_t Tavik_PFX_System::s_uNextEffectID = 1;
bool Tavik_PFX_System::s_bIsRenderingHeatHazeSources = false;
TAVIK_PFX_RENDER_TYPE Tavik_PFX_System::s_eCurrentRenderType = TAVIK_PFX_RENDER_NONE;
Tavik_TemplateHashTree<int32_t> Tavik_PFX_System::s_xParticleTempTree;
Tavik_TemplateHashTree<int32_t> Tavik_PFX_System::s_xSourceTempTree;
Tavik_TemplateHashTree<int32_t> Tavik_PFX_System::s_xEffectTempTree;
Tavik_PFX_Particle_Template** Tavik_PFX_System::s_ppxParticleTempStorage = nullptr;
Tavik_PFX_Source_Template** Tavik_PFX_System::s_ppxSourceTempStorage = nullptr;
Tavik_PFX_Effect_Template** Tavik_PFX_System::s_ppxEffectTempStorage = nullptr;
uint32_t Tavik_PFX_System::s_uNumParticleTemps = 0;
uint32_t Tavik_PFX_System::s_uNumSourceTemps = 0;
uint32_t Tavik_PFX_System::s_uNumEffectTemps = 0;
Tavik_PFX_QueuedRenderCommand* Tavik_PFX_System::s_pxRenderQueue = nullptr;
int32_t Tavik_PFX_System::s_iNumRenderQueueEntries = 0;

namespace {

// Files the template under the hash in the tree and at the end of the storage: the tree's slot and the
// storage index stay equal. The first registration of a hash wins.
template <typename T>
int32_t AddTemplate(Tavik_TemplateHashTree<int32_t>& xTree, T** ppxStorage, uint32_t& uCount, uint32_t uCapacity,
                    uint32_t uHash, T* pxTemplate) {
    // Returns -1 when nothing was stored. The template then stays with the caller, as
    // ClearTemplates deletes only what reached the storage.
    if (ppxStorage == nullptr || pxTemplate == nullptr || uCount >= uCapacity || xTree.GetOwnDataByHash(uHash) != nullptr) {
        return -1;
    }
    int32_t* const piSlot = xTree.AddNode(uHash);
    if (piSlot == nullptr) {
        return -1;
    }
    *piSlot = static_cast<int32_t>(uCount);
    ppxStorage[uCount] = pxTemplate;
    return static_cast<int32_t>(uCount++);
}

template <typename T>
T* FindTemplate(Tavik_TemplateHashTree<int32_t>& xTree, T** ppxStorage, uint32_t uCount, uint32_t uHash) {
    const int32_t* const piSlot = xTree.GetOwnDataByHash(uHash);
    // The index is checked against the count, so an entry the tree still holds for a template
    // already removed from the storage gives null.
    if (ppxStorage == nullptr || piSlot == nullptr || *piSlot < 0 || static_cast<uint32_t>(*piSlot) >= uCount) {
        return nullptr;
    }
    return ppxStorage[*piSlot];
}

// Deletes the templates, last registered first, and empties the tree.
template <typename T>
void ClearTemplates(Tavik_TemplateHashTree<int32_t>& xTree, T** ppxStorage, uint32_t& uCount) {
    // The count drops before the delete, so a lookup made while a template is being destroyed no
    // longer finds it. Without storage the count is 0, since AddTemplate refuses, and the loop
    // does not run.
    while (uCount > 0) {
        --uCount;
        delete ppxStorage[uCount];
        ppxStorage[uCount] = nullptr;
    }
    xTree.Clear();
}

}  // namespace

// ---- Handler --------------------------------------------------------------------------------------------

bool Tavik_PFX_Handler::RegisterEffect(Tavik_PFX_Effect* pxEffect, uint32_t uID) {
    if (pxEffect == nullptr || uID == 0 || m_uNumEffects >= kMaxEffects || m_xTree.FindNodeIndexByKey(uID) != -1) {
        return false;
    }
    const int32_t iSlot = m_xTree.Insert(uID);
    // The effect array has no gaps, so the tree's new slot has to equal the current count: with
    // three effects, the next goes to slot 3. Any other slot is undone and refused, and the effect
    // is not held by the handler.
    if (iSlot < 0 || static_cast<uint32_t>(iSlot) != m_uNumEffects) {
        m_xTree.Delete(uID);
        return false;
    }
    m_apxEffects[iSlot] = pxEffect;
    ++m_uNumEffects;
    return true;
}

Tavik_PFX_Effect* Tavik_PFX_Handler::GetAnyEffect(uint32_t uID) const {
    if (uID == 0) {
        return nullptr;
    }
    const int32_t iSlot = m_xTree.FindNodeIndexByKey(uID);
    return iSlot >= 0 && static_cast<uint32_t>(iSlot) < m_uNumEffects ? m_apxEffects[iSlot] : nullptr;
}

// Gives null both for an unknown ID and for an effect that is not an entity effect; GetAnyEffect
// tells the two apart.
Tavik_PFX_Entity_Effect* Tavik_PFX_Handler::GetEffect(uint32_t uID) const {
    Tavik_PFX_Effect* const pxEffect = GetAnyEffect(uID);
    return pxEffect != nullptr ? pxEffect->AsEntityEffect() : nullptr;
}

// Besides drawing, this is where dead effects are deleted, and only in the pass of their own type.
// A dead effect therefore keeps its slot until that type is rendered.
void Tavik_PFX_Handler::Render(TAVIK_PFX_RENDER_TYPE eType) {
    Tavik_PFX_System::s_eCurrentRenderType = eType;
    Tavik_PFX_System::Platform_BeginRender();
    for (uint32_t u = 0; u < m_uNumEffects;) {
        Tavik_PFX_Effect* const pxEffect = m_apxEffects[u];
        if (pxEffect->GetRenderType() != eType) {
            ++u;
            continue;
        }
        if (pxEffect->m_uState != Tavik_PFX_Effect::STATE_DEAD) {
            pxEffect->Render();
            ++u;
            continue;
        }
        // Removed by swapping the last effect in; the moved effect is looked at next.
        m_xTree.Delete(pxEffect->GetID());
        const uint32_t uLast = m_uNumEffects - 1u;
        // The moved effect's tree entry has to follow it, or a lookup by its ID would reach the
        // wrong slot. With four effects and a dead one at 1, the effect from 3 moves to 1 and the
        // count becomes 3. A dead effect in the last slot needs no move.
        if (u != uLast) {
            m_apxEffects[u] = m_apxEffects[uLast];
            m_xTree.SetSlot(m_apxEffects[u]->GetID(), static_cast<int32_t>(u));
        }
        m_apxEffects[uLast] = nullptr;
        m_uNumEffects = uLast;
        // Deleted last, when neither the tree nor the array leads to it any more.
        delete pxEffect;
    }
    // The flush stays inside the begin and end pair because it does the actual drawing of what the
    // effects queued. Heat haze follows with a pair of its own, over the sources gathered during
    // this pass.
    Tavik_PFX_System::FlushQueue();
    Tavik_PFX_System::Platform_EndRender();
    Tavik_PFX_System::RenderHeatHaze();
    Tavik_PFX_System::s_eCurrentRenderType = TAVIK_PFX_RENDER_NONE;
}

// Each effect leaves the array before its delete. The tree is cleared only at the end, but
// GetAnyEffect already refuses the stale slots because they are no longer below the count.
void Tavik_PFX_Handler::DeleteAllEffects() {
    while (m_uNumEffects > 0) {
        --m_uNumEffects;
        Tavik_PFX_Effect* const pxEffect = m_apxEffects[m_uNumEffects];
        m_apxEffects[m_uNumEffects] = nullptr;
        delete pxEffect;
    }
    m_xTree.Clear();
}

// ---- System ---------------------------------------------------------------------------------------------

void Tavik_PFX_System::Initialise() {
    s_uNextEffectID = 1;
    s_bIsRenderingHeatHazeSources = false;
    // Templates left from an earlier start are freed, not forgotten, and so are the effects still
    // playing from them: an effect outliving its templates would read freed memory at its next update.
    s_xHandler.DeleteAllEffects();
    // The list holds bare source pointers, so it is emptied together with the effects.
    s_xHandler.m_uNumHeatHazeSources = 0;
    ClearAllTemplates();
    // A repeated start reuses the arrays. The trailing parentheses set the new pointers to null,
    // and if an allocation fails, AddTemplate refuses every template of that kind.
    if (s_ppxParticleTempStorage == nullptr) {
        s_ppxParticleTempStorage = new (std::nothrow) Tavik_PFX_Particle_Template*[kMaxParticleTemplates]();
    }
    if (s_ppxSourceTempStorage == nullptr) {
        s_ppxSourceTempStorage = new (std::nothrow) Tavik_PFX_Source_Template*[kMaxSourceTemplates]();
    }
    if (s_ppxEffectTempStorage == nullptr) {
        s_ppxEffectTempStorage = new (std::nothrow) Tavik_PFX_Effect_Template*[kMaxEffectTemplates]();
    }
    s_xParticleTempTree.Clear();
    s_xSourceTempTree.Clear();
    s_xEffectTempTree.Clear();
    if (s_pxRenderQueue == nullptr) {
        s_pxRenderQueue = new (std::nothrow) Tavik_PFX_QueuedRenderCommand[kRenderQueueSize];
    }
    s_iNumRenderQueueEntries = 0;
    // From here on, loading a chunk with one of these three IDs runs the matching reader.
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FXPT"), &Tavik_RunChunkReader<Tavik_Chunk_PFX_ParticleTemp>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FXST"), &Tavik_RunChunkReader<Tavik_Chunk_PFX_SourceTemp>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FXET"), &Tavik_RunChunkReader<Tavik_Chunk_PFX_EffectTemp>);
    Platform_Initialise();
}

// The order is effects, templates, then the arrays: ClearAllTemplates still reads the arrays to
// find what to delete. The pointers are set to null so that a later Initialise allocates again.
void Tavik_PFX_System::Shutdown() {
    Platform_Shutdown();
    s_bIsRenderingHeatHazeSources = false;
    s_xHandler.DeleteAllEffects();
    s_xHandler.m_uNumHeatHazeSources = 0;
    ClearAllTemplates();
    delete[] s_ppxParticleTempStorage;
    delete[] s_ppxSourceTempStorage;
    delete[] s_ppxEffectTempStorage;
    s_ppxParticleTempStorage = nullptr;
    s_ppxSourceTempStorage = nullptr;
    s_ppxEffectTempStorage = nullptr;
    delete[] s_pxRenderQueue;
    s_pxRenderQueue = nullptr;
    s_iNumRenderQueueEntries = 0;
}

// Unlike Shutdown, this keeps the storage arrays, the queue and the chunk readers, so templates
// can be registered again without another Initialise.
void Tavik_PFX_System::Reset() {
    Platform_Reset();
    s_xHandler.DeleteAllEffects();
    s_xHandler.m_uNumHeatHazeSources = 0;
    s_iNumRenderQueueEntries = 0;
    ClearAllTemplates();
}

// Templates stay registered, so new effects can be started from them at once.
void Tavik_PFX_System::ClearAllEffects() {
    s_bIsRenderingHeatHazeSources = false;
    s_xHandler.DeleteAllEffects();
    s_xHandler.m_uNumHeatHazeSources = 0;
}

void Tavik_PFX_System::Update() {
    // The count is read anew at each turn, so an effect registered during an update is added at
    // the end and is still visited in this pass. Dead effects are skipped here and left for Render
    // to delete.
    for (uint32_t u = 0; u < s_xHandler.m_uNumEffects; ++u) {
        Tavik_PFX_Effect* const pxEffect = s_xHandler.m_apxEffects[u];
        if (pxEffect->m_uState == Tavik_PFX_Effect::STATE_RUNNING || pxEffect->m_uState == Tavik_PFX_Effect::STATE_STOPPING) {
            pxEffect->Update();
        }
    }
}

void Tavik_PFX_System::Render(TAVIK_PFX_RENDER_TYPE eType) { s_xHandler.Render(eType); }

void Tavik_PFX_System::QueueParticles(const Tavik_PFX_Particle_Template* pxTemplate, const Tavik_PFX_Particle* pxParticles,
                                      uint32_t uCount, const Tavik_RGBA& xColour, Tavik_PFX_Effect* pxEffect) {
    if (pxTemplate == nullptr || pxEffect == nullptr) {
        return;
    }
    if (s_pxRenderQueue == nullptr) {
        // No queue: the batch is drawn at once rather than lost.
        pxEffect->RenderParticles(pxParticles, uCount, pxTemplate, xColour);
        return;
    }
    if (s_iNumRenderQueueEntries >= kRenderQueueSize) {
        // A full queue is drawn early to make room, and the flush sets the count back to 0, so the
        // entry taken next is in range.
        FlushQueue();
    }
    Tavik_PFX_QueuedRenderCommand& xEntry = s_pxRenderQueue[s_iNumRenderQueueEntries++];
    // The particles are not copied, so the caller's array has to stay in place until the flush.
    xEntry.m_pxParticles = pxParticles;
    xEntry.m_uCount = uCount;
    xEntry.m_xColour = xColour;
    xEntry.m_pxEffect = pxEffect;
    // The list head lives in the template itself, hence the cast. Entries are pushed at the front,
    // so of two batches with the same template the later one is drawn first.
    Tavik_PFX_Particle_Template* const pxList = const_cast<Tavik_PFX_Particle_Template*>(pxTemplate);
    xEntry.m_pxNext = pxList->m_pxRenderList;
    pxList->m_pxRenderList = &xEntry;
}

void Tavik_PFX_System::FlushQueue() {
    if (s_iNumRenderQueueEntries == 0) {
        return;
    }
    // Walking the templates instead of the queue draws batches that share a template together, in
    // the order the templates were registered.
    for (uint32_t u = 0; u < s_uNumParticleTemps; ++u) {
        Tavik_PFX_Particle_Template* const pxTemplate = s_ppxParticleTempStorage[u];
        for (Tavik_PFX_QueuedRenderCommand* pxEntry = pxTemplate->m_pxRenderList; pxEntry != nullptr;
             pxEntry = pxEntry->m_pxNext) {
            pxEntry->m_pxEffect->RenderParticles(pxEntry->m_pxParticles, pxEntry->m_uCount, pxTemplate, pxEntry->m_xColour);
        }
        // The entries are reused from the start of the queue, so a head left behind would lead
        // into another batch's data at the next flush.
        pxTemplate->m_pxRenderList = nullptr;
    }
    s_iNumRenderQueueEntries = 0;
}

// The result tells the source whether it is finished. Without platform support it is true, and the
// source is not drawn at all. While the list is being drawn it is false, and the source draws
// itself. Otherwise the source is listed, or silently left out when the list is full.
bool Tavik_PFX_System::AddHeatHazeSource(Tavik_PFX_Source* pxSource) {
    if (!Platform_SupportsHeatHaze()) {
        return true;
    }
    if (s_bIsRenderingHeatHazeSources) {
        return false;
    }
    if (s_xHandler.m_uNumHeatHazeSources < Tavik_PFX_Handler::kMaxHeatHazeSources) {
        s_xHandler.m_apxHeatHazeSources[s_xHandler.m_uNumHeatHazeSources++] = pxSource;
    }
    return true;
}

void Tavik_PFX_System::RenderHeatHaze() {
    // Set before the loop, so that the sources' Render calls draw their particles instead of
    // adding themselves to the list being walked.
    s_bIsRenderingHeatHazeSources = true;
    if (s_xHandler.m_uNumHeatHazeSources > 0) {
        Platform_BeginRender();
        for (uint32_t u = 0; u < s_xHandler.m_uNumHeatHazeSources; ++u) {
            s_xHandler.m_apxHeatHazeSources[u]->Render(false);
        }
        FlushQueue();
        Platform_EndRender();
    }
    s_bIsRenderingHeatHazeSources = false;
    s_xHandler.m_uNumHeatHazeSources = 0;
}

// ---- Templates ------------------------------------------------------------------------------------------

int32_t Tavik_PFX_System::AddParticleTemplate(uint32_t uHash, Tavik_PFX_Particle_Template* pxTemplate) {
    // On success the template belongs to the system, which deletes it in ClearAllTemplates; the
    // result is its storage index.
    return AddTemplate(s_xParticleTempTree, s_ppxParticleTempStorage, s_uNumParticleTemps, kMaxParticleTemplates, uHash,
                       pxTemplate);
}
int32_t Tavik_PFX_System::AddSourceTemplate(uint32_t uHash, Tavik_PFX_Source_Template* pxTemplate) {
    return AddTemplate(s_xSourceTempTree, s_ppxSourceTempStorage, s_uNumSourceTemps, kMaxSourceTemplates, uHash, pxTemplate);
}
int32_t Tavik_PFX_System::AddEffectTemplate(uint32_t uHash, Tavik_PFX_Effect_Template* pxTemplate) {
    return AddTemplate(s_xEffectTempTree, s_ppxEffectTempStorage, s_uNumEffectTemps, kMaxEffectTemplates, uHash, pxTemplate);
}
Tavik_PFX_Particle_Template* Tavik_PFX_System::GetParticleTempByHash(uint32_t uHash) {
    return FindTemplate(s_xParticleTempTree, s_ppxParticleTempStorage, s_uNumParticleTemps, uHash);
}
Tavik_PFX_Source_Template* Tavik_PFX_System::GetSourceTempByHash(uint32_t uHash) {
    return FindTemplate(s_xSourceTempTree, s_ppxSourceTempStorage, s_uNumSourceTemps, uHash);
}
Tavik_PFX_Effect_Template* Tavik_PFX_System::GetEffectTempByHash(uint32_t uHash) {
    return FindTemplate(s_xEffectTempTree, s_ppxEffectTempStorage, s_uNumEffectTemps, uHash);
}

// Frees the templates and empties the trees but keeps the arrays; the counts return to 0, so the
// next registration starts at index 0.
void Tavik_PFX_System::ClearAllTemplates() {
    // Effects hold their templates: none may outlive them (Reset and Shutdown delete the effects first).
    ClearTemplates(s_xParticleTempTree, s_ppxParticleTempStorage, s_uNumParticleTemps);
    ClearTemplates(s_xSourceTempTree, s_ppxSourceTempStorage, s_uNumSourceTemps);
    ClearTemplates(s_xEffectTempTree, s_ppxEffectTempStorage, s_uNumEffectTemps);
}
