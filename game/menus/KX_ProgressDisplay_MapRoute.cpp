/*
 * Samples a smooth curve by load progress and draws the part covered so far as a trail of dots
 * over the map picture. BuildRoute makes the curve from one row of the shared point table; until
 * it succeeds, Update reports no redraw and RenderCurve draws nothing. Update compares the head
 * with the position last drawn, and RenderCurve moves that reference forward once it has drawn.
 * Reset frees the curve, so a route has to be built again before the next load can show one.
 */
#include "game/menus/KX_ProgressDisplay_MapRoute.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_Viewport.h"

// Shared by every instance and filled by the constructor, so it holds no usable points until a
// first display has been constructed.
Tavik_Vector_2 KX_ProgressDisplay_MapRoute::s_axGraphPoints[kNumLevels][kNumRoutePoints];

namespace {

// The route points as pixels on the 640 x 480 map pictures.
constexpr float kRoutePixels[KX_ProgressDisplay_MapRoute::kNumLevels][KX_ProgressDisplay_MapRoute::kNumRoutePoints]
                            [2] = {
                                {{260, 212}, {312, 240}, {352, 264}, {400, 288}, {448, 304}, {488, 312}},
                                {{516, 74}, {480, 110}, {470, 150}, {480, 190}, {510, 220}, {516, 334}},
                                {{516, 116}, {480, 160}, {420, 200}, {390, 250}, {340, 248}, {300, 228}},
                                {{480, 136}, {480, 170}, {460, 200}, {420, 210}, {400, 250}, {400, 304}},
                                {{480, 164}, {460, 140}, {430, 130}, {400, 130}, {380, 110}, {373, 83}},
                                {{440, 144}, {368, 144}, {304, 192}, {240, 208}, {176, 208}, {134, 194}},
                                {{440, 144}, {430, 190}, {430, 230}, {460, 270}, {460, 310}, {480, 352}},
                                {{450, 196}, {460, 250}, {450, 300}, {410, 330}, {370, 360}, {350, 396}},
                                {{400, 296}, {360, 290}, {320, 280}, {280, 280}, {240, 270}, {208, 276}},
                                {{304, 286}, {270, 270}, {250, 240}, {220, 210}, {180, 190}, {144, 162}},
                                {{224, 224}, {190, 210}, {180, 180}, {150, 170}, {140, 140}, {116, 116}},
                                {{206, 206}, {182, 218}, {162, 238}, {132, 240}, {114, 212}, {128, 194}},
                                {{166, 200}, {216, 168}, {256, 208}, {304, 208}, {344, 168}, {398, 164}},
};
// Divisors that turn map pixels into 0 to 1 positions: the first point of row 0, (260, 212),
// becomes about (0.406, 0.442).
constexpr float kMapWidth = 640.0f;
constexpr float kMapHeight = 480.0f;

// Below this squared length two positions count as the same.
constexpr float kNegligibleSquare = 1e-15f;

// The route's dots: the first one a little way along, then one every 0.02 of progress.
constexpr float kFirstDotKey = 0.05f;
constexpr float kDotKeyStep = 0.02f;
// Dot size as a fraction of the screen width (6.25 pixels at 640).
constexpr float kDotSizePerWidth = 0.009765625f;
// A round soft dot in the shared particle texture.
constexpr const char* kDotTexture = "\\specialfx\\partclfx.tm2";
constexpr float kDotU = 0.25f;
constexpr float kDotV = 0.25f;
constexpr float kDotUVSize = 0.125f;
// The end markers are drawn fainter than the dots.
constexpr float kMarkerAlpha = 0.7f;
// Fractions of the screen's width and height: 19.2 by 21.6 pixels at 640 x 480.
constexpr float kMarkerWidth = 0.03f;
constexpr float kMarkerHeight = 0.045f;
constexpr int32_t kTranslucencyBlend = 1;

// Works in normalised units, so the same result covers more pixels across than down on a wide
// screen: 0.001 is 0.64 pixels of 640 but 0.48 of 480.
float Distance(const Tavik_Vector_2& from, const Tavik_Vector_2& to) {
    const float square = (to - from).LengthSquared();
    return square <= kNegligibleSquare ? 0.0f : std::sqrt(square);
}

// Centres the rectangle on the point and draws it with whatever texture, UVs, colour and blend
// mode the shared overlay quad holds, so the caller must set those first.
void DrawMarker(const Tavik_Vector_2& point, float width, float height) {
    Tavik_Render::Overlay.SetRectXY((point.x - kMarkerWidth * 0.5f) * width, (point.y - kMarkerHeight * 0.5f) * height,
                                    kMarkerWidth * width, kMarkerHeight * height);
    Tavik_Render::Overlay.Render(true);
}

}  // namespace

KX_ProgressDisplay_MapRoute::KX_ProgressDisplay_MapRoute() : Tavik_ProgressDisplay(0.0f) {
    for (uint32_t level = 0; level < kNumLevels; ++level) {
        for (uint32_t point = 0; point < kNumRoutePoints; ++point) {
            s_axGraphPoints[level][point] =
                Tavik_Vector_2(kRoutePixels[level][point][0] / kMapWidth, kRoutePixels[level][point][1] / kMapHeight);
        }
    }
}

KX_ProgressDisplay_MapRoute::~KX_ProgressDisplay_MapRoute() {
    delete m_pxRoute;
    m_pxRoute = nullptr;
}

void KX_ProgressDisplay_MapRoute::Render() {}

// Clearing the drawn progress matters for the next route: BuildRoute leaves it alone, and Update
// would otherwise measure from a point far along the new curve.
void KX_ProgressDisplay_MapRoute::Reset() {
    m_fDrawnProgress = 0.0f;
    Tavik_ProgressDisplay::Reset();
    delete m_pxRoute;
    m_pxRoute = nullptr;
}

// The old route goes first and the new one is stored in m_pxRoute only when complete, so a failure
// at any step leaves no route rather than a partial one.
bool KX_ProgressDisplay_MapRoute::BuildRoute(uint32_t level) {
    delete m_pxRoute;
    m_pxRoute = nullptr;
    const Tavik_Vector_2* points = s_axGraphPoints[GetRouteRow(level)];
    const Tavik_Vector_2& start = points[0];
    const Tavik_Vector_2& end = points[kNumRoutePoints - 1];

    Tavik_Graph<Tavik_Vector_2>* route = new (std::nothrow) Tavik_Graph<Tavik_Vector_2>(kNumRoutePoints);
    if (route == nullptr || !route->IsValid() || !route->CreatePointList()) {
        delete route;
        return false;
    }
    // The outer two points only steer the curve through the start and the end; they are extrapolated
    // again once the inner points are in.
    bool built = route->AddPointInternal(start * 2.0f - end, -1.0f) != nullptr &&
                 route->AddPointInternal(start, 0.0f) != nullptr && route->AddPointInternal(end, 1.0f) != nullptr &&
                 route->AddPointInternal(end * 2.0f - start, 2.0f) != nullptr;
    // So far the curve has keys -1, 0, 1 and 2. For row 0, in pixels, start (260, 212) and end
    // (488, 312) give outer points (32, 112) and (716, 412).
    if (built) {
        route->ReCalcalculateEndPoints();
        route->ReCalculateDiscreteSamples();
        // The inner points take keys 1/6 to 4/6 while the end keeps 1, so the last stretch takes twice
        // the key range of the others.
        for (uint32_t point = 1; built && point + 1 < kNumRoutePoints; ++point) {
            // Indices 0 and 5 are left out because the start and end already sit at keys 0 and 1.
            // The first failed insertion ends the loop.
            built = route->AddPointInternal(points[point], static_cast<float>(point) / 6.0f) != nullptr;
            route->ReCalcalculateEndPoints();
        }
    }
    if (!built) {
        delete route;
        return false;
    }
    m_pxRoute = route;
    // Kept because RenderCurve takes the end markers from the point table, not from the curve.
    m_uRouteRow = GetRouteRow(level);
    return true;
}

// The progress is stored even without a route. The comparison is with the last drawn position, not
// the last update, so many tiny steps add up until they are worth a frame.
bool KX_ProgressDisplay_MapRoute::Update(float progress) {
    Tavik_ProgressDisplay::Update(progress);
    if (m_pxRoute == nullptr) {
        return false;
    }
    const Tavik_Vector_2 head = m_pxRoute->GetValue(progress);
    const Tavik_Vector_2 drawn = m_pxRoute->GetValue(m_fDrawnProgress);
    return Distance(drawn, head) >= kRedrawDistance;
}

void KX_ProgressDisplay_MapRoute::GetCurrentPosition(Tavik_Vector_2& out, float at) const {
    if (m_pxRoute == nullptr) {
        return;
    }
    // Keys 0 and 1 are valid themselves; a value such as -1 asks for the current head.
    const float key = (at < 0.0f || at > 1.0f) ? m_fValue : at;
    out = m_pxRoute->GetValue(key);
}

// Walks the curve in key steps and fills the straight chord between neighbouring samples with
// closely spaced dots.
void KX_ProgressDisplay_MapRoute::RenderCurve() {
    if (m_pxRoute == nullptr) {
        return;
    }
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    Tavik_Render::Platform_FlushDisplay();
    Tavik_Render::Platform_AllowFullScreenRendering();

    // This is the shared overlay quad, not a copy. Texture, UVs and blend mode set here stay in
    // force for every dot and for both markers.
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_uColour = kRouteColour;
    quad.m_iTextureIndex =
        Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(kDotTexture));
    quad.SetRectUV(kDotU, kDotV, kDotUVSize, kDotUVSize);
    quad.m_eBlendMode = kTranslucencyBlend;

    Tavik_Vector_2 previous = m_pxRoute->GetValue(0.0f);
    const float dotSize = kDotSizePerWidth * width;
    const float halfDot = dotSize * 0.5f;
    // The first chord runs from key 0 to 0.05, so nothing is drawn until progress passes 0.05. At
    // progress 0.1 the samples are 0.05, 0.07 and 0.09, so the trail can end up to one step short
    // of the head.
    for (float key = kFirstDotKey; key < m_fValue; key += kDotKeyStep) {
        const Tavik_Vector_2 current = m_pxRoute->GetValue(key);
        // Scaled to pixels before the length is taken, because x and y are fractions of different
        // sizes.
        const float chordX = (current.x - previous.x) * width;
        const float chordY = (current.y - previous.y) * height;
        const float square = chordX * chordX + chordY * chordY;
        const float length = square <= kNegligibleSquare ? 0.0f : std::sqrt(square);
        // One dot per pixel along the chord.
        for (float step = 0.0f; step < length; step += 1.0f) {
            // A zero length never gets here, so the division is sound. A chord of 10 pixels gets
            // dots at steps 0 to 9; its end is the first dot of the next chord.
            quad.SetRectXY(previous.x * width - halfDot + chordX * step / length,
                           previous.y * height - halfDot + chordY * step / length, dotSize, dotSize);
            quad.Render(true);
        }
        previous = current;
    }
    // From here on Update measures the head's movement from this progress.
    m_fDrawnProgress = m_fValue;

    // Done after the dots, since the quad's colour is shared. The markers reuse the dot texture,
    // stretched to their own size.
    quad.m_uColour = Tavik_MultiplyAlphaValue(quad.m_uColour, kMarkerAlpha);
    const Tavik_Vector_2* points = s_axGraphPoints[m_uRouteRow];
    // Both ends are marked whatever the progress, even before the first dot appears.
    DrawMarker(points[0], width, height);
    DrawMarker(points[kNumRoutePoints - 1], width, height);
    Tavik_Render::Platform_FlushDisplay();
}
