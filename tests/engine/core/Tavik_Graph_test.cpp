#include "engine/core/Tavik_Graph.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {
namespace Tavik_Graph_test_scope {

std::vector<float> Keys(const Tavik_Graph<float>& graph) {
    std::vector<float> keys;
    for (const Tavik_Graph_Point<float>* point = graph.GetFirstPoint(); point != nullptr; point = point->m_pxNext) {
        keys.push_back(point->m_fKey);
    }
    return keys;
}

// Checks that every previous link mirrors the next links.
void ExpectLinked(const Tavik_Graph<float>& graph) {
    const Tavik_Graph_Point<float>* previous = nullptr;
    for (const Tavik_Graph_Point<float>* point = graph.GetFirstPoint(); point != nullptr; point = point->m_pxNext) {
        EXPECT_EQ(point->m_pxPrev, previous);
        previous = point;
    }
}

TEST(Tavik_GraphTest, PointsAreKeptInKeyOrderAndAnEqualKeyGoesBeforeTheOldPoint) {
    Tavik_Graph<float> graph(4);
    ASSERT_NE(graph.AddPointInternal(10.0f, 0.0f), nullptr);
    ASSERT_NE(graph.AddPointInternal(30.0f, 2.0f), nullptr);
    ASSERT_NE(graph.AddPointInternal(20.0f, 1.0f), nullptr);
    // An equal key lands before the point already there.
    ASSERT_NE(graph.AddPointInternal(25.0f, 2.0f), nullptr);
    EXPECT_EQ(Keys(graph), (std::vector<float>{0.0f, 1.0f, 2.0f, 2.0f}));
    EXPECT_EQ(graph.GetFirstPoint()->m_pxNext->m_pxNext->m_xValue, 25.0f);
    ExpectLinked(graph);

    // A key below the first point's still goes behind the first point, never before it.
    ASSERT_NE(graph.AddPointInternal(5.0f, -3.0f), nullptr);
    EXPECT_EQ(Keys(graph), (std::vector<float>{0.0f, -3.0f, 1.0f, 2.0f, 2.0f}));
    ExpectLinked(graph);
    EXPECT_EQ(graph.GetNumPoints(), 5u);
}

TEST(Tavik_GraphTest, ValuesFollowTheKeyPoints) {
    // Outer points -10 at -1 and 40 at 2 make the middle segment a Catmull-Rom span through 0, 10, 20, 30.
    Tavik_Graph<float> graph(5);
    graph.AddPointInternal(-10.0f, -1.0f);
    graph.AddPointInternal(0.0f, 0.0f);
    graph.AddPointInternal(10.0f, 0.5f);
    graph.AddPointInternal(20.0f, 1.0f);
    graph.AddPointInternal(30.0f, 2.0f);
    struct Case {
        const char* name;
        float key;
        float value;
    } const cases[] = {
        {"on an inner point", 0.5f, 10.0f},
        {"evenly spaced points give a straight line", 0.25f, 5.0f},
        {"first segment is straight", -0.5f, -5.0f},
        {"last segment is straight", 1.5f, 25.0f},
        {"before the first point stays with the first segment", -2.0f, -20.0f},
        {"beyond the last point is the last value", 3.0f, 30.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(graph.GetValue(c.key), c.value, 1e-4f) << c.name;
    }
    // A bent span: Catmull-Rom through 0, 0, 10, 0 at u = 0.5 is 5.625 (not the straight 5).
    Tavik_Graph<float> bent(2);
    bent.AddPointInternal(0.0f, -1.0f);
    bent.AddPointInternal(0.0f, 0.0f);
    bent.AddPointInternal(10.0f, 1.0f);
    bent.AddPointInternal(0.0f, 2.0f);
    EXPECT_NEAR(bent.GetValue(0.5f), 5.625f, 1e-4f);
}

TEST(Tavik_GraphTest, EndPointsAreExtrapolatedFromTheirInnerNeighbours) {
    Tavik_Graph<Tavik_Vector_2> graph(3);
    graph.AddPointInternal({100.0f, 100.0f}, -1.0f);
    graph.AddPointInternal({1.0f, 2.0f}, 0.0f);
    graph.AddPointInternal({2.0f, 5.0f}, 0.5f);
    graph.AddPointInternal({4.0f, 6.0f}, 1.0f);
    graph.AddPointInternal({-100.0f, 0.0f}, 2.0f);
    graph.ReCalcalculateEndPoints();
    const Tavik_Graph_Point<Tavik_Vector_2>* first = graph.GetFirstPoint();
    EXPECT_EQ(first->m_xValue, Tavik_Vector_2(0.0f, -1.0f));
    EXPECT_EQ(first->m_fKey, -1.0f);
    const Tavik_Graph_Point<Tavik_Vector_2>* last = first;
    while (last->m_pxNext != nullptr) {
        last = last->m_pxNext;
    }
    EXPECT_EQ(last->m_xValue, Tavik_Vector_2(6.0f, 7.0f));
    EXPECT_EQ(last->m_fKey, 2.0f);

    // Two points give nothing to extrapolate from: they stay.
    Tavik_Graph<float> two(1);
    two.AddPointInternal(1.0f, 0.0f);
    two.AddPointInternal(2.0f, 1.0f);
    two.ReCalcalculateEndPoints();
    EXPECT_EQ(two.GetFirstPoint()->m_xValue, 1.0f);
    EXPECT_EQ(two.GetFirstPoint()->m_pxNext->m_xValue, 2.0f);
}

TEST(Tavik_GraphTest, WithoutPointsTheSamplesAnswer) {
    // Sampled from a straight graph, then answered from the samples alone.
    Tavik_Graph<float> source(5);
    source.AddPointInternal(0.0f, 0.0f);
    source.AddPointInternal(8.0f, 1.0f);
    source.ReCalculateDiscreteSamples();
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(source.GetSample(i), 2.0f * static_cast<float>(i));
    }

    // Keys are clamped to [0, 1]: a key just below 0, whose whole part is the first segment's, gives
    // the first sample and is not extrapolated backwards from it (that would give -1 at -0.125).
    const struct {
        float key;
        float value;
    } keys[] = {{-0.125f, 0.0f}, {-1e-7f, 0.0f}, {-0.2499f, 0.0f}, {-3.0f, 0.0f}, {0.0f, 0.0f},
                {0.0625f, 0.5f}, {0.999f, 7.992f},  {1.0f, 8.0f},     {1.125f, 8.0f}};
    for (const auto& row : keys) {
        EXPECT_FLOAT_EQ(source.GetSampledValue(row.key), row.value) << "key " << row.key;
    }

    Tavik_Graph<float> single(1);
    single.AddPointInternal(7.0f, 0.0f);
    single.AddPointInternal(9.0f, 1.0f);
    single.ReCalculateDiscreteSamples();
    EXPECT_EQ(single.GetSample(0), 7.0f);

    // A graph without points: zero samples, and a key far outside (or not a number) stays in the table.
    Tavik_Graph<float> empty(4);
    EXPECT_EQ(empty.GetValue(0.5f), 0.0f);
    EXPECT_EQ(empty.GetValue(1e30f), 0.0f);
    EXPECT_EQ(empty.GetValue(-1e30f), 0.0f);
    EXPECT_EQ(empty.GetValue(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    Tavik_Graph<float> none(0);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetValue(0.5f), 0.0f);
}

TEST(Tavik_GraphTest, ClampFlagLimitsEveryValue) {
    Tavik_Graph<float> graph(2);
    graph.AddPointInternal(-5.0f, 0.0f);
    graph.AddPointInternal(5.0f, 1.0f);
    Tavik_Graph_PointList<float>* list = graph.GetPointList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(graph.GetValue(0.0f), -5.0f);
    list->m_fMinimum = -1.0f;
    list->m_fMaximum = 2.0f;
    list->m_uFlags = Tavik_Graph_PointList<float>::kClampFlag;
    EXPECT_EQ(graph.GetValue(0.0f), -1.0f);
    EXPECT_EQ(graph.GetValue(1.0f), 2.0f);
    EXPECT_EQ(graph.GetValue(0.5f), 0.0f);
}

}  // namespace Tavik_Graph_test_scope
}  // namespace
