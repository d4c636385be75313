/*
 * Puts a yes/no question on the confirm page and carries the start-up sequence on once it is
 * answered. Update pushes the confirm page, AcceptSettings or RejectSettings stores the answer in
 * the static setting and resumes the load sequence, and the next Update closes this page.
 */
#include "game/menus/KX_Menu_DbgSkipProfile.h"

#include "engine/menu/Tavik_MenuSystem.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"

int32_t KX_Menu_DbgSkipProfile::s_eSkipSetting = KX_Menu_DbgSkipProfile::SKIP_NOT_ASKED;

KX_Menu_DbgSkipProfile::KX_Menu_DbgSkipProfile() : KX_StdMenuBase(KX_MENUPAGE_DBG_SKIP_PROFILE, u"", false) {}

KX_Menu_DbgSkipProfile::~KX_Menu_DbgSkipProfile() = default;

bool KX_Menu_DbgSkipProfile::OnActivate() {
    const bool result = KX_StdMenuBase::OnActivate();
    // The flag belongs to one visit and is cleared, or a reopened page would close at once; the
    // static answer is kept.
    m_bFinished = false;
    KX_StdMenuElement_TextButton* const back = GetExtraButton(0);
    if (back != nullptr) {
        back->DestroyFrame();
    }
    return result;
}

bool KX_Menu_DbgSkipProfile::Update() {
    if (m_bFinished) {
        m_ePhase = TAVIK_MENULAYER_CLOSED;
        return true;
    }
    // The top-layer test keeps the question from being pushed again while the confirm page lies
    // over this one.
    if (s_eSkipSetting == SKIP_NOT_ASKED && Tavik_MenuSystem::GetIsTopLayer(this)) {
        static const Tavik_MenuAction s_xNoAction{};
        Tavik_MenuLayer* const confirm = KX_Menus::GetPage(KX_MENUPAGE_CONFIRM);
        if (confirm != nullptr && KX_ConfirmMenu::SetData(kQuestion, &s_xNoAction, true, nullptr, nullptr)) {
            KX_Menus::SendMenuAction(TAVIK_MENUACTION_PUSH, this, confirm);
        }
        return true;
    }
    return KX_StdMenuBase::Update();
}

bool KX_Menu_DbgSkipProfile::AcceptSettings() {
    s_eSkipSetting = SKIP_YES;
    m_bFinished = true;
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    return true;
}

bool KX_Menu_DbgSkipProfile::RejectSettings() {
    s_eSkipSetting = SKIP_NO;
    m_bFinished = true;
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    return true;
}

bool KX_Menu_DbgSkipProfile::Render() {
    KX_Menus::DrawBlankBackground(1.0f);
    return Tavik_MenuLayer::Render();
}
