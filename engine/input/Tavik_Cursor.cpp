/*
 * Keeps a normalised pointer position and screen state for several cursors, with one shared index
 * choosing the record the methods act on. UpdateAbs turns pixels into clamped fractions of the
 * viewport, and GetScreenSpaceCoords turns them back using the viewport size at that moment. The
 * returned-on-screen flag passes between two methods: SetCursorOffscreen raises it and the next
 * effective UpdateAbs clears it.
 */
#include "engine/input/Tavik_Cursor.h"

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/render/Tavik_DisplayLimits.h"
#include "engine/render/Tavik_Viewport.h"

Tavik_Cursor_PosInfo Tavik_Cursor::s_axCursorPosInfo[Tavik_Cursor::MAX_CURSORS];
uint32_t Tavik_Cursor::s_uCurrentCursorIndex = 0;

namespace {

// Relies on the index staying below MAX_CURSORS, which SetCursorIndex ensures by clamping.
Tavik_Cursor_PosInfo& Current() { return Tavik_Cursor::s_axCursorPosInfo[Tavik_Cursor::s_uCurrentCursorIndex]; }

float ClampToRange(float fValue, float fLow, float fHigh) {
    // Raised to the lower bound first, then lowered to the upper one.
    if (fValue < fLow) {
        fValue = fLow;
    }
    if (fValue > fHigh) {
        fValue = fHigh;
    }
    return fValue;
}

int32_t RoundHalfAway(float fValue) {
    return static_cast<int32_t>(fValue > 0.0f ? fValue + 0.5f : fValue - 0.5f);
}

}  // namespace

void Tavik_Cursor::SetCursorIndex(uint32_t uIndex) {
    s_uCurrentCursorIndex = uIndex < MAX_CURSORS ? uIndex : MAX_CURSORS - 1;
}

void Tavik_Cursor::UpdateAbs(float fX, float fY) {
    const float fWidth = static_cast<float>(Tavik_Viewport::Width);
    const float fHeight = static_cast<float>(Tavik_Viewport::Height);
    // Guards the divisions below; on this path the flag also keeps its value.
    if (fWidth == 0.0f || fHeight == 0.0f) {
        return;
    }
    // The cursor never leaves the part of the screen that is safe to draw into.
    Tavik_Bounding_Rectangle xLimits;
    Tavik_DisplayLimits::Platform_GetBoundingRectangle(xLimits);
    const float fLeft = xLimits.m_fLeft;
    const float fTop = xLimits.m_fTop;
    const float fRight = xLimits.m_fRight;
    const float fBottom = xLimits.m_fBottom;
    Tavik_Cursor_PosInfo& xInfo = Current();
    // Position and limits are divided by the same size, so they compare as fractions: on a width
    // of 640 with a right limit of 620, x = 700 is stored as 0.96875.
    xInfo.m_fX = ClampToRange(fX / fWidth, fLeft / fWidth, fRight / fWidth);
    xInfo.m_fY = ClampToRange(fY / fHeight, fTop / fHeight, fBottom / fHeight);
    // In a sample that does both, SetCursorOffscreen has to come after this call, or the flag is
    // lost before it can be read.
    xInfo.m_bReturnedOnScreen = false;
}

void Tavik_Cursor::GetScreenSpaceCoords(int32_t& iX, int32_t& iY) {
    const Tavik_Cursor_PosInfo& xInfo = Current();
    iX = RoundHalfAway(xInfo.m_fX * static_cast<float>(Tavik_Viewport::Width));
    iY = RoundHalfAway(xInfo.m_fY * static_cast<float>(Tavik_Viewport::Height));
}

void Tavik_Cursor::SetCursorOffscreen(bool bOffscreen) {
    Tavik_Cursor_PosInfo& xInfo = Current();
    // Repeating the same state changes nothing, so a second call with false leaves a raised flag
    // standing.
    if (xInfo.m_bOffscreen == bOffscreen) {
        return;
    }
    // The states differ here, so an old state of off-screen means the pointer is coming back.
    if (xInfo.m_bOffscreen) {
        xInfo.m_bReturnedOnScreen = true;
    }
    xInfo.m_bOffscreen = bOffscreen;
}

bool Tavik_Cursor::IsCursorOffscreen() { return Current().m_bOffscreen; }

bool Tavik_Cursor::HasReturnedOnScreen() { return Current().m_bReturnedOnScreen; }

bool Tavik_Cursor::IsPointerEnabled() { return Current().m_bPointerEnabled; }
