// The multiplayer game-over page: when a round ends it shows the result and why a lost round was lost,
// counts the bonus for the lives and time left, has the host apply it once, and after four to eight
// seconds returns everybody to the lobby. The player cannot leave it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MP_ScoresMenu.h"

class KX_MP_GameOverMenu : public KX_MP_ScoresMenu {
public:
    enum DisplayState : int32_t {
        STATE_START = 0,
        STATE_RESULT = 1,
        STATE_BONUS = 2,
        STATE_APPLY_BONUS = 3,
        STATE_TO_LOBBY = 4,
    };
    static constexpr float kResultTime = 2.0f;
    static constexpr float kBonusTime = 3.0f;
    static constexpr float kApplyTime = 1.0f;
    static constexpr float kLobbyTime = 2.0f;
    static constexpr int32_t kWonString = 635;
    static constexpr int32_t kLostString = 636;
    static constexpr int32_t kBonusString = 637;
    static constexpr int32_t kLivesString = 638;
    static constexpr int32_t kTimeString = 639;
    // Fail reasons 1 to 4.
    static constexpr int32_t kReasonStrings[4] = {956, 955, 957, 958};
    static constexpr uint32_t kLineLength = 96;

    KX_MP_GameOverMenu();
    ~KX_MP_GameOverMenu() override;

    bool OnActivate() override;
    bool Update() override;
    bool Render() override;
    bool HandleControllerInput(int32_t device) override;

    // The texts state and reason would print: the lines of the page, empty when none.
    struct Lines {
        int32_t m_iHeadline = -1;
        int32_t m_iReason = -1;
        char16_t m_awcLives[kLineLength] = {};
        char16_t m_awcTime[kLineLength] = {};
    };
    static Lines GetLines(int32_t state);

    int32_t m_eState = STATE_START;
    float m_fTimer = 0.0f;

private:
    void SetState(int32_t state);
};
