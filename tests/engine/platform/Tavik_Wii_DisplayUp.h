// Controllers are read only while the graphics back end is ready to draw: once the display is up and
// the start-up reminder is over. Tests of the controller layer bring the back end up this way (the
// reminder counted as already shown) and take it down again afterwards.
#pragma once

#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Screens.h"
#include "engine/platform/Tavik_Wii_StrapReminder.h"

class Tavik_Wii_DisplayUp {
public:
    Tavik_Wii_DisplayUp()
        : m_bWasShown(Tavik_Wii_StrapReminder::s_bStrapReminderShown),
          m_bWasDone(Tavik_Wii_StrapReminder::s_bCompletelyDoneStrap),
          m_bStarted(!Tavik_GX::ReadyToDraw()) {
        Tavik_Wii_StrapReminder::s_bStrapReminderShown = true;
        Tavik_Wii_StrapReminder::s_bCompletelyDoneStrap = true;
        if (m_bStarted && !Tavik_GX::ReadyToDraw()) {
            Tavik_GX_Screens::Install();
            Tavik_GX::Initialise();
        }
    }
    ~Tavik_Wii_DisplayUp() {
        if (m_bStarted) {
            Tavik_GX::Shutdown();
        }
        Tavik_Wii_StrapReminder::s_bStrapReminderShown = m_bWasShown;
        Tavik_Wii_StrapReminder::s_bCompletelyDoneStrap = m_bWasDone;
    }
    Tavik_Wii_DisplayUp(const Tavik_Wii_DisplayUp&) = delete;
    Tavik_Wii_DisplayUp& operator=(const Tavik_Wii_DisplayUp&) = delete;

private:
    bool m_bWasShown;
    bool m_bWasDone;
    bool m_bStarted;
};
