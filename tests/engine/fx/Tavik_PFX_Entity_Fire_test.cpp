// The bone fire: nothing burns before the first pose; at a steady 60 frames a second about 125 flames live,
// each rising from a bone; the light flickers with the flame count and sits above the body; a stopped fire
// dies within half a second; a body that was not posed for two frames does not drag its flames; the point
// arrays follow the latest skeleton; nothing is drawn without the fire's particle template; a full effect
// registry refuses the fire.
#include "engine/fx/Tavik_PFX_Entity_Fire.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "tests/engine/fx/PfxTestSupport.h"

namespace {
namespace Tavik_PFX_Entity_Fire_test_scope {

class EntityFire : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        Tavik_Photon_System::Initialise();
        Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
    }
    void TearDown() override {
        Tavik_PFX_System::ClearAllEffects();
        instances_.clear();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Hierarchy_System::s_bBonesInWorldspace = false;
        Tavik_Photon_System::Shutdown();
        PfxTest::TearDown();
    }

    // An instance of a skin of the given bones, chained each to the one before.
    Tavik_Animation* Skeleton(const char* name, int32_t bones) {
        Tavik_Hierarchy_Skin* skin = nullptr;
        if (!Tavik_Animation_System::s_xHandler.NewSkin(name, skin) || skin == nullptr) {
            ADD_FAILURE() << "skin " << name << " not registered";
            return nullptr;
        }
        skin->m_iNumBones = bones;
        if (bones > 0) {
            skin->m_piParentIndices = new int32_t[bones];
            skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[bones];
            skin->m_pxRestPos = new Tavik_Vector_3[bones];
            skin->m_pxRestOri = new Tavik_Matrix_3x3[bones];
            for (int32_t bone = 0; bone < bones; ++bone) {
                skin->m_piParentIndices[bone] = bone - 1;
            }
            skin->CalculateRestPose();
        }
        instances_.push_back(std::make_unique<Tavik_Animation>(skin->m_uNameHash));
        return instances_.back().get();
    }

    // The world-space pose: bone i at the body plus (0, -0.1 i, 0), each facing +z.
    static void Pose(const Tavik_Vector_3& body, int32_t bones) {
        for (int32_t bone = 0; bone < bones && bone < Tavik_Hierarchy_System::kMaxBones; ++bone) {
            Tavik_Hierarchy_System::s_axBonePos[bone] = body + Tavik_Vector_3(0.0f, -0.1f * float(bone), 0.0f);
            Tavik_Hierarchy_System::s_axBoneOri[bone] = Tavik_Matrix_3x3();
        }
    }

    static Tavik_PFX_Entity_Fire* Find(uint32_t id) {
        return dynamic_cast<Tavik_PFX_Entity_Fire*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(id));
    }

    // One frame: the owner poses the body and the particle system runs.
    static void PosedFrame(Tavik_PFX_Entity_Fire* fire, const Tavik_Animation* body, const Tavik_Vector_3& position,
                           int32_t bones) {
        ++Tavik_Timers::s_uFrameNumber;
        Pose(position, bones);
        fire->UpdatePosition(body, position);
        Tavik_PFX_System::Update();
    }

    std::vector<std::unique_ptr<Tavik_Animation>> instances_;
};

TEST_F(EntityFire, WithoutAPoseNothingIsEmitted) {
    const uint32_t id = Tavik_PFX_Entity_Fire::Create({1.0f, 0.0f, 2.0f}, 5u);
    Tavik_PFX_Entity_Fire* const fire = Find(id);
    ASSERT_NE(fire, nullptr);
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
    }
    EXPECT_EQ(fire->GetNumParticles(), 0u);
    EXPECT_EQ(fire->GetNumPoints(), 0u);
    ASSERT_NE(fire->GetLight(), nullptr);
    EXPECT_FLOAT_EQ(fire->GetLight()->m_fRed, 1.5f);
    EXPECT_FLOAT_EQ(fire->GetLight()->m_fGreen, 0.75f);
    EXPECT_FLOAT_EQ(fire->GetLight()->m_fBlue, 0.375f);
    EXPECT_FLOAT_EQ(fire->GetLight()->m_fRange, 0.0f) << "no flames, no reach";
    EXPECT_EQ(fire->m_uState, Tavik_PFX_Effect::STATE_RUNNING) << "a fire never goes out by itself";

    // Posing with no skin (or no animation) gives no points either.
    fire->UpdatePosition(nullptr, {});
    EXPECT_EQ(fire->GetNumPoints(), 0u);
}

TEST_F(EntityFire, SteadyFramesKeepAbout125FlamesRisingFromTheBonesLitFromAbove) {
    Tavik_Animation* const body = Skeleton("soldier", 20);
    const Tavik_Vector_3 position(3.0f, 0.0f, 5.0f);
    Tavik_PFX_Entity_Fire* const fire = Find(Tavik_PFX_Entity_Fire::Create(position, 1u));
    ASSERT_NE(fire, nullptr);
    for (int frame = 0; frame < 120; ++frame) {
        PosedFrame(fire, body, position, 20);
    }
    EXPECT_EQ(fire->GetNumPoints(), 20u);
    EXPECT_GE(fire->GetNumParticles(), 118u);
    EXPECT_LE(fire->GetNumParticles(), 132u);
    // Every flame started within reach of a bone and has risen at most 0.5 s at about a unit a second.
    for (uint32_t index = 0; index < fire->GetNumParticles(); ++index) {
        const Tavik_PFX_Particle& flame = fire->GetParticles()[index];
        EXPECT_LE(flame.m_fAge, 1.0f);
        EXPECT_NEAR(flame.m_xPosition.x, position.x, 0.2f);
        EXPECT_GE(flame.m_xPosition.y, -1.9f - 0.7f);
        EXPECT_LE(flame.m_xPosition.y, 0.1f);
        EXPECT_NEAR(flame.m_xPosition.z, position.z, 0.45f);
    }
    const Tavik_Bounding_Box& box = fire->GetBoundingBox();
    EXPECT_LE(box.minX, box.maxX);
    EXPECT_NEAR(0.5f * (box.minX + box.maxX), position.x, 0.2f);

    const Tavik_Photon* const light = fire->GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->m_xPosition, Tavik_Vector_3(3.0f, -1.0f, 5.0f)) << "one unit above the body (y down)";
    const float count = float(fire->GetNumParticles());
    EXPECT_GE(light->m_fRange, count * 8.0f / 200.0f);
    EXPECT_LE(light->m_fRange, count * 12.0f / 200.0f);
}

TEST_F(EntityFire, AHundredFlamesLightFourToSixUnits) {
    Tavik_Animation* const body = Skeleton("soldier", 20);
    Tavik_PFX_Entity_Fire* const fire = Find(Tavik_PFX_Entity_Fire::Create({}, 1u));
    ASSERT_NE(fire, nullptr);
    // A frame of 0.4 s emits exactly a hundred flames.
    Tavik_Timers::s_fGameTime = 0.4f - 0.5f * Tavik_PFX_Entity_Fire::kEmissionInterval;
    Pose({}, 20);
    fire->UpdatePosition(body, {});  // the first pose updates at once
    ASSERT_EQ(fire->GetNumParticles(), 100u);
    for (int draw = 0; draw < 50; ++draw) {
        Tavik_Timers::s_fGameTime = 0.0f;
        Tavik_PFX_System::Update();
        ASSERT_EQ(fire->GetNumParticles(), 100u);
        EXPECT_GE(fire->GetLight()->m_fRange, 4.0f);
        EXPECT_LE(fire->GetLight()->m_fRange, 6.0f);
    }
}

TEST_F(EntityFire, AFullArrayStopsTheEmissionTimer) {
    Tavik_Animation* const body = Skeleton("soldier", 2);
    Tavik_PFX_Entity_Fire* const fire = Find(Tavik_PFX_Entity_Fire::Create({}, 1u));
    ASSERT_NE(fire, nullptr);
    // A one-second frame owes 250 flames: 200 are made and 0.2 s stays owed.
    Tavik_Timers::s_fGameTime = 1.0f;
    Pose({}, 2);
    fire->UpdatePosition(body, {});
    ASSERT_EQ(fire->GetNumParticles(), Tavik_PFX_Entity_Fire::kMaxParticles) << "a long frame fills the array";
    // Short frames while the array is full owe nothing more, so when the first flames die together
    // only the old debt and one frame are emitted (about 53), not the half second spent full.
    Tavik_Timers::s_fGameTime = 0.01f;
    int frames = 0;
    while (fire->GetNumParticles() == Tavik_PFX_Entity_Fire::kMaxParticles && frames < 100) {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_PFX_System::Update();
        ++frames;
    }
    EXPECT_GE(frames, 50);
    EXPECT_GE(fire->GetNumParticles(), 50u);
    EXPECT_LE(fire->GetNumParticles(), 56u);
}

TEST_F(EntityFire, AStoppedFireEmitsNoMoreAndDiesWithinHalfASecond) {
    Tavik_Animation* const body = Skeleton("soldier", 20);
    const uint32_t id = Tavik_PFX_Entity_Fire::Create({}, 1u);
    Tavik_PFX_Entity_Fire* const fire = Find(id);
    ASSERT_NE(fire, nullptr);
    for (int frame = 0; frame < 60; ++frame) {
        PosedFrame(fire, body, {}, 20);
    }
    fire->SetStop();
    uint32_t previous = fire->GetNumParticles();
    int frames = 0;
    while (fire->m_uState != Tavik_PFX_Effect::STATE_DEAD && frames < 100) {
        PosedFrame(fire, body, {}, 20);
        EXPECT_LE(fire->GetNumParticles(), previous) << "no new flames";
        previous = fire->GetNumParticles();
        ++frames;
    }
    EXPECT_LE(frames, 31) << "dead within 0.5 s at 60 frames a second";
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetAnyEffect(id), nullptr) << "the next world pass removes it";
    EXPECT_EQ(Tavik_Photon_System::GetNumberOfDynamicPhotons(), 0u) << "and its light";
}

TEST_F(EntityFire, DriftFollowsTheBodyOnlyBetweenConsecutiveFrames) {
    Tavik_Animation* const body = Skeleton("soldier", 3);
    Tavik_PFX_Entity_Fire* const fire = Find(Tavik_PFX_Entity_Fire::Create({}, 1u));
    ASSERT_NE(fire, nullptr);
    PosedFrame(fire, body, {}, 3);
    EXPECT_EQ(fire->GetDrift(), Tavik_Vector_3()) << "the first pose has nothing to follow";
    PosedFrame(fire, body, {1.0f, 0.0f, 0.0f}, 3);
    EXPECT_NEAR(fire->GetDrift().x, 0.9f, 1e-6f);

    // Two frames without a pose, then a jump: the flames are not dragged along it.
    Tavik_Timers::s_uFrameNumber += 2;
    const uint32_t liveBefore = fire->GetNumParticles();
    Pose({50.0f, 0.0f, 0.0f}, 3);
    fire->UpdatePosition(body, {50.0f, 0.0f, 0.0f});
    EXPECT_EQ(fire->GetDrift(), Tavik_Vector_3());
    for (uint32_t index = 0; index < fire->GetNumParticles() && index < liveBefore; ++index) {
        if (fire->GetParticles()[index].m_fAge > 2.0f * Tavik_Timers::s_fGameTime) {
            EXPECT_LT(fire->GetParticles()[index].m_xPosition.x, 5.0f) << "an old flame stays where it was";
        }
    }
}

TEST_F(EntityFire, PointsFollowTheLatestSkeleton) {
    Tavik_Animation* const big = Skeleton("big", 20);
    Tavik_Animation* const small = Skeleton("small", 2);
    Tavik_Animation* const none = Skeleton("none", 0);
    Tavik_PFX_Entity_Fire* const fire = Find(Tavik_PFX_Entity_Fire::Create({}, 1u));
    ASSERT_NE(fire, nullptr);
    PosedFrame(fire, big, {}, 20);
    EXPECT_EQ(fire->GetNumPoints(), 20u);
    EXPECT_EQ(fire->GetPoints()[19], Tavik_Vector_3(0.0f, -1.9f, 0.0f));
    const Tavik_Vector_3* const arrays = fire->GetPoints();
    PosedFrame(fire, small, {}, 2);
    EXPECT_EQ(fire->GetNumPoints(), 2u);
    EXPECT_EQ(fire->GetPoints(), arrays) << "a smaller skeleton reuses the arrays";
    for (int frame = 0; frame < 40; ++frame) {
        PosedFrame(fire, small, {}, 2);
    }
    for (uint32_t index = 0; index < fire->GetNumParticles(); ++index) {
        EXPECT_GE(fire->GetParticles()[index].m_xPosition.y, -0.1f - 0.625f - 0.01f) << "only the two bones emit";
    }
    PosedFrame(fire, none, {}, 0);
    EXPECT_EQ(fire->GetNumPoints(), 0u);
    const uint32_t left = fire->GetNumParticles();
    PosedFrame(fire, none, {}, 0);
    EXPECT_LE(fire->GetNumParticles(), left) << "a skeleton without bones emits nothing";
}

TEST_F(EntityFire, DrawsOnlyWithItsParticleTemplate) {
    Tavik_Animation* const body = Skeleton("soldier", 4);
    Tavik_PFX_Entity_Fire* const fire = Find(Tavik_PFX_Entity_Fire::Create({0.0f, 0.0f, 5.0f}, 1u));
    ASSERT_NE(fire, nullptr);
    for (int frame = 0; frame < 10; ++frame) {
        PosedFrame(fire, body, {0.0f, 0.0f, 5.0f}, 4);
    }
    ASSERT_GT(fire->GetNumParticles(), 0u);
    fire->Render();
    EXPECT_EQ(Tavik_PFX_System::GetNumRenderQueueEntries(), 0) << "no template, no draw";

    tools::ChunkWriter chunks;
    tools::PfxParticleTemplate particle;
    particle.name = "fire";
    tools::ParticleTemplateWriter::Particle(chunks, particle, Tavik_PFX_Entity_Fire::kParticleTemplateHash);
    LoadTemplates(chunks);
    ASSERT_NE(Tavik_PFX_System::GetParticleTempByHash(Tavik_PFX_Entity_Fire::kParticleTemplateHash), nullptr);
    fire->Render();
    EXPECT_EQ(Tavik_PFX_System::GetNumRenderQueueEntries(), 1);
    Tavik_PFX_System::FlushQueue();
}

TEST_F(EntityFire, AFullRegistryRefusesTheFire) {
    std::vector<uint32_t> ids;
    while (Tavik_PFX_System::CanCreateEffect()) {
        const uint32_t id = Tavik_PFX_Entity_Fire::Create({}, 1u);
        ASSERT_NE(id, Tavik_PFX_Entity_Fire::CREATE_REFUSED);
        ids.push_back(id);
    }
    EXPECT_EQ(Tavik_PFX_Entity_Fire::Create({}, 1u), Tavik_PFX_Entity_Fire::CREATE_REFUSED);
    Find(ids.back())->m_uState = Tavik_PFX_Effect::STATE_DEAD;
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    EXPECT_NE(Tavik_PFX_Entity_Fire::Create({}, 1u), Tavik_PFX_Entity_Fire::CREATE_REFUSED) << "room again";
}

}  // namespace Tavik_PFX_Entity_Fire_test_scope
}  // namespace
