// The pointer cursor: one on-screen pointer position per controller slot, normalised to the viewport,
// with an off-screen flag and a flag for the sample in which the pointer came back onto the screen.
// Callers select a record first (SetCursorIndex), then read or write it.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Cursor_PosInfo {
    float m_fX = 0.5f;  // fraction of the viewport width, 0.0 left edge
    float m_fY = 0.5f;  // fraction of the viewport height, 0.0 top
    // While set the remote's pointer sensor is kept on and the pointer moves the cursor.
    bool m_bPointerEnabled = true;
    // Set in the one sample in which the pointer comes back onto the screen.
    bool m_bReturnedOnScreen = false;
    bool m_bOffscreen = false;
};

class Tavik_Cursor {
public:
    static constexpr uint32_t MAX_CURSORS = 4;

    // Indices above 3 select record 3.
    static void SetCursorIndex(uint32_t uIndex);
    // Moves the current record to a position in screen pixels, limited to the safe display area.
    // Nothing happens while the viewport has no size. Clears the returned-on-screen flag.
    static void UpdateAbs(float fX, float fY);
    // The current record's position in pixels, rounded to the nearest pixel (halves away from zero).
    static void GetScreenSpaceCoords(int32_t& iX, int32_t& iY);
    static void SetCursorOffscreen(bool bOffscreen);
    static bool IsCursorOffscreen();
    static bool HasReturnedOnScreen();
    static bool IsPointerEnabled();

    static Tavik_Cursor_PosInfo s_axCursorPosInfo[MAX_CURSORS];
    static uint32_t s_uCurrentCursorIndex;
};
