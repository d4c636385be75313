#include "game/menus/KX_CheatMenu.h"

#include "engine/text/Tavik_LocalisedText.h"

const KX_CheatData axCHEAT_DATA[KX_CheatMenu::kNumCheatData] = {
    {0, 36}, {1, 49}, {3, 51}, {4, 52}, {6, 668}, {7, 944},
};

const char16_t* KX_CheatMenu::GetCheatName(int32_t cheat) {
    for (const KX_CheatData& row : axCHEAT_DATA) {
        if (row.m_eCheat == cheat) {
            return Tavik_LocalisedText::GetString(row.m_iLabelStringId);
        }
    }
    return nullptr;
}
