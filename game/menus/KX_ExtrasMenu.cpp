/*
 * Runs a menu page with three rows, for the credits, the cinematics and the pedia, and listens for
 * cheat key sequences while it handles input. Activation fills the rows and forgets a half-typed
 * sequence. Each input call goes to the standard menu first, then newly pressed keys are matched
 * against the device's sequence table, with progress kept between calls as a sequence index and a
 * key position. A completed sequence makes its cheat available in profile 0 and shows a message
 * composed in a buffer the page owns.
 */
#include "game/menus/KX_ExtrasMenu.h"

#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_CheatMenu.h"
#include "game/menus/KX_Credits_Menu.h"
#include "game/menus/KX_Menus.h"

// Indexed by sequence, in step with the key table: completing sequence 2 unlocks cheat 3.
// Reordering either one alone would unlock the wrong cheats.
const int32_t aeCHEAT_IDS[KX_ExtrasMenu::kNumSequences] = {0, 1, 3, 4, 6, 7};

// When set, replaces the platform's key table; it must likewise supply kNumSequences entries, or
// null for a device without sequences.
const KX_CheatKeySequence* (*KX_ExtrasMenu::s_pfnGetSequences)(int32_t device) = nullptr;

namespace {

// Key ids past the input tables never count as pressed.
bool IsNewlyPressed(int32_t key) {
    // Counts only on the update where the key goes down, so holding a key cannot advance a
    // sequence twice.
    return key >= 0 && key < static_cast<int32_t>(TAVIK_KEYID_COUNT) && Tavik_UserInput::CurrentInput[key] != 0 &&
           Tavik_UserInput::PreviousInput[key] == 0;
}

KX_MenuOption PlainOption(uint32_t type, uint32_t parameter, int32_t label) {
    KX_MenuOption option;
    option.m_xAction.m_uType = type;
    option.m_xAction.m_uParameter = parameter;
    option.m_iStringId = label;
    return option;
}

}  // namespace

KX_ExtrasMenu::KX_ExtrasMenu() : KX_StdMenu(KX_MENUPAGE_EXTRAS, nullptr, 0, kTitleString, 0, kMaxVisibleRows) {
    // Null if the allocation fails, which FormatUnlockMessage accepts as its output.
    m_pwszMessage = new (std::nothrow) char16_t[kMessageLength]();
}

KX_ExtrasMenu::~KX_ExtrasMenu() {
    SetOptions(nullptr, 0);
    delete[] m_pwszMessage;
    m_pwszMessage = nullptr;
}

// Substitutes the name by hand instead of using the localised text as a format. With exactly one
// place, "%ls: 100%%" and "Big" give "Big: 100%"; with none or several, the text is copied
// unchanged, "%%" included. A null name leaves its place empty.
void KX_ExtrasMenu::FormatUnlockMessage(char16_t* out, uint32_t capacity, const char16_t* text, const char16_t* name) {
    if (out == nullptr || capacity == 0) {
        return;
    }
    out[0] = 0;
    if (text == nullptr) {
        return;
    }
    // The places for the name: "%ls" or "%s"; "%%" is a percent sign.
    auto placeLength = [](const char16_t* at) -> uint32_t {
        if (at[0] != u'%') {
            return 0;
        }
        if (at[1] == u's') {
            return 2;
        }
        return at[1] == u'l' && at[2] == u's' ? 3 : 0;
    };
    // Counted in a pass of its own, because the copy must know the total before it writes the
    // first character.
    uint32_t places = 0;
    for (const char16_t* p = text; *p != 0; ++p) {
        if (p[0] == u'%' && p[1] == u'%') {
            ++p;
        } else if (placeLength(p) != 0) {
            ++places;
        }
    }
    uint32_t written = 0;
    auto put = [&](char16_t character) {
        // Keeps one element free for the terminator, so a long message is cut at capacity - 1
        // characters.
        if (written + 1 < capacity) {
            out[written++] = character;
        }
    };
    for (const char16_t* p = text; *p != 0; ++p) {
        if (places == 1 && p[0] == u'%' && p[1] == u'%') {
            put(u'%');
            ++p;
        } else if (places == 1 && placeLength(p) != 0) {
            for (const char16_t* n = name; n != nullptr && *n != 0; ++n) {
                put(*n);
            }
            // One less than the place's length, as the loop's own step skips the last character.
            p += placeLength(p) - 1;
        } else {
            put(*p);
        }
    }
    out[written] = 0;
}

bool KX_ExtrasMenu::OnActivate() {
    m_axOptions[0] = PlainOption(TAVIK_MENUACTION_ITEM_ACTION, kCreditsItem, 536);
    m_axOptions[1] = PlainOption(KX_MENUACTION_GOTO_PAGE, KX_MENUPAGE_CINEMATICS, 537);
    m_axOptions[2] = PlainOption(KX_MENUACTION_GOTO_PAGE, KX_MENUPAGE_PEDIA_SECTIONS, 538);
    SetOptions(m_axOptions, 3);
    KX_Settings::s_eGameType = 0;
    m_iSequence = -1;
    m_uPosition = 0;
    return KX_StdMenu::OnActivate();
}

bool KX_ExtrasMenu::DoItemAction(uint32_t item) {
    if (item == kCreditsItem) {
        // The front end loads the credits environment and opens the credits page.
        KX_Menus::ClearAll();
        KX_Menus::s_bLoadingCreditsEnvironment = true;
        KX_Credits_Menu::s_bCameFromExtrasMenu = true;
        // The request and both flags are set before the pages are told to close.
        KX_Menus::SetDelayedRequest(KX_Menus::kRequestUnloadToFrontEnd);
        KX_Menus::SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL, this);
    }
    return true;
}

bool KX_ExtrasMenu::HandleControllerInput(int32_t device) {
    const bool result = KX_StdMenu::HandleControllerInput(device);
    const float now = Tavik_Timers::s_fLocalUnscaledTime;
    // Checked even when no key is pressed; the interval restarts with each matching key, so it
    // limits the gap between keys, not the whole sequence.
    if (m_iSequence >= 0 && now - m_fLastKeyTime > kKeyInterval) {
        m_iSequence = -1;
    }
    if (!Tavik_UserInput::DebouncedHasAnyKeyBeenPressed()) {
        return result;
    }
    const KX_CheatKeySequence* const table =
        s_pfnGetSequences != nullptr ? s_pfnGetSequences(device) : Platform_GetCheatKeySequenceInfo(device);
    if (table == nullptr) {
        return result;
    }
    if (m_iSequence >= 0) {
        const KX_CheatKeySequence& sequence = table[m_iSequence];
        // The position test comes first to keep the read inside the key array.
        if (m_uPosition < kMaxKeys && IsNewlyPressed(sequence.m_asKeys[m_uPosition])) {
            ++m_uPosition;
        } else {
            m_iSequence = -1;
        }
    }
    // Also reached when a wrong key has just dropped a sequence, so that same press can begin a
    // new one: for A, B, pressing A, A, B still completes. The lowest index wins when sequences
    // share a first key.
    if (m_iSequence < 0) {
        for (uint32_t index = 0; index < kNumSequences; ++index) {
            if (table[index].m_uNumKeys > 0 && IsNewlyPressed(table[index].m_asKeys[0])) {
                m_iSequence = static_cast<int32_t>(index);
                m_uPosition = 1;
                break;
            }
        }
    }
    if (m_iSequence < 0) {
        return result;
    }
    m_fLastKeyTime = now;
    // Clamped to the array size, so a larger count in the table completes at the last stored key.
    const uint32_t length = table[m_iSequence].m_uNumKeys < kMaxKeys ? table[m_iSequence].m_uNumKeys : kMaxKeys;
    if (m_uPosition < length) {
        return result;
    }
    const int32_t cheat = aeCHEAT_IDS[m_iSequence];
    // Reset before the checks below, so a sequence for an already available cheat ends quietly and
    // can be typed afresh.
    m_iSequence = -1;
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr || cheat < 0 || cheat >= static_cast<int32_t>(KX_PlayerProfile::kNumCheats) ||
        profile->m_abCheatAvailable[cheat]) {
        return result;
    }
    profile->SetIsChanged(true);
    profile->m_abCheatAvailable[cheat] = true;
    FormatUnlockMessage(m_pwszMessage, kMessageLength, Tavik_LocalisedText::GetString(kUnlockedString),
                        KX_CheatMenu::GetCheatName(cheat));
    KX_Menus::ShowModalDialog(nullptr, KX_DIALOG_OK, 0, m_pwszMessage,
                              Tavik_LocalisedText::GetString(kUnlockedTitleString));
    return result;
}
