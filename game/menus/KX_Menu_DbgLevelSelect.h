// A development page (page 0) that lists every level file on the disc and starts the chosen one as a
// single-player game: three lines show the previous, the current (pulsing) and the next file's name.
// It is made once at start-up and lives for the program's whole run.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuLayer.h"

class Tavik_MenuElement_Text;

// One level file: its disc path ("envs\..."), and its name without folders and extension.
struct KX_DbgLevelEntry {
    char m_szPath[256] = {};
    char16_t m_wszName[256] = {};
};

class KX_Menu_DbgLevelSelect : public Tavik_MenuLayer {
public:
    static constexpr uint32_t kNumLines = 3;
    static constexpr uint32_t kNormalColour = 0x80A5F3D7u;
    static constexpr uint32_t kPulseColour = 0xFF8BCCB4u;
    static constexpr const char16_t* kNoLevelsText = u"Failed to get list of environments.";
    // Folders below the level folder are walked this deep at most.
    static constexpr uint32_t kMaxFolderDepth = 8;

    KX_Menu_DbgLevelSelect();
    ~KX_Menu_DbgLevelSelect() override;

    bool Update() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool HandleControllerInput(int32_t device) override;

    // Puts the page in the page table under id 0 (done when it is made, and again when the menus start).
    void Register();
    // Console half: lists the level files into the entries.
    void Platform_FindEnvironments();
    // The current line's colour at that time: between the normal colour and the pulse colour.
    static uint32_t GetPulseColour(float time);
    // The name shown for a level file's path: the part after the last folder, without its extension.
    static void MakeDisplayName(const char* path, char16_t* name, uint32_t capacity);

    // Tests change the disc between the walk that counts the level files and the walk that lists them.
    static void (*s_pfnBetweenWalks)();

    Tavik_MenuElement_Text* m_paxLines = nullptr;
    KX_DbgLevelEntry* m_paxEntries = nullptr;
    uint32_t m_uNumEntries = 0;
    uint32_t m_uCurrentEntry = 0;
    // The pointer's scroll direction seen last, so that a held scroll moves one entry only.
    int32_t m_iLastScrollDir = 0;
};

extern KX_Menu_DbgLevelSelect g_xDbgLevelSelectMenu;
