// Distance fog volumes: the 52-byte record on both halves, each volume's report at the camera (the
// blend between the radii, one 0.0 on leaving), the strongest report winning (ties to the first
// updated), the blend with the level's base fog applied only on a change, and a level loaded again
// applying its fog again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Fog.h"
#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"
#include "game/entities/KX_ServerEntity_DistanceFogVolume.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tests/game/entities/StaticObjectTestSupport.h"
#include "tools/lib/PeripheryPropWriter.h"

namespace {
namespace KX_DistanceFogVolume_test_scope {

using static_object_test::Bytes;
using tools::FogVolumeRecord;
using tools::PeripheryPropWriter;
using Volume = KX_ClientEntity_DistanceFogVolume;

// The overlap test tells the winning volume by these GUIDs.
constexpr uint32_t kFirst = 8100;
constexpr uint32_t kSecond = 8101;

// The level's base fog and a volume's red fog, far enough apart that every blend shows.
constexpr float kBaseColour[3] = {0.2f, 0.4f, 0.6f};
constexpr float kBaseNear = 10.0f;
constexpr float kBaseFar = 100.0f;
constexpr float kBaseValue = 0.5f;
constexpr float kBaseSkybox = 0.0f;

// Each fog value differs from its base counterpart, so a field left out of the blend shows. Tests
// vary just the radii and the centre.
FogVolumeRecord Red(float inner, float outer, std::array<float, 3> centre = {0.0f, 0.0f, 0.0f}) {
    return {.centre = centre, .innerRadius = inner, .outerRadius = outer, .colour = {1.0f, 0.0f, 0.0f},
            .nearPlane = 2.0f, .farPlane = 20.0f, .valueAtFar = 1.0f, .skyboxFactor = 1.0f};
}

// Swaps in its own camera and a known base fog, then steps frames by hand through Frame. The
// volumes share class-wide state, such as the strongest report and the last one applied, so it is
// reset on both sides of a test.
class FogVolumes : public static_object_test::StaticObjectWorld {
protected:
    void SetUp() override {
        StaticObjectWorld::SetUp();
        game_object_test::UseTheGamesFactories();
        // The replacement camera is a member and dies with the fixture, so TearDown has to put the
        // old pointer back.
        m_pxSavedCamera = Tavik_Camera::s_pxCurrentCamera;
        Tavik_Camera::s_pxCurrentCamera = &m_xCamera;
        // Comes before SetBaseFog because a reset can write an earlier base fog back, as the
        // reload test shows.
        Volume::ResetLevel();
        SetBaseFog();
        // Frame raises the number before the volumes report, so the first frame of a test is 101.
        Tavik_Timers::s_uFrameNumber = 100;
    }
    void TearDown() override {
        Volume::ResetLevel();
        Tavik_Camera::s_pxCurrentCamera = m_pxSavedCamera;
        StaticObjectWorld::TearDown();
    }

    static void SetBaseFog() {
        Tavik_Fog::SetFogColour(kBaseColour[0], kBaseColour[1], kBaseColour[2]);
        Tavik_Fog::SetFogNearPlane(kBaseNear);
        Tavik_Fog::SetFogFarPlane(kBaseFar);
        Tavik_Fog::SetFogValueAtFarPlane(kBaseValue);
        Tavik_Fog::SetSkyboxFogBlendFactor(kBaseSkybox);
    }

    // A client volume made from its level record, as the client factory makes it.
    static Volume* Make(uint32_t guid, const FogVolumeRecord& record) {
        trigger_test::LevelData data(PeripheryPropWriter::FogVolume(record));
        // Null when the record is too short.
        return Volume::CreateFromChunkBuffer(guid, data.Stream());
    }

    // One frame with the camera at a distance along x: each volume's report in the order given, then the
    // apply. Whether the frame changed the fog.
    bool Frame(float cameraX, const std::vector<Volume*>& volumes) {
        m_xCamera.m_xPosition = {cameraX, 0.0f, 0.0f};
        // Each call counts as a new frame, so its reports are not taken together with those of the
        // frame before. The volumes must all report before the apply picks a winner, and their
        // order here decides ties.
        ++Tavik_Timers::s_uFrameNumber;
        for (Volume* volume : volumes) {
            volume->Update();
        }
        // A marker value in the fog shows whether the apply wrote it.
        Tavik_Fog::s_fFogNearPlane = -1.0f;
        Volume::ApplyFogSettings();
        // No blend can give -1.0, as the near plane stays between the volume's 2.0 and the base's
        // 10.0.
        const bool changed = Tavik_Fog::s_fFogNearPlane != -1.0f;
        // Nothing was applied, so the marker is replaced by the last real value; otherwise a later
        // ExpectBlend would read -1.0.
        if (!changed) {
            Tavik_Fog::s_fFogNearPlane = m_fLastNear;
        }
        m_fLastNear = Tavik_Fog::s_fFogNearPlane;
        return changed;
    }

    // The fog a blend of the red volume gives.
    static void ExpectBlend(float t) {
        // At t = 0.5 red is 0.5 + 0.1 = 0.6, the near plane 1 + 5 = 6 and the far plane 10 + 50 =
        // 60. Green and blue have a single term because the volume's own are 0. The planes get
        // wider tolerances for their larger values.
        EXPECT_NEAR(Tavik_Fog::s_xFogColour.r, t * 1.0f + (1.0f - t) * kBaseColour[0], 1e-5f);
        EXPECT_NEAR(Tavik_Fog::s_xFogColour.g, (1.0f - t) * kBaseColour[1], 1e-5f);
        EXPECT_NEAR(Tavik_Fog::s_xFogColour.b, (1.0f - t) * kBaseColour[2], 1e-5f);
        EXPECT_NEAR(Tavik_Fog::s_fFogNearPlane, t * 2.0f + (1.0f - t) * kBaseNear, 1e-4f);
        EXPECT_NEAR(Tavik_Fog::s_fFogFarPlane, t * 20.0f + (1.0f - t) * kBaseFar, 1e-3f);
        EXPECT_NEAR(Tavik_Fog::s_fFogValueAtFarPlane, t * 1.0f + (1.0f - t) * kBaseValue, 1e-5f);
        EXPECT_NEAR(Tavik_Fog::s_fSkyboxFogBlendFactor, t * 1.0f + (1.0f - t) * kBaseSkybox, 1e-5f);
    }

    Tavik_CameraData m_xCamera;
    Tavik_CameraData* m_pxSavedCamera = nullptr;
    // Starts at the base value, so a first frame that applies nothing restores 10.0.
    float m_fLastNear = kBaseNear;
};

// ---- Records ---------------------------------------------------------------------------------------------

TEST_F(FogVolumes, BothHalvesReadTheFiftyTwoByteRecordAndTheServerSavesItBack) {
    const Bytes record = PeripheryPropWriter::FogVolume(Red(10.0f, 20.0f, {1.0f, 2.0f, 3.0f}));
    ASSERT_EQ(record.size(), PeripheryPropWriter::kFogVolumeBytes);
    auto* const server = Load<KX_ServerEntity_DistanceFogVolume>(kFirst, PeripheryPropWriter::kFogVolumeType, record);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetData().m_xCentre, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(server->GetData().m_fSkyboxFogBlendFactor, 1.0f);
    // The same 52 bytes must come back, which covers the fields not checked one by one.
    EXPECT_EQ(Save(*server), record);

    Volume* const client = Make(kSecond, Red(10.0f, 20.0f, {1.0f, 2.0f, 3.0f}));
    ASSERT_NE(client, nullptr);
    EXPECT_FLOAT_EQ(client->GetData().m_fOuterRadius, 20.0f);
    EXPECT_EQ(Volume::s_xList.FindObject(kSecond), client);
    EXPECT_TRUE(Tavik_Entity_Client::s_xUpdateableList.Contains(client));
}

TEST_F(FogVolumes, AShortRecordMakesNeitherHalf) {
    Bytes record = PeripheryPropWriter::FogVolume(Red(10.0f, 20.0f));
    // One byte short, 51 in place of 52.
    record.pop_back();
    EXPECT_EQ(Load<KX_ServerEntity_DistanceFogVolume>(kFirst, PeripheryPropWriter::kFogVolumeType, record), nullptr);
    trigger_test::LevelData data(record);
    EXPECT_EQ(Volume::CreateFromChunkBuffer(kSecond, data.Stream()), nullptr);
    // The failed read must leave the stream in error, and the check after it shows that no
    // half-made volume stays in the list.
    EXPECT_TRUE(data.IsInError());
    EXPECT_EQ(Volume::s_xList.FindObject(kSecond), nullptr);
}

// ---- Reports and the apply -------------------------------------------------------------------------------

TEST_F(FogVolumes, TheBlendFollowsTheCameraBetweenTheRadiiAndLeavingRestoresTheBaseFogOnce) {
    Volume* const volume = Make(kFirst, Red(10.0f, 20.0f));
    ASSERT_NE(volume, nullptr);
    EXPECT_FALSE(Frame(25.0f, {volume})) << "outside and never inside: no report";

    // (20 - 15) / (20 - 10) = 0.5.
    EXPECT_TRUE(Frame(15.0f, {volume}));
    EXPECT_FLOAT_EQ(Volume::s_fHighestLerp, 0.5f);
    ExpectBlend(0.5f);
    EXPECT_FALSE(Frame(15.0f, {volume})) << "the same blend is not applied again";

    // Inside the inner radius the blend is held at 1.0.
    EXPECT_TRUE(Frame(5.0f, {volume}));
    ExpectBlend(1.0f);

    // Without this last report the full red fog of the frame before would stay on.
    EXPECT_TRUE(Frame(25.0f, {volume})) << "one 0.0 on leaving";
    EXPECT_FALSE(volume->IsInside());
    // Exact comparisons on purpose: at a blend of 0.0 the volume's terms vanish and no rounding
    // may remain.
    EXPECT_EQ(Tavik_Fog::s_xFogColour.r, kBaseColour[0]) << "exactly the base fog";
    EXPECT_EQ(Tavik_Fog::s_xFogColour.g, kBaseColour[1]);
    EXPECT_EQ(Tavik_Fog::s_xFogColour.b, kBaseColour[2]);
    EXPECT_EQ(Tavik_Fog::s_fFogNearPlane, kBaseNear);
    EXPECT_EQ(Tavik_Fog::s_fFogFarPlane, kBaseFar);
    EXPECT_EQ(Tavik_Fog::s_fFogValueAtFarPlane, kBaseValue);
    EXPECT_EQ(Tavik_Fog::s_fSkyboxFogBlendFactor, kBaseSkybox);
    // Frame returning false could also mean that 0.0 was reported again and found unchanged. The
    // unmoved stamp shows that no report was made.
    const uint32_t stamp = Volume::s_uFogFrameStamp;
    EXPECT_FALSE(Frame(25.0f, {volume}));
    EXPECT_EQ(Volume::s_uFogFrameStamp, stamp) << "no report once outside";
}

TEST_F(FogVolumes, EqualRadiiApplyFullyInsideAndNotAtAllOutside) {
    // The ramp has no width here, so dividing by outer minus inner would divide by zero. A
    // distance of 7.9 gives 1.0, and 8.0 already counts as outside; that frame still changes the
    // fog, as the volume was just left.
    Volume* const volume = Make(kFirst, Red(8.0f, 8.0f));
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(Frame(7.9f, {volume}));
    ExpectBlend(1.0f);
    EXPECT_TRUE(Frame(8.0f, {volume}));
    ExpectBlend(0.0f);
}

// With radii 0 and 10 the blend is (10 - distance) / 10, so a centre 3 away gives 0.7 and one 7
// away gives 0.3.
struct OverlapRow {
    const char* name;
    float firstCentreX;   // the camera stands at the origin; radii 0 and 10
    float secondCentreX;
    uint32_t winner;
    float blend;
};

class Overlaps : public FogVolumes, public testing::WithParamInterface<OverlapRow> {};

TEST_P(Overlaps, TheStrongestReportWinsAndTiesGoToTheFirstUpdated) {
    const OverlapRow& row = GetParam();
    Volume* const first = Make(kFirst, Red(0.0f, 10.0f, {row.firstCentreX, 0.0f, 0.0f}));
    Volume* const second = Make(kSecond, Red(0.0f, 10.0f, {row.secondCentreX, 0.0f, 0.0f}));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both volumes report within one frame, the first one first.
    EXPECT_TRUE(Frame(0.0f, {first, second}));
    EXPECT_EQ(Volume::s_uLastGuidWithHighestLerp, row.winner);
    EXPECT_NEAR(Volume::s_fLastHighestLerp, row.blend, 1e-5f);
    ExpectBlend(row.blend);
}

// A stronger later report replaces the earlier one, and a weaker one does not. With centres at 4
// and -4 both report 0.6 and the first stays, so replacing takes a strictly higher value.
INSTANTIATE_TEST_SUITE_P(FogVolumes, Overlaps,
                         testing::Values(OverlapRow{"SecondStronger", 7.0f, 3.0f, kSecond, 0.7f},
                                         OverlapRow{"FirstStronger", 3.0f, 7.0f, kFirst, 0.7f},
                                         OverlapRow{"TieToTheFirstUpdated", 4.0f, -4.0f, kFirst, 0.6f}),
                         [](const testing::TestParamInfo<OverlapRow>& info) { return std::string(info.param.name); });

TEST_F(FogVolumes, ALevelLoadedAgainAppliesItsFogAgain) {
    Volume* volume = Make(kFirst, Red(10.0f, 20.0f));
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(Frame(5.0f, {volume}));
    ExpectBlend(1.0f);

    // The level goes while the camera stands in the fog, and comes back with the same volume.
    Tavik_Entity_System::DestroyAllEntities();
    // Follows the destruction of the volumes and puts the base fog back, although no volume was
    // left to report its 0.0.
    Volume::ResetLevel();
    ExpectBlend(0.0f);
    // A new level counts frames from the start, so the next frame is 1, below the stamps of the
    // first visit.
    Tavik_Timers::s_uFrameNumber = 0;
    volume = Make(kFirst, Red(10.0f, 20.0f));
    ASSERT_NE(volume, nullptr);
    // Had the red fog still been on, its 1.0 would have been taken as the base in place of 0.2.
    EXPECT_EQ(Volume::s_xInitialFogSettings.m_afColour[0], kBaseColour[0]) << "the base is the level's own fog";
    // The GUID and the blend of 1.0 match the last frame before the reload. The fog must change
    // all the same, so the reset has to forget what was last applied.
    EXPECT_TRUE(Frame(5.0f, {volume}));
    ExpectBlend(1.0f);
}

}  // namespace KX_DistanceFogVolume_test_scope
}  // namespace
