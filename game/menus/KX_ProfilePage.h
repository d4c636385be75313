// The profile page: the list of stored profiles plus an entry that creates one. A static mode and phase
// machine drives it (the start-up sequence and the profile menu set the mode); the page never touches
// the profile file itself but calls the profile system and waits for it to report ready, so a store
// that takes several frames works as well as this console's, which finishes at once.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_ProfilePage : public KX_StdMenu {
public:
    enum Mode : int32_t {
        MODE_NONE = 0,
        MODE_POWER_ON = 1,       // list the profiles, load the chosen one (or create one)
        MODE_LOAD = 2,           // load another profile
        MODE_SAVE_CREATED = 3,   // save the player's profile
        MODE_SAVE_AFTER_GAME = 4,
        MODE_SAVE = 5,
        MODE_DELETE = 6,         // delete the selected profile, then back to the previous mode
        MODE_CHOOSE_DELETE = 7,  // choose a profile to delete
        MODE_NOTHING = 8,
        MODE_SAVE_GAME = 9,      // in game: save the game for the main profile, then the profile
        MODE_LOAD_GAME = 10,     // load the main profile's game into the checkpoint block
    };
    enum Phase : int32_t {
        PHASE_START = 0,
        PHASE_LIST_REQUESTED = 1,
        PHASE_LOAD_ISSUED = 2,
        PHASE_SAVE_ISSUED = 3,
        PHASE_DELETE_ISSUED = 5,
        PHASE_LIST_SHOWN = 6,
        PHASE_SHOW_OVERWRITE_LIST = 7,
        PHASE_OVERWRITE_LIST_SHOWN = 8,
        PHASE_WAIT_A = 9,
        PHASE_WAIT_B = 10,
        PHASE_NO_SPACE = 11,
        PHASE_NO_SPACE_WAIT = 12,
        PHASE_ASK_DELETE = 13,
        PHASE_SKIP_FRAME = 14,
        PHASE_FINISHED = 15,  // runs the return action once
        PHASE_IDLE = 16,
    };

    static constexpr int32_t kTitleString = 99;
    static constexpr uint32_t kFlags = KX_STDMENU_SETTINGS_LIST | KX_STDMENU_NO_BACK;
    static constexpr uint32_t kMaxVisibleRows = 10;
    static constexpr uint32_t kMaxEntries = KX_ProfileSystem::kMaxProfiles + 1;
    static constexpr uint32_t kDateTimeLength = 24;
    static constexpr int32_t kCreateString = 93;
    static constexpr int32_t kDeleteQuestionString = 48;
    static constexpr int32_t kProfileInUseString = 915;
    // The delete question's second text, which says which profile goes: these words, then its name.
    static constexpr int32_t kDeleteNoticeString = 916;
    static constexpr uint32_t kDeleteNoticeLength = 128;
    static constexpr int32_t kLoadTitleString = 94;
    static constexpr int32_t kDeleteTitleString = 96;
    // Dialog ids the page answers.
    static constexpr uint32_t kDialogNotice = 0;
    static constexpr uint32_t kDialogOverwrite = 1;
    static constexpr uint32_t kDialogDelete = 2;
    static constexpr uint32_t kDialogShowList = 5;
    static constexpr uint32_t kGameBufferSize = 0x40000;

    explicit KX_ProfilePage(KX_MenuPageID pageId = KX_MENUPAGE_PROFILE);
    ~KX_ProfilePage() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool Render() override;
    bool DoItemAction(uint32_t entry) override;
    bool AcceptSettings() override;
    bool RejectSettings() override;
    bool DialogReturn(uint32_t dialogId, uint32_t result) override;
    bool HandleControllerInput(int32_t device) override;
    Tavik_Vector_2 GetScrollbarPosition() override { return Tavik_Vector_2(0.87f, 0.4675f); }

    void SetUpProfileListMenu();
    void ProcessLoad();
    static void IssueSave();
    static void IssueSaveGame();
    // Menu callback of the create entry when there is no room: reports it through the platform.
    static bool InsufficientSaveSpaceFree();

    // Empties the list and its buttons.
    void EmptyList();
    // Asks the store for the profile list: from the file the first time, from its tables afterwards.
    static void RequestList();
    void StepPhase();
    void ModeStep();

    // Sets a mode from its start (phase 0), the title to show and the action to run when it finishes.
    static void StartMode(int32_t mode, int32_t title, const Tavik_MenuAction* returnAction);
    // Back to the state at program start.
    static void ResetStatics();

    KX_MenuOption m_axEntries[kMaxEntries];
    char16_t m_awszDateTime[KX_ProfileSystem::kMaxProfiles][kDateTimeLength] = {};
    // The entries' names, copied bounded from the stored headers.
    char16_t m_awszNames[KX_ProfileSystem::kMaxProfiles][KX_PlayerProfile::kNameLength] = {};
    // The second text of the delete question, kept here while the confirm page shows it.
    char16_t m_wszDeleteNotice[kDeleteNoticeLength] = {};
    uint32_t m_uNumEntries = 0;

    static int32_t s_eMode;
    static int32_t s_ePhase;
    static int32_t s_ePrevMode;
    static int32_t s_eProposedMode;
    static int32_t s_eSkipFramePhase;
    static const Tavik_MenuAction* s_pxReturnAction;
    static int32_t s_iNextTitle;
    static uint32_t s_uSelectedProfile;
    static uint32_t s_uPlayerNo;
    static bool s_bFirstProfileLoaded;
    static uint32_t s_uExtraMenuOptions;
    // The name typed for a new profile; after a load, the loaded profile's name.
    static char16_t s_wszTempName[KX_PlayerProfile::kNameLength];
    static uint8_t* s_pcLoadBuffer;
    static int32_t s_iBytesRead;
    // The first list request after start-up reads the file; later ones use the store's tables.
    static bool s_bFirstListRequest;
};
