// The effect registry: ids, the budget of 1,024 live effects, removal of dead effects by the render pass
// of their type, the batching queue and the passes of HUD and sky-box effects.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/fx/PfxTestSupport.h"

namespace {
namespace Tavik_PFX_System_test_scope {

// SetUp registers a template but creates no effect, because the budget test expects its own first
// effect to get id 1.
class PfxRegistry : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        RegisterSimpleEffect();
    }
    // Kept apart from SetUp because Reset and Initialise both drop the templates; a test that
    // calls either must register again before Make can answer anything but 0.
    void RegisterSimpleEffect() {
        tools::PfxEffectTemplate effect;
        effect.sources = {Entry("source")};
        effect.flags = 0x40000000u;  // looping: nothing dies on its own
        RegisterEffect(effect, {Source("source")});
    }
    // Answers the new id, or 0 when the budget or a missing template refuses it. The default flags
    // 0x0F put the effect in the world pass.
    static uint32_t Make(uint16_t flags = 0x0F) {
        return Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Matrix_3x3(), Hash("effect"),
                                               nullptr, flags);
    }
};

TEST_F(PfxRegistry, IdsStartAtOneRiseAndTheBudgetRefusesThe1025th) {
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(0), nullptr);
    std::vector<uint32_t> ids;
    // Fills the registry to the brim: the loop runs from 0 to 1,023 and the ids from 1 to 1,024,
    // so id 0 stays free to mean no effect.
    for (uint32_t effect = 0; effect < Tavik_PFX_Handler::kMaxEffects; ++effect) {
        ids.push_back(Make());
        ASSERT_EQ(ids.back(), effect + 1u);
    }
    EXPECT_FALSE(Tavik_PFX_System::CanCreateEffect());
    EXPECT_EQ(Make(), 0u) << "the 1,025th";
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), Tavik_PFX_Handler::kMaxEffects);
    for (uint32_t id : {1u, 512u, 1024u}) {
        ASSERT_NE(Tavik_PFX_System::s_xHandler.GetEffect(id), nullptr);
        EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(id)->GetID(), id);
    }
    // A registration past the budget is refused even for a creator that did not ask first.
    Tavik_PFX_Entity_Effect unasked(Tavik_Vector_3(), Tavik_Matrix_3x3(), Hash("effect"), nullptr, 0x0F);
    // The constructor was called directly, past the check that Create makes, so the registration
    // itself has to refuse. The object then shows the refusal by id 0 and the dead state.
    EXPECT_EQ(unasked.GetID(), 0u);
    EXPECT_EQ(unasked.m_uState, Tavik_PFX_Effect::STATE_DEAD);
    // One dead effect removed by its pass makes room again.
    Tavik_PFX_System::s_xHandler.GetEffect(700)->Stop(true);
    // Stop(true) alone frees no slot. The world pass does, because effect 700 was made with flags
    // 0x0F; without this call the next Make would still be refused.
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(700), nullptr);
    // Only a lower bound is checked, which leaves open whether the refused requests used up ids of
    // their own.
    EXPECT_GT(Make(), 1024u) << "ids are never reused";
}

TEST_F(PfxRegistry, AnUnknownTemplateAnswersZeroButHoldsASlotUntilThePass) {
    const uint32_t before = Tavik_PFX_System::s_xHandler.GetNumEffects();
    EXPECT_EQ(Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 0xBADu, nullptr, 0x0F),
              0u);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), before + 1u);
    EXPECT_EQ(Tavik_PFX_Record::CountHeld(Tavik_PFX_Record::Kind::Effect, 0xBADu), 1u) << "the request is still logged";
    // The dead effect was asked for with flags 0x0F, so it belongs to the world pass. The HUD pass
    // must leave it and its slot alone.
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_HUD);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), before + 1u) << "not its pass";
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), before);
}

// Removal fills the gap with the effect from the last slot. When slot 1 is freed, the dead ids[5]
// lands there, so the pass must look at slot 1 again before going on. Filling that second gap the
// same way brings ids[4] into slot 1 and leaves the order ids 0, 4, 2, 3.
TEST_F(PfxRegistry, TwoRemovalsInOnePassOneInTheLastSlotLeaveEveryIdFindingItsEffect) {
    std::vector<uint32_t> ids;
    for (int effect = 0; effect < 6; ++effect) {
        ids.push_back(Make());
    }
    Tavik_PFX_Handler& handler = Tavik_PFX_System::s_xHandler;
    // Slots are handed out in order of creation, which is what puts ids[5] in the last one. The
    // scenario depends on it.
    ASSERT_EQ(handler.GetEffectInSlot(5)->GetID(), ids[5]);
    handler.GetEffect(ids[1])->Stop(true);
    handler.GetEffect(ids[5])->Stop(true);  // the last slot: it moves into slot 1 and is removed too
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    EXPECT_EQ(handler.GetNumEffects(), 4u);
    EXPECT_EQ(handler.GetEffect(ids[1]), nullptr);
    EXPECT_EQ(handler.GetEffect(ids[5]), nullptr);
    for (uint32_t id : {ids[0], ids[2], ids[3], ids[4]}) {
        ASSERT_NE(handler.GetEffect(id), nullptr) << id;
        EXPECT_EQ(handler.GetEffect(id)->GetID(), id);
    }
    // The tree maps each id to a slot index, so every move between slots has to update it. A stale
    // index would make an id find the wrong effect or read past the live slots.
    for (uint32_t slot = 0; slot < handler.GetNumEffects(); ++slot) {
        EXPECT_EQ(handler.m_xTree.FindNodeIndexByKey(handler.GetEffectInSlot(slot)->GetID()), static_cast<int32_t>(slot));
    }
}

TEST_F(PfxRegistry, AnIdFromBeforeResetFindsNothing) {
    const uint32_t old = Make();
    ASSERT_NE(Tavik_PFX_System::s_xHandler.GetEffect(old), nullptr);
    // Reset drops effects and templates together, but the id counter runs on. That is why an id
    // kept from before cannot match an effect made later.
    Tavik_PFX_System::Reset();
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(old), nullptr);
    EXPECT_EQ(Tavik_PFX_System::GetEffectTempByHash(Hash("effect")), nullptr) << "templates are level data";
    RegisterSimpleEffect();
    const uint32_t next = Make();
    EXPECT_GT(next, old);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(old), nullptr);
    // ClearAllEffects ends the effects and leaves the templates, so the hash can still be found
    // and new effects could be made at once.
    Tavik_PFX_System::ClearAllEffects();
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(next), nullptr);
    EXPECT_NE(Tavik_PFX_System::GetEffectTempByHash(Hash("effect")), nullptr);
}

// A second start frees the templates of the first, so the effects still playing from them end too: left
// in the registry, the next update would read the freed templates.
TEST_F(PfxRegistry, AStartAgainEndsTheEffectsOfTheTemplatesItFrees) {
    const uint32_t old = Make();
    ASSERT_NE(Tavik_PFX_System::s_xHandler.GetEffect(old), nullptr);
    Tavik_PFX_System::Initialise();
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), 0u);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(old), nullptr);
    Tavik_PFX_System::Update();
    RegisterSimpleEffect();
    // If creation failed, Make would answer 0 and GetEffect(0) is null, so this one check covers
    // both the creation and the lookup.
    EXPECT_NE(Tavik_PFX_System::s_xHandler.GetEffect(Make()), nullptr);
}

TEST_F(PfxRegistry, The129thBatchFlushesTheFirst128) {
    const uint32_t id = Make();
    Tavik_PFX_Effect* effect = Tavik_PFX_System::s_xHandler.GetAnyEffect(id);
    const Tavik_PFX_Particle_Template* particle = Tavik_PFX_System::GetParticleTempByHash(Hash("particle"));
    ASSERT_NE(particle, nullptr);
    Tavik_PFX_Particle particles[1] = {};
    // 128 batches fit exactly and nothing is flushed on reaching the limit. The flush comes when
    // the next batch finds the queue full: 128 entries go out, the new one goes in, and the count
    // reads 1.
    for (int batch = 0; batch < Tavik_PFX_System::kRenderQueueSize; ++batch) {
        Tavik_PFX_System::QueueParticles(particle, particles, 1, Tavik_RGBA(), effect);
    }
    EXPECT_EQ(Tavik_PFX_System::GetNumRenderQueueEntries(), 128);
    Tavik_PFX_System::QueueParticles(particle, particles, 1, Tavik_RGBA(), effect);
    EXPECT_EQ(Tavik_PFX_System::GetNumRenderQueueEntries(), 1);
    // Queued batches of one template are chained from m_pxRenderList. Exactly one link must be
    // left after the flush; a link to a flushed entry would lead into a queue place that is used
    // again.
    ASSERT_NE(particle->m_pxRenderList, nullptr);
    EXPECT_EQ(particle->m_pxRenderList->m_pxNext, nullptr) << "the flushed batches left the template's list";
    Tavik_PFX_System::FlushQueue();
    EXPECT_EQ(Tavik_PFX_System::GetNumRenderQueueEntries(), 0);
    EXPECT_EQ(particle->m_pxRenderList, nullptr);
}

TEST_F(PfxRegistry, EachEffectIsDrawnAndRemovedOnlyInThePassOfItsType) {
    // Compared with the world row, 0x10 selects the HUD pass and 0x400 the sky-box pass. With both
    // set, 0x041F, the HUD wins.
    const struct {
        const char* name;
        uint16_t flags;
        TAVIK_PFX_RENDER_TYPE pass;
    } rows[] = {
        {"world", 0x000F, TAVIK_PFX_RENDER_WORLD},
        {"HUD", 0x001F, TAVIK_PFX_RENDER_HUD},
        {"sky box", 0x040F, TAVIK_PFX_RENDER_SKYBOX},
        {"HUD and sky box", 0x041F, TAVIK_PFX_RENDER_HUD},
    };
    for (const auto& row : rows) {
        const uint32_t id = Make(row.flags);
        Tavik_PFX_Entity_Effect* effect = Tavik_PFX_System::s_xHandler.GetEffect(id);
        ASSERT_NE(effect, nullptr) << row.name;
        EXPECT_EQ(effect->GetRenderType(), static_cast<int32_t>(row.pass)) << row.name;
        // The state is set by hand and no update runs in between, so the passes alone decide when
        // the effect goes.
        effect->m_uState = Tavik_PFX_Effect::STATE_ENDING;
        for (TAVIK_PFX_RENDER_TYPE pass : {TAVIK_PFX_RENDER_WORLD, TAVIK_PFX_RENDER_HUD, TAVIK_PFX_RENDER_SKYBOX}) {
            // The two foreign passes run first and must leave the effect in place; its own pass
            // runs last and removes it.
            if (pass != row.pass) {
                Tavik_PFX_System::Render(pass);
                EXPECT_NE(Tavik_PFX_System::s_xHandler.GetEffect(id), nullptr) << row.name << " in pass " << pass;
            }
        }
        Tavik_PFX_System::Render(row.pass);
        EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(id), nullptr) << row.name;
        EXPECT_EQ(Tavik_PFX_System::GetCurrentRenderType(), TAVIK_PFX_RENDER_NONE);
    }
}

// Blend mode 11 marks a particle template as heat haze. Such a source is simulated like others,
// but its particles reach neither the haze list nor the render queue.
TEST_F(PfxRegistry, HeatHazeTemplatesAreNeverDrawnOnThisConsole) {
    tools::PfxParticleTemplate haze;
    haze.name = "haze";
    haze.blendMode = 11;
    tools::PfxSourceTemplate source = Source("hazesource");
    // The templates refer to each other by hash of name: the effect names the source and the
    // source names the particle.
    source.particleTemplate = Hash("haze");
    tools::PfxEffectTemplate effect;
    effect.name = "hazeeffect";
    effect.sources = {Entry("hazesource")};
    tools::ChunkWriter chunks;
    tools::ParticleTemplateWriter::Particle(chunks, haze);
    tools::ParticleTemplateWriter::Source(chunks, source);
    tools::ParticleTemplateWriter::Effect(chunks, effect);
    LoadTemplates(chunks);
    const uint32_t id = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Matrix_3x3(),
                                                        Hash("hazeeffect"), nullptr, 0x0F);
    ASSERT_NE(id, 0u);
    // The frames give the source time to emit. Without live particles the empty queue checked at
    // the end would say nothing about haze, hence the check on m_uNumParticles.
    for (int frame = 0; frame < 15; ++frame) {
        Frame();
    }
    Tavik_PFX_Source* hazeSource = Tavik_PFX_System::s_xHandler.GetEffect(id)->GetSource(0);
    ASSERT_GT(hazeSource->m_uNumParticles, 0u);
    // The call answers true although it stores nothing, so its answer does not tell a caller that
    // the source was added.
    EXPECT_TRUE(Tavik_PFX_System::AddHeatHazeSource(hazeSource));
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.m_uNumHeatHazeSources, 0u);
    EXPECT_EQ(Tavik_PFX_System::GetNumRenderQueueEntries(), 0);
}

}  // namespace Tavik_PFX_System_test_scope
}  // namespace
