// The HUD's heavy sights: the sniper scope, the Vidu Raziza's framed gun sight, the Zovadaz's lock-on box,
// the flak cannon's ammunition column and reloading banner, and the Vizaz launcher's lock-on rings. Tile
// sizes from the disc serve as loop steps and divisors here; a size that is not finite and above 0
// counts as a missing tile, so a bad tile file stops the sight rather than looping without end, and a
// count of tiles made from sizes is held to the longest run a sight lays.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_SFX_Blur.h"
#include "game/hud/KX_Digimap_Data.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/machines/KX_ClientEntity_ZovadazEmplacement.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_HellCannon.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

const Tavik_Vector_2 KX_HUD::g_axTickPositions[kNumScopeTicks] = {
    {0.0f, -167.0f}, {66.0f, -148.0f}, {117.0f, -109.0f}, {146.0f, -58.0f},
    {112.0f, 67.0f}, {58.0f, 118.0f},  {0.0f, 153.0f},
};
const Tavik_Vector_2 KX_HUD::g_xFlakCannonAmmoPos(-5.0f, 20.0f);
const Tavik_Vector_2 KX_HUD::g_xFlakCannonReloadingPos(0.0f, 50.0f);
const Tavik_Vector_2 KX_HUD::g_xZovadazReticleChargeMeterPos(0.0f, -64.0f);

namespace {

constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kSniperModeType = 4;
constexpr float kTwoPi = 2.0f * Tavik_Maths::PI;
constexpr float kZoomAngle = 0.4712389f;
// The key-configuration entry holding the analogue axis that zooms the scope.
constexpr uint32_t kZoomAxisSlot = 27;
// One compass tile stands for this much of a turn.
constexpr float kCompassStep = 0.15708f;
constexpr float kCompassHalfWidth = 21.0f;
constexpr float kCompassLetterInset = 6.0f;
constexpr uint32_t kScopeMaskColour = 0xFF101210u;
// Nearly the mask's colour, under the range read-out.
constexpr uint32_t kScopeRangePlateColour = 0xF0101210u;
// Centre-relative placements: without and with the widescreen squash of the position.
constexpr uint32_t kSightFlags = 0x1030000;
constexpr uint32_t kCentreFlags = 0x30000;
constexpr KX_HUD_TILE kHellCannonCircleTile = 62;

Tavik_RGBA WithAlpha(const Tavik_RGBA& colour, float alpha) { return Tavik_RGBA(colour.r, colour.g, colour.b, alpha); }

// The longest run of tiles a sight lays edge to edge: one tile per pixel across the screen.
constexpr int32_t kMaxTilesInRun = 640;

// How many whole steps fit a length, for a run of tiles laid edge to edge. A tile file may give a
// texture of any size, so a step can be far larger or smaller than any run: the count is held to 0
// to kMaxTilesInRun.
int32_t StepsWithin(float length, float step) { return Tavik_Maths::WholeStepsWithin(length, step, kMaxTilesInRun); }

// Yaw and pitch of a camera's orientation; a camera looking straight up or down has no yaw.
void CameraAngles(const Tavik_Matrix_3x3& orientation, float& yaw, float& pitch) {
    const Tavik_Vector_3 forward = orientation.GetColumn(2);
    if (forward.y >= 1.0f || forward.y <= -1.0f) {
        pitch = forward.y >= 1.0f ? -Tavik_Maths::PI / 2.0f : Tavik_Maths::PI / 2.0f;
        yaw = 0.0f;
        return;
    }
    pitch = -std::asin(forward.y);
    yaw = std::atan2(forward.x, forward.z);
}

// Each live target of the list, at each of its points that suits auto-aim and lies in front of the camera:
// the visit gets the target, the point's index and its place on screen (0 to 1 across and down).
template <class Visit>
void ForEachTargetPointOnScreen(Tavik_Hashed_List<KX_ClientEntity_HittableObject>& list, Visit visit) {
    for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(list); !it.Done(); it.Next()) {
        const KX_ClientEntity_HittableObject* const target = it.GetCurrent();
        if (target->IsDestroyed()) {
            continue;
        }
        const uint32_t points = target->GetNumAutoTargetPositions();
        for (uint32_t index = 0; index < points; ++index) {
            if (!target->IsCurrentlySuitableForAutoaim(index)) {
                continue;
            }
            Tavik_Vector_3 point;
            target->GetAutoTargetPosition(point, index);
            if (Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, false) && point.z > 0.0f) {
                visit(*target, index, point);
            }
        }
    }
}

}  // namespace

bool KX_HUD::GetUsableTileSize(KX_HUD_TILE tile, float& width, float& height, bool divideByGraphicScale) {
    float du = 0.0f;
    float dv = 0.0f;
    width = 0.0f;
    height = 0.0f;
    if (tile == KX_HUD_System::kNoTile ||
        !KX_HUD_System::GetTileDimensions(tile, width, height, du, dv, divideByGraphicScale)) {
        return false;
    }
    return std::isfinite(width) && std::isfinite(height) && width > 0.0f && height > 0.0f;
}

int32_t KX_HUD::GetHeadingDegrees(float radians) {
    const float wrapped = Tavik_Maths::WrapAngle(radians, 0.0f);
    // 359.6 degrees rounds to 360, which reads as north again.
    return static_cast<int32_t>(std::lround(wrapped * 180.0f / Tavik_Maths::PI)) % 360;
}

void KX_HUD::FormatScopeRange(float range, char (&text)[kScopeRangeTextLength]) {
    const float shown = std::clamp(std::isfinite(range) ? range : 999.9f, 0.0f, 999.9f);
    std::snprintf(text, sizeof(text), "%3.1fm", static_cast<double>(shown));
}

// ---- Update --------------------------------------------------------------------------------------------

void KX_HUD::UpdateScopeRange() {
    if (m_pxOwner == nullptr || !m_pxOwner->IsSniping()) {
        return;
    }
    Tavik_Vector_3 direction;
    m_pxOwner->GetAimDirection(direction);
    Tavik_LOS_OutputData answer;
    if (TestLineOfSight(GetCameraPosition(), direction, 1.0e30f, answer)) {
        m_fScopeRange = answer.m_fDistance;
    }
}

void KX_HUD::UpdateEmplacementBlinks() {
    const KX_ClientEntity_GunEmplacement* const emplacement = GetMannedEmplacement();
    const float gameStep = Tavik_Timers::s_fGameTime;
    auto run = [gameStep](float& blink, bool running) {
        if (!running) {
            blink = kSightBlinkHalfPeriod;
            return;
        }
        blink -= gameStep;
        if (blink < -kSightBlinkHalfPeriod) {
            blink += 2.0f * kSightBlinkHalfPeriod;
        }
    };
    const KX_Weapon* const gun = emplacement != nullptr ? emplacement->GetWeapon() : nullptr;
    run(m_fFlakReloadBlink, emplacement != nullptr && emplacement->GetClassification() == kFlakCannonClass &&
                                gun != nullptr && gun->IsReloading());
    const auto* const zovadaz = dynamic_cast<const KX_ClientEntity_ZovadazEmplacement*>(emplacement);
    run(m_fZovadazLockBlink, zovadaz != nullptr && zovadaz->GetLockOnPercent() == 1.0f);
}

// ---- Sniper scope ----------------------------------------------------------------------------------------

namespace {
constexpr float kBodyScale = 1.225f;
}  // namespace

bool KX_HUD::GetScopeBodyLeft(float& left) const {
    if (m_pxOwner == nullptr || !m_pxOwner->IsSniping() || m_pxOwner->GetCamera() == nullptr ||
        m_pxOwner->GetWeapon() == nullptr || m_pxOwner->GetWeapon()->GetType() != kSniperModeType) {
        return false;
    }
    float bodyWidth = 0.0f;
    float bodyHeight = 0.0f;
    if (!GetUsableTileSize(kScopeBodyTile, bodyWidth, bodyHeight, true)) {
        return false;
    }
    Tavik_Vector_2 edge = GetReticleAimPoint();
    edge.x -= bodyWidth * kBodyScale * KX_HUD_System::GetScreenXScaleFactor();
    KX_HUD_System::ConvertRelativeCoordinates(edge, kSightFlags);
    left = edge.x;
    return true;
}

void KX_HUD::RenderScope() {
    if (m_pxOwner == nullptr || !m_pxOwner->IsSniping() || m_pxOwner->GetCamera() == nullptr ||
        m_pxOwner->GetWeapon() == nullptr || m_pxOwner->GetWeapon()->GetType() != kSniperModeType) {
        return;
    }
    const KX_GameCamera& camera = *m_pxOwner->GetCamera();
    const bool steady = !m_pxOwner->IsZoomingIn() && !m_pxOwner->IsZoomingOut();
    KX_SFX_Blur::UpdateScopeBlur(m_pxOwner->GetLocalPlayerIndex(), 1.0f, steady);

    const Tavik_Vector_2 aim = GetReticleAimPoint();
    const Tavik_RGBA colour = WithAlpha(m_xOutlineColour, 1.0f);
    const float zoom = (camera.GetZoom() - 3.0f) / 6.0f;
    const float scaleX = KX_HUD_System::GetScreenXScaleFactor();

    // The lens pieces turn once round as the zoom runs from its lowest to its highest level.
    const float lensScale = 1.75f - 0.2f * zoom;
    const float lensRadius = 98.0f * lensScale;
    for (uint32_t piece = 0; piece < 4; ++piece) {
        const float angle = kTwoPi * zoom - Tavik_Maths::PI / 4.0f + static_cast<float>(piece) * (Tavik_Maths::PI / 2.0f);
        const Tavik_Vector_2 at(aim.x + lensRadius * std::cos(angle) * scaleX, aim.y + lensRadius * std::sin(angle));
        KX_HUD_System::RenderRotatedHUDTile(at, kScopeLensTile, kSightFlags | 0x9,
                                            angle - 3.0f * Tavik_Maths::PI / 4.0f, colour, lensScale);
    }
    Tavik_Render::Platform_FlushDisplay();

    for (uint32_t flags : {0x1030024u, 0x1070022u, 0x10F0012u}) {
        KX_HUD_System::RenderHUDTile(aim, 135, flags, colour);
    }
    KX_HUD_System::RenderHUDTile(aim, 136, 0x1030014, colour);
    KX_HUD_System::RenderHUDTile(aim, 131, 0x103000C, colour);
    KX_HUD_System::RenderHUDTile(aim, 131, 0x107000A, colour);
    // The marks' places take the widescreen squash, as the ring they stand round does: unsquashed, the
    // marks at the sides fell behind the squashed body in 16:9.
    for (uint32_t tick = 0; tick < kNumScopeTicks; ++tick) {
        const Tavik_Vector_2 at(aim.x + g_axTickPositions[tick].x * scaleX, aim.y + g_axTickPositions[tick].y);
        KX_HUD_System::RenderHUDTile(at, 139 + static_cast<KX_HUD_TILE>(tick), 0x1030012, colour);
    }

    float compassWidth = 0.0f;
    float compassHeight = 0.0f;
    if (!GetUsableTileSize(kScopeCompassTile, compassWidth, compassHeight, false)) {
        return;
    }
    float yaw = 0.0f;
    float pitch = 0.0f;
    CameraAngles(camera.GetOrientation(), yaw, pitch);
    const float heading = Tavik_Maths::WrapAngle(yaw, 0.0f);
    const Tavik_Vector_2 band(aim.x, aim.y + 28.0f);
    const float bandLeft = band.x - kCompassHalfWidth;
    const float bandRight = band.x + kCompassHalfWidth;
    const float scroll = heading / kCompassStep - std::floor(heading / kCompassStep);
    for (int32_t copy = -1; copy <= 1; ++copy) {
        const float centre = band.x - scroll * compassWidth + static_cast<float>(copy) * compassWidth;
        const float left = centre - 0.5f * compassWidth;
        const float right = centre + 0.5f * compassWidth;
        const Tavik_Bounding_Rectangle cut{std::max(0.0f, (bandLeft - left) / compassWidth), 0.0f,
                                           1.0f - std::max(0.0f, (right - bandRight) / compassWidth), 1.0f};
        if (cut.m_fLeft < cut.m_fRight) {
            KX_HUD_System::RenderClippedHUDTile(Tavik_Vector_2(centre, band.y), kScopeCompassTile, cut, 0x1030009,
                                                colour, 1.0f);
        }
    }
    // The letters stop short of the band's window, a little way in from its edges.
    const float letterLeft = bandLeft + kCompassLetterInset;
    const float letterRight = bandRight - kCompassLetterInset;
    for (uint32_t letter = 0; letter < 4; ++letter) {
        const float bearing = Tavik_Maths::WrapAngle(
            KX_Digimap_Data::s_fNorthAngle + static_cast<float>(letter) * (Tavik_Maths::PI / 2.0f), 0.0f);
        const float offset =
            Tavik_Maths::WrapAngle(bearing - heading, -Tavik_Maths::PI) * 20.0f * compassWidth / Tavik_Maths::PI;
        const KX_HUD_TILE tile = 147 + static_cast<KX_HUD_TILE>(letter);
        float letterWidth = 0.0f;
        float letterHeight = 0.0f;
        if (!GetUsableTileSize(tile, letterWidth, letterHeight, false)) {
            continue;
        }
        const float left = band.x + offset - 0.5f * letterWidth;
        const float right = band.x + offset + 0.5f * letterWidth;
        if (right <= letterLeft || left >= letterRight) {
            continue;
        }
        // Clipped at the band's edges, so a letter slides out rather than popping.
        const Tavik_Bounding_Rectangle cut{std::max(0.0f, (letterLeft - left) / letterWidth), 0.0f,
                                           1.0f - std::max(0.0f, (right - letterRight) / letterWidth), 1.0f};
        KX_HUD_System::RenderClippedHUDTile(Tavik_Vector_2(band.x + offset, aim.y + 42.0f), tile, cut, 0x1030009,
                                            colour, 1.0f);
    }

    // The third mark follows the analogue zoom control the profile assigns, so the player sees how far
    // the stick is pushed.
    const float axis = m_pxOwner->ReadControlAxis(kZoomAxisSlot);
    const float inputAngle = std::clamp(Tavik_Maths::PI * axis, -kZoomAngle, kZoomAngle);
    for (float angle : {kZoomAngle, -kZoomAngle, inputAngle}) {
        KX_HUD_System::RenderRotatedHUDTile(
            Tavik_Vector_2(aim.x + 30.0f * std::cos(angle) * scaleX, aim.y + 30.0f * std::sin(angle)), 130,
            0x1030009, angle, colour, 1.0f);
    }
    const float zoomMark = Tavik_Maths::PI * zoom - Tavik_Maths::PI / 2.0f;
    KX_HUD_System::RenderRotatedHUDTile(
        Tavik_Vector_2(aim.x + 152.0f * std::cos(zoomMark) * scaleX, aim.y + 152.0f * std::sin(zoomMark)), 137,
        0x1030009, zoomMark, colour, 1.0f);

    // The body, with everything of the view outside it masked.
    KX_HUD_System::RenderHUDTile(aim, kScopeBodyTile, 0x107000C, colour, kBodyScale);
    KX_HUD_System::RenderHUDTile(aim, kScopeBodyTile, 0x103000A, colour, kBodyScale);
    float bodyWidth = 0.0f;
    float bodyHeight = 0.0f;
    if (GetUsableTileSize(kScopeBodyTile, bodyWidth, bodyHeight, true) && Tavik_Camera::s_pxCurrentCamera != nullptr) {
        // The body's width takes the widescreen squash as every tile's does (only its place is spared it),
        // so the mask is cut at the squashed width, or bands of the world show beside the body in 16:9.
        const float halfWidth = bodyWidth * kBodyScale * scaleX;
        Tavik_Vector_2 topLeft(aim.x - halfWidth, aim.y - 0.5f * bodyHeight * kBodyScale);
        Tavik_Vector_2 bottomRight(aim.x + halfWidth, aim.y + 0.5f * bodyHeight * kBodyScale);
        KX_HUD_System::ConvertRelativeCoordinates(topLeft, kSightFlags);
        KX_HUD_System::ConvertRelativeCoordinates(bottomRight, kSightFlags);
        const Tavik_ViewingArea& area = Tavik_Camera::s_pxCurrentCamera->m_xViewingArea;
        const float viewLeft = area.m_fX * static_cast<float>(Tavik_Viewport::Width);
        const float viewTop = area.m_fY * static_cast<float>(Tavik_Viewport::Height);
        const float viewRight = viewLeft + area.m_fWidth * static_cast<float>(Tavik_Viewport::Width);
        const float viewBottom = viewTop + area.m_fHeight * static_cast<float>(Tavik_Viewport::Height);
        const float left = std::clamp(topLeft.x, viewLeft, viewRight);
        const float right = std::clamp(bottomRight.x, viewLeft, viewRight);
        const float top = std::clamp(topLeft.y, viewTop, viewBottom);
        const float bottom = std::clamp(bottomRight.y, viewTop, viewBottom);
        // Each strip reaches one pixel under the body's dark edge: the filtered edge texels of the body
        // are half clear, and without the overlap a seam of the world shows round it.
        constexpr float kOverlap = 1.0f;
        const float strips[4][4] = {
            {viewLeft, viewTop, left - viewLeft + kOverlap, viewBottom - viewTop},
            {right - kOverlap, viewTop, viewRight - right + kOverlap, viewBottom - viewTop},
            {left, viewTop, right - left, top - viewTop + kOverlap},
            {left, bottom - kOverlap, right - left, viewBottom - bottom + kOverlap},
        };
        Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
        for (const float(&strip)[4] : strips) {
            if (strip[2] <= 0.0f || strip[3] <= 0.0f) {
                continue;
            }
            quad.m_iTextureIndex = -1;
            quad.m_uColour = kScopeMaskColour;
            quad.m_eBlendMode = 1;
            quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
            quad.SetRectXY(strip[0], strip[1], strip[2], strip[3]);
            quad.Render(true);
        }
    }

    KX_HUD_System::RenderHUDTile(aim + Tavik_Vector_2(0.0f, -120.0f), 134, 0x103000C, colour);
    KX_HUD_System::RenderHUDTile(aim + Tavik_Vector_2(0.0f, -120.0f), 134, 0x107000A, colour);

    char range[kScopeRangeTextLength];
    FormatScopeRange(m_fScopeRange, range);
    Tavik_Vector_2 printAt(aim.x - 84.0f * scaleX, aim.y - 18.0f);
    KX_HUD_System::ConvertRelativeCoordinates(printAt, kSightFlags);
    Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
    // At the font's own size in 16:9 too: squashed to three quarters, its strokes of one pixel fell
    // between pixels and the red read-out blurred to under 2:1 on its plate.
    const float rangeScale = KX_Menus::s_fFontScale;
    // The red read-out lies in the lens, over whatever the scope looks at: pure red on a bright wall
    // is under 2:1, so it stands on a dark plate of its own, a little larger than the text.
    const float rangeWidth = Tavik_Font_System::GetWidthOfString(range, rangeScale);
    const float rangeHeight = rangeScale * Tavik_Font_System::GetFontHeight();
    if (rangeWidth > 0.0f && rangeHeight > 0.0f) {
        constexpr float kPlateMargin = 2.0f;
        Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
        quad.m_iTextureIndex = -1;
        quad.m_uColour = kScopeRangePlateColour;
        quad.m_eBlendMode = 1;
        quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
        quad.SetRectXY(printAt.x - rangeWidth - kPlateMargin, printAt.y - kPlateMargin, rangeWidth + 2.0f * kPlateMargin,
                       rangeHeight + 2.0f * kPlateMargin);
        quad.Render(true);
    }
    Tavik_Font_System::Print(printAt.x, printAt.y, rangeScale, 0xFFFF0000u, 0x1008, "%s", range);
    Tavik_Render::Platform_FlushDisplay();
}

// ---- Vidu Raziza ---------------------------------------------------------------------------------------------

void KX_HUD::RenderHellCannonReticle() {
    const Tavik_RGBA outline = m_xOutlineColour;
    // A circle on every suitable point of the Vidu Raziza's targets (the vehicles and the submarine join
    // its list), placed on the whole screen's scale whatever the viewing area.
    ForEachTargetPointOnScreen(KX_Weapon_HellCannon::s_xHellCannonTargetList,
                               [&](const KX_ClientEntity_HittableObject&, uint32_t, const Tavik_Vector_3& point) {
                                   KX_HUD_System::RenderHUDTile(
                                       Tavik_Vector_2((point.x - 0.5f) * 640.0f, (point.y - 0.5f) * 480.0f),
                                       kHellCannonCircleTile, kCentreFlags | 0x9, outline);
                               });
    float width = 0.0f;
    float height = 0.0f;
    float w2 = 0.0f;
    float h2 = 0.0f;
    constexpr float kHalf = 88.0f;
    // The frame's left edge: top-left piece, bottom-left corner, the edge piece filling between.
    if (!GetUsableTileSize(59, width, height, false) || !GetUsableTileSize(57, w2, h2, false)) {
        return;
    }
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(-kHalf, -kHalf), 59, kCentreFlags | 0x12, outline);
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(-kHalf, kHalf), 57, kCentreFlags | 0x22, outline);
    float edgeWidth = 0.0f;
    float edgeHeight = 0.0f;
    if (!GetUsableTileSize(60, edgeWidth, edgeHeight, false)) {
        return;
    }
    const int32_t edgePieces = StepsWithin(kHalf - h2 + 0.001f - (-kHalf + height), edgeHeight);
    float y = -kHalf + height;
    for (int32_t piece = 0; piece < edgePieces; ++piece, y += edgeHeight) {
        KX_HUD_System::RenderHUDTile(Tavik_Vector_2(-kHalf, y), 60, kCentreFlags | 0x12, outline);
    }
    // The bottom edge: top-right corner, bottom-right piece, the bottom piece filling between.
    if (!GetUsableTileSize(58, width, height, false) || !GetUsableTileSize(56, w2, h2, false)) {
        return;
    }
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(kHalf, -kHalf), 58, kCentreFlags | 0x14, outline);
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(kHalf, kHalf), 56, kCentreFlags | 0x24, outline);
    float bottomWidth = 0.0f;
    float bottomHeight = 0.0f;
    if (!GetUsableTileSize(55, bottomWidth, bottomHeight, false)) {
        return;
    }
    float leftCornerWidth = 0.0f;
    float leftCornerHeight = 0.0f;
    GetUsableTileSize(57, leftCornerWidth, leftCornerHeight, false);
    const int32_t bottomPieces = StepsWithin(kHalf - w2 + 0.001f - (-kHalf + leftCornerWidth), bottomWidth);
    float x = -kHalf + leftCornerWidth;
    for (int32_t piece = 0; piece < bottomPieces; ++piece, x += bottomWidth) {
        KX_HUD_System::RenderHUDTile(Tavik_Vector_2(x, kHalf), 55, kCentreFlags | 0x22, outline);
    }

    const Tavik_RGBA faint(0.890f, 0.447f, 0.302f, 0.102f * outline.a);
    KX_HUD_System::RenderHUDElement(0.0f, 0.0f, 2.0f * kHalf, 2.0f * kHalf, 0.0f, 0.0f, 1.0f, 1.0f, -1,
                                    kCentreFlags | 0x9, faint);
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(0.0f, 0.0f), 61, kCentreFlags | 0x9, outline);

    float tickWidth = 0.0f;
    float tickHeight = 0.0f;
    if (!GetUsableTileSize(64, tickWidth, tickHeight, false)) {
        return;
    }
    const int32_t downTicks = StepsWithin(2.0f * kHalf, tickHeight);
    for (int32_t tick = 0; tick < downTicks; ++tick) {
        KX_HUD_System::RenderHUDTile(Tavik_Vector_2(-kHalf, -kHalf + static_cast<float>(tick) * tickHeight), 64,
                                     kCentreFlags | 0x12, outline);
    }
    if (!GetUsableTileSize(63, tickWidth, tickHeight, false)) {
        return;
    }
    const int32_t acrossTicks = StepsWithin(2.0f * kHalf, tickWidth);
    for (int32_t tick = 0; tick < acrossTicks; ++tick) {
        KX_HUD_System::RenderHUDTile(Tavik_Vector_2(-kHalf + static_cast<float>(tick) * tickWidth, kHalf), 63,
                                     kCentreFlags | KX_HUD_System::MIRROR_Y | 0x22, outline);
    }

    const Tavik_CameraData* const camera = Tavik_Camera::s_pxCurrentCamera;
    if (camera == nullptr) {
        return;
    }
    float yaw = 0.0f;
    float pitch = 0.0f;
    CameraAngles(camera->m_xOrientation, yaw, pitch);
    const Tavik_RGBA red(0.886f, 0.302f, 0.302f, outline.a);
    const float wrappedPitch = Tavik_Maths::WrapAngle(pitch, -Tavik_Maths::PI);
    KX_HUD_System::RenderNumber(Tavik_Vector_2(-96.8f, 0.0f),
                                static_cast<int32_t>(std::lround(wrappedPitch * 180.0f / Tavik_Maths::PI)),
                                kWeaponDigitsTile, kCentreFlags | 0xC, red, 1.0f, 3);
    KX_HUD_System::RenderNumber(Tavik_Vector_2(0.0f, 105.6f),
                                GetHeadingDegrees(yaw + KX_Digimap_Data::s_fNorthAngle), kWeaponDigitsTile,
                                kCentreFlags | 0x9, red, 1.0f, 3);
}

// ---- Zovadaz -------------------------------------------------------------------------------------------------

void KX_HUD::RenderZovadazReticle(uint32_t lockedTarget, uint32_t lockedPoint, float lock) {
    Tavik_Vector_2 centre = GetReticleAimPoint();
    centre.Set(std::round(centre.x), std::round(centre.y));
    const Tavik_RGBA outline = m_xOutlineColour;
    float squareWidth = 0.0f;
    float squareHeight = 0.0f;
    float cornerWidth = 0.0f;
    float cornerHeight = 0.0f;
    if (!GetUsableTileSize(66, squareWidth, squareHeight, false) ||
        !GetUsableTileSize(65, cornerWidth, cornerHeight, false)) {
        return;
    }
    constexpr float kHalfWidth = 128.0f;
    constexpr float kHalfHeight = 64.0f;
    const int32_t columns = StepsWithin(2.0f * kHalfWidth, squareWidth);
    const int32_t rows = StepsWithin(2.0f * kHalfHeight, squareHeight);
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            KX_HUD_System::RenderHUDTile(
                Tavik_Vector_2(centre.x - kHalfWidth + static_cast<float>(column) * squareWidth,
                               centre.y - kHalfHeight + static_cast<float>(row) * squareHeight),
                66, kSightFlags | 0x12, outline);
        }
    }
    const uint32_t cornerFlags[4] = {0x12, KX_HUD_System::MIRROR_X | 0x14, KX_HUD_System::MIRROR_Y | 0x22,
                                     KX_HUD_System::MIRROR_X | KX_HUD_System::MIRROR_Y | 0x24};
    for (uint32_t corner = 0; corner < 4; ++corner) {
        const float x = (corner % 2) == 0 ? centre.x - kHalfWidth : centre.x + kHalfWidth;
        const float y = corner < 2 ? centre.y - kHalfHeight : centre.y + kHalfHeight;
        KX_HUD_System::RenderHUDTile(Tavik_Vector_2(x, y), 65, kSightFlags | cornerFlags[corner], outline);
    }
    float tickWidth = 0.0f;
    float tickHeight = 0.0f;
    if (!GetUsableTileSize(68, tickWidth, tickHeight, false)) {
        return;
    }
    const int32_t acrossPerSquare = StepsWithin(squareWidth, tickWidth);
    for (int32_t tick = 0; tick < columns * acrossPerSquare; ++tick) {
        KX_HUD_System::RenderHUDTile(
            Tavik_Vector_2(centre.x - kHalfWidth + static_cast<float>(tick) * tickWidth, centre.y), 68,
            kSightFlags | 0xA, outline);
    }
    if (!GetUsableTileSize(69, tickWidth, tickHeight, false)) {
        return;
    }
    const int32_t downPerSquare = StepsWithin(squareHeight, tickHeight);
    for (int32_t tick = 0; tick < rows * downPerSquare; ++tick) {
        KX_HUD_System::RenderHUDTile(
            Tavik_Vector_2(centre.x, centre.y - kHalfHeight + static_cast<float>(tick) * tickHeight), 69,
            kSightFlags | 0x11, outline);
    }

    const bool complete = lock >= 1.0f;
    const bool blinkedOff = complete && m_fZovadazLockBlink >= 0.125f;
    // Every suitable point of the Vizaz list is marked; the locked one turns and wears the outer ring.
    const Tavik_ViewingArea* const area =
        Tavik_Camera::s_pxCurrentCamera != nullptr ? &Tavik_Camera::s_pxCurrentCamera->m_xViewingArea : nullptr;
    if (area != nullptr) {
        ForEachTargetPointOnScreen(
            KX_Weapon_VizazLauncher::s_xVizazTargetList,
            [&](const KX_ClientEntity_HittableObject& target, uint32_t index, const Tavik_Vector_3& point) {
                const Tavik_Vector_2 at((point.x - 0.5f) * 640.0f * area->m_fWidth,
                                        (point.y - 0.5f) * 480.0f * area->m_fHeight);
                if (target.GetGuid() != lockedTarget || index != lockedPoint) {
                    KX_HUD_System::RenderHUDTile(at, 71, kReticleFlags, outline);
                    return;
                }
                const float spin = complete ? 4.0f * Tavik_Maths::PI * Tavik_Timers::s_fLocalScaledTime
                                            : 8.0f * Tavik_Maths::PI * lock * lock;
                KX_HUD_System::RenderRotatedHUDTile(at, 71, kReticleFlags, spin, outline, 1.0f);
                if (!blinkedOff) {
                    KX_HUD_System::RenderHUDTile(at, 72, kReticleFlags, outline);
                }
            });
    }
    if (lockedTarget == kNoGuid) {
        KX_HUD_System::RenderHUDTile(centre, 72, kReticleFlags, outline);
    }

    const Tavik_Vector_2 meter = centre + g_xZovadazReticleChargeMeterPos;
    KX_HUD_System::RenderHUDTile(meter, 73, kReticleFlags, outline);
    if (!blinkedOff) {
        KX_HUD_System::RenderClippedHUDTile(meter, 70, 1.0f - std::clamp(lock, 0.0f, 1.0f), 0.0f, 0x830009, outline,
                                            1.0f);
    }
}

// ---- Flak cannon ---------------------------------------------------------------------------------------------

void KX_HUD::RenderFlakCannonReticle(const KX_Weapon* weapon) const {
    if (weapon == nullptr) {
        return;
    }
    const Tavik_RGBA outline = m_xOutlineColour;
    if (weapon->IsReloading()) {
        const float pulse = std::fabs(m_fFlakReloadBlink) / kSightBlinkHalfPeriod;
        const Tavik_RGBA colour = WithAlpha(outline, outline.a * pulse);
        const char16_t* const text = Tavik_LocalisedText::GetString(kFlakReloadingText);
        float centreWidth = 0.0f;
        float centreHeight = 0.0f;
        Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[0]);
        const float textWidth =
            text != nullptr ? Tavik_Font_System::GetWidthOfString(text, KX_Menus::s_fFontScale) : 0.0f;
        if (GetUsableTileSize(53, centreWidth, centreHeight, false)) {
            // As many middle pieces as the text is wide on the screen, rounded: the split-screen scale
            // and the widescreen squash narrow each piece, not the text. A font's widths can make that
            // any number, so the count is held to a run of tiles.
            const float pieceWidth = centreWidth * KX_HUD_System::s_xGraphicScale.x * KX_HUD_System::s_xScale.x *
                                     KX_HUD_System::GetScreenXScaleFactor();
            const int32_t pieces = StepsWithin(textWidth + 0.5f * pieceWidth, pieceWidth);
            const Tavik_Vector_2 at = g_xFlakCannonReloadingPos;
            float x = at.x - static_cast<float>(pieces) * centreWidth * 0.5f;
            KX_HUD_System::RenderHUDTile(Tavik_Vector_2(x, at.y), 51, kCentreFlags | 0xC, colour);
            for (int32_t piece = 0; piece < pieces; ++piece) {
                KX_HUD_System::RenderHUDTile(Tavik_Vector_2(x, at.y), 53, kCentreFlags | 0xA, colour);
                x += centreWidth;
            }
            KX_HUD_System::RenderHUDTile(Tavik_Vector_2(x, at.y), 52, kCentreFlags | 0xA, colour);
        }
        if (text != nullptr) {
            Tavik_Vector_2 printAt = g_xFlakCannonReloadingPos;
            KX_HUD_System::ConvertRelativeCoordinates(printAt, kCentreFlags);
            const Tavik_RGBA textColour(227.0f / 255.0f, 77.0f / 255.0f, 77.0f / 255.0f, colour.a);
            Tavik_Font_System::Print(printAt.x, printAt.y, KX_Menus::s_fFontScale,
                                     KX_HUD_System::PackColour(textColour), 0x44, text);
        }
    } else {
        float dotWidth = 0.0f;
        float dotHeight = 0.0f;
        if (GetUsableTileSize(50, dotWidth, dotHeight, false)) {
            const uint32_t rounds = weapon->GetAmmoInWeapon();
            for (uint32_t round = 0; round < rounds; ++round) {
                const Tavik_Vector_2 at(g_xFlakCannonAmmoPos.x + static_cast<float>(round % 2) * 1.25f * dotWidth,
                                        g_xFlakCannonAmmoPos.y + static_cast<float>(round / 2) * 1.25f * dotHeight);
                KX_HUD_System::RenderHUDTile(at, 50, kCentreFlags | 0x9, outline);
            }
        }
    }
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(0.0f, 0.0f), 49, kCentreFlags | 0x9, outline);
}

// ---- Vizaz launcher ---------------------------------------------------------------------------------------------

void KX_HUD::RenderVizazReticle(uint32_t targetGuid, uint32_t /*autoAimIndex*/, float lock) const {
    const Tavik_RGBA& lockColour = lock == 1.0f ? g_xFriendlyReticleColour : g_xHostileReticleColour;
    const Tavik_RGBA colour = WithAlpha(lockColour, lockColour.a * m_xOutlineColour.a);
    const KX_ClientEntity_HittableObject* const target =
        targetGuid == kNoGuid ? nullptr : KX_ClientEntity_HittableObject::s_xList.FindObject(targetGuid);
    if (target != nullptr && Tavik_Camera::s_pxCurrentCamera != nullptr) {
        Tavik_Vector_3 point = target->GetCurrentPosition();
        if (Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, false) && point.z > 0.0f) {
            const Tavik_ViewingArea& area = Tavik_Camera::s_pxCurrentCamera->m_xViewingArea;
            const Tavik_Vector_2 at((point.x - 0.5f) * 640.0f * area.m_fWidth,
                                    (point.y - 0.5f) * 480.0f * area.m_fHeight);
            for (uint32_t flags : {0x1070022u, 0x1030024u, 0x10B0014u, 0x10F0012u}) {
                KX_HUD_System::RenderHUDTile(at, 155, flags, colour);
            }
            if (lock > 0.0f) {
                const float radius = GetVizazBracketRadius(lock);
                const float base = kTwoPi * (1.0f - lock);
                const float scaleX = KX_HUD_System::GetScreenXScaleFactor();
                for (uint32_t bracket = 0; bracket < 4; ++bracket) {
                    const float angle = base + static_cast<float>(bracket) * (Tavik_Maths::PI / 2.0f);
                    const Tavik_Vector_2 place(at.x - radius * std::sin(angle + Tavik_Maths::PI / 4.0f) * scaleX,
                                               at.y + radius * std::cos(angle + Tavik_Maths::PI / 4.0f));
                    KX_HUD_System::RenderRotatedHUDTile(place, 152, kReticleFlags, angle, colour, 1.0f);
                }
            }
        }
    }
    const Tavik_Vector_2 aim = GetReticleAimPoint();
    KX_HUD_System::RenderHUDTile(aim, 153, kReticleFlags, colour);
    KX_HUD_System::RenderHUDTile(aim - Tavik_Vector_2(80.0f, 0.0f), 154, kReticleFlags, colour);
    KX_HUD_System::RenderHUDTile(aim + Tavik_Vector_2(80.0f, 0.0f), 154, 0x1070009, colour);
}
