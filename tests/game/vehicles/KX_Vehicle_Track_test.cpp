/*
 * Checks a vehicle track's answers about its points: which one lies after a distance, which is
 * nearest, what type bit it carries, and how tracks are found by name hash. MakeTrack builds a
 * straight track in memory, setting points, then flags, then names, then lengths, since each later
 * step works on what the earlier ones stored. The tests share one piece of state, the static list
 * s_xList, which the fixture empties after each test. A track put on that list is left to the
 * fixture, while one kept off it is deleted by its test or lives on the stack.
 */
#include "game/vehicles/KX_Vehicle_Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"

namespace {
namespace KX_Vehicle_Track_test_scope {

// A straight track along +z with points at the given z values (distances equal the z values when they
// start at 0 and ascend).
KX_Vehicle_Track* MakeTrack(const char* name, const std::vector<float>& zs, bool lengths = true) {
    // The caller owns the result until it is prepended to s_xList; from then on DeleteAll disposes
    // of it.
    auto* track = new KX_Vehicle_Track();
    std::vector<Tavik_Vector_3> points;
    for (float z : zs) {
        points.push_back(Tavik_Vector_3(0.0f, 0.0f, z));
    }
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. The
    // points must be in place before the loop below, which is bounded by the track's own point
    // count.
    EXPECT_TRUE(track->SetPoints(static_cast<uint32_t>(points.size()), points.data()));
    for (int32_t i = 0; i < track->GetNumberOfPoints(); ++i) {
        track->m_puPointFlags[i] = Tavik_Cutscene_Track::kPointStraight;
    }
    track->m_xName.Set(name);
    // The hash is stored by hand beside the name, because FindTrack is asked with a hash.
    track->m_uNameHash = Tavik_GetHashID(name);
    if (lengths) {
        // Without this call the track has points but no distances, a case that one test below asks
        // for.
        track->CalculateLengths();
    }
    return track;
}

class VehicleTrackTest : public ::testing::Test {
protected:
    // gtest runs this after a failed ASSERT as well, so a track from one test cannot be found by
    // the next.
    void TearDown() override { KX_Vehicle_Track::DeleteAll(); }
};

TEST_F(VehicleTrackTest, PointIndexAfterDistance) {
    KX_Vehicle_Track* track = MakeTrack("route", {0.0f, 10.0f, 20.0f, 30.0f});
    KX_Vehicle_Track::s_xList.Prepend(track);
    struct Case {
        const char* name;
        float distance;
        int32_t after;
        int32_t passed;
    };
    // The passed point is the one before the point after, held at 0. For 15 the first point at or
    // beyond is 2 (at 20), so 1 is passed. At exactly 20 the answer is still 2 and 1: a point
    // counts as passed once the distance exceeds it. Past the end both stay at their values for
    // the last stretch, 3 and 2.
    const Case cases[] = {
        {"negative", -1.0f, 0, 0},
        {"start", 0.0f, 0, 0},
        {"between", 15.0f, 2, 1},
        {"exactly at a point", 20.0f, 2, 1},
        {"just past a point", 20.001f, 3, 2},
        {"past the end", 45.0f, 3, 2},
        {"not a number", std::nanf(""), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(track->GetPointIndexAfterDistance(c.distance), c.after) << c.name;
        EXPECT_EQ(track->GetPassedPointIndex(c.distance), c.passed) << c.name;
    }
}

// The point after a distance is the first at or beyond it on long routes, on routes that pass one place
// twice (the first of the equal distances), and on a route one of whose lengths is not a number (then
// only the points before it can be reached).
TEST_F(VehicleTrackTest, PointIndexAfterDistanceAlongLongAndUnevenRoutes) {
    std::vector<float> zs;
    for (int32_t point = 0; point < 200; ++point) {
        zs.push_back(5.0f * static_cast<float>(point));
    }
    const KX_Vehicle_Track* const longRoute = MakeTrack("long", zs);
    for (int32_t point = 0; point < 200; ++point) {
        // Multiples of 5 up to 995 are exact in a float, so this equals the stored length and
        // tests the "at" case, not a near miss.
        const float at = 5.0f * static_cast<float>(point);
        EXPECT_EQ(longRoute->GetPointIndexAfterDistance(at), point) << "at point " << point;
        EXPECT_EQ(longRoute->GetPointIndexAfterDistance(at + 0.1f), point < 199 ? point + 1 : 199) << "past " << point;
    }
    // This track was kept off s_xList, so DeleteAll would not reach it.
    delete longRoute;

    struct Case {
        const char* name;
        std::vector<float> zs;
        float distance;
        int32_t after;
    };
    // With 30 reached at indices 4, 5 and 6, the answer is the first, 4. In the last row 15 lies
    // beyond the 10 at index 1 and no later length compares as reached, so the answer falls back
    // to 0, not to the last index as it does past a normal end.
    const Case cases[] = {
        {"at a place passed twice", {0.0f, 10.0f, 10.0f, 20.0f, 30.0f, 30.0f, 30.0f, 40.0f}, 10.0f, 1},
        {"just past a place passed twice", {0.0f, 10.0f, 10.0f, 20.0f, 30.0f, 30.0f, 30.0f, 40.0f}, 10.5f, 3},
        {"at a place passed three times", {0.0f, 10.0f, 10.0f, 20.0f, 30.0f, 30.0f, 30.0f, 40.0f}, 30.0f, 4},
        {"before a length that is not a number", {0.0f, 10.0f, std::nanf(""), 30.0f}, 5.0f, 1},
        {"beyond a length that is not a number", {0.0f, 10.0f, std::nanf(""), 30.0f}, 15.0f, 0},
    };
    for (const Case& c : cases) {
        const KX_Vehicle_Track* const track = MakeTrack("uneven", c.zs);
        EXPECT_EQ(track->GetPointIndexAfterDistance(c.distance), c.after) << c.name;
        delete track;
    }
}

TEST_F(VehicleTrackTest, WithoutDistancesEveryDistanceIsPointZero) {
    KX_Vehicle_Track* track = MakeTrack("route", {0.0f, 10.0f, 20.0f}, false);
    KX_Vehicle_Track::s_xList.Prepend(track);
    EXPECT_EQ(track->GetPointIndexAfterDistance(15.0f), 0);
    // The nearest point is index 2, yet its distance reads 0 because no lengths were calculated.
    EXPECT_EQ(track->GetDistanceOfNearestPoint(Tavik_Vector_3(0.0f, 0.0f, 20.0f)), 0.0f);
    // This track lives on the stack, so it must stay off s_xList. With no points at all, each
    // query has to answer 0.
    KX_Vehicle_Track empty;
    EXPECT_EQ(empty.GetPointIndexAfterDistance(5.0f), 0);
    EXPECT_EQ(empty.GetNearestTrackPoint(Tavik_Vector_3(1.0f, 2.0f, 3.0f)), 0);
    EXPECT_EQ(empty.GetPointType(0), 0u);
    EXPECT_EQ(empty.GetSpeedChange(0), 0.0f);
}

TEST_F(VehicleTrackTest, NearestPointPrefersTheLowerIndexOnATie) {
    KX_Vehicle_Track* track = MakeTrack("route", {0.0f, 10.0f, 20.0f});
    KX_Vehicle_Track::s_xList.Prepend(track);
    // 15 is 5 from both point 1 and point 2, so the lower index wins; 15.1 is 5.1 from one and 4.9
    // from the other.
    EXPECT_EQ(track->GetNearestTrackPoint(Tavik_Vector_3(0.0f, 0.0f, 15.0f)), 1);
    EXPECT_EQ(track->GetNearestTrackPoint(Tavik_Vector_3(0.0f, 0.0f, 15.1f)), 2);
    EXPECT_EQ(track->GetNearestTrackPoint(Tavik_Vector_3(3.0f, 0.0f, -40.0f)), 0);
    // The result is the point's distance along the track, not the gap to the place asked about:
    // point 2 is about 5.1 away, and its 20 is returned.
    EXPECT_FLOAT_EQ(track->GetDistanceOfNearestPoint(Tavik_Vector_3(0.0f, 5.0f, 19.0f)), 20.0f);
}

TEST_F(VehicleTrackTest, PointTypeIsTheLowestTypeBit) {
    struct Case {
        uint32_t flags;
        uint32_t type;
    };
    // Bits 0x1000 to 0x10000 count as types. 0x1FFFF holds them all and gives the lowest, 0x1000,
    // while 0x3 lies below the range and 0x20000 above it, so both give 0.
    const Case cases[] = {{0x0, 0},          {0x3, 0},       {0x2000 | 0x8000, 0x2000}, {0x10000, 0x10000},
                          {0x1FFFF, 0x1000}, {0x20000, 0}, {0x4000 | 0x1, 0x4000}};
    for (const Case& c : cases) {
        EXPECT_EQ(KX_Vehicle_Track::PointTypeFromFlags(c.flags), c.type) << std::hex << c.flags;
    }
    KX_Vehicle_Track* track = MakeTrack("route", {0.0f, 10.0f});
    KX_Vehicle_Track::s_xList.Prepend(track);
    track->m_puPointFlags[1] = 0x2000 | 0x8000 | Tavik_Cutscene_Track::kPointStraight;
    EXPECT_EQ(track->GetPointType(1), static_cast<uint32_t>(KX_TRACKPOINT_LAND));
    // With two points, index 2 is one past the end; it and -1 give 0 instead of reading outside
    // the flags.
    EXPECT_EQ(track->GetPointType(2), 0u);
    EXPECT_EQ(track->GetPointType(-1), 0u);
}

TEST_F(VehicleTrackTest, SpeedChangesStartAtZeroAndFollowThePoints) {
    KX_Vehicle_Track* track = MakeTrack("route", {0.0f, 10.0f, 20.0f});
    KX_Vehicle_Track::s_xList.Prepend(track);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(track->GetSpeedChange(i), 0.0f);
    }
    track->m_pfSpeedChanges[1] = -4.0f;
    EXPECT_EQ(track->GetSpeedChange(1), -4.0f);
    // New points replace the old changes with zeros.
    const Tavik_Vector_3 points[2] = {Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(0, 0, 1)};
    ASSERT_TRUE(track->SetPoints(2, points));
    // Index 1 is asked again because it held -4 before the points were replaced.
    EXPECT_EQ(track->GetSpeedChange(1), 0.0f);
}

TEST_F(VehicleTrackTest, FindTrackFindsTheTrackLoadedLast) {
    KX_Vehicle_Track* older = MakeTrack("shared", {0.0f, 10.0f});
    KX_Vehicle_Track::s_xList.Prepend(older);
    KX_Vehicle_Track* other = MakeTrack("other", {0.0f, 10.0f});
    KX_Vehicle_Track::s_xList.Prepend(other);
    KX_Vehicle_Track* newer = MakeTrack("shared", {0.0f, 20.0f});
    // The list now runs newer, other, older, so a search from its head meets the newer "shared"
    // first.
    KX_Vehicle_Track::s_xList.Prepend(newer);
    EXPECT_EQ(KX_Vehicle_Track::FindTrack(Tavik_GetHashID("shared")), newer);
    EXPECT_EQ(KX_Vehicle_Track::FindTrack(Tavik_GetHashID("other")), other);
    EXPECT_EQ(KX_Vehicle_Track::FindTrack(Tavik_GetHashID("missing")), nullptr);
    // TearDown calls this again, so it has to cope with an empty list. The three pointers above
    // must not be used after it.
    KX_Vehicle_Track::DeleteAll();
    EXPECT_EQ(KX_Vehicle_Track::s_xList.m_uCount, 0u);
    EXPECT_EQ(KX_Vehicle_Track::FindTrack(Tavik_GetHashID("shared")), nullptr);
}

TEST_F(VehicleTrackTest, NextName) {
    KX_Vehicle_Track track;
    EXPECT_FALSE(track.HasNextTrack());
    track.SetNextName("leg_2");
    EXPECT_TRUE(track.HasNextTrack());
    EXPECT_EQ(track.m_uNextNameHash, Tavik_GetHashID("leg_2"));
    track.SetNextName("");
    EXPECT_FALSE(track.HasNextTrack());
    EXPECT_EQ(track.m_uNextNameHash, 0u);
}

}  // namespace KX_Vehicle_Track_test_scope
}  // namespace
