// What the tests of things a cutscene actor carries share: the particle world with the cutscene system,
// the entity lists and the animation system up; a skin "carrier" whose one marker "hand" stands one unit
// ahead of its only bone; a long-lasting effect template "effect"; and a client scene "carried" whose
// one actor "bearer" walks along x at a unit a second wearing the attachments a test gives it, written
// as cutscene chunks and read through the chunk readers.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/OneBoneSkin.h"

namespace carried_test {

const Tavik_Vector_3 kMarkerOffset(0.0f, 0.0f, 1.0f);

class CarrierScene : public PfxTest {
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

        RegisterLoopingEffect();
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        Tavik_ClassifiedList_System::Shutdown();
        Tavik_Animation_System::Reset();
        PfxTest::TearDown();
    }

    // The scene with the bearer wearing the attachments; the skin and animation tables hold the carrier
    // at index 0 and whatever else the attachments name.
    void LoadScene(const std::vector<tools::CutsceneWriter::Attachment>& attachments,
                   const std::map<int32_t, std::string>& skins = {{0, "carrier"}},
                   const std::map<int32_t, std::string>& animations = {}) {
        using tools::CutsceneWriter;
        tools::ChunkWriter writer;
        CutsceneWriter::Cutscene scene;
        scene.name = "carried";
        scene.actorCount = 1;
        scene.duration = 10.0f;
        scene.skins.entries = skins;
        scene.animations.entries = animations;
        CutsceneWriter::WriteCutscene(writer, scene);
        const auto count = static_cast<int32_t>(attachments.size());
        CutsceneWriter::WriteActorChunk(writer,
                                        {.kind = 2, .trackCount = 1, .name = "bearer", .skin = 0, .attachmentCount = count});
        CutsceneWriter::Track track;
        track.points = {{0, 0, 0}, {10, 0, 0}};
        track.times = {0.0f, 10.0f};
        CutsceneWriter::WriteTrack(writer, track);
        for (const CutsceneWriter::Attachment& attachment : attachments) {
            CutsceneWriter::WriteAttachment(writer, attachment);
        }
        writer.Terminator();
        chunk_test::ReadChunks(writer);
        m_pxScene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("carried"));
        ASSERT_NE(m_pxScene, nullptr);
        ASSERT_FALSE(m_pxScene->IsServerCutscene());
        m_pxBearer = static_cast<Tavik_Cutscene_Actor_Hierarchy*>(m_pxScene->GetActor(0));
        ASSERT_NE(m_pxBearer, nullptr);
        ASSERT_EQ(m_pxBearer->GetAttachmentCount(), count);
    }
    // Where the marker stands in the world now.
    Tavik_Vector_3 Marker() const { return m_pxBearer->GetPosition() + m_pxBearer->GetOrientation() * kMarkerOffset; }

    Tavik_Cutscene* m_pxScene = nullptr;
    Tavik_Cutscene_Actor_Hierarchy* m_pxBearer = nullptr;
};

}  // namespace carried_test
