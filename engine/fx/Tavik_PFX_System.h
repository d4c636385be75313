// Particle effects: the system that owns every live effect and every particle, source and effect
// template, and the handler that finds a live effect by its id. Ids run from 1 and are never reused
// (0 names no effect); at most 1,024 effects live at once, kept in a dense array with a randomised tree
// from id to array slot. Each frame the running effects update once; each render pass (world, HUD, sky
// box) draws the effects of its type, removes the dead ones, and draws the particles batched by
// particle template through a queue of 128 batches.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_RandTree.h"
#include "engine/core/Tavik_TemplateHashTree.h"

class Tavik_PFX_Effect;
class Tavik_PFX_Entity_Effect;
class Tavik_PFX_Source;
struct Tavik_PFX_Particle;
class Tavik_PFX_Particle_Template;
class Tavik_PFX_Source_Template;
class Tavik_PFX_Effect_Template;

enum TAVIK_PFX_RENDER_TYPE : int32_t {
    TAVIK_PFX_RENDER_NONE = -1,
    TAVIK_PFX_RENDER_WORLD = 0,
    TAVIK_PFX_RENDER_HUD = 1,
    TAVIK_PFX_RENDER_SKYBOX = 2,
};

// One batch of particles waiting to be drawn, on its particle template's list.
struct Tavik_PFX_QueuedRenderCommand {
    const Tavik_PFX_Particle* m_pxParticles = nullptr;
    uint32_t m_uCount = 0;
    Tavik_RGBA m_xColour;
    Tavik_PFX_Effect* m_pxEffect = nullptr;
    Tavik_PFX_QueuedRenderCommand* m_pxNext = nullptr;
};

class Tavik_PFX_Handler {
public:
    static constexpr uint32_t kMaxEffects = 1024;
    static constexpr uint32_t kMaxHeatHazeSources = 16;

    // Called by the effect's constructor: files the effect under its id. False (nothing filed) when
    // 1,024 effects are registered already or the id is taken.
    bool RegisterEffect(Tavik_PFX_Effect* pxEffect, uint32_t uID);
    // The live template-driven effect of the id (every effect the engine's and the game's creators make
    // is one), or null for 0, an unknown id or an effect that has been removed.
    Tavik_PFX_Entity_Effect* GetEffect(uint32_t uID) const;
    // The live effect of the id, of whatever kind.
    Tavik_PFX_Effect* GetAnyEffect(uint32_t uID) const;
    // Draws the effects of the type and removes the dead ones.
    void Render(TAVIK_PFX_RENDER_TYPE eType);
    // Deletes every live effect (last slot first) and empties the id tree.
    void DeleteAllEffects();

    uint32_t GetNumEffects() const { return m_uNumEffects; }
    Tavik_PFX_Effect* GetEffectInSlot(uint32_t uSlot) const { return uSlot < m_uNumEffects ? m_apxEffects[uSlot] : nullptr; }

    Tavik_RandTree<unsigned int> m_xTree;
    uint32_t m_uNumEffects = 0;
    Tavik_PFX_Effect* m_apxEffects[kMaxEffects] = {};
    Tavik_PFX_Source* m_apxHeatHazeSources[kMaxHeatHazeSources] = {};
    uint32_t m_uNumHeatHazeSources = 0;
};

class Tavik_PFX_System {
public:
    static constexpr uint32_t kMaxParticleTemplates = 1024;
    static constexpr uint32_t kMaxSourceTemplates = 1024;
    static constexpr uint32_t kMaxEffectTemplates = 512;
    static constexpr int32_t kRenderQueueSize = 128;

    static void Initialise();
    static void Shutdown();
    // Between levels: every effect and every template goes (templates are level data).
    static void Reset();
    // Before a saved game is restored: every effect goes, the templates stay.
    static void ClearAllEffects();
    static void Update();
    static void Render(TAVIK_PFX_RENDER_TYPE eType);

    static bool CanCreateEffect() { return s_xHandler.m_uNumEffects < Tavik_PFX_Handler::kMaxEffects; }
    // The next effect id, taken by the effect's constructor.
    static uint32_t TakeNextEffectID() { return s_uNextEffectID++; }

    // Queues a batch for the flush at the end of the pass (a full queue is flushed first).
    static void QueueParticles(const Tavik_PFX_Particle_Template* pxTemplate, const Tavik_PFX_Particle* pxParticles,
                               uint32_t uCount, const Tavik_RGBA& xColour, Tavik_PFX_Effect* pxEffect);
    // Draws every queued batch, template by template in registration order, and empties the queue.
    static void FlushQueue();
    // True when the source need not draw itself now (this console has no heat haze: always).
    static bool AddHeatHazeSource(Tavik_PFX_Source* pxSource);
    static void RenderHeatHaze();

    static const char* GetParticleTextureName() { return "\\specialfx\\partclfx.tga"; }

    // The registry: each returns the template's slot, or -1 when the kind's storage is full or the hash
    // is registered already (the caller keeps the template then).
    static int32_t AddParticleTemplate(uint32_t uHash, Tavik_PFX_Particle_Template* pxTemplate);
    static int32_t AddSourceTemplate(uint32_t uHash, Tavik_PFX_Source_Template* pxTemplate);
    static int32_t AddEffectTemplate(uint32_t uHash, Tavik_PFX_Effect_Template* pxTemplate);
    static Tavik_PFX_Particle_Template* GetParticleTempByHash(uint32_t uHash);
    static Tavik_PFX_Source_Template* GetSourceTempByHash(uint32_t uHash);
    static Tavik_PFX_Effect_Template* GetEffectTempByHash(uint32_t uHash);
    static bool DoesSourceHashExist(uint32_t uHash) { return GetSourceTempByHash(uHash) != nullptr; }
    static void ClearAllTemplates();
    static uint32_t GetNumParticleTemps() { return s_uNumParticleTemps; }
    static uint32_t GetNumSourceTemps() { return s_uNumSourceTemps; }
    static uint32_t GetNumEffectTemps() { return s_uNumEffectTemps; }
    static int32_t GetNumRenderQueueEntries() { return s_iNumRenderQueueEntries; }
    static TAVIK_PFX_RENDER_TYPE GetCurrentRenderType() { return s_eCurrentRenderType; }

    // Console halves.
    static void Platform_Initialise() {}
    static void Platform_Reset() {}
    static void Platform_Shutdown() {}
    static void Platform_BeginRender();
    static void Platform_EndRender();
    static bool Platform_SupportsHeatHaze() { return false; }

    static Tavik_PFX_Handler s_xHandler;
    static uint32_t s_uNextEffectID;
    static bool s_bIsRenderingHeatHazeSources;
    static TAVIK_PFX_RENDER_TYPE s_eCurrentRenderType;

private:
    static Tavik_TemplateHashTree<int32_t> s_xParticleTempTree;
    static Tavik_TemplateHashTree<int32_t> s_xSourceTempTree;
    static Tavik_TemplateHashTree<int32_t> s_xEffectTempTree;
    static Tavik_PFX_Particle_Template** s_ppxParticleTempStorage;
    static Tavik_PFX_Source_Template** s_ppxSourceTempStorage;
    static Tavik_PFX_Effect_Template** s_ppxEffectTempStorage;
    static uint32_t s_uNumParticleTemps;
    static uint32_t s_uNumSourceTemps;
    static uint32_t s_uNumEffectTemps;
    static Tavik_PFX_QueuedRenderCommand* s_pxRenderQueue;
    static int32_t s_iNumRenderQueueEntries;
};
