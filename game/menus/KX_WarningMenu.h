// The modal question page (page 24): a message with one or two buttons over the page that asked. The
// front end fills it through KX_Menus::ShowModalDialog; when the player answers, the dialog closes and
// the asking page receives DialogReturn(dialog id, 1 accept / 0 cancel). Only one dialog exists at a
// time, so its state lives in statics that other pages may read.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_WarningMenu : public KX_StdMenuBase {
public:
    // Called every frame while the dialog is up; true lets the dialog send its return action.
    using CanReturnFunction = bool (*)();

    static constexpr uint32_t kAnswerCancel = 0;
    static constexpr uint32_t kAnswerAccept = 1;
    // Item numbers the buttons send (odd accepts, even cancels on two-button dialogs).
    static constexpr uint32_t kItemCancel = 0;
    static constexpr uint32_t kItemAccept = 1;
    // Title used when the asker gives none.
    static constexpr int32_t kDefaultTitleString = 281;
    static constexpr uint32_t kMessageColour = 0x00CCCCCCu;
    static constexpr float kButtonY = 0.7f;

    KX_WarningMenu();
    ~KX_WarningMenu() override;

    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool DoItemAction(uint32_t item) override;
    bool HandleControllerInput(int32_t device) override;

    // Stores the dialog (texts are not copied) and clears the previous answer.
    static void SetData(KX_StdMenuBase* callingMenu, KX_DIALOG_TYPE type, uint32_t dialogId, const char16_t* message,
                        CanReturnFunction canReturn, const char16_t* title, const Tavik_MenuAction* returnAction,
                        const Tavik_MenuAction* cancelAction);
    // The standard can-return test: the player has answered.
    static bool IsFinished() { return s_bIsFinished; }
    // How many buttons a dialog type shows (0 for unknown types).
    static uint32_t GetNumButtons(KX_DIALOG_TYPE type);

    // Sent by the accept and cancel buttons: call DoItemAction with item 1 or 0.
    Tavik_MenuAction m_xAcceptAction{};
    Tavik_MenuAction m_xCancelAction{};

    static KX_StdMenuBase* s_pxCallingMenu;
    static KX_DIALOG_TYPE s_eDialogType;
    static uint32_t s_uDialogID;
    static const char16_t* s_wszMessage;
    static const char16_t* s_wszTitle;
    static const char16_t* s_wszMessageLow;
    static CanReturnFunction s_pfnCanReturn;
    static const Tavik_MenuAction* s_pxReturnAction;
    static const Tavik_MenuAction* s_pxCancelAction;
    static bool s_bChanged;
    static bool s_bIsFinished;
    static uint32_t s_uReturnData;
    // A dialog is up (other pages read it).
    static bool s_bActive;
    // The return or cancel action has been sent for this dialog.
    static bool s_bReturning;
    // Closes the dialog (game action 114): the return action ShowModalDialog uses.
    static Tavik_MenuAction s_xDefaultAction;
};
