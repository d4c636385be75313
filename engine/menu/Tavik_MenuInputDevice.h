// A menu input device turns the engine's per-frame key snapshot and pointer cursor into what a menu layer
// needs: a position or direction, primary / back / start presses, a scroll direction and the choice of
// the selected element. The base holds the selection algorithm and per-key repeat timing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_LinkList.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/input/Tavik_UserInput.h"

class Tavik_MenuElement;

class Tavik_MenuInputDevice {
public:
    enum PressType : int32_t {
        PRESS_HELD = 0,      // down now
        PRESS_PRESSED = 1,   // down now, up in the previous frame
        PRESS_REPEAT = 2,    // pressed, then repeated after a delay at an interval while held
        PRESS_RELEASED = 3,  // up now, down in the previous frame
    };
    enum SCROLL_DIR : int32_t { SCROLL_NONE = 0, SCROLL_UP = 1, SCROLL_DOWN = 2 };

    explicit Tavik_MenuInputDevice(bool bPointerMode = false) : m_bPointerMode(bPointerMode) {}
    Tavik_MenuInputDevice(const Tavik_MenuInputDevice&) = delete;
    Tavik_MenuInputDevice& operator=(const Tavik_MenuInputDevice&) = delete;

    // The pointer position (pointer mode) or the direction (directional mode), normalised.
    virtual Tavik_Vector_2 GetCurrentVector(PressType eType) = 0;
    virtual bool IsPrimaryKeyDepressed(PressType eType) = 0;
    virtual bool IsBackKeyDepressed(PressType eType) = 0;
    virtual bool IsStartKeyDepressed(PressType /*eType*/) { return false; }
    virtual bool Initialise() { return true; }
    // Once per frame, before the menu layers.
    virtual bool Update() = 0;
    // Drawn after the menu layers.
    virtual bool Render() { return true; }
    virtual bool Shutdown() { return true; }
    virtual ~Tavik_MenuInputDevice() = default;
    // The element to select next among the elements that have a click action (null: none).
    virtual Tavik_MenuElement* GetNewSelectedElement(const Tavik_LinkList<Tavik_MenuElement*>& xElements,
                                                     Tavik_MenuElement* pxCurrent, bool bWrap);
    virtual int32_t GetScrollDir() { return SCROLL_NONE; }

    // Advances the repeat timers of one key; ids outside the snapshot are ignored. A device calls it once
    // per frame, before asking, for every key it asks about with the repeat type.
    static void UpdateKeyState(uint32_t uKey);
    // The key's state of the given type; false for ids outside the snapshot and unknown types.
    static bool GetKeyState(uint32_t uKey, PressType eType, float fDelay, float fInterval);
    // Clears both timer tables.
    static void ResetKeyTimers();

    bool GetIsPointerMode() const { return m_bPointerMode; }

    bool m_bPointerMode = false;

    static float s_afPressedTime[TAVIK_KEYID_COUNT];
    static float s_afTimeSinceLastRepeat[TAVIK_KEYID_COUNT];

protected:
    // The nearest candidate along the direction, or null; with wrap also those behind the origin.
    static Tavik_MenuElement* FindNearest(const Tavik_LinkList<Tavik_MenuElement*>& xElements,
                                          Tavik_MenuElement* pxCurrent, const Tavik_Vector_2& xDirection,
                                          bool bWrap);
};
