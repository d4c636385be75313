// The progress display behind the story-level loading screen: the level's route as a curve through six
// map points, grown as the level file is read. The file loader feeds it progress and draws a frame
// when the route's head has moved far enough to show; the loading screen draws the covered route.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Graph.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/render/Tavik_ProgressDisplay.h"

class KX_ProgressDisplay_MapRoute : public Tavik_ProgressDisplay {
public:
    static constexpr uint32_t kNumLevels = 13;
    static constexpr uint32_t kNumRoutePoints = 6;
    // The head must move this far (normalised screen units) before a new frame is worth drawing.
    static constexpr float kRedrawDistance = 0.001f;
    // Route dots and end markers.
    static constexpr uint32_t kRouteColour = 0xFF85FFA9u;

    KX_ProgressDisplay_MapRoute();
    ~KX_ProgressDisplay_MapRoute() override;
    KX_ProgressDisplay_MapRoute(const KX_ProgressDisplay_MapRoute&) = delete;
    KX_ProgressDisplay_MapRoute& operator=(const KX_ProgressDisplay_MapRoute&) = delete;

    // Draws nothing: the loading screen draws the route through RenderCurve.
    void Render() override;
    // Stores the progress; true when a route exists and its head has moved at least kRedrawDistance
    // since the route was last drawn.
    bool Update(float progress) override;
    // Drawn progress 0, progress 0, the route freed.
    void Reset() override;

    // Builds the route of a level (a level above 12 uses level 0's row), replacing any route; false when
    // it cannot be allocated (the display then has no route).
    bool BuildRoute(uint32_t level);
    // Draws the dots of the route covered so far and the markers at its ends; nothing without a route.
    void RenderCurve();
    // The route's value at `at`; a key below 0 or above 1 stands for the current progress. Without a
    // route `out` is left unchanged.
    void GetCurrentPosition(Tavik_Vector_2& out, float at) const;

    bool HasRoute() const { return m_pxRoute != nullptr; }
    const Tavik_Graph<Tavik_Vector_2>* GetRoute() const { return m_pxRoute; }
    float GetDrawnProgress() const { return m_fDrawnProgress; }
    // The row of s_axGraphPoints a level uses: its own, or 0 above the last level.
    static uint32_t GetRouteRow(uint32_t level) { return level < kNumLevels ? level : 0; }

    // Normalised map positions of each level's six route points: start, four inner points, end.
    static Tavik_Vector_2 s_axGraphPoints[kNumLevels][kNumRoutePoints];

private:
    Tavik_Graph<Tavik_Vector_2>* m_pxRoute = nullptr;
    float m_fDrawnProgress = 0.0f;
    // The row the route was built from; its start and end get the markers.
    uint32_t m_uRouteRow = 0;
};
