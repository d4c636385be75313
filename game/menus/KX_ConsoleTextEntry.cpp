/*
 * Draws an on-screen keyboard and edits a caller's UTF-16 buffer through it. The page builds one
 * text entry, which builds the keys and appends them to the page's element list. A click on a key
 * runs a shared static handler, which finds the active entry through s_pxThis and passes it the
 * key's index; physical keyboard presses reach the same buffer from Update. Done trims the text,
 * runs the caller's return action and may then close the page. The caller therefore hands over its
 * buffer and return data before the player can press done, and both must outlive the page's use of
 * them.
 */
#include "game/menus/KX_ConsoleTextEntry.h"

#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Round.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_MenuTiles.h"
#include "game/menus/KX_Menus.h"

// Ordered as the punctuation keys are indexed. The key labels and the typed characters are both
// read from here, so a change of order moves both together, while a change of length must go with
// kNumPunctuation.
const char16_t awcKX_PUNCTUATION[16] = {u',', u'.', u'1', u'2', u'3', u'4', u'5', u'6',
                                        u'7', u'8', u'9', u'0', u'?', u'*', u'!', u'"'};
const Tavik_Vector_2 dbg_xLetterElementBorderSize{0.02f, 0.02f};

namespace {

const char16_t kEmptyText[1] = {0};

// The character keys: 3 rows of 14.
constexpr uint32_t kKeysPerRow = 14;
// Key centres: the columns run from 0.175 to 0.175 + 13 * 0.05 = 0.825 and the rows from 0.32 to
// 0.44. The bottom row at 0.5 is one further step down, so a change to the row step has to move it
// too.
constexpr float kFirstKeyX = 0.175f;
constexpr float kFirstKeyY = 0.32f;
constexpr float kKeyStepX = 0.05f;
constexpr float kKeyStepY = 0.06f;
constexpr Tavik_Vector_2 kCharacterKeySize{0.04f, 0.05f};
// The bottom row: delete, space, done and shift.
constexpr float kBottomRowY = 0.5f;
constexpr Tavik_Vector_2 kWideKeySize{0.18f, 0.05f};
constexpr Tavik_Vector_2 kMiddleKeySize{0.12f, 0.05f};
// The four keys leave narrow gaps and lie symmetrically about x 0.5: delete spans 0.16 to 0.34,
// space 0.365 to 0.485, done 0.515 to 0.635 and shift 0.66 to 0.84.
constexpr float kDeleteX = 0.25f;
constexpr float kSpaceX = 0.425f;
constexpr float kDoneX = 0.575f;
constexpr float kShiftX = 0.75f;
// The text field.
constexpr Tavik_Vector_2 kFieldCentre{0.5f, 0.25f};
constexpr Tavik_Vector_2 kFieldSize{0.55f, 0.05f};
// Screen fractions, centred both ways.
constexpr uint32_t kCentredFormat = 0x45;
constexpr float kFrameWidening = 0.025f;
// Screen fractions, right-aligned, vertically centred.
constexpr uint32_t kRightAlignedFormat = 0x49;

// Hashed once at start-up, so that drawing the keys every frame needs no string work.
const uint32_t kTileEnd = Tavik_GetHashID("key_end.tga");
const uint32_t kTileEndHighlighted = Tavik_GetHashID("key_end_hl.tga");
const uint32_t kTileMiddle = Tavik_GetHashID("key_middle.tga");

void PlaySound(uint32_t sound) { KX_Menus::PlayMenuSound(sound, KX_Menus::s_fMenuSoundVolume, 1.0f); }

// A capped box: an end cap at each side (the right one mirrored) and the middle stretched between.
void RenderKeyBox(const Tavik_Vector_2& centre, const Tavik_Vector_2& size, bool highlighted, float alpha) {
    // The size must be at least two caps wide, or the middle tile's left edge would pass its right
    // one. Only the end caps have a highlighted tile; the middle looks the same in both states.
    const float left = centre.x - 0.5f * size.x;
    const float right = centre.x + 0.5f * size.x;
    const float top = centre.y - 0.5f * size.y;
    const float bottom = centre.y + 0.5f * size.y;
    const float cap = KX_MenuElement_TextEntry::LetterElement::kCapWidth;
    const uint32_t endTile = highlighted ? kTileEndHighlighted : kTileEnd;
    KX_MenuTiles::RenderTileByHash(endTile, 0xFFFFFFFFu, alpha, left, top, left + cap, bottom, false, false);
    KX_MenuTiles::RenderTileByHash(endTile, 0xFFFFFFFFu, alpha, right - cap, top, right, bottom, false, true);
    KX_MenuTiles::RenderTileByHash(kTileMiddle, 0xFFFFFFFFu, alpha, left + cap, top, right - cap, bottom, false, false);
}

// An element without a layer counts as fully opaque.
float LayerAlpha(const Tavik_MenuLayer* layer) { return layer != nullptr ? layer->m_fAlpha : 1.0f; }

// Down in this frame and up in the one before, so a key held down counts once. The range check
// comes first because the key indexes both input arrays.
bool IsPressedThisFrame(uint32_t key) {
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] != 0 &&
           Tavik_UserInput::PreviousInput[key] == 0;
}

}  // namespace

// ---- Keys ------------------------------------------------------------------------------------------------------

KX_MenuElement_TextEntry::LetterElement::LetterElement() : Tavik_MenuElement_Text(nullptr) {
    m_uNormalColour = kNormalColour;
    m_uSelectedColour = kHighlightColour;
    m_uCurrentColour = kNormalColour;
    // The handle is read once, when the key is built, while the text field asks for its font at
    // each Render. The font handles must therefore be filled in before the page is constructed.
    m_iFontId = KX_Menus::s_auFontHandles[KX_FONT_MAIN];
    // All keys share one handler; the parameter, set to the key's index in SetupLetterItems, tells
    // them apart. The click action points into the key itself, so a key must not be copied or
    // moved once it is built.
    m_xAction.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION;
    m_xAction.m_pfnLayerFunction = &KX_MenuElement_TextEntry::HandleAction;
    SetClickAction(&m_xAction);
}

bool KX_MenuElement_TextEntry::LetterElement::Update() { return Tavik_MenuElement_Text::Update(); }

bool KX_MenuElement_TextEntry::LetterElement::Render() {
    const bool result = Tavik_MenuElement_Text::Render();
    RenderKeyBox(m_xCentre, m_xSize, m_bHighlighted, LayerAlpha(m_pxLayer));
    return result;
}

// The move sound belongs to the selection itself, which is why code that moves the focus on its
// own, as the entry's OnActivate does, has to switch menu sounds off around the call.
bool KX_MenuElement_TextEntry::LetterElement::OnSelect(int32_t device) {
    PlaySound(KX_Menus::kSoundMove);
    m_bHighlighted = true;
    m_iDevice = device;
    // The text element shows the highlight colour only when a device selected the key.
    return Tavik_MenuElement_Text::OnSelect(device);
}

bool KX_MenuElement_TextEntry::LetterElement::OnDeselect(int32_t device) {
    m_bHighlighted = false;
    m_iDevice = -1;
    return Tavik_MenuElement_Text::OnDeselect(device);
}

bool KX_MenuElement_TextEntry::LetterElement::HandleInput(int32_t device) { return Platform_HandleInput(device); }

// The area that reacts is larger than the drawn box by the border on every side: a character key
// of 0.04 by 0.05 answers within 0.04 of its centre across and 0.045 down. Points exactly on the
// limit are outside.
bool KX_MenuElement_TextEntry::LetterElement::IsPointInside(const Tavik_Vector_2& point) {
    const float halfWidth = 0.5f * m_xSize.x + dbg_xLetterElementBorderSize.x;
    const float halfHeight = 0.5f * m_xSize.y + dbg_xLetterElementBorderSize.y;
    const float dx = point.x - m_xCentre.x;
    const float dy = point.y - m_xCentre.y;
    return dx > -halfWidth && dx < halfWidth && dy > -halfHeight && dy < halfHeight;
}

// ---- The text entry ---------------------------------------------------------------------------------------------

KX_MenuElement_TextEntry* KX_MenuElement_TextEntry::s_pxThis = nullptr;

KX_MenuElement_TextEntry::KX_MenuElement_TextEntry(Tavik_MenuLayer* layer) : Tavik_MenuElement(layer) {}

KX_MenuElement_TextEntry::~KX_MenuElement_TextEntry() {
    // Cleared only when it names this entry, so that destroying one entry does not cut off another
    // that is active.
    if (s_pxThis == this) {
        s_pxThis = nullptr;
    }
    // Each key leaves the page's element list as it is destroyed.
    delete[] m_paxLetters;
    m_paxLetters = nullptr;
}

// The buffer stays the caller's, and capacity counts characters including the terminator. The
// contents are left alone, but the length restarts at 0, so the next key typed on screen
// overwrites any earlier text from its first character.
void KX_MenuElement_TextEntry::SetBuffer(char16_t* buffer, uint32_t capacity) {
    m_pwszBuffer = buffer;
    m_uCapacity = buffer != nullptr ? capacity : 0;
    m_uLength = 0;
}

// Only the pointer to the action is kept, so the action must still exist when done is pressed.
// Without a layer, the action is sent on behalf of the entry's own page.
void KX_MenuElement_TextEntry::SetReturnData(Tavik_MenuLayer* layer, const Tavik_MenuAction* action) {
    m_pxReturnLayer = layer;
    m_pxReturnAction = action;
    m_bCloseAfterReturn = true;
}

void KX_MenuElement_TextEntry::SetupLetterItems() {
    // The keys are built once. When the allocation fails the page stays without keys, and the
    // other methods that use them test for null.
    if (m_paxLetters != nullptr) {
        return;
    }
    m_paxLetters = new (std::nothrow) LetterElement[kNumKeys];
    if (m_paxLetters == nullptr) {
        return;
    }
    for (uint32_t index = 0; index < kNumKeys; ++index) {
        LetterElement& key = m_paxLetters[index];
        key.m_uIndex = index;
        key.m_xAction.m_uParameter = index;
        // Index 20, for example, falls in column 6 of row 1, which puts its centre at x 0.175 +
        // 0.3 = 0.475 and y 0.32 + 0.06 = 0.38. The four wider keys have indices from kDeleteKey
        // up and are placed after the loop.
        if (index < kDeleteKey) {
            const uint32_t column = index % kKeysPerRow;
            const uint32_t row = index / kKeysPerRow;
            key.SetCentrePos(Tavik_Vector_2(kFirstKeyX + kKeyStepX * static_cast<float>(column),
                                            kFirstKeyY + kKeyStepY * static_cast<float>(row)));
            key.m_xSize = kCharacterKeySize;
        }
        // The key joins the page as the page's other elements do.
        key.m_pxLayer = m_pxLayer;
        if (m_pxLayer != nullptr) {
            m_pxLayer->m_xElements.Append(&key);
        }
    }
    LetterElement& deleteKey = m_paxLetters[kDeleteKey];
    LetterElement& shiftKey = m_paxLetters[kShiftKey];
    LetterElement& spaceKey = m_paxLetters[kSpaceKey];
    LetterElement& doneKey = m_paxLetters[kDoneKey];
    deleteKey.SetCentrePos(Tavik_Vector_2(kDeleteX, kBottomRowY));
    deleteKey.m_xSize = kWideKeySize;
    shiftKey.SetCentrePos(Tavik_Vector_2(kShiftX, kBottomRowY));
    shiftKey.m_xSize = kWideKeySize;
    spaceKey.SetCentrePos(Tavik_Vector_2(kSpaceX, kBottomRowY));
    spaceKey.m_xSize = kMiddleKeySize;
    doneKey.SetCentrePos(Tavik_Vector_2(kDoneX, kBottomRowY));
    doneKey.m_xSize = kMiddleKeySize;
    // Along the bottom row, left to right: delete, space, done, shift. The wide keys' centres lie far
    // from the grid's columns, so the pad reaches them only through these links.
    deleteKey.SetLink(LINK_RIGHT, &spaceKey);
    spaceKey.SetLink(LINK_LEFT, &deleteKey);
    spaceKey.SetLink(LINK_RIGHT, &doneKey);
    doneKey.SetLink(LINK_LEFT, &spaceKey);
    doneKey.SetLink(LINK_RIGHT, &shiftKey);
    shiftKey.SetLink(LINK_LEFT, &doneKey);
    SetupLetterText();
}

// Runs when the keys are built and again at each shift, as only the letters' case depends on it.
// EnterLetterIntoBuffer computes its character by the same formula, so the two must change
// together for a key to type what it shows.
void KX_MenuElement_TextEntry::SetupLetterText() {
    if (m_paxLetters == nullptr) {
        return;
    }
    for (uint32_t index = 0; index < kNumLetters; ++index) {
        LetterElement& key = m_paxLetters[index];
        key.m_wszText[0] = static_cast<char16_t>((m_bShift ? u'A' : u'a') + index);
        key.m_wszText[1] = 0;
        key.SetText(key.m_wszText);
    }
    for (uint32_t index = 0; index < kNumPunctuation; ++index) {
        LetterElement& key = m_paxLetters[kFirstPunctuationKey + index];
        key.m_wszText[0] = awcKX_PUNCTUATION[index];
        key.m_wszText[1] = 0;
        key.SetText(key.m_wszText);
    }
    m_paxLetters[kDeleteKey].SetText(Tavik_LocalisedText::GetString(kDeleteString));
    m_paxLetters[kShiftKey].SetText(Tavik_LocalisedText::GetString(kShiftString));
    m_paxLetters[kSpaceKey].SetText(Tavik_LocalisedText::GetString(kSpaceString));
    m_paxLetters[kDoneKey].SetText(Tavik_LocalisedText::GetString(kDoneString));
}

bool KX_MenuElement_TextEntry::OnActivate() {
    if (m_paxLetters != nullptr && m_pxLayer != nullptr) {
        // The focus moves to done silently: the page has only just opened.
        const bool soundsWereEnabled = KX_Menus::s_bMenuSoundsEnabled;
        KX_Menus::s_bMenuSoundsEnabled = false;
        // A reference to the layer's own slot for device 0, so the assignment below changes the
        // page's selection. The old element is deselected first, or it would keep its highlight
        // beside done's.
        Tavik_MenuElement*& selected = m_pxLayer->m_apxSelectedElement[0];
        LetterElement* const done = &m_paxLetters[kDoneKey];
        if (selected != done) {
            if (selected != nullptr) {
                selected->OnDeselect(0);
            }
            done->OnSelect(0);
            selected = done;
        }
        KX_Menus::s_bMenuSoundsEnabled = soundsWereEnabled;
    }
    // The length restarts at each opening, as in SetBuffer, so it does not matter which of the two
    // comes first. From here on, clicked keys reach this entry.
    m_uLength = 0;
    s_pxThis = this;
    return true;
}

bool KX_MenuElement_TextEntry::OnDeactivate() {
    // If another entry has become active in the meantime, its registration is left in place.
    if (s_pxThis == this) {
        s_pxThis = nullptr;
    }
    return true;
}

bool KX_MenuElement_TextEntry::Update() {
    if (m_pwszBuffer != nullptr && m_uCapacity > 0) {
        // Typing on a physical keyboard edits the same buffer.
        uint16_t typed[TAVIK_KEYID_CONTROLLER_BASE];
        uint32_t typedCount = 0;
        // Key 0 and the controller's keys are left out, so pad buttons never type. At most
        // TAVIK_KEYID_CONTROLLER_BASE - 1 keys can be collected, which the array always holds.
        for (uint32_t key = 1; key < TAVIK_KEYID_CONTROLLER_BASE; ++key) {
            if (IsPressedThisFrame(key)) {
                typed[typedCount++] = static_cast<uint16_t>(key);
            }
        }
        int32_t cursor = static_cast<int32_t>(m_uLength);
        Tavik_UserInput::UpdateInputBuffer(m_pwszBuffer, m_uCapacity, cursor, nullptr, typed, typedCount);
        // The cursor comes back as the new length and is held between 0 and capacity - 1, because
        // the on-screen keys use it as an index when they write a character or the terminator.
        // With a capacity of 16, a cursor of 16 becomes 15.
        m_uLength = cursor < 0 ? 0u : static_cast<uint32_t>(cursor);
        if (m_uLength >= m_uCapacity) {
            m_uLength = m_uCapacity - 1;
        }
    }
    if (m_paxLetters != nullptr) {
        const float alpha = LayerAlpha(m_pxLayer);
        for (uint32_t index = 0; index < kNumKeys; ++index) {
            m_paxLetters[index].ModifyAlphaValue(alpha);
            m_paxLetters[index].Update();
        }
    }
    return true;
}

bool KX_MenuElement_TextEntry::Render() {
    const float alpha = LayerAlpha(m_pxLayer);
    RenderKeyBox(kFieldCentre, kFieldSize, false, alpha);
    if (m_pwszBuffer == nullptr || m_uCapacity == 0) {
        return true;
    }
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const float scale = KX_Menus::s_fFontScale;
    // The width comes in pixels and the box is measured in screen fractions, hence the division.
    // On a screen 1280 wide, a text of 640 pixels gives 0.5 and is centred, while one of 800 gives
    // 0.625, more than 0.55, and is aligned to the box's right edge at 0.775.
    const float width = Tavik_Font_System::GetWidthOfString(m_pwszBuffer, scale, m_uCapacity - 1);
    const float screenWidth = static_cast<float>(Tavik_Viewport::Width);
    const float widthFraction = screenWidth > 0.0f ? width / screenWidth : 0.0f;
    const uint32_t colour = Tavik_MultiplyAlphaValue(kFieldTextColour | 0xFF000000u, alpha);
    if (widthFraction <= kFieldSize.x) {
        Tavik_Font_System::PrintLongString(m_pwszBuffer, nullptr, kFieldCentre.x, kFieldCentre.y, 1.0f, scale, colour,
                                           kCentredFormat);
    } else {
        // Too long for the box: the end of the text, where the typing happens, stays in view.
        Tavik_Font_System::PrintLongString(m_pwszBuffer, nullptr, kFieldCentre.x + 0.5f * kFieldSize.x, kFieldCentre.y,
                                           1.0f, scale, colour, kRightAlignedFormat);
    }
    return true;
}

bool KX_MenuElement_TextEntry::HandleAction(Tavik_MenuLayer* /*layer*/, uint32_t index) {
    PlaySound(KX_Menus::kSoundClick);
    // With no active entry the click is heard but nothing is typed.
    if (s_pxThis != nullptr) {
        s_pxThis->EnterLetterIntoBuffer(index);
    }
    return true;
}

void KX_MenuElement_TextEntry::EnterLetterIntoBuffer(uint32_t index) {
    const bool hasRoom = m_pwszBuffer != nullptr && m_uCapacity > 0;
    switch (index) {
        case kDeleteKey:
            PlaySound(KX_Menus::kSoundBack);
            // At length 0 the terminator is still written, which empties a buffer that came with
            // text in it.
            if (m_uLength > 0) {
                --m_uLength;
            }
            if (hasRoom) {
                m_pwszBuffer[m_uLength] = 0;
            }
            return;
        case kShiftKey:
            PlaySound(KX_Menus::kSoundClick);
            m_bShift = !m_bShift;
            SetupLetterText();
            return;
        case kDoneKey: {
            if (!hasRoom) {
                return;
            }
            // The text as it stands, cut to the buffer even when it was left without a terminator.
            uint32_t length = 0;
            // The scan goes by the buffer and not by m_uLength, so text already there when the
            // page opened is accepted too. It stops at capacity - 1 at the latest, which leaves a
            // place for the terminator.
            while (length + 1 < m_uCapacity && m_pwszBuffer[length] != 0) {
                ++length;
            }
            m_pwszBuffer[length] = 0;
            uint32_t leading = 0;
            while (leading < length && m_pwszBuffer[leading] == u' ') {
                ++leading;
            }
            // The terminator moves along with the text. "  ab c " has length 7 and two leading
            // spaces: it shifts to "ab c " with length 5, and the loop below cuts it to "ab c".
            // Spaces inside the text stay.
            for (uint32_t from = leading; from <= length; ++from) {
                m_pwszBuffer[from - leading] = m_pwszBuffer[from];
            }
            length -= leading;
            while (length > 0 && m_pwszBuffer[length - 1] == u' ') {
                --length;
            }
            m_pwszBuffer[length] = 0;
            // Nothing but spaces counts as no text: the action does not run and the page stays
            // open for another try.
            if (length == 0) {
                m_uLength = 0;
                return;
            }
            m_uLength = length;
            // The action runs while the buffer holds the trimmed text, and before the page is told
            // to close. It must not destroy this entry, whose members are used again afterwards.
            if (m_pxReturnAction != nullptr) {
                Tavik_MenuSystem::HandleMessage(m_pxReturnAction,
                                                m_pxReturnLayer != nullptr ? m_pxReturnLayer : m_pxLayer);
            }
            m_uLength = 0;
            if (m_bCloseAfterReturn) {
                KX_Menus::SendMenuAction(TAVIK_MENUACTION_BACK, m_pxLayer);
            }
            return;
        }
        default:
            break;
    }
    if (index >= kNumKeys) {
        return;
    }
    // Capacity counts the terminator; a buffer of capacity 0 or 1 takes no character at all.
    if (!hasRoom || m_uLength + 1 >= m_uCapacity) {
        return;
    }
    // The space key matches neither range below and keeps this default.
    char16_t character = u' ';
    if (index < kNumLetters) {
        character = static_cast<char16_t>((m_bShift ? u'A' : u'a') + index);
    } else if (index < kDeleteKey) {
        character = awcKX_PUNCTUATION[index - kFirstPunctuationKey];
    }
    m_pwszBuffer[m_uLength] = character;
    ++m_uLength;
    m_pwszBuffer[m_uLength] = 0;
}

// ---- The page -------------------------------------------------------------------------------------------------------

KX_ConsoleTextEntry::KX_ConsoleTextEntry() : KX_ConsoleTextEntry(KX_MENUPAGE_TEXT_ENTRY, kEmptyText) {}

KX_ConsoleTextEntry::KX_ConsoleTextEntry(KX_MenuPageID pageId, const char16_t* title)
    : KX_StdMenuBase(pageId, title, true) {
    m_pxBackAction = &KX_Menus::s_xBackAction;
    m_pxTextEntry = new (std::nothrow) KX_MenuElement_TextEntry(this);
    // No entry receives keys until one is activated.
    KX_MenuElement_TextEntry::s_pxThis = nullptr;
    if (m_pxTextEntry != nullptr) {
        m_pxTextEntry->SetupLetterItems();
    }
}

KX_ConsoleTextEntry::~KX_ConsoleTextEntry() {
    // Deleted here, before the base class is torn down, because the keys take themselves out of
    // the page's element list, which must still exist.
    delete m_pxTextEntry;
    m_pxTextEntry = nullptr;
}

void KX_ConsoleTextEntry::SetBuffer(char16_t* buffer, uint32_t capacity) {
    if (m_pxTextEntry != nullptr) {
        m_pxTextEntry->SetBuffer(buffer, capacity);
    }
}

void KX_ConsoleTextEntry::SetReturnData(Tavik_MenuLayer* layer, const Tavik_MenuAction* action) {
    if (m_pxTextEntry != nullptr) {
        m_pxTextEntry->SetReturnData(layer, action);
    }
}

void KX_ConsoleTextEntry::SetTitle(int32_t stringId) { m_xTitle.SetText(Tavik_LocalisedText::GetString(stringId)); }

bool KX_ConsoleTextEntry::OnActivate() {
    // The base goes first, since the frame adjusted below is its own; without a frame, the title
    // and the back button are still set up.
    const bool result = KX_StdMenuBase::OnActivate();
    if (m_pxFrame != nullptr) {
        // The settings frame widened by 0.025 on each side: its 0.65 would leave the keys of the first and
        // last columns (centres 0.175 and 0.825, 0.04 wide) half outside it.
        m_pxFrame->SetPositionAndExtent({g_xOptionsMenuFramePosition.x - kFrameWidening, g_xOptionsMenuFramePosition.y},
                                        {g_xOptionsMenuFrameExtents.x + 2.0f * kFrameWidening,
                                         g_xOptionsMenuFrameExtents.y});
    }
    m_xTitle.SetCentrePos(g_xOptionsTitleTextPosition);
    AddBackButton(m_pxBackAction, m_pxFrame);
    return result;
}

bool KX_ConsoleTextEntry::Render() {
    const bool result = KX_StdMenuBase::Render();
    // Between the keys and the back button, as on the settings pages, so that it covers neither and
    // stays inside the frame.
    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), m_fAlpha, g_xSettingsFooterPosition,
                     kCentredFormat, true);
    RenderSelectFooter(nullptr);
    return result;
}
