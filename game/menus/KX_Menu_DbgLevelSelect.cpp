/*
 * Runs a scrolling list in which the three text lines stay in place and the names move through
 * them. OnActivate has the entries filled, HandleControllerInput changes only m_uCurrentEntry, and
 * Update copies the names around that index into the lines. The entries live from activation to
 * deactivation, while the lines live as long as the page, so code that uses both has to check each
 * of them.
 */
#include "game/menus/KX_Menu_DbgLevelSelect.h"

#include <cmath>
#include <new>
#include <numbers>

#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuBackLayer.h"
#include "game/menus/KX_MenuPageID.h"
#include "game/menus/KX_Menus.h"

// Being a global, it is constructed during static initialisation, so its constructor, including
// the registration, cannot rely on anything that start-up code sets up later.
KX_Menu_DbgLevelSelect g_xDbgLevelSelectMenu;

namespace {
constexpr uint32_t kTopLine = 0;
constexpr uint32_t kMiddleLine = 1;
constexpr uint32_t kBottomLine = 2;
constexpr float kLineGap = 0.01f;
}  // namespace

void KX_Menu_DbgLevelSelect::Register() { KX_Menus::RegisterPage(KX_MENUPAGE_DBG_LEVEL_SELECT, this); }

KX_Menu_DbgLevelSelect::KX_Menu_DbgLevelSelect() {
    Register();
    // Raw storage plus placement new lets each element's constructor receive this page as its
    // argument. If the allocation fails the pointer stays null, and the methods that use the lines
    // test for that.
    m_paxLines = static_cast<Tavik_MenuElement_Text*>(::operator new[](sizeof(Tavik_MenuElement_Text) * kNumLines,
                                                                       std::nothrow));
    if (m_paxLines != nullptr) {
        for (uint32_t line = 0; line < kNumLines; ++line) {
            Tavik_MenuElement_Text* const text = new (&m_paxLines[line]) Tavik_MenuElement_Text(this);
            text->SetText(u"");
            text->m_uNormalColour = kNormalColour;
            text->m_uCurrentColour = kNormalColour;
        }
    }
}

KX_Menu_DbgLevelSelect::~KX_Menu_DbgLevelSelect() {
    if (m_paxLines != nullptr) {
        // The elements were built by placement new, so each is destroyed by hand before the raw
        // block is released; a plain delete[] on the typed pointer would not match the allocation.
        for (uint32_t line = 0; line < kNumLines; ++line) {
            m_paxLines[line].~Tavik_MenuElement_Text();
        }
        ::operator delete[](m_paxLines);
        m_paxLines = nullptr;
    }
    delete[] m_paxEntries;
    m_paxEntries = nullptr;
    KX_Menus::UnregisterPage(this);
}

// The sine makes k swing between 0 (normal colour) and 1 (pulse colour) with a period of 4/3 time
// units: 0.5 at time 0, 1 at 1/3, 0 at 1. Each byte is mixed separately; at time 0 the lowest goes
// from 0xD7 (215) and 0xB4 (180) to 197.5, rounded to 198.
uint32_t KX_Menu_DbgLevelSelect::GetPulseColour(float time) {
    const float k = 0.5f + 0.5f * std::sin(1.5f * std::numbers::pi_v<float> * time);
    uint32_t colour = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float from = static_cast<float>((kNormalColour >> shift) & 0xFFu);
        const float to = static_cast<float>((kPulseColour >> shift) & 0xFFu);
        const int32_t channel = Tavik_RoundHalfAwayFromZero((1.0f - k) * from + k * to);
        colour |= static_cast<uint32_t>(channel < 0 ? 0 : (channel > 255 ? 255 : channel)) << shift;
    }
    return colour;
}

void KX_Menu_DbgLevelSelect::MakeDisplayName(const char* path, char16_t* name, uint32_t capacity) {
    if (name == nullptr || capacity == 0) {
        return;
    }
    name[0] = 0;
    if (path == nullptr) {
        return;
    }
    const char* start = path;
    const char* end = nullptr;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            start = p + 1;
        } else if (*p == '.') {
            end = p;
        }
    }
    // A dot counts as the start of the extension only after the last separator. "envs\v1.2\dock"
    // has its last dot in a folder name, so end lies before start and the whole "dock" is kept;
    // "envs\dock.v2.lev" gives "dock.v2".
    if (end == nullptr || end < start) {
        end = start;
        while (*end != '\0') {
            ++end;
        }
    }
    uint32_t length = 0;
    for (const char* p = start; p < end && length + 1 < capacity; ++p) {
        // Going through unsigned char stops a byte such as 0xE9 from being sign-extended to 0xFFE9
        // where char is signed.
        name[length++] = static_cast<char16_t>(static_cast<unsigned char>(*p));
    }
    name[length] = 0;
}

bool KX_Menu_DbgLevelSelect::OnActivate() {
    Platform_FindEnvironments();
    m_iLastScrollDir = Tavik_MenuInputDevice::SCROLL_NONE;
    if (m_paxLines != nullptr) {
        if (m_uNumEntries > 0) {
            m_uCurrentEntry = 0;
            // The middle line stays the selected element for the whole visit, because scrolling
            // changes the index and not the selection.
            m_apxSelectedElement[0] = &m_paxLines[kMiddleLine];
            m_paxLines[kMiddleLine].OnSelect(0);
        } else {
            // Update leaves the lines alone while there are no entries, so this text stays until
            // OnDeactivate clears it.
            for (uint32_t line = 0; line < kNumLines; ++line) {
                m_paxLines[line].SetText(kNoLevelsText);
            }
        }
    }
    return Tavik_MenuLayer::OnActivate();
}

bool KX_Menu_DbgLevelSelect::OnDeactivate() {
    if (m_paxLines != nullptr) {
        for (uint32_t line = 0; line < kNumLines; ++line) {
            m_paxLines[line].SetText(u"");
        }
    }
    delete[] m_paxEntries;
    m_paxEntries = nullptr;
    // The count must drop to zero along with the array, since Update and the input handler use it
    // to decide whether there is an entry to read.
    m_uNumEntries = 0;
    m_uCurrentEntry = 0;
    return Tavik_MenuLayer::OnDeactivate();
}

bool KX_Menu_DbgLevelSelect::Update() {
    if (m_uNumEntries > 0 && m_paxLines != nullptr && m_paxEntries != nullptr) {
        const uint32_t current = m_uCurrentEntry < m_uNumEntries ? m_uCurrentEntry : m_uNumEntries - 1;
        m_paxLines[kTopLine].SetText(current > 0 ? m_paxEntries[current - 1].m_wszName : u"");
        m_paxLines[kMiddleLine].SetText(m_paxEntries[current].m_wszName);
        m_paxLines[kBottomLine].SetText(current + 1 < m_uNumEntries ? m_paxEntries[current + 1].m_wszName : u"");
        for (uint32_t line = 0; line < kNumLines; ++line) {
            m_paxLines[line].m_pxBoundingRect = KX_MenuBackLayer::GetBackRect();
            m_paxLines[line].m_fFirstScale = KX_Menus::s_fFontScale;
        }
        // With a line height of 0.04 the step is 0.05, which puts the centres at 0.45, 0.5 and
        // 0.55.
        const float step = kLineGap + m_paxLines[kTopLine].GetExtent().y;
        m_paxLines[kTopLine].SetCentrePos({0.5f, 0.5f - step});
        m_paxLines[kMiddleLine].SetCentrePos({0.5f, 0.5f});
        m_paxLines[kBottomLine].SetCentrePos({0.5f, 0.5f + step});
        m_paxLines[kMiddleLine].m_uSelectedColour = GetPulseColour(Tavik_Timers::s_fLocalUnscaledTime);
    }
    return Tavik_MenuLayer::Update();
}

bool KX_Menu_DbgLevelSelect::HandleControllerInput(int32_t deviceIndex) {
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    if (device == nullptr) {
        return true;
    }
    if (device->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        // Nothing to start without a level file.
        if (m_uNumEntries > 0 && m_paxEntries != nullptr && m_uCurrentEntry < m_uNumEntries) {
            KX_Settings::s_bUseExternalNetwork = false;
            KX_Settings::s_bIsServer = true;
            KX_Settings::s_eGameType = 0;
            KX_Settings::SetNumberOfLocalPlayers(1);
            KX_Core::ForceNextLevelForDbgLevelSelect(m_paxEntries[m_uCurrentEntry].m_szPath);
            KX_Menus::SendMenuAction(KX_MENUACTION_START_GAME, this);
        }
        return true;
    }
    if (device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        Tavik_MenuSystem::HandleMessage(&KX_Menus::s_xBackAction, this);
        return true;
    }
    int32_t move = 0;
    if (device->GetIsPointerMode()) {
        // A pointer's vector is where it points on the screen, not a push: only its scroll keys move
        // the list, and a held key moves it once.
        const int32_t scroll = device->GetScrollDir();
        // Only a change of direction counts: up, up, none, up gives moves of -1, 0, 0, -1.
        if (scroll != m_iLastScrollDir) {
            move = scroll == Tavik_MenuInputDevice::SCROLL_UP ? -1 : (scroll == Tavik_MenuInputDevice::SCROLL_DOWN ? 1 : 0);
        }
        m_iLastScrollDir = scroll;
    } else {
        const Tavik_Vector_2 push = device->GetCurrentVector(Tavik_MenuInputDevice::PRESS_REPEAT);
        move = push.y < 0.0f ? -1 : (push.y > 0.0f ? 1 : 0);
    }
    // The list stops at both ends. Adding 1 to the index, where subtracting 1 from the count would
    // wrap round at zero, keeps the test right for an empty list.
    if (move < 0 && m_uCurrentEntry > 0) {
        --m_uCurrentEntry;
    } else if (move > 0 && m_uCurrentEntry + 1 < m_uNumEntries) {
        ++m_uCurrentEntry;
    }
    return true;
}
