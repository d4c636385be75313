// The on-screen keyboard page (page 23): the player types a short text (a profile name, any text-entry
// option) with the pointer or the pad. The page holds one text entry element, which owns 46 keys laid out
// as a keyboard, shows the buffer being edited and edits it; when the player is done, the entry runs the
// return action the opening page gave and the keyboard goes back.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "game/menus/KX_StdMenuBase.h"

// The punctuation and digit keys, in key order.
extern const char16_t awcKX_PUNCTUATION[16];
// The margin added around a key for pointer hits.
extern const Tavik_Vector_2 dbg_xLetterElementBorderSize;

class KX_MenuElement_TextEntry : public Tavik_MenuElement {
public:
    static constexpr uint32_t kNumLetters = 26;
    static constexpr uint32_t kNumPunctuation = 16;
    static constexpr uint32_t kFirstPunctuationKey = 26;
    static constexpr uint32_t kDeleteKey = 42;
    static constexpr uint32_t kShiftKey = 43;
    static constexpr uint32_t kSpaceKey = 44;
    static constexpr uint32_t kDoneKey = 45;
    static constexpr uint32_t kNumKeys = 46;
    // Localised labels of the wide keys.
    static constexpr int32_t kDoneString = 30;
    static constexpr int32_t kSpaceString = 31;
    static constexpr int32_t kDeleteString = 32;
    static constexpr int32_t kShiftString = 33;
    static constexpr uint32_t kFieldTextColour = 0x00CCCCCCu;

    // One key: a character (or a localised label) in a capped box; choosing it calls HandleAction with
    // the key's index.
    class LetterElement : public Tavik_MenuElement_Text {
    public:
        // The keys' letters are pale grey, as the typed text is, rather than the footers' grey 0x878993:
        // they stand on the page's dark inside at 3:1 in 16:9 too, where the squash spreads each
        // one-texel stroke over two pixels.
        static constexpr uint32_t kNormalColour = 0xFFCCCCCCu;
        // The key under the pointer is lit as a list's row is, brighter than the pale grey keys.
        static constexpr uint32_t kHighlightColour = KX_StdMenuBase::kButtonHighlightColour;
        // Width of a key's end caps.
        static constexpr float kCapWidth = 0.015f;

        LetterElement();

        Tavik_Vector_2 GetExtent() override { return m_xSize; }
        bool Update() override;
        bool Render() override;
        bool OnSelect(int32_t device) override;
        bool OnDeselect(int32_t device) override;
        bool HandleInput(int32_t device) override;
        // Strictly inside the key grown by half its size plus the border margin.
        bool IsPointInside(const Tavik_Vector_2& point) override;
        // The console's own key handling; nothing on this console.
        bool Platform_HandleInput(int32_t /*device*/) { return false; }

        // A one-character key shows this (character and terminator).
        char16_t m_wszText[2] = {};
        Tavik_Vector_2 m_xSize;
        bool m_bHighlighted = false;
        // The device that selected the key, -1 for none.
        int32_t m_iDevice = -1;
        uint32_t m_uIndex = 0;
        // Type 9: KX_MenuElement_TextEntry::HandleAction with the key's index.
        Tavik_MenuAction m_xAction{};
    };

    explicit KX_MenuElement_TextEntry(Tavik_MenuLayer* layer);
    ~KX_MenuElement_TextEntry() override;

    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;

    // Creates the keys once, places them and adds them to the page; then SetupLetterText.
    void SetupLetterItems();
    // Gives every key its text (letters follow the shift flag).
    void SetupLetterText();
    // What choosing key `index` does to the buffer.
    void EnterLetterIntoBuffer(uint32_t index);
    // The keys' callback: acts on the active entry.
    static bool HandleAction(Tavik_MenuLayer* layer, uint32_t index);

    // The buffer stays the caller's; capacity counts the terminator. A capacity of 0 accepts nothing.
    void SetBuffer(char16_t* buffer, uint32_t capacity);
    // The action run when the player is done, on the layer (the entry's own when null); the keyboard
    // then goes back.
    void SetReturnData(Tavik_MenuLayer* layer, const Tavik_MenuAction* action);

    LetterElement* GetKey(uint32_t index) const {
        return (m_paxLetters != nullptr && index < kNumKeys) ? &m_paxLetters[index] : nullptr;
    }
    uint32_t GetLength() const { return m_uLength; }
    bool IsShiftOn() const { return m_bShift; }

    LetterElement* m_paxLetters = nullptr;
    char16_t* m_pwszBuffer = nullptr;
    uint32_t m_uCapacity = 0;
    uint32_t m_uLength = 0;
    bool m_bShift = true;
    const Tavik_MenuAction* m_pxReturnAction = nullptr;
    Tavik_MenuLayer* m_pxReturnLayer = nullptr;
    bool m_bCloseAfterReturn = true;

    // The entry that is active (between its activation and deactivation).
    static KX_MenuElement_TextEntry* s_pxThis;
};

class KX_ConsoleTextEntry : public KX_StdMenuBase {
public:
    static constexpr int32_t kDefaultTitleString = 1008;
    static constexpr int32_t kFooterString = 897;

    // The keyboard page with an empty title.
    KX_ConsoleTextEntry();
    KX_ConsoleTextEntry(KX_MenuPageID pageId, const char16_t* title);
    ~KX_ConsoleTextEntry() override;

    bool OnActivate() override;
    bool Render() override;

    void SetBuffer(char16_t* buffer, uint32_t capacity);
    void SetReturnData(Tavik_MenuLayer* layer, const Tavik_MenuAction* action);
    // The title, a localised string id.
    void SetTitle(int32_t stringId);

    KX_MenuElement_TextEntry* GetTextEntry() const { return m_pxTextEntry; }

    KX_MenuElement_TextEntry* m_pxTextEntry = nullptr;
};
