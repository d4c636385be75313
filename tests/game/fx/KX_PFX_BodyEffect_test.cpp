// The body effects: one source per effect on its own template, hopping to another bone every half second;
// the random pick never takes the root and passes over bones without a box big enough unless all eleven
// tries fail; from a picked bone it climbs at most three parents; skeletons of no, one and two bones and a
// bone kept across a change to a smaller skin stay inside the skeleton; the hop frame takes the new bone's
// box at once; particles already out travel with the body.
#include "game/fx/KX_PFX_BodyEffect_BeamRifle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "game/fx/KX_PFX_BodyEffect_Scrambled.h"
#include "tests/engine/fx/PfxTestSupport.h"

namespace {
namespace KX_PFX_BodyEffect_test_scope {

// What a bone of a fake skeleton carries.
enum class BoneBox { Good, Missing, Tiny };

class BodyEffect : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        tools::ChunkWriter chunks;
        tools::PfxParticleTemplate particle;
        particle.name = "glow";
        tools::ParticleTemplateWriter::Particle(chunks, particle);
        for (const uint32_t hash : {KX_PFX_BodyEffect_BeamRifle::kSourceTemplateHash,
                                    KX_PFX_BodyEffect_Scrambled::kSourceTemplateHash}) {
            tools::PfxSourceTemplate source;
            source.particleTemplate = Hash("glow");
            source.rate = tools::PfxCurve::Float({60.0f});
            source.maxParticles = 64;
            source.duration = 10.0f;
            tools::ParticleTemplateWriter::Source(chunks, source, hash);
        }
        LoadTemplates(chunks);
        Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
    }
    void TearDown() override {
        Tavik_PFX_System::ClearAllEffects();
        instances_.clear();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Hierarchy_System::s_bBonesInWorldspace = false;
        PfxTest::TearDown();
    }

    // An instance of a skin whose bone i has parent i - 1 and the box the row gives (Good when absent).
    Tavik_Animation* Skeleton(const char* name, int32_t bones, const std::vector<BoneBox>& boxes = {}) {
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
            skin->m_pxSectionBBs = new Tavik_Hierarchy_SectionBoundingBox[bones];
            for (int32_t bone = 0; bone < bones; ++bone) {
                skin->m_piParentIndices[bone] = bone - 1;
                const BoneBox kind = static_cast<size_t>(bone) < boxes.size() ? boxes[bone] : BoneBox::Good;
                if (kind == BoneBox::Missing) {
                    continue;
                }
                // Boxes differ by bone so that a test can tell whose box it sees.
                const float half = kind == BoneBox::Tiny ? 0.02f : 0.1f + 0.01f * float(bone);
                skin->m_pxSectionBBs[bone].m_xBB = Tavik_Bounding_Box(-half, half, -half, half, -2.0f * half, 2.0f * half);
                skin->m_pxSectionBBs[bone].m_uFlags = Tavik_Hierarchy_SectionBoundingBox::FLAG_VALID;
            }
            skin->CalculateRestPose();
        }
        instances_.push_back(std::make_unique<Tavik_Animation>(skin->m_uNameHash));
        return instances_.back().get();
    }

    // The world-space pose: bone i at the body plus (0.1 i, 0, 0), unturned.
    static void Pose(const Tavik_Vector_3& body) {
        for (int32_t bone = 0; bone < Tavik_Hierarchy_System::kMaxBones; ++bone) {
            Tavik_Hierarchy_System::s_axBonePos[bone] = body + Tavik_Vector_3(0.1f * float(bone), 0.0f, 0.0f);
            Tavik_Hierarchy_System::s_axBoneOri[bone] = Tavik_Matrix_3x3();
        }
    }

    static KX_PFX_BodyEffect_BeamRifle* Find(uint32_t id) {
        return dynamic_cast<KX_PFX_BodyEffect_BeamRifle*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(id));
    }

    // One frame: the owner poses the body and the particle system runs.
    static void PosedFrame(KX_PFX_BodyEffect_BeamRifle* effect, const Tavik_Animation* body,
                           const Tavik_Vector_3& position = {0.0f, 0.0f, 5.0f}) {
        ++Tavik_Timers::s_uFrameNumber;
        Pose(position);
        effect->UpdatePosition(body);
        Tavik_PFX_System::Update();
    }

    std::vector<std::unique_ptr<Tavik_Animation>> instances_;
};

TEST_F(BodyEffect, BothKindsStartOnBoneOneWithTheirOwnSource) {
    struct Row {
        const char* name;
        uint32_t (*create)(const Tavik_Vector_3&);
        uint32_t sourceHash;
        bool scrambled;
    };
    const Row rows[] = {
        {"beam rifle", &KX_PFX_BodyEffect_BeamRifle::Create, 0x4E6618E7u, false},
        {"scrambled", &KX_PFX_BodyEffect_Scrambled::Create, 0xAC18EA47u, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t id = row.create({1.0f, 2.0f, 3.0f});
        KX_PFX_BodyEffect_BeamRifle* const effect = Find(id);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(dynamic_cast<KX_PFX_BodyEffect_Scrambled*>(effect) != nullptr, row.scrambled);
        EXPECT_EQ(effect->GetFlags(), 0x008F);
        EXPECT_EQ(effect->GetCurrentBone(), 1);
        EXPECT_FLOAT_EQ(effect->GetHopTimer(), 0.5f);
        EXPECT_EQ(effect->GetBoneCount(), 0u);
        EXPECT_EQ(effect->GetHopsLeft(), 0);
        EXPECT_EQ(effect->GetBoundingBox(), Tavik_Bounding_Box(0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f));
        const Tavik_PFX_Source* const source = effect->GetBodySource();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->m_pxSourceTemplate, Tavik_PFX_System::GetSourceTempByHash(row.sourceHash));
        EXPECT_TRUE(source->IsUsable());
        EXPECT_EQ(source->m_xPosition, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(source->m_xVolume.m_uKind, Tavik_PFX_Volume::KIND_BOX);
        EXPECT_EQ(source->m_xVolume.m_uFlags, 0u);
    }
}

// A suit keeps its scrambled effect through Keep each draw: made while scrambled, refitted to the body's
// skeleton while it runs, ended once the suit recovers, and never made for a suit that is not scrambled.
TEST_F(BodyEffect, ASuitsScrambledEffectIsMadeRefittedAndEnded) {
    Tavik_Animation* const body = Skeleton("suit", 8, {});
    EXPECT_EQ(KX_PFX_BodyEffect_Scrambled::Keep(0, false, body, {}), 0u);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetAnyEffect(1), nullptr) << "nothing made while not scrambled";

    const uint32_t id = KX_PFX_BodyEffect_Scrambled::Keep(0, true, body, {1.0f, 2.0f, 3.0f});
    KX_PFX_BodyEffect_BeamRifle* const effect = Find(id);
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(dynamic_cast<KX_PFX_BodyEffect_Scrambled*>(effect), nullptr);
    EXPECT_EQ(effect->GetBoneCount(), 0u) << "not fitted before the next draw";

    EXPECT_EQ(KX_PFX_BodyEffect_Scrambled::Keep(id, true, body, {}), id);
    EXPECT_EQ(effect->GetBoneCount(), 8u) << "the next draw fits it to the body's skeleton";
    EXPECT_EQ(effect->m_uState, Tavik_PFX_Effect::STATE_RUNNING);

    EXPECT_EQ(KX_PFX_BodyEffect_Scrambled::Keep(id, false, body, {}), 0u);
    EXPECT_EQ(effect->m_uState, Tavik_PFX_Effect::STATE_ENDING);

    // An id whose effect is of another kind is neither refitted nor taken for the suit's.
    const uint32_t glow = KX_PFX_BodyEffect_BeamRifle::Create({});
    ASSERT_NE(Find(glow), nullptr);
    EXPECT_EQ(KX_PFX_BodyEffect_Scrambled::Keep(glow, true, body, {}), glow);
    EXPECT_EQ(Find(glow)->GetBoneCount(), 0u);
}

// A level reset clears the effect registry under a suit that stays scrambled: its next draw finds the
// id naming nothing and asks for a new effect, which the draw after fits to the body.
TEST_F(BodyEffect, AScrambledSuitGetsItsEffectBackAfterTheRegistryIsCleared) {
    Tavik_Animation* const body = Skeleton("suit", 8, {});
    const uint32_t before = KX_PFX_BodyEffect_Scrambled::Keep(0, true, body, {});
    ASSERT_NE(Find(before), nullptr);
    Tavik_PFX_System::ClearAllEffects();
    ASSERT_EQ(Tavik_PFX_System::s_xHandler.GetAnyEffect(before), nullptr);

    const uint32_t after = KX_PFX_BodyEffect_Scrambled::Keep(before, true, body, {4.0f, 5.0f, 6.0f});
    EXPECT_NE(after, before) << "ids are never reused";
    KX_PFX_BodyEffect_BeamRifle* const effect = Find(after);
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(dynamic_cast<KX_PFX_BodyEffect_Scrambled*>(effect), nullptr);
    EXPECT_EQ(KX_PFX_BodyEffect_Scrambled::Keep(after, true, body, {}), after);
    EXPECT_EQ(effect->GetBoneCount(), 8u);

    // A suit that recovered meanwhile asks for nothing.
    Tavik_PFX_System::ClearAllEffects();
    EXPECT_EQ(KX_PFX_BodyEffect_Scrambled::Keep(after, false, body, {}), 0u);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), 0u);
}

TEST_F(BodyEffect, AFullRegistryGivesNoEffect) {
    std::vector<uint32_t> ids;
    while (Tavik_PFX_System::CanCreateEffect()) {
        ids.push_back(KX_PFX_BodyEffect_BeamRifle::Create({}));
        ASSERT_NE(ids.back(), 0u);
    }
    EXPECT_EQ(KX_PFX_BodyEffect_BeamRifle::Create({}), 0u);
    EXPECT_EQ(KX_PFX_BodyEffect_Scrambled::Create({}), 0u);
}

TEST_F(BodyEffect, HopsEveryHalfSecondNeverToTheRootAndClimbsAtMostThreeParents) {
    // Bones 5 (no box) and 6 (too small) are never taken, by the pick or by a climb.
    std::vector<BoneBox> boxes(20, BoneBox::Good);
    boxes[5] = BoneBox::Missing;
    boxes[6] = BoneBox::Tiny;
    Tavik_Animation* const body = Skeleton("soldier", 20, boxes);
    KX_PFX_BodyEffect_BeamRifle* const effect = Find(KX_PFX_BodyEffect_BeamRifle::Create({}));
    ASSERT_NE(effect, nullptr);

    // Steps exact in binary, so the half second runs out on a known frame.
    Tavik_Timers::s_fGameTime = 0.125f;
    int32_t bone = effect->GetCurrentBone();
    int32_t hopsLeft = effect->GetHopsLeft();
    int hops = 0;
    int climbs = 0;
    for (int frame = 1; frame <= 1000; ++frame) {
        const float timerBefore = effect->GetHopTimer();
        PosedFrame(effect, body);
        EXPECT_EQ(effect->GetBoneCount(), 20u);
        const bool hopped = timerBefore - 0.125f <= 0.0f;
        if (!hopped) {
            EXPECT_EQ(effect->GetCurrentBone(), bone) << "frame " << frame << ": no hop between hop frames";
            continue;
        }
        ++hops;
        EXPECT_FLOAT_EQ(effect->GetHopTimer(), 0.5f);
        const int32_t now = effect->GetCurrentBone();
        EXPECT_NE(now, 0) << "the root is never taken";
        EXPECT_NE(now, 5) << "no box";
        EXPECT_NE(now, 6) << "box too small";
        EXPECT_LT(now, 20);
        if (effect->GetHopsLeft() < 3) {
            ++climbs;
            EXPECT_EQ(now, bone - 1) << "a climb goes to the parent";
            EXPECT_EQ(effect->GetHopsLeft(), hopsLeft - 1);
        } else {
            EXPECT_EQ(effect->GetHopsLeft(), 3) << "a pick allows three climbs";
        }
        EXPECT_GE(effect->GetHopsLeft(), 0);
        bone = now;
        hopsLeft = effect->GetHopsLeft();
    }
    // A hop every fourth frame.
    EXPECT_EQ(hops, 250);
    EXPECT_GT(climbs, 60) << "most picks are followed by climbs";
}

TEST_F(BodyEffect, WhenElevenPicksFailTheLastChoiceStays) {
    // Every bone but the root is unusable: eleven draws are taken and the last one stands.
    Tavik_Animation* const body = Skeleton("broken", 4, {BoneBox::Good, BoneBox::Missing, BoneBox::Tiny, BoneBox::Missing});
    KX_PFX_BodyEffect_BeamRifle* const effect = Find(KX_PFX_BodyEffect_BeamRifle::Create({}));
    ASSERT_NE(effect, nullptr);
    Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
    uint32_t last = 0;
    for (int draw = 0; draw < 11; ++draw) {
        last = expected.Step();
    }
    Tavik_Timers::s_fGameTime = 0.5f;
    ++Tavik_Timers::s_uFrameNumber;
    Pose({});
    effect->UpdatePosition(body);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, expected.m_uA) << "exactly eleven draws";
    EXPECT_EQ(effect->GetCurrentBone(), 1 + static_cast<int32_t>((last >> 1) % 3u));
    EXPECT_EQ(effect->GetHopsLeft(), 3);
    // The default box stands in for a bone without one.
    const Tavik_Bounding_Box& volume = effect->GetBodySource()->m_xVolume.m_xBox;
    if (effect->GetCurrentBone() != 2) {
        EXPECT_EQ(volume, Tavik_Bounding_Box(-0.1f, 0.1f, -0.1f, 0.1f, -0.5f, 0.5f));
    }
}

TEST_F(BodyEffect, SmallSkeletonsStayInsideTheirBones) {
    struct Row {
        const char* name;
        int32_t bones;
        uint32_t count;
        int32_t bone;  // where the effect sits after a few hops
        bool emits;
    };
    const Row rows[] = {
        {"no bones", 0, 0u, 1, false},
        {"one bone", 1, 1u, 0, true},
        {"two bones", 2, 2u, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tavik_Animation* const body = Skeleton(row.name, row.bones);
        KX_PFX_BodyEffect_BeamRifle* const effect = Find(KX_PFX_BodyEffect_BeamRifle::Create({}));
        ASSERT_NE(effect, nullptr);
        Tavik_Timers::s_fGameTime = 0.25f;
        for (int frame = 0; frame < 12; ++frame) {
            PosedFrame(effect, body);
            EXPECT_EQ(effect->GetBoneCount(), row.count);
            if (row.bones > 0) {
                EXPECT_LT(effect->GetCurrentBone(), row.bones);
            }
        }
        EXPECT_EQ(effect->GetCurrentBone(), row.bone);
        EXPECT_EQ(effect->GetBodySource()->m_uNumParticles > 0, row.emits);
        effect->m_uState = Tavik_PFX_Effect::STATE_DEAD;
        Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    }

    // A bone kept across a change to a smaller skin is brought inside it before it is read.
    Tavik_Animation* const big = Skeleton("big", 20);
    Tavik_Animation* const small = Skeleton("small", 3);
    KX_PFX_BodyEffect_BeamRifle* const effect = Find(KX_PFX_BodyEffect_BeamRifle::Create({}));
    ASSERT_NE(effect, nullptr);
    Tavik_Timers::s_fGameTime = 0.5f;
    for (int frame = 0; frame < 50 && effect->GetCurrentBone() < 3; ++frame) {
        PosedFrame(effect, big);
    }
    ASSERT_GE(effect->GetCurrentBone(), 3);
    Tavik_Timers::s_fGameTime = 0.1f;
    PosedFrame(effect, small);
    EXPECT_EQ(effect->GetBoneCount(), 3u);
    EXPECT_EQ(effect->GetCurrentBone(), 2);
    EXPECT_EQ(effect->GetBodySource()->m_xPosition, Tavik_Vector_3(0.2f, 0.0f, 5.0f));
}

TEST_F(BodyEffect, TheHopFrameTakesTheNewBonesBoxAndRestartsTheSource) {
    Tavik_Animation* const body = Skeleton("soldier", 20);
    KX_PFX_BodyEffect_BeamRifle* const effect = Find(KX_PFX_BodyEffect_BeamRifle::Create({}));
    ASSERT_NE(effect, nullptr);
    Tavik_Timers::s_fGameTime = 0.25f;
    PosedFrame(effect, body);
    const Tavik_PFX_Source* const source = effect->GetBodySource();
    EXPECT_GT(source->m_fAge, 0.0f);
    EXPECT_EQ(source->m_xVolume.m_uFlags, Tavik_PFX_Volume::FLAG_SURFACE | Tavik_PFX_Volume::FLAG_ROTATE);

    Tavik_Timers::s_fGameTime = 0.25f;
    ++Tavik_Timers::s_uFrameNumber;
    Pose({0.0f, 0.0f, 5.0f});
    effect->UpdatePosition(body);  // the hop
    EXPECT_FLOAT_EQ(source->m_fAge, 0.0f) << "the source starts afresh on its new bone";
    EXPECT_FLOAT_EQ(source->m_fAccumulator, 0.0f);
    const int32_t bone = effect->GetCurrentBone();
    const float half = 0.1f + 0.01f * float(bone);
    const Tavik_Bounding_Box boneBox(-half, half, -half, half, -2.0f * half, 2.0f * half);
    EXPECT_EQ(source->m_xVolume.m_xBox, boneBox);
    const Tavik_Bounding_Box& bounds = effect->GetBoundingBox();
    ASSERT_FALSE(bounds.IsEmpty()) << "never an inverted box";
    const float x = 0.1f * float(bone);
    EXPECT_NEAR(bounds.minX, x - half - 0.1f, 1e-5f);
    EXPECT_NEAR(bounds.maxX, x + half + 0.1f, 1e-5f);
    EXPECT_NEAR(bounds.minZ, 5.0f - 2.0f * half - 0.1f, 1e-5f);
    EXPECT_NEAR(bounds.maxZ, 5.0f + 2.0f * half + 0.1f, 1e-5f);
    EXPECT_EQ(source->m_xPosition, Tavik_Vector_3(x, 0.0f, 5.0f));
}

TEST_F(BodyEffect, ParticlesTravelWithTheBody) {
    Tavik_Animation* const body = Skeleton("soldier", 20);
    KX_PFX_BodyEffect_BeamRifle* const effect = Find(KX_PFX_BodyEffect_BeamRifle::Create({}));
    ASSERT_NE(effect, nullptr);
    Tavik_Timers::s_fGameTime = 0.1f;
    PosedFrame(effect, body);
    PosedFrame(effect, body);
    const Tavik_PFX_Source* const source = effect->GetBodySource();
    ASSERT_GT(source->m_uNumParticles, 0u);
    const Tavik_Vector_3 before = source->m_pxParticles[0].m_xPosition;
    const Tavik_Vector_3 velocity = source->m_pxParticles[0].m_xVelocity;
    // Game time stands still: only the body's move shifts the particle.
    Tavik_Timers::s_fGameTime = 0.0f;
    ++Tavik_Timers::s_uFrameNumber;
    Pose({0.0f, 3.0f, 9.0f});
    effect->UpdatePosition(body);
    const Tavik_Vector_3 moved = source->m_pxParticles[0].m_xPosition - before;
    EXPECT_NEAR(moved.x, 0.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 3.0f, 1e-5f);
    EXPECT_NEAR(moved.z, 4.0f, 1e-5f);
    EXPECT_EQ(source->m_pxParticles[0].m_xVelocity, velocity);
}

}  // namespace KX_PFX_BodyEffect_test_scope
}  // namespace
