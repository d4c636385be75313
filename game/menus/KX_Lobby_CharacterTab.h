// The lobby's character tab: each local player in turn chooses a multiplayer character and an
// underslung weapon, sees the character's model and abilities, and the choice is stored in the player's
// score record and profile as the tab moves to another player or closes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "game/core/KX_NameIDs.h"
#include "game/menus/KX_LobbyTab.h"
#include "game/menus/KX_MenuOption.h"

class KX_MenuElement_InnerFrame;
class KX_MenuElement_SkinSelect;
class KX_StdMenuElement_TextButton;

class KX_Lobby_CharacterTab : public KX_LobbyTab {
public:
    static constexpr int32_t kTitleString = 463;
    static constexpr const char* kCharacterFile = "misc\\FEChars.tvkBE";
    // The character file is loaded when this skin (character 1's) is not.
    static constexpr uint32_t kCheckSkin = KX_NameID::kGIZoru;
    enum Row : uint32_t { ROW_PLAYER = 0, ROW_CHARACTER = 1, ROW_UNDERSLUNG = 2, kNumRows = 3 };
    static constexpr int32_t kRowLabels[kNumRows] = {306, 208, 443};
    static constexpr float kRowX = 0.18f;
    static constexpr float kRowY[kNumRows] = {0.23f, 0.28f, 0.33f};
    static constexpr uint32_t kMaxCharacter = 3;
    static constexpr uint32_t kMaxUnderslungType = 3;
    static constexpr uint32_t kDefaultUnderslungType = 3;
    static constexpr uint32_t kTextLength = 20;

    KX_Lobby_CharacterTab();
    ~KX_Lobby_CharacterTab() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool Render() override;
    uint32_t GetFlags() override { return 1; }

    // The choice of a local player: from the profile, else from the score record, else (0, 3); both
    // brought into their rows' ranges.
    static void LoadChoice(uint32_t player, uint32_t& character, uint32_t& underslungType);
    // Stores the choice in the player's record and profile (each only where it exists); the profile is
    // marked changed only when a value differs.
    static void StoreChoice(uint32_t player, uint32_t character, uint32_t underslungType);

    uint32_t m_uCharacter = 0;
    uint32_t m_uUnderslungType = kDefaultUnderslungType;
    // The local player being edited, and the one edited at the last update.
    uint32_t m_uPlayer = 0;
    uint32_t m_uLastPlayer = 0;
    KX_MenuElement_InnerFrame* m_pxInnerFrame = nullptr;
    KX_MenuElement_SkinSelect* m_pxSkinSelect = nullptr;
    KX_MenuOption m_axOptions[kNumRows];
    KX_StdMenuElement_TextButton* m_apxRows[kNumRows] = {};
    char16_t m_aawcTexts[kNumRows][kTextLength] = {};

private:
    void CreateRows();
    void DeleteRows();
    void WriteRowTexts();
    bool StoresAllowed() const;
    Tavik_Bounding_Rectangle m_xClipRect{0.0f, 0.0f, 1.0f, 1.0f};
};
