/*
 * Checks how a track of timed points turns a time or a distance into a position, direction, speed
 * and orientation. A small fixture fills the track's arrays by hand and then runs the length
 * calculation once; the queries read what that calculation left behind, so rewritten times need
 * another calculation first. Expected values come from shapes simple enough to work out by hand,
 * from a plain linear search, or from a second route through the same track.
 */
#include "engine/cutscene/Tavik_Cutscene_Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {
namespace Tavik_Cutscene_Track_test_scope {

constexpr float kPi = 3.14159265358979f;

// A track through the given points at the given times, its flags set before the lengths are computed.
struct TrackFixture {
    // SetPoints comes first because the times and point flags are written through the track's own
    // pointers afterwards. Nothing here compares the vector sizes, so times, pauses and pointFlags
    // must not be longer than points.
    TrackFixture(const std::vector<Tavik_Vector_3>& points, const std::vector<float>& times, uint32_t flags = 0,
                 const std::vector<float>& pauses = {}, const std::vector<uint32_t>& pointFlags = {}) {
        EXPECT_TRUE(track.SetPoints(static_cast<uint32_t>(points.size()), points.data()));
        for (size_t index = 0; index < times.size(); ++index) {
            track.m_pfTimes[index] = times[index];
        }
        if (!pauses.empty()) {
            EXPECT_TRUE(track.AllocatePauses());
            for (size_t index = 0; index < pauses.size(); ++index) {
                track.m_pfPauses[index] = pauses[index];
            }
        }
        for (size_t index = 0; index < pointFlags.size(); ++index) {
            track.m_puPointFlags[index] = pointFlags[index];
        }
        track.m_uTrackFlags = flags;
        // Has to run last: the control points of a closed path and the point speeds depend on the
        // flags and times written above, and the tests read them straight after construction.
        track.CalculateLengths();
    }
    Tavik_Vector_3 At(float time, const Tavik_Cutscene_Track* next = nullptr) const {
        Tavik_Vector_3 position;
        track.GetPositionFromTime(time, &position, next);
        return position;
    }
    Tavik_Cutscene_Track track;
};

// Compares one component at a time, so a failure names the axis that differs. gtest reports it at
// a line in this helper, not at the caller's.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(CutsceneTrack, TwoPointsMakeMirroredControlPointsAndAStraightCurve) {
    TrackFixture fixture({{0, 0, 0}, {10, 0, 0}}, {0.0f, 1.0f});
    const Tavik_Cutscene_Track& track = fixture.track;
    EXPECT_EQ(track.GetNumberOfPoints(), 2);
    EXPECT_EQ(track.m_iStoredPointCount, 4);
    // Two points are stored as four, so point i sits at m_pxPoints[i + 1]. The extra ones mirror
    // the neighbour through the end point: 2 * 0 - 10 = -10 in front and 2 * 10 - 0 = 20 behind.
    // Even spacing keeps the curve straight.
    ExpectNear(track.m_pxPoints[0], {-10, 0, 0});
    ExpectNear(track.m_pxPoints[3], {20, 0, 0});
    EXPECT_NEAR(track.GetTotalLength(), 10.0f, 1e-3f);
    ExpectNear(fixture.At(0.5f), {5, 0, 0});
    // Before the start: the first point; past the end: the last.
    ExpectNear(fixture.At(-3.0f), {0, 0, 0});
    ExpectNear(fixture.At(7.0f), {10, 0, 0});
    EXPECT_NEAR(track.GetSpeedFromTime(0.5f), 10.0f, 1e-3f);
    EXPECT_NEAR(track.GetDistanceFromTime(0.25f), 2.5f, 1e-3f);
}

TEST(CutsceneTrack, ALoopingTrackWrapsTimesPastItsEnd) {
    TrackFixture fixture({{0, 0, 0}, {10, 0, 0}}, {0.0f, 2.0f}, Tavik_Cutscene_Track::kFlagLoop);
    // The track lasts 2 seconds, so 5 loses two whole rounds and leaves 1, which is halfway
    // between the points, at x = 5.
    EXPECT_FLOAT_EQ(fixture.track.ConvertTimeToBeInRange(5.0f), 1.0f);
    ExpectNear(fixture.At(5.0f), {5, 0, 0});
}

TEST(CutsceneTrack, APauseHoldsThePointAndStopsTheSpeed) {
    // The 2 second pause at the first point is taken out of the section's 4 seconds, not added to
    // them. The track stands still from 0 to 2 and crosses the section from 2 to 4, so at 3 the
    // lerp is (3 - 2) / (4 - 2) = 0.5.
    TrackFixture fixture({{0, 0, 0}, {10, 0, 0}}, {0.0f, 4.0f}, 0, {2.0f, 0.0f});
    for (float time : {0.0f, 1.0f, 2.0f}) {
        ExpectNear(fixture.At(time), {0, 0, 0});
    }
    EXPECT_EQ(fixture.track.GetSpeedFromTime(1.5f), 0.0f);
    float lerp = 0.0f;
    int32_t section = -1;
    fixture.track.GetLerpAndSectionFromTime(3.0f, lerp, section, 0);
    EXPECT_EQ(section, 0);
    EXPECT_FLOAT_EQ(lerp, 0.5f);
    EXPECT_FLOAT_EQ(fixture.track.GetEndTime(), 4.0f);
}

TEST(CutsceneTrack, AnExactPointTimeEndsItsSection) {
    TrackFixture fixture({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {0.0f, 1.0f, 2.0f});
    float lerp = 0.0f;
    int32_t section = -1;
    // Time 1 is both the end of section 0 and the start of section 1. The earlier section wins,
    // with a lerp of 1.
    fixture.track.GetLerpAndSectionFromTime(1.0f, lerp, section, 0);
    EXPECT_EQ(section, 0);
    EXPECT_FLOAT_EQ(lerp, 1.0f);
}

TEST(CutsceneTrack, TimesThatDoNotAscendStopAtTheLastSection) {
    // Comparisons with NaN are false and -5 lies before the query, so neither section ends at or
    // after 0.5. Which section answers is left open; it must merely be a valid index.
    TrackFixture fixture({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {0.0f, NAN, -5.0f});
    float lerp = 0.0f;
    int32_t section = -1;
    fixture.track.GetLerpAndSectionFromTime(0.5f, lerp, section, 0);
    EXPECT_GE(section, 0);
    EXPECT_LT(section, fixture.track.GetSectionCount());
}

// Once the times have been seen to ascend the sections are found by halving, otherwise by walking from
// the first; either way each time lands in the first section whose end time is at or after it, and times
// rewritten and recalculated are searched as they now stand.
TEST(CutsceneTrack, ATimeLandsInTheFirstSectionThatEndsAtOrAfterIt) {
    std::vector<Tavik_Vector_3> points;
    std::vector<float> times;
    // The times come out as 0, 0, 0, 0.75, 0.75, 0.75 and so on up to 9.75 at point 39, so many
    // sections last no time at all. At 0.75 the answer is section 2, the first whose end reaches
    // it, not 3 or 4.
    for (int index = 0; index < 40; ++index) {
        points.emplace_back(static_cast<float>(index), 0.0f, static_cast<float>(index % 3));
        // Ascending, in runs of three equal times.
        times.push_back(static_cast<float>(index / 3) * 0.75f);
    }
    // The expected answer, found by a plain walk that does not rely on ascending times. The time
    // is first held between the first and last entry, so -1 counts as 0 and lands in section 0.
    // Needs at least two entries.
    const auto firstEndingAtOrAfter = [](const std::vector<float>& ends, float time) {
        const float clamped = time < ends.front() ? ends.front() : (time > ends.back() ? ends.back() : time);
        for (size_t section = 0; section + 1 < ends.size(); ++section) {
            if (ends[section + 1] >= clamped) {
                return static_cast<int32_t>(section);
            }
        }
        return static_cast<int32_t>(ends.size()) - 2;
    };
    const auto expectSections = [&](const TrackFixture& fixture, const std::vector<float>& ends) {
        std::vector<float> queries = ends;
        for (float time = -1.0f; time < 15.0f; time += 0.37f) {
            queries.push_back(time);
        }
        for (float time : queries) {
            float lerp = 0.0f;
            int32_t section = -1;
            fixture.track.GetLerpAndSectionFromTime(time, lerp, section, 0);
            EXPECT_EQ(section, firstEndingAtOrAfter(ends, time)) << time;
        }
    };
    TrackFixture ascending(points, times);
    expectSections(ascending, times);

    // Rewritten so that they no longer ascend: the walk from the first section answers.
    std::vector<float> shuffled = times;
    // Puts 7.5 at point 10 and 2.25 at point 30. A query of 3 now lands in section 9, whose end
    // jumps to 7.5, where the ascending times gave section 11. Halving relies on the order and
    // could miss this.
    std::swap(shuffled[10], shuffled[30]);
    for (size_t index = 0; index < shuffled.size(); ++index) {
        ascending.track.m_pfTimes[index] = shuffled[index];
    }
    ascending.track.CalculateLengths();
    expectSections(ascending, shuffled);

    // And back to ascending times, spread wider.
    for (size_t index = 0; index < times.size(); ++index) {
        times[index] *= 1.5f;
        ascending.track.m_pfTimes[index] = times[index];
    }
    ascending.track.CalculateLengths();
    expectSections(ascending, times);
}

// The orientation by time looks along the direction by distance at the time's distance, also where the
// probes either side of that distance reach past the neighbouring sections (sections shorter than them).
TEST(CutsceneTrack, TheOrientationByTimeLooksAlongTheDirectionAtItsDistance) {
    std::vector<Tavik_Vector_3> points;
    std::vector<float> times;
    for (int index = 0; index < 60; ++index) {
        // Steps of 0.02 radians on a circle of radius 1 make sections about 0.02 long, with a
        // slight climb so that there is a slope to remove later.
        const float angle = static_cast<float>(index) * 0.02f;
        points.emplace_back(std::cos(angle), static_cast<float>(index) * 0.001f, std::sin(angle));
        times.push_back(static_cast<float>(index));
    }
    TrackFixture fixture(points, times, Tavik_Cutscene_Track::kFlagArcLengths | Tavik_Cutscene_Track::kFlagPointSpeeds);
    for (float time = 0.0f; time <= 59.0f; time += 0.43f) {
        Tavik_Matrix_3x3 orientation;
        fixture.track.GetOrientationFromTime(time, &orientation, nullptr);
        Tavik_Vector_3 direction;
        fixture.track.GetDirectionFromDistance(fixture.track.GetDistanceFromTime(time), &direction);
        // The orientation ignores slope, so the direction must lose its y and return to unit
        // length before its x and z can match the forward axis.
        direction.y = 0.0f;
        direction.Normalise();
        const Tavik_Vector_3 forward = orientation.GetColumn(2);
        EXPECT_FLOAT_EQ(forward.x, direction.x) << time;
        EXPECT_FLOAT_EQ(forward.z, direction.z) << time;
    }
}

TEST(CutsceneTrack, AClosedPathTakesItsControlPointsFromTheOtherEnd) {
    // The last point repeats the first. The control point before the start is therefore the one
    // passed just before returning, (10, 0, 10), and the one after the end is the second point,
    // (10, 0, 0). Mirroring would have put (-10, 0, 0) in front.
    const std::vector<Tavik_Vector_3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 0}};
    TrackFixture fixture(square, {0, 1, 2, 3}, Tavik_Cutscene_Track::kFlagClosed);
    ExpectNear(fixture.track.m_pxPoints[0], square[2]);
    ExpectNear(fixture.track.m_pxPoints[5], square[1]);
}

TEST(CutsceneTrack, CurvesLeaveAndEnterAStraightSectionAlongIt) {
    // Curve, straight, curve: the straight middle runs from (10,0,0) to (20,0,0).
    TrackFixture fixture({{0, 0, 10}, {10, 0, 0}, {20, 0, 0}, {30, 0, 10}}, {0, 1, 2, 3}, 0, {}, {0, 1, 0, 0});
    ExpectNear(fixture.At(1.5f), {15, 0, 0});
    // Near the ends of the straight section the curves run along the x axis.
    Tavik_Vector_3 before;
    Tavik_Vector_3 end;
    // Samples the last thousandth of the first curve to get its direction on arrival. The line
    // between its two points has a slope of -1 in z over x, so a slope near 0 shows that the curve
    // bends to meet the straight section.
    fixture.track.GetPosition(0, 0.999f, &before);
    fixture.track.GetPosition(0, 1.0f, &end);
    const Tavik_Vector_3 direction = end - before;
    EXPECT_NEAR(direction.z / direction.x, 0.0f, 0.01f);
}

TEST(CutsceneTrack, ASinglePointIsEverywhere) {
    // One point makes no section, so distance and speed are 0 and the direction falls back to (0,
    // 0, 1).
    TrackFixture fixture({{1, 2, 3}}, {0.0f});
    ExpectNear(fixture.At(5.0f), {1, 2, 3});
    Tavik_Vector_3 direction;
    fixture.track.GetDirectionFromDistance(0.0f, &direction);
    ExpectNear(direction, {0, 0, 1});
    EXPECT_EQ(fixture.track.GetDistanceFromTime(1.0f), 0.0f);
    EXPECT_EQ(fixture.track.GetSpeedFromTime(1.0f), 0.0f);
}

TEST(CutsceneTrack, AnEmptyTrackAnswersWithoutReading) {
    Tavik_Cutscene_Track track;
    track.CalculateLengths();
    // Starts away from zero, so the check below proves that the call wrote the position.
    Tavik_Vector_3 position(5, 5, 5);
    track.GetPositionFromTime(1.0f, &position, nullptr);
    ExpectNear(position, {0, 0, 0});
    EXPECT_EQ(track.GetSpeedFromTime(1.0f), 0.0f);
    Tavik_Matrix_3x3 orientation;
    track.GetOrientationFromTime(1.0f, &orientation, nullptr);
}

TEST(CutsceneTrack, PointSpeedsMatchingTheAverageKeepTheTimeFraction) {
    // Ten units in 2 seconds average 5, and both point speeds come out as 5. With no change of
    // pace the lerp must stay time / 2, for example 0.15 at 0.3 seconds.
    TrackFixture fixture({{0, 0, 0}, {10, 0, 0}}, {0.0f, 2.0f}, Tavik_Cutscene_Track::kFlagPointSpeeds);
    ASSERT_NE(fixture.track.m_pfSpeeds, nullptr);
    EXPECT_NEAR(fixture.track.m_pfSpeeds[0], 5.0f, 1e-3f);
    EXPECT_NEAR(fixture.track.m_pfSpeeds[1], 5.0f, 1e-3f);
    for (float time : {0.3f, 1.0f, 1.7f}) {
        float lerp = 0.0f;
        int32_t section = 0;
        fixture.track.GetLerpAndSectionFromTime(time, lerp, section, 0);
        EXPECT_NEAR(lerp, time / 2.0f, 1e-4f) << time;
    }
}

TEST(CutsceneTrack, ArcLengthsEvenTheCurvedPace) {
    TrackFixture fixture({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {20, 0, 10}}, {0, 1, 2, 3},
                         Tavik_Cutscene_Track::kFlagArcLengths);
    ASSERT_NE(fixture.track.m_pfArcTable, nullptr);
    const float total = fixture.track.GetTotalLength();
    EXPECT_FLOAT_EQ(fixture.track.m_pfArcTable[60], total);
    // Halfway along the middle section by distance lies halfway between its two distances.
    const float middle = (fixture.track.m_pfDistances[1] + fixture.track.m_pfDistances[2]) * 0.5f;
    Tavik_Vector_3 byDistance;
    // The four points are symmetric about (10, 0, 5): half a turn around that point swaps the ends
    // of the path. The middle of the middle section by distance must therefore lie there.
    fixture.track.GetPositionFromDistance(middle, &byDistance);
    ExpectNear(byDistance, {10, 0, 5}, 0.05f);
}

TEST(CutsceneTrack, OrientationFollowsTheFlattenedDirection) {
    TrackFixture fixture({{0, 0, 0}, {10, -10, 0}}, {0.0f, 1.0f});
    Tavik_Matrix_3x3 orientation;
    fixture.track.GetOrientationFromTime(0.5f, &orientation, nullptr);
    const Tavik_Vector_3 forward = orientation.GetColumn(2);
    ExpectNear(forward, {1, 0, 0});
}

TEST(CutsceneTrack, PointOrientationsInterpolateTheShortWay) {
    TrackFixture fixture({{0, 0, 0}, {10, 0, 0}}, {0.0f, 1.0f}, Tavik_Cutscene_Track::kFlagPointOrientation);
    // A quarter turn about y, given with a negative w so that the short way needs the sign flip.
    const float half = std::sin(kPi / 4.0f);
    // Here -half is both -sin and -cos of 45 degrees, so this is the same rotation as (0, half, 0,
    // half). Blended from no rotation without the sign flip, halfway would be 135 degrees instead
    // of 45. Orientations are indexed by point, without the shift that m_pxPoints has.
    fixture.track.m_pxOrientations[1] = Tavik_Quat(0.0f, -half, 0.0f, -half);
    Tavik_Matrix_3x3 orientation;
    fixture.track.GetOrientationFromTime(0.5f, &orientation, nullptr);
    float pitch = 0.0f;
    float heading = 0.0f;
    float roll = 0.0f;
    Tavik_Cutscene_Track::GetEulerAngles(orientation, pitch, heading, roll);
    EXPECT_NEAR(std::fabs(heading), kPi / 4.0f, 1e-4f);
}

TEST(CutsceneTrack, EulerAnglesRoundTrip) {
    const Tavik_Matrix_3x3 matrix = Tavik_Cutscene_Track::MatrixFromEulerAngles(0.3f, -1.2f, 0.7f);
    float pitch = 0.0f;
    float heading = 0.0f;
    float roll = 0.0f;
    Tavik_Cutscene_Track::GetEulerAngles(matrix, pitch, heading, roll);
    EXPECT_NEAR(pitch, 0.3f, 1e-5f);
    EXPECT_NEAR(heading, -1.2f, 1e-5f);
    EXPECT_NEAR(roll, 0.7f, 1e-5f);
}

TEST(CutsceneTrack, TheEndBlendsIntoTheNextTrack) {
    // The first track ends at time 1 in x = 10 and the second starts at time 3 in x = 20. Time 2
    // is halfway through the gap and gives 15; at 3.5 the second track's own position, 25,
    // answers. Without a next track the end point is held.
    TrackFixture first({{0, 0, 0}, {10, 0, 0}}, {0.0f, 1.0f}, Tavik_Cutscene_Track::kFlagBlendIntoNext);
    TrackFixture second({{20, 0, 0}, {30, 0, 0}}, {3.0f, 4.0f});
    ExpectNear(first.At(2.0f, &second.track), {15, 0, 0});
    ExpectNear(first.At(3.5f, &second.track), {25, 0, 0});
    ExpectNear(first.At(2.0f), {10, 0, 0});
}

// The pose in one call is the position and the orientation of the two calls to the bit, whatever the
// track's flags, with pauses, straight sections, a loop, no sections at all and a blend into the next.
TEST(CutsceneTrack, ThePoseIsThePositionAndTheOrientationOfTheirOwnCalls) {
    using Track = Tavik_Cutscene_Track;
    std::vector<Tavik_Vector_3> wiggle;
    std::vector<float> times;
    for (int index = 0; index < 12; ++index) {
        const float t = static_cast<float>(index);
        wiggle.emplace_back(t * 2.0f, std::sin(t * 0.7f), std::cos(t * 0.3f) * 3.0f);
        times.push_back(t);
    }
    struct Case {
        const char* name;
        uint32_t flags;
        bool pauses;
        bool straight;
    };
    const Case cases[] = {
        {"plain", 0, false, false},
        {"arc lengths and point speeds", Track::kFlagArcLengths | Track::kFlagPointSpeeds, false, false},
        {"point roll", Track::kFlagArcLengths | Track::kFlagPointSpeeds | Track::kFlagPointRoll, false, false},
        {"point orientation", Track::kFlagArcLengths | Track::kFlagPointOrientation, false, false},
        {"kept vertical", Track::kFlagKeepVertical | Track::kFlagArcLengths, false, false},
        {"looping with pauses", Track::kFlagLoop | Track::kFlagArcLengths, true, false},
        {"straight sections", Track::kFlagArcLengths | Track::kFlagPointRoll, false, true},
        {"blending into the next", Track::kFlagBlendIntoNext | Track::kFlagPointRoll, false, false},
    };
    // The main track ends at 11 and this one runs from 14 to 16, so queries up to 17 pass through
    // the gap, this track and the time after it.
    TrackFixture next({{30, 0, 0}, {40, 1, 0}, {50, 0, 5}}, {14.0f, 15.0f, 16.0f}, Track::kFlagArcLengths);
    for (const Case& entry : cases) {
        const std::vector<float> pauses = entry.pauses ? std::vector<float>(12, 0.25f) : std::vector<float>{};
        std::vector<uint32_t> pointFlags(12, 0);
        if (entry.straight) {
            pointFlags[3] = pointFlags[7] = 1;
        }
        TrackFixture fixture(wiggle, times, entry.flags, pauses, pointFlags);
        for (int index = 0; index < 12; ++index) {
            fixture.track.m_pxOrientations[index] =
                Tavik_Quat(0.0f, 0.0f, std::sin(static_cast<float>(index) * 0.1f), std::cos(static_cast<float>(index) * 0.1f));
        }
        for (float time = -1.0f; time <= 17.0f; time += 0.37f) {
            Tavik_Vector_3 position;
            Tavik_Matrix_3x3 orientation;
            fixture.track.GetPositionFromTime(time, &position, &next.track);
            fixture.track.GetOrientationFromTime(time, &orientation, &next.track);
            Tavik_Vector_3 posePosition;
            Tavik_Matrix_3x3 poseOrientation;
            fixture.track.GetPoseFromTime(time, &posePosition, &poseOrientation, &next.track);
            // Comparing bytes is stricter than ==, since it also tells 0 from -0. The single call
            // must therefore end in the same rounding as the two separate ones.
            EXPECT_EQ(std::memcmp(&position, &posePosition, sizeof(position)), 0) << entry.name << " at " << time;
            EXPECT_EQ(std::memcmp(&orientation, &poseOrientation, sizeof(orientation)), 0) << entry.name << " at " << time;
        }
    }
    Tavik_Cutscene_Track empty;
    empty.CalculateLengths();
    Tavik_Vector_3 position(5, 5, 5);
    Tavik_Matrix_3x3 orientation;
    empty.GetPoseFromTime(1.0f, &position, &orientation, nullptr);
    ExpectNear(position, {0, 0, 0});
}

}  // namespace Tavik_Cutscene_Track_test_scope
}  // namespace
