// Nodes, oriented nodes, lift nodes, splines and lift splines: their records in each version, the
// counts checked before anything is sized by them, and the position along a spline.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/entities/Tavik_ServerEntity_Node.h"
#include "engine/entities/Tavik_ServerNode_LiftNode.h"
#include "engine/entities/Tavik_ServerNode_LiftSpline.h"
#include "engine/entities/Tavik_ServerNode_OrientedNode.h"
#include "engine/entities/Tavik_ServerNode_Spline.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tools/lib/MediaEntityWriter.h"

namespace {
namespace Tavik_Nodes_test_scope {

using tools::MediaEntityWriter;
using tools::NodePart;
using tools::SplinePart;
using Bytes = std::vector<uint8_t>;

// Load gives this guid to each record, and the tests use it to find the entity again and to send
// it messages. Only one loaded entity can hold it at a time, so a test that loads twice sweeps the
// level in between.
constexpr uint32_t kNodeGuid = 7300;

// The record tests load through trigger_test::LoadEntity and then look the result up by guid, so
// the pointers they hold belong to the entity system and die with its next sweep.
class Nodes : public trigger_test::TriggerWorld {
protected:
    // Null has two causes: the loader refused the record, or the entity made for this type is not
    // a Kind. Tests of good records therefore assert on the pointer before they use it.
    template <class Kind>
    static Kind* Load(uint16_t type, const Bytes& record) {
        if (!trigger_test::LoadEntity(kNodeGuid, type, record)) {
            return nullptr;
        }
        return dynamic_cast<Kind*>(Tavik_Entity_Server::s_xList.FindObject(kNodeGuid));
    }
    // What the node writes as its save record.
    template <class Kind>
    static Bytes Saved(const Kind& node) {
        // 4096 bytes is only an upper bound for the records written here. The buffer is cut to the
        // stream's position afterwards, so that comparing it with a writer's record checks the
        // length as well as the contents.
        std::vector<uint8_t> buffer(4096);
        Tavik_Chunk_Memory_Stream stream(buffer.data(), static_cast<uint32_t>(buffer.size()), false, false);
        EXPECT_TRUE(node.WriteToChunkStream(stream));
        buffer.resize(stream.GetPosition());
        return buffer;
    }
};

TEST_F(Nodes, ANodeReadsItsWordPositionAndLinks) {
    auto* const node = Load<Tavik_ServerEntity_Node>(
        53, MediaEntityWriter::Node({.events = {{1, 2}}, .position = {1.0f, 2.0f, 3.0f}, .links = {7301, 7302}}));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetLinkCount(), 2u);
    EXPECT_EQ(node->GetLinks()[1], 7302u);
    EXPECT_EQ(node->GetPosition().z, 3.0f);
    EXPECT_TRUE(node->IsAvailable());
    EXPECT_EQ(Tavik_ServerEntity_Node::s_xNodeList.FindObject(kNodeGuid), node);
    // Being in the node list does not put a node in the list of entities to update.
    EXPECT_FALSE(Tavik_Entity_Server::s_xUpdateableList.Contains(node));
    node->SetTaken(true);
    EXPECT_FALSE(node->IsAvailable());
    // The taken mark is cleared before message 4 goes out, so the node being unavailable
    // afterwards is the message's doing alone.
    node->SetTaken(false);
    trigger_test::SendTo(kNodeGuid, 4);
    EXPECT_FALSE(node->IsAvailable());
    trigger_test::SendTo(kNodeGuid, 3);
    EXPECT_TRUE(node->IsAvailable());
}

// A version the node does not read is no failure: the entity is still made, with its default word,
// a zero position and no links.
TEST_F(Nodes, ANodeRecordOfALaterVersionKeepsTheDefaults) {
    auto* const node = Load<Tavik_ServerEntity_Node>(53, MediaEntityWriter::Node({.version = 2}));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetNodeWord(), 0x80040000u);
    EXPECT_EQ(node->GetPosition().x, 0.0f);
    EXPECT_EQ(node->GetLinkCount(), 0u);
}

TEST_F(Nodes, LinkCountsPastTheRecordAreRefused) {
    // The record holds two links but claims 255. It must be refused as a whole rather than loaded
    // with the two that are there.
    EXPECT_EQ(Load<Tavik_ServerEntity_Node>(53, MediaEntityWriter::Node({.links = {1, 2}, .linkCountField = 255})),
              nullptr);
}

TEST_F(Nodes, AnOrientedNodeOfVersionOneReadsNoOrientation) {
    // The writer is handed an orientation with y and x set, but the last argument makes the record
    // version 1, so the node must keep x at 0 instead of taking 0.5. The position is still read.
    Bytes record = MediaEntityWriter::OrientedNode({.position = {4.0f, 0.0f, 0.0f}}, {0.5f, 0.25f, 0.0f}, 1);
    auto* const node = Load<Tavik_ServerNode_OrientedNode>(54, record);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPosition().x, 4.0f);
    EXPECT_EQ(node->GetOrientation().x, 0.0f);
}

TEST_F(Nodes, AnOrientedNodeRecordIsWrittenBackAsRead) {
    const Bytes record = MediaEntityWriter::OrientedNode({.position = {4.0f, 0.0f, 0.0f}, .links = {9}}, {0.5f, 0.25f, 0.0f});
    auto* const node = Load<Tavik_ServerNode_OrientedNode>(54, record);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetOrientation().y, 0.25f);
    // Compares the whole record byte for byte, so a field that is read but not saved, or saved in
    // another order, shows here even if no getter covers it.
    EXPECT_EQ(Saved(*node), record);
}

TEST_F(Nodes, Message72DrivesTheLiftNodeFlagWhenWhole) {
    auto* const node = Load<Tavik_ServerNode_LiftNode>(63, MediaEntityWriter::LiftNode({}, {}, 0));
    ASSERT_NE(node, nullptr);
    const auto send = [&](uint32_t word, uint32_t size) {
        // The word travels with its highest byte first: 0x80000000 becomes 80 00 00 00, whatever
        // the byte order of the machine running the test.
        uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                            static_cast<uint8_t>(word)};
        Tavik_Message message;
        message.m_usID = 72;
        message.m_pData = size > 0 ? bytes : nullptr;
        message.m_uSize = size;
        // The node answers true even when the data is short or absent. It has handled the message
        // and merely leaves its flag alone, while a null message is answered with false.
        EXPECT_TRUE(node->HandleMessage(&message));
    };
    send(0x80000000u, 4);
    EXPECT_EQ(node->GetLiftNodeFlags(), 0x80000000u);
    // Bit 30 is the one that clears the flag in the last step, so a flag that is still set here
    // shows that three bytes were not acted on.
    send(0x40000000u, 3);
    EXPECT_EQ(node->GetLiftNodeFlags(), 0x80000000u) << "short";
    send(0, 0);
    EXPECT_EQ(node->GetLiftNodeFlags(), 0x80000000u) << "no data";
    // Both bits are set, 31 to raise the flag and 30 to clear it. The flag is up beforehand, so
    // ending at 0 proves that clearing takes precedence.
    send(0xC0000000u, 4);
    EXPECT_EQ(node->GetLiftNodeFlags(), 0u) << "bit 30 wins";
    EXPECT_FALSE(node->HandleMessage(nullptr));
}

// ---- Splines --------------------------------------------------------------------------------------------

// A path along x through points 0, 10, 20, ... with the distances at the inner points, and a quarter
// turn about y more at each inner point.
SplinePart Path(int points, std::vector<float> distances = {}) {
    SplinePart spline;
    for (int index = 0; index < points; ++index) {
        spline.points.push_back({10.0f * static_cast<float>(index), 0.0f, 0.0f});
    }
    // Only inner points carry an orientation, so n points have n - 2 of them but n - 1 distances,
    // the last belonging to the end point. Path(4) gives two orientations and the distances 0, 10,
    // 20.
    for (int index = 1; index < points - 1; ++index) {
        // A quaternion holds half the angle, and 0.3926991 is pi / 8, so each inner point is
        // turned 45 degrees further than the one before. The first has no turn, which the
        // zero-length test relies on.
        const float half = 0.3926991f * static_cast<float>(index - 1);
        spline.orientations.push_back({0.0f, std::sin(half), 0.0f, std::cos(half)});
    }
    if (distances.empty()) {
        for (int index = 1; index < points; ++index) {
            distances.push_back(10.0f * static_cast<float>(index - 1));
        }
    }
    spline.distances = distances;
    return spline;
}

class Splines : public Nodes {
protected:
    static Tavik_ServerNode_Spline* LoadSpline(const SplinePart& spline) {
        return Load<Tavik_ServerNode_Spline>(59, MediaEntityWriter::Spline(spline));
    }
    static Tavik_Vector_3 At(const Tavik_ServerNode_Spline& spline, float proportion, Tavik_Quat* orientation = nullptr) {
        Tavik_Vector_3 position;
        spline.GetPositionFromProportion(proportion, position, orientation);
        return position;
    }
};

TEST_F(Splines, ProportionsAreClampedToTheInnerPoints) {
    auto* const spline = LoadSpline(Path(6));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(At(*spline, -0.5f).x, 10.0f) << "point 1";
    EXPECT_EQ(At(*spline, 2.0f).x, 40.0f) << "point n - 2";
    // The inner points 1 to 4 lie at distances 0 to 30. Half of that is 15, midway between point 2
    // at x = 20 and point 3 at x = 30.
    EXPECT_NEAR(At(*spline, 0.5f).x, 25.0f, 1e-4f);
}

TEST_F(Splines, FourPointsMakeOneSegmentBetweenTheInnerTwo) {
    SplinePart part = Path(4);
    part.points[0] = {0.0f, 0.0f, 30.0f};  // bends the curve, never reached
    auto* const spline = LoadSpline(part);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(At(*spline, 0.0f), Tavik_Vector_3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(At(*spline, 1.0f), Tavik_Vector_3(20.0f, 0.0f, 0.0f));
    const Tavik_Vector_3 middle = At(*spline, 0.5f);
    // p1 + 0.5 (0.5 (p2 - p0) + 0.25 (2 p0 - 5 p1 + 4 p2 - p3) + 0.125 (3 p1 - p0 - 3 p2 + p3)).
    EXPECT_NEAR(middle.x, 15.0f, 1e-4f);
    // Only p0 has a z, 30, so the formula gives 0.5 (-15 + 15 - 3.75) = -1.875. A straight blend
    // of the inner points would give 0.
    EXPECT_NEAR(middle.z, -1.875f, 1e-4f);
}

TEST_F(Splines, ADistanceReachedAtASegmentsEndIsThatEnd) {
    // Inner points 1, 2 and 3 get the distances 0, 10 and 10. Points 2 and 3 tie, so a search that
    // ran on past the first match would answer x = 30.
    auto* const spline = LoadSpline(Path(5, {0.0f, 10.0f, 10.0f, 20.0f}));
    ASSERT_NE(spline, nullptr);
    // The path ends at the last inner point's distance (10): the first segment reaching it ends there.
    EXPECT_NEAR(At(*spline, 1.0f).x, 20.0f, 1e-4f);
}

// Two successive equal distances: t = 0 in that segment.
TEST_F(Splines, AZeroLengthSegmentAnswersItsStart) {
    // Points 1 and 2 both lie at distance 0, so working out t by dividing by the segment's length
    // would divide by zero.
    auto* const spline = LoadSpline(Path(5, {0.0f, 0.0f, 10.0f, 20.0f}));
    ASSERT_NE(spline, nullptr);
    // Starts with values that the expected answer does not have in y, so an orientation left
    // unwritten fails the check.
    Tavik_Quat orientation(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(At(*spline, 0.0f, &orientation), Tavik_Vector_3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(orientation.y, 0.0f);
    EXPECT_EQ(orientation.w, 1.0f) << "the first inner point's own orientation";
}

TEST_F(Splines, OppositeQuaternionsInterpolateAsTheSameTurn) {
    SplinePart part = Path(4);
    // A quaternion and its negative are the same turn. Blended halfway without flipping one sign,
    // w would be 0.5 - 0.5 = 0 and no turn would be left. The check takes the absolute value
    // because either sign is right.
    part.orientations = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, -1.0f}};
    auto* const spline = LoadSpline(part);
    ASSERT_NE(spline, nullptr);
    Tavik_Quat orientation;
    At(*spline, 0.5f, &orientation);
    EXPECT_NEAR(std::fabs(orientation.w), 1.0f, 1e-5f);
    part.orientations = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.7071068f, 0.0f, 0.7071068f}};
    // The second spline uses the same guid, so the first has to go. From here its pointer is dead,
    // and a new SetRecorder is made after the sweep.
    Tavik_Entity_System::DestroyAllEntities();
    new trigger_test::SetRecorder();
    auto* const turning = LoadSpline(part);
    ASSERT_NE(turning, nullptr);
    At(*turning, 0.5f, &orientation);
    // The second orientation is 90 degrees about y, so halfway is 45 degrees: sin 22.5 = 0.3826834
    // and cos 22.5 = 0.9238795.
    EXPECT_NEAR(orientation.y, 0.3826834f, 1e-5f) << "half of a quarter turn";
    EXPECT_NEAR(orientation.w, 0.9238795f, 1e-5f);
}

TEST_F(Splines, ShortPathsAnswerTheirFirstPoint) {
    // Two points have no inner point and three have one, so there is no segment to follow. The
    // answer is point 0 at x = 0, not the inner point at x = 10.
    for (const int points : {2, 3}) {
        auto* const spline = LoadSpline(Path(points));
        ASSERT_NE(spline, nullptr) << points;
        EXPECT_EQ(At(*spline, 0.7f), Tavik_Vector_3(0.0f, 0.0f, 0.0f)) << points;
        Tavik_Entity_System::DestroyAllEntities();
        new trigger_test::SetRecorder();
    }
}

struct BadSplineRow {
    const char* label;
    // The points really built and the count claimed in the record are set apart so that they can
    // disagree: PastTheRecord builds 4 and claims 5.
    int points;
    int64_t countField;
};

void PrintTo(const BadSplineRow& row, std::ostream* out) { *out << row.label; }

class BadSplines : public Splines, public testing::WithParamInterface<BadSplineRow> {};

TEST_P(BadSplines, AreRefused) {
    SplinePart part = Path(GetParam().points);
    part.pointCountField = GetParam().countField;
    EXPECT_EQ(LoadSpline(part), nullptr);
}

// One point is refused although its count is honest, while two points load, so two is the least a
// path may have.
INSTANTIATE_TEST_SUITE_P(Counts, BadSplines,
                         testing::Values(BadSplineRow{"OnePoint", 1, -1}, BadSplineRow{"Negative", 4, -5},
                                         BadSplineRow{"PastTheRecord", 4, 5}, BadSplineRow{"Huge", 4, 0x7FFFFFFF}),
                         [](const testing::TestParamInfo<BadSplineRow>& info) { return std::string(info.param.label); });

TEST_F(Splines, MessagesSixtySixAndSixtySevenDriveTheFlag) {
    auto* const spline = LoadSpline(Path(4));
    ASSERT_NE(spline, nullptr);
    trigger_test::SendTo(kNodeGuid, 67);
    EXPECT_EQ(spline->GetSplineFlags(), 0x80000000u);
    trigger_test::SendTo(kNodeGuid, 66);
    EXPECT_EQ(spline->GetSplineFlags(), 0u);
}

// ---- Lift splines ---------------------------------------------------------------------------------------

TEST_F(Splines, AConstantSpeedCurveIsSavedAsOneSampleAndReadBackSo) {
    auto* const lift = Load<Tavik_ServerNode_LiftSpline>(64, MediaEntityWriter::LiftSpline(Path(4), {.pairs = {{1.0f, 2.0f}}}));
    ASSERT_NE(lift, nullptr);
    ASSERT_EQ(lift->GetSpeedCurve().GetSampleCount(), 1u);
    EXPECT_EQ(lift->GetSpeedCurve().GetSample(0), 1.75f);
    EXPECT_EQ(lift->GetPairCount(), 1u);
    EXPECT_EQ(Tavik_ServerNode_LiftSpline::s_xLiftSplineList.FindObject(kNodeGuid), lift);
    const Bytes saved = Saved(*lift);
    // The curve is held as a single sample and saved in the same form, so the save equals the
    // record it was loaded from.
    EXPECT_EQ(saved, MediaEntityWriter::LiftSpline(Path(4), {.pairs = {{1.0f, 2.0f}}}));
}

TEST_F(Splines, ANewLiftSplineSavesItsDefaultCurveAsOneSample) {
    // Made as the factory makes nodes: on the heap, swept with the level.
    Tavik_ServerNode_LiftSpline& lift = *new Tavik_ServerNode_LiftSpline(kNodeGuid + 1);
    ASSERT_EQ(lift.GetSpeedCurve().GetSampleCount(), 16u);
    EXPECT_EQ(lift.GetSpeedCurve().GetSample(15), 1.75f);
    const Bytes saved = Saved(lift);
    // Highest byte first, 0x2712 is 10002 and 0x3FE00000 is the float 1.75. The sixteen equal
    // samples must have shrunk to one.
    const Bytes curve = {0, 0, 0x27, 0x12, 0, 0, 0, 1, 0, 0, 0, 1, 0x3F, 0xE0, 0, 0};
    EXPECT_NE(std::search(saved.begin(), saved.end(), curve.begin(), curve.end()), saved.end())
        << "10002, 1, one sample of 1.75";
}

struct CurveRow {
    const char* label;
    std::vector<uint32_t> words;
    // Compared only when the row loads; refused rows leave it at 0.
    uint32_t samples;
    bool loads;
};

void PrintTo(const CurveRow& row, std::ostream* out) { *out << row.label; }

class SpeedCurves : public Splines, public testing::WithParamInterface<CurveRow> {};

TEST_P(SpeedCurves, AreReadInEachForm) {
    const CurveRow& row = GetParam();
    auto* const lift = Load<Tavik_ServerNode_LiftSpline>(64, MediaEntityWriter::LiftSpline(Path(4), {.speedCurve = row.words}));
    ASSERT_EQ(lift != nullptr, row.loads);
    if (lift != nullptr) {
        ASSERT_EQ(lift->GetSpeedCurve().GetSampleCount(), row.samples);
        // Each loading row ends in 0x40000000, the float 2.0. Finding it as the last sample shows
        // that the words before it were counted rightly.
        EXPECT_EQ(lift->GetSpeedCurve().GetSample(row.samples - 1), 2.0f);
    }
}

// A first word such as 1 is itself the point count, while 10000, 10001, 10002 and 10005 pick a
// form. 9999 therefore counts as points and is refused, as is a claim of 0x10000000 samples with
// one present.
INSTANTIATE_TEST_SUITE_P(
    Forms, SpeedCurves,
    testing::Values(CurveRow{"PointCount", {1, 0, 0, 2, 0, 0x40000000u}, 2, true},
                    CurveRow{"PointList", {10000, 1, 0, 0, 1, 0x40000000u}, 1, true},
                    CurveRow{"PointListWithLimits", {10001, 1, 0, 0, 0, 0, 0, 1, 0x40000000u}, 1, true},
                    CurveRow{"SamplesOnly", {10005, 1, 3, 0, 0, 0x40000000u}, 3, true},
                    CurveRow{"TooManyPoints", {9999, 1, 0x40000000u}, 0, false},
                    CurveRow{"TooManySamples", {10002, 1, 0x10000000u, 0x40000000u}, 0, false}),
    [](const testing::TestParamInfo<CurveRow>& info) { return std::string(info.param.label); });

TEST_F(Splines, PairCountsPastTheRecordAreRefused) {
    EXPECT_EQ(Load<Tavik_ServerNode_LiftSpline>(64, MediaEntityWriter::LiftSpline(Path(4), {.pairs = {{1.0f, 2.0f}},
                                                                                            .pairCountField = 3})),
              nullptr);
}

}  // namespace Tavik_Nodes_test_scope
}  // namespace
