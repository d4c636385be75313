// A particle effect carried at a marker of a client cutscene actor, read from the cutscene's chunks and
// played through the cutscene's own start, update and end: the effect comes with the start although the
// actor's animation has not been posed yet, stands at the marker from the first update on, is replaced
// when the attachment comes on again, fades when it goes off, and ends at once with the cutscene.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment_Kinds.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/OneBoneSkin.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace Tavik_Cutscene_Attachment_PFX_test_scope {

using tools::ChunkWriter;
using tools::CutsceneWriter;

constexpr uint32_t kAttachment = 9;
// The marker stands one unit ahead of the skin's only bone; the actor walks along x.
const Tavik_Vector_3 kMarkerOffset(0.0f, 0.0f, 1.0f);

class CarriedEffect : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        Tavik_Cutscene_System::Reset();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_Chunk_Cutscene::RegisterReaders();
        Tavik_Animation_System::Initialise();
        Tavik_Hierarchy_Skin* const skin = tools::NewOneBoneSkin("carrier");
        ASSERT_NE(skin, nullptr);
        skin->m_iNumMarkers = 1;
        skin->m_pxMarkers = new Tavik_Hierarchy_Marker_Point[1];
        skin->m_pxMarkers[0].m_xPos = kMarkerOffset;
        skin->m_pxMarkers[0].m_iBoneIndex = 0;
        skin->m_pxMarkers[0].m_uNameHash = Tavik_GetHashID("hand");

        tools::PfxSourceTemplate source = Source("source");
        source.duration = 100.0f;
        tools::PfxEffectTemplate effect;
        effect.duration = 100.0f;
        effect.flags = 0x40000000u;
        effect.sources = {Entry("source")};
        RegisterEffect(effect, {source});

        ChunkWriter writer;
        CutsceneWriter::Cutscene scene;
        scene.name = "carried";
        scene.actorCount = 1;
        scene.duration = 10.0f;
        scene.skins.entries = {{0, "carrier"}};
        CutsceneWriter::WriteCutscene(writer, scene);
        CutsceneWriter::WriteActorChunk(writer, {.kind = 2, .trackCount = 1, .name = "bearer", .skin = 0, .attachmentCount = 1});
        CutsceneWriter::Track track;
        track.points = {{0, 0, 0}, {10, 0, 0}};
        track.times = {0.0f, 10.0f};
        CutsceneWriter::WriteTrack(writer, track);
        CutsceneWriter::WriteAttachment(
            writer, {.kind = 5, .name = "hand", .id = kAttachment, .kindFields = tools::WordBytes({Hash("effect")})});
        writer.Terminator();
        chunk_test::ReadChunks(writer);
        m_pxScene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("carried"));
        ASSERT_NE(m_pxScene, nullptr);
        ASSERT_FALSE(m_pxScene->IsServerCutscene());
        m_pxBearer = static_cast<Tavik_Cutscene_Actor_Hierarchy*>(m_pxScene->GetActor(0));
        ASSERT_NE(m_pxBearer, nullptr);
        ASSERT_EQ(m_pxBearer->GetAttachmentCount(), 1);
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        Tavik_ClassifiedList_System::Shutdown();
        Tavik_Animation_System::Reset();
        PfxTest::TearDown();
    }

    uint32_t EffectId() const {
        return static_cast<const Tavik_Cutscene_Attachment_PFX*>(m_pxBearer->GetAttachment(0))->GetEffectId();
    }
    static Tavik_PFX_Entity_Effect* Find(uint32_t id) { return Tavik_PFX_System::s_xHandler.GetEffect(id); }
    // Where the marker stands in the world now.
    Tavik_Vector_3 Marker() const { return m_pxBearer->GetPosition() + m_pxBearer->GetOrientation() * kMarkerOffset; }

    Tavik_Cutscene* m_pxScene = nullptr;
    Tavik_Cutscene_Actor_Hierarchy* m_pxBearer = nullptr;
};

TEST_F(CarriedEffect, AnEffectActiveAtStartIsMadeAtStartAndFollowsTheMarkerFromTheFirstUpdate) {
    m_pxScene->Initialise();
    const uint32_t id = EffectId();
    ASSERT_NE(id, 0u) << "made with the start, before the animation was ever posed";
    ASSERT_NE(Find(id), nullptr);
    EXPECT_EQ(Find(id)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);

    m_pxScene->Update(1.0f);
    ASSERT_NE(Find(id), nullptr);
    const Tavik_Vector_3 first = Marker();
    EXPECT_GT(first.x, 0.5f) << "the actor has walked away from the origin";
    EXPECT_NEAR((Find(id)->m_xPosition - first).Length(), 0.0f, 1e-3f);

    m_pxScene->Update(2.0f);
    ASSERT_NE(Find(id), nullptr);
    EXPECT_NEAR((Find(id)->m_xPosition - Marker()).Length(), 0.0f, 1e-3f) << "and keeps to it";
    EXPECT_EQ(EffectId(), id);
    m_pxScene->Finish();
}

TEST_F(CarriedEffect, SwitchedOffItFadesOnAgainItIsReplacedAndTheEndStopsItAtOnce) {
    m_pxScene->Initialise();
    m_pxScene->Update(1.0f);
    const uint32_t first = EffectId();
    ASSERT_NE(first, 0u);

    m_pxBearer->ActivateAttachment(kAttachment, false);
    ASSERT_NE(Find(first), nullptr);
    EXPECT_EQ(Find(first)->m_uState, Tavik_PFX_Effect::STATE_STOPPING) << "its particles run out";
    EXPECT_EQ(EffectId(), first) << "kept for the end to stop";

    m_pxBearer->ActivateAttachment(kAttachment, true);
    const Tavik_PFX_Entity_Effect* const old = Find(first);
    EXPECT_TRUE(old == nullptr || old->m_uState == Tavik_PFX_Effect::STATE_DEAD) << "the old one ends at once";
    const uint32_t second = EffectId();
    ASSERT_NE(second, 0u);
    ASSERT_NE(Find(second), nullptr);
    EXPECT_EQ(Find(second)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    EXPECT_NEAR((Find(second)->m_xPosition - Marker()).Length(), 0.0f, 1e-3f)
        << "a posed actor places the fresh one at once";

    m_pxBearer->ActivateAttachment(kAttachment, false);
    m_pxScene->Finish();
    const Tavik_PFX_Entity_Effect* const ended = Find(second);
    EXPECT_TRUE(ended == nullptr || ended->m_uState == Tavik_PFX_Effect::STATE_DEAD) << "even while fading";
    EXPECT_EQ(EffectId(), 0u);
}

}  // namespace Tavik_Cutscene_Attachment_PFX_test_scope
}  // namespace
