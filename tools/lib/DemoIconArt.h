// The demo disc's small pictures of buttons and things, drawn with IconCanvas into a cell: the
// controller's buttons and pad, the communicator and connection marks, the weapons, grenades and other
// items, and the encyclopaedia's page marks. Buttons keep their own colours; the things are drawn in
// white so that a tinted tile takes the colour of the text or icon around it.
#pragma once

#include "tools/lib/IconCanvas.h"

namespace tools {

class DemoIconArt {
public:
    using Draw = void (*)(IconCanvas& canvas);

    // A round (A, 1, 2, +, -), small round (C), trigger-shaped (B) or flat (Z) button with its mark.
    static void ButtonA(IconCanvas& canvas);
    static void ButtonB(IconCanvas& canvas);
    static void ButtonC(IconCanvas& canvas);
    static void ButtonZ(IconCanvas& canvas);
    static void Button1(IconCanvas& canvas);
    static void Button2(IconCanvas& canvas);
    static void ButtonPlus(IconCanvas& canvas);
    static void ButtonMinus(IconCanvas& canvas);
    // The pad's cross with the pressed arm lit.
    static void PadUp(IconCanvas& canvas);
    static void PadRight(IconCanvas& canvas);
    static void PadDown(IconCanvas& canvas);
    static void PadLeft(IconCanvas& canvas);
    static void Stick(IconCanvas& canvas);
    static void Twist(IconCanvas& canvas);
    // A headset: plain, talking and muted.
    static void Communicator(IconCanvas& canvas);
    static void CommunicatorOn(IconCanvas& canvas);
    static void CommunicatorMuted(IconCanvas& canvas);
    // Connection quality: four bars, as many lit as the quality deserves.
    static void QualityExcellent(IconCanvas& canvas);
    static void QualityGood(IconCanvas& canvas);
    static void QualityOk(IconCanvas& canvas);
    static void QualityPoor(IconCanvas& canvas);
    // Weapons, grenades and items.
    static void Rifle(IconCanvas& canvas);
    static void Shotgun(IconCanvas& canvas);
    static void Sniper(IconCanvas& canvas);
    static void Mortar(IconCanvas& canvas);
    static void Beam(IconCanvas& canvas);
    static void Vizaz(IconCanvas& canvas);
    static void Frag(IconCanvas& canvas);
    static void Scrambler(IconCanvas& canvas);
    static void Sticky(IconCanvas& canvas);
    static void Incendiary(IconCanvas& canvas);
    static void Health(IconCanvas& canvas);
    static void Radar(IconCanvas& canvas);
    static void Pack(IconCanvas& canvas);
    static void MineTrigger(IconCanvas& canvas);
    static void Arrow(IconCanvas& canvas);
    static void Cursor(IconCanvas& canvas);
    static void Key(IconCanvas& canvas);
    static void Ready(IconCanvas& canvas);
    static void NotReady(IconCanvas& canvas);
    // The encyclopaedia's page marks: a read page (a page with a tick), an unread page (a whole page)
    // and a locked page (a padlock).
    static void PageRead(IconCanvas& canvas);
    static void PageUnread(IconCanvas& canvas);
    static void PageLocked(IconCanvas& canvas);
};

}  // namespace tools
