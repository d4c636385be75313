// Where the standard pages put their titles, frames, prompts and tab strips, in screen fractions
// (x of the width, y of the height, origin top left).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_Vector_2.h"

// Centre of a standard page title.
inline constexpr Tavik_Vector_2 g_xTitleTextPosition{0.5f, 0.39f};
// Centre of a settings-list title.
inline constexpr Tavik_Vector_2 g_xOptionsTitleTextPosition{0.5f, 0.175f};
// Help prompt of a page without a frame.
inline constexpr Tavik_Vector_2 g_xButtonPromptTextPosition{0.5f, 0.77f};
// Centre of a tabbed page title: above the tab strip (which starts at 0.11), so that the descenders of a
// title centred on 0.1 do not run onto the strip's top line and its tabs' caps.
inline constexpr Tavik_Vector_2 g_xTabbedMenuTitleTextPosition{0.5f, 0.09f};
// Top left and size of the standard frame.
inline constexpr Tavik_Vector_2 g_xMainMenuFramePosition{0.375f, 0.1f};
inline constexpr Tavik_Vector_2 g_xMainMenuFrameExtents{0.25f, 0.8f};
// Frame of a settings list.
inline constexpr Tavik_Vector_2 g_xOptionsMenuFramePosition{0.175f, 0.13f};
inline constexpr Tavik_Vector_2 g_xOptionsMenuFrameExtents{0.65f, 0.67f};
// Frame of a tabbed page.
inline constexpr Tavik_Vector_2 g_xTabbedMenuFramePosition{0.1f, 0.04f};
inline constexpr Tavik_Vector_2 g_xTabbedMenuFrameExtents{0.8f, 0.9f};
// Centre and size of the tab strip.
inline constexpr Tavik_Vector_2 g_xMenuTabPosition{0.5f, 0.14f};
inline constexpr Tavik_Vector_2 g_xMenuTabExtents{0.8f, 0.06f};
// Tab-switch prompt of a tabbed page without a frame.
inline constexpr Tavik_Vector_2 g_xTabbedMenuTabPromptPosition{0.5f, 0.9f};
// Prompt position of tabbed pages.
inline constexpr Tavik_Vector_2 g_xTabbedMenuPromptPosition{0.5f, 0.85f};
// A footer centred on its position: normalised, centred both ways.
inline constexpr uint32_t kCentredFooterFormat = 0x45;
// The footer of a settings list (audio, video, controls, cheats), centred between the list's last row
// and the back button, so that neither the button nor the help prompt at the frame's foot covers it.
inline constexpr Tavik_Vector_2 g_xSettingsFooterPosition{0.5f, 0.655f};
// The footer of a tabbed page, centred in the bottom of its inner frame, above the buttons at the
// frame's foot (the back button, the debriefing's and the lobby's two buttons), so that neither covers
// the other, and clear above the inner frame's bottom edge line (the frame ends at 0.82): the tab pages
// end what they show above it.
inline constexpr Tavik_Vector_2 g_xTabbedMenuFooterPosition{0.5f, 0.785f};
// Added to a frame corner to place a footer prompt.
inline constexpr Tavik_Vector_2 dbg_xFooterOffset{0.0f, -0.05f};

// The menu background's back panel (left, top, right, bottom): the pages' rectangle and the extra
// buttons' clip rectangle.
inline constexpr Tavik_Bounding_Rectangle g_xMenuBackRect{0.06f, 0.067f, 0.94f, 0.99f};
// A standard page's rectangle is the back panel with its top lowered under the title.
inline constexpr float kStdMenuPageTop = 0.2f;
