// Particles in motion: the integrator's steps (plane, drag) and the source's emission (burst, parents,
// distance gating, late births, pre-warm, runaway rates).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "tests/engine/fx/PfxTestSupport.h"

namespace {
namespace Tavik_PFX_Motion_test_scope {

// The helpers pass effect ids around, and SourceOf looks the effect up again on each call. Make
// finds its effect by the hash of the name, so a test that creates effects loads its templates
// first.
class PfxMotion : public PfxTest {
protected:
    // Starts from a zeroed particle at half its life, so a case that sets only position and
    // velocity leaves no field undefined.
    static Tavik_PFX_Particle Particle(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) {
        Tavik_PFX_Particle particle{};
        particle.m_xPosition = position;
        particle.m_xVelocity = velocity;
        particle.m_fAge = 0.5f;
        particle.m_fRandom = 0.25f;
        return particle;
    }
    // The default place, 5 along z, is what the distances and birth positions in the emission test
    // are worked out from.
    static uint32_t Make(const std::string& effect = "effect", const Tavik_Vector_3& at = Tavik_Vector_3(0.0f, 0.0f, 5.0f)) {
        return Tavik_PFX_Entity_Effect::Create(at, Tavik_Matrix_3x3(), Hash(effect), nullptr, 0x0F);
    }
    // Gives null when the effect is not found. The index is the entry's place in the effect's
    // source list, so in "family" 0 is the parent and 1 the child.
    static Tavik_PFX_Source* SourceOf(uint32_t id, int32_t index = 0) {
        Tavik_PFX_Entity_Effect* effect = Tavik_PFX_System::s_xHandler.GetEffect(id);
        return effect != nullptr ? effect->GetSource(index) : nullptr;
    }
};

// Each row is one UpdateParticles call on one particle, so an expected value can be worked out by
// hand from a single step of 0.1 s.
TEST_F(PfxMotion, TheIntegratorsStepsOneCaseAtATime) {
    const Tavik_Vector_3 up(0.0f, -1.0f, 0.0f);  // y points down: the floor's normal points up
    Tavik_PFX_Source_Template plane;
    plane.m_uFlags = Tavik_PFX_Source_Template::FLAG_COLLIDE;
    plane.m_fRestitution = 0.5f;
    plane.m_fFriction = 6.0f;
    Tavik_PFX_Source_Template drag;
    drag.m_uFlags = Tavik_PFX_Source_Template::FLAG_DRAG;
    drag.m_fDrag = 120.0f;
    Tavik_PFX_Source_Template sizeDragWithoutTemplate;
    sizeDragWithoutTemplate.m_uFlags = Tavik_PFX_Source_Template::FLAG_SIZE_DRAG | Tavik_PFX_Source_Template::FLAG_DRAG;
    sizeDragWithoutTemplate.m_fDrag = 120.0f;
    const float dt = 0.1f;
    // Positions advance with the old velocity before anything else acts on it: under drag the
    // particle still covers 3 x 0.1 = 0.3. The falling particle goes from y 0.1 to 0.2, is
    // mirrored to -0.2, and its speed 1 becomes -0.5 by restitution. The leaving one goes from 0.5
    // to 0.4, is mirrored to -0.4 and keeps its normal speed, while friction takes 2 x 6 x 0.1 =
    // 1.2 off its sideways speed of 2.
    const struct {
        const char* name;
        const Tavik_PFX_Source_Template* source;
        Tavik_PFX_Particle before;
        Tavik_Vector_3 position;
        Tavik_Vector_3 velocity;
    } rows[] = {
        {"on the plane: untouched", &plane, Particle({0, 0, 0}, {1, 0, 0}), {0.1f, 0, 0}, {1, 0, 0}},
        {"behind and falling: mirrored and bounced", &plane, Particle({0, 0.1f, 0}, {0, 1, 0}), {0, -0.2f, 0},
         {0, -0.5f, 0}},
        {"behind and leaving: mirrored, slowed, not bounced", &plane, Particle({0, 0.5f, 0}, {2, -1, 0}),
         {0.2f, -0.4f, 0}, {2.0f - 2.0f * 6.0f * dt, -1, 0}},
        {"drag x dt of 1 or more stops dead", &drag, Particle({0, 0, 0}, {3, 0, 0}), {0.3f, 0, 0}, {0, 0, 0}},
        {"size drag without a particle template drags nothing", &sizeDragWithoutTemplate, Particle({0, 0, 0}, {3, 0, 0}),
         {0.3f, 0, 0}, {3, 0, 0}},
    };
    for (const auto& row : rows) {
        Tavik_PFX_Particle particle = row.before;
        // UpdateParticles changes the particle in place, hence the copy of the row. The plane
        // passes through the origin with the normal up, so a positive y is behind it.
        Tavik_PFX_Effect::UpdateParticles(&particle, 1, row.source, true, Tavik_Vector_3(), up, false, Tavik_Vector_3(),
                                          1.0f, dt, 0.0f, nullptr);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(particle.m_xPosition[axis], row.position[axis], 1e-5f) << row.name << " position " << axis;
            EXPECT_NEAR(particle.m_xVelocity[axis], row.velocity[axis], 1e-5f) << row.name << " velocity " << axis;
        }
    }
    // Attraction towards a particle's own position changes nothing.
    Tavik_PFX_Source_Template attract;
    // With no distance to the target there is no direction to pull in, and normalising a zero
    // vector would give NaN. The force of 10 is not zero, so an unchanged velocity can only come
    // from handling that case.
    attract.m_uFlags = Tavik_PFX_Source_Template::FLAG_ATTRACT;
    attract.m_xForceCurve.SetSampleCount(1);
    attract.m_xForceCurve.SetSample(0, 10.0f);
    Tavik_PFX_Particle still = Particle({1, 1, 1}, {0, 0, 0});
    Tavik_PFX_Effect::UpdateParticles(&still, 1, &attract, false, {}, {}, true, Tavik_Vector_3(1, 1, 1), 1.0f, dt, 0.0f,
                                      nullptr);
    EXPECT_EQ(still.m_xVelocity, Tavik_Vector_3());
}

// The cases share one template load, one clock and one camera. Effects made early stay alive while
// later ones run, so the order of the sections and the camera moves between them matter.
TEST_F(PfxMotion, EmissionCasesOfTheSource) {
    tools::PfxSourceTemplate burst = Source("burst", Tavik_PFX_Source_Template::FLAG_BURST);
    burst.maxParticles = 20;
    burst.rate = tools::PfxCurve::Float({500.0f});
    burst.duration = 10.0f;
    tools::PfxSourceTemplate parent = Source("parent");
    parent.rate = tools::PfxCurve::Float({0.0f});
    tools::PfxSourceTemplate child = Source("child");
    // The index points into the effect's source list, not the template list, so "family" has to
    // name the parent first.
    child.parentSource = 0;
    child.rate = tools::PfxCurve::Float({30.0f});
    tools::PfxSourceTemplate gated = Source("gated", Tavik_PFX_Source_Template::FLAG_GATING);
    gated.nearDistance = 10.0f;
    gated.farDistance = 50.0f;
    gated.gatingDelay = 2.0f;
    gated.duration = 100.0f;
    gated.maxParticles = 400;
    tools::PfxSourceTemplate late = Source("late");
    // At rate 0 the source makes nothing by itself, so the particles counted later come only from
    // the direct CreateParticle and Generate calls.
    late.rate = tools::PfxCurve::Float({0.0f});
    late.speed = tools::PfxCurve::Float({5.0f});
    tools::PfxSourceTemplate runaway = Source("runaway");
    runaway.rate = tools::PfxCurve::Float({3.0e38f, 3.0e38f});
    runaway.maxParticles = 50;
    tools::PfxParticleTemplate particle;
    // Ages are stored as a fraction of this life, which is why the expected ages below are divided
    // by 2.
    particle.life = 2.0f;

    tools::ChunkWriter chunks;
    tools::ParticleTemplateWriter::Particle(chunks, particle);
    for (const tools::PfxSourceTemplate* source : {&burst, &parent, &child, &gated, &late, &runaway}) {
        tools::ParticleTemplateWriter::Source(chunks, *source);
    }
    // Appends to the same chunk buffer as the particle and the sources, so each effect has to be
    // written before LoadTemplates runs. The default duration of 100 s outlasts the roughly 5 s of
    // frames run here.
    auto effect = [&](const char* name, std::vector<tools::PfxEffectSource> entries, float duration = 100.0f) {
        tools::PfxEffectTemplate record;
        record.name = name;
        record.duration = duration;
        record.sources = std::move(entries);
        tools::ParticleTemplateWriter::Effect(chunks, record);
    };
    effect("bursting", {Entry("burst")});
    effect("family", {Entry("parent"), Entry("child")});
    effect("gating", {Entry("gated")});
    effect("lateborn", {Entry("late")});
    effect("runaway", {Entry("runaway")});
    LoadTemplates(chunks);

    // Burst: 20 in the first update, none afterwards though the rate is high.
    const uint32_t bursting = Make("bursting");
    Frame();
    ASSERT_NE(SourceOf(bursting), nullptr);
    EXPECT_EQ(SourceOf(bursting)->m_uNumParticles, 20u);
    // Thirty frames are half a second, well short of the 2 s life, so none of the burst's 20 has
    // died yet.
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
    }
    EXPECT_EQ(SourceOf(bursting)->m_uNumParticles, 20u) << "no rate emission from a burst source";

    // A parent without particles: nothing is born, but what is owed drains.
    const uint32_t family = Make("family");
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
    }
    EXPECT_EQ(SourceOf(family, 1)->m_uNumParticles, 0u);
    // At 30 a second, half a second owes 15 births. If they were kept, the child would release
    // them all at once as soon as its parent had a particle.
    EXPECT_LT(SourceOf(family, 1)->m_fAccumulator, 1.0f);

    // Gating 10/50 with a 2 s delay: the camera at 60 stops emission after 2 s (the timer starts full);
    // back at 20 it starts again 2 s later.
    PlaceCamera(0, Tavik_Vector_3(0.0f, 0.0f, 5.0f - 60.0f));
    const uint32_t gating = Make("gating");
    Tavik_PFX_Source* gate = SourceOf(gating);
    // 114 frames are 1.9 s and 12 more make 2.1 s. The checks stand 0.1 s either side of the 2 s
    // delay, so rounding in the summed frame times cannot tip them.
    for (int frame = 0; frame < 114; ++frame) {
        Frame();
    }
    EXPECT_TRUE(gate->IsEmitting()) << "1.9 s";
    for (int frame = 0; frame < 12; ++frame) {
        Frame();
    }
    EXPECT_FALSE(gate->IsEmitting()) << "2.1 s";
    PlaceCamera(0, Tavik_Vector_3(0.0f, 0.0f, 5.0f - 20.0f));
    for (int frame = 0; frame < 114; ++frame) {
        Frame();
    }
    EXPECT_FALSE(gate->IsEmitting()) << "1.9 s back in range";
    for (int frame = 0; frame < 12; ++frame) {
        Frame();
    }
    EXPECT_TRUE(gate->IsEmitting()) << "2.1 s back in range";

    // A particle due 0.1 s ago at speed 5 is born 0.5 ahead and already aged.
    PlaceCamera(0, Tavik_Vector_3());
    const uint32_t lateborn = Make("lateborn");
    Tavik_PFX_Source* lateSource = SourceOf(lateborn);
    // The argument is how late the birth is: the particle has already flown 5 x 0.1 = 0.5 from z
    // 5.
    lateSource->CreateParticle(0.1f);
    ASSERT_EQ(lateSource->m_uNumParticles, 1u);
    // This refers to a slot in the source's array, so it is read before RemoveAllParticles and
    // Generate change that array.
    const Tavik_PFX_Particle& born = lateSource->m_pxParticles[0];
    EXPECT_NEAR(born.m_xPosition.z, 5.5f, 1e-5f);
    EXPECT_NEAR(born.m_xVelocity.z, 5.0f, 1e-5f);
    EXPECT_NEAR(born.m_fAge, 0.1f / 2.0f, 1e-6f);

    // Generate with rate 10 over a span of 3 s and a life of 2 s: at most 20, spread over the last 2 s.
    lateSource->RemoveAllParticles();
    Tavik_PFX_Source_Template* lateTemplate = Tavik_PFX_System::GetSourceTempByHash(Hash("late"));
    lateTemplate->m_xRateCurve.SetSample(0, 10.0f);
    // The cap lies above the expected 20, so the count is set by rate and life rather than by the
    // cap.
    lateTemplate->m_uMaxParticles = 32;
    // Three seconds at 10 a second would be 30 births, but those of the first second would be past
    // their 2 s life by the end, which leaves 20.
    lateSource->Generate(0.0f, 3.0f);
    EXPECT_EQ(lateSource->m_uNumParticles, 20u);
    float oldest = 0.0f;
    for (uint32_t index = 0; index < lateSource->m_uNumParticles; ++index) {
        oldest = std::fmax(oldest, lateSource->m_pxParticles[index].m_fAge);
    }
    // Births 0.1 s apart give ages from 0 to 1.9 s. One more would be exactly 2 s old, a fraction
    // of 1, and already at its end.
    EXPECT_NEAR(oldest, 1.9f / 2.0f, 1e-5f);

    // A rate too large for the accumulator to change by 1 fills the array and the frame ends.
    const uint32_t runawayEffect = Make("runaway");
    // One frame owes about 3e38 / 60 = 5e36 births, and taking 1 from a float that size leaves it
    // unchanged. A loop that waits for the debt to fall below 1 would never end, so the full array
    // has to stop it.
    Frame();
    EXPECT_EQ(SourceOf(runawayEffect)->m_uNumParticles, 50u);
    Frame();
    EXPECT_EQ(SourceOf(runawayEffect)->m_uNumParticles, 50u);
}

// All four volumes draw from one generator, so adding or removing a draw changes the points the
// others get.
TEST_F(PfxMotion, VolumesPlacePointsInsideOrOnTheirShape) {
    Tavik_RandomGenerator generator;
    Tavik_PFX_Volume flat;
    // The box has no height, so y must be exactly 2, with no rounding from the interpolation.
    flat.SetBox(Tavik_Bounding_Box(-1.0f, 1.0f, 2.0f, 2.0f, -3.0f, 3.0f));
    Tavik_PFX_Volume surface;
    surface.SetBox(Tavik_Bounding_Box(0.0f, 10.0f, 0.0f, 1.0f, 0.0f, 1.0f));
    surface.m_uFlags = Tavik_PFX_Volume::FLAG_SURFACE;
    Tavik_PFX_Volume ball;
    ball.SetSphere(2.0f);
    ball.m_uFlags = Tavik_PFX_Volume::FLAG_SURFACE;
    Tavik_PFX_Volume nothing;
    nothing.SetSphere(0.0f);
    int faces[6] = {};
    for (int draw = 0; draw < 600; ++draw) {
        const Tavik_Vector_3 onPlane = flat.GeneratePointInVolume(generator);
        EXPECT_EQ(onPlane.y, 2.0f);
        const Tavik_Vector_3 onFace = surface.GeneratePointInVolume(generator);
        const bool sides[6] = {onFace.x == 0.0f, onFace.x == 10.0f, onFace.y == 0.0f,
                               onFace.y == 1.0f, onFace.z == 0.0f, onFace.z == 1.0f};
        int onFaces = 0;
        for (int face = 0; face < 6; ++face) {
            faces[face] += sides[face] ? 1 : 0;
            onFaces += sides[face] ? 1 : 0;
        }
        // At least one rather than exactly one, because a point on an edge lies on two faces. The
        // comparisons are exact, so a face point must carry the bound itself.
        EXPECT_GE(onFaces, 1);
        EXPECT_NEAR(ball.GeneratePointInVolume(generator).Length(), 2.0f, 1e-4f);
        EXPECT_EQ(nothing.GeneratePointInVolume(generator), Tavik_Vector_3());
    }
    for (int face = 0; face < 6; ++face) {
        // Equal choice gives about 100 of 600 draws per face. Choice by area would give each x
        // face, 1 of a total of 42, only about 14, and fail here.
        EXPECT_GT(faces[face], 60) << "each face about equally often, whatever its size: " << face;
    }
}

// The largest draws would round to a fraction of exactly 1 in single precision: a filled box keeps
// its points short of its maximum all the same.
TEST_F(PfxMotion, AFilledBoxNeverPlacesAPointOnItsMaximumFace) {
    Tavik_RandomGenerator generator;
    // 4294967295 has no single-precision value and rounds up to 2^32, so dividing by 2^32 gives
    // exactly 1. The point is drawn right after seeding, as only the first step is known to yield
    // this value.
    generator.Seed(0u, 0xFFFFFFFFu);  // the first step yields 0 + 0 + 0xFFFFFFFF
    Tavik_PFX_Volume box;
    box.SetBox(Tavik_Bounding_Box(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f));
    const Tavik_Vector_3 point = box.GeneratePointInVolume(generator);
    EXPECT_GE(point.x, 0.0f);
    EXPECT_LT(point.x, 1.0f);
}

// The kind alone decides the size of the form. Each form carries kind and flags, so 8 bytes is the
// smallest, and the other three add 24, 4 and 12 bytes.
TEST_F(PfxMotion, VolumesReadAndWriteTheirFormsByKind) {
    const struct {
        uint32_t kind;
        uint32_t bytes;
    } rows[] = {{0, 8}, {1, 32}, {2, 12}, {3, 20}};
    for (const auto& row : rows) {
        uint8_t buffer[40] = {};
        Tavik_PFX_Volume volume;
        volume.m_uKind = row.kind;
        volume.m_xBox = Tavik_Bounding_Box(1, 2, 3, 4, 5, 6);
        volume.m_uFlags = 0x40000000u;
        // The buffer is longer than the largest form, 32 bytes, so both cursor positions show the
        // form's own size and not the end of the data.
        Tavik_DataWriter writer(buffer, sizeof(buffer));
        ASSERT_TRUE(volume.FillInChunkBuffer(writer));
        EXPECT_EQ(writer.GetPosition(), row.bytes) << row.kind;
        EXPECT_EQ(volume.GetChunkBufferSize(), row.bytes);
        Tavik_DataReader reader(buffer, sizeof(buffer));
        Tavik_PFX_Volume back;
        ASSERT_TRUE(back.ProcessFromChunkBuffer(reader));
        EXPECT_EQ(reader.GetPosition(), row.bytes) << "the cursor moves by the form's size";
        EXPECT_EQ(back.m_uKind, row.kind);
        EXPECT_EQ(back.m_uFlags, 0x40000000u);
    }
    // Read in either byte order, the first four bytes give a kind outside 0 to 3.
    uint8_t odd[12] = {0, 0, 0, 7};
    Tavik_DataReader reader(odd, sizeof(odd));
    Tavik_PFX_Volume volume;
    EXPECT_FALSE(volume.ProcessFromChunkBuffer(reader)) << "a kind that does not exist has no size";
    // 8 is the size of kind 0, which a new volume has, so the refused read has not stored the bad
    // kind.
    EXPECT_EQ(volume.GetChunkBufferSize(), 8u) << "and changes nothing";
}

}  // namespace Tavik_PFX_Motion_test_scope
}  // namespace
