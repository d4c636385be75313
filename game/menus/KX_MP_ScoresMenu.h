// The multiplayer scores page over a running game: the score table's players with their scores. The
// host may remove a player of another console (on this console every player is local, so no row offers
// it); back resumes play.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_MenuElement_PlayerList;

class KX_MP_ScoresMenu : public KX_StdMenuBase {
public:
    static constexpr int32_t kTitleString = 305;
    static constexpr int32_t kRemoveQuestionString = 323;
    static constexpr uint32_t kRemoveReason = 3;
    static constexpr uint32_t kListFlags = 3;

    explicit KX_MP_ScoresMenu(KX_MenuPageID pageId);
    ~KX_MP_ScoresMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Render() override;
    // The chosen row's player id.
    bool DoItemAction(uint32_t player) override;
    bool DialogReturn(uint32_t player, uint32_t answer) override;
    bool RequestTransitionOut() override;

    // The resume action's function.
    static bool CloseScoresMenu();

    // Console hooks.
    void Platform_Render() {}
    void Platform_SetPlayerListCallback() {}
    void Platform_OnActivate() {}
    void Platform_OnTransitionOut() {}
    static const char16_t* Platform_GetTitle();

    KX_MenuElement_PlayerList* m_pxPlayerList = nullptr;
    static Tavik_MenuAction s_xResumeAction;
};
