// The debug question at start-up whether profile handling and the menu environment are skipped. Only
// builds that allow debug menus show it; elsewhere the setting stays "not asked".
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_Menu_DbgSkipProfile : public KX_StdMenuBase {
public:
    enum SkipSetting : int32_t {
        SKIP_NOT_ASKED = 0,
        SKIP_YES = 1,  // skip profile handling and the menu environment
        SKIP_NO = 2,
    };
    static constexpr const char16_t* kQuestion = u"[DBG]: Skip profile handling and menu env?";

    KX_Menu_DbgSkipProfile();
    ~KX_Menu_DbgSkipProfile() override;

    bool OnActivate() override;
    bool AcceptSettings() override;
    bool RejectSettings() override;
    bool Update() override;
    bool Render() override;

    bool m_bFinished = false;

    static int32_t s_eSkipSetting;
};
