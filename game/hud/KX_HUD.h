// One local player's heads-up display, owned by the player.
// Not built yet beyond the state that other objects set on it: the message list (texts copied, newest
// last, the oldest dropped when the list is full), the table hints asked for and taken down, the aim arc,
// the hit directions, the health-bar flash, the countdown, the two element masks and whether the bio-chip
// menu is open. Drawing, hint priorities and chaining come with the rest of the HUD.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/hud/KX_HUD_AimArc.h"

class KX_HUD {
public:
    static constexpr uint32_t kMaxMessages = 8;
    // Characters kept of a message's text and of its prefix or suffix, the terminator included; longer
    // ones are cut.
    static constexpr uint32_t kMaxMessageLength = 256;
    static constexpr uint32_t kMaxAffixLength = 64;
    // The hint table: ids 0 to 107. Any other id names no hint and is ignored.
    static constexpr int32_t kNumHints = 108;
    static constexpr uint32_t kMaxHitDirections = 8;
    static constexpr uint32_t kAllElementsVisible = 0xFFFFFFFFu;

    struct Message {
        char16_t m_awszText[kMaxMessageLength];
        char16_t m_awszPrefix[kMaxAffixLength];
        char16_t m_awszSuffix[kMaxAffixLength];
        uint32_t m_uColour;  // 0: the default colour
    };

    // The last RemoveHintMessage that named a hint of the table.
    struct HintRemoval {
        int32_t m_iHint = -1;
        bool m_bForce = false;
        bool m_bNoFollowOn = false;
    };

    void Update();
    void Render();
    // Back to a fresh display: no messages, hints, arc, directions, flash, countdown or menu; every
    // element visible.
    void Reset();
    void RenderMultiplayerTimer();
    void RenderMultiplayerObjective();

    // ---- Messages ------------------------------------------------------------------------------------
    // The texts are copied (null reads as empty), so a caller may pass a text it builds on the stack. A
    // null text adds nothing.
    void AddMessage(const char16_t* text, const char16_t* prefix, const char16_t* suffix, uint32_t colour);
    uint32_t GetNumMessages() const { return m_uNumMessages; }
    // Position 0 is the oldest kept; null past the end.
    const Message* GetMessage(uint32_t position) const;

    // ---- Hints ---------------------------------------------------------------------------------------
    // False for an id outside the table; true when the hint was handled.
    bool ShowHintMessage(int32_t hint);
    void RemoveHintMessage(int32_t hint, bool force, bool noFollowOn);
    bool IsHintShown(int32_t hint) const;
    const HintRemoval& GetLastHintRemoval() const { return m_xLastHintRemoval; }
    // No hint is modal until hint priorities are built.
    bool IsHighPriorityHintDisplayed() const { return false; }

    // ---- Aim arc, hits, health bar and countdown -------------------------------------------------------
    void ShowAimHelper(bool show, KX_HUD_AimArc::TYPE type);
    bool IsAimHelperShown() const { return m_bAimHelperShown; }
    KX_HUD_AimArc::TYPE GetAimHelperType() const { return m_eAimHelperType; }
    KX_HUD_AimArc& GetAimArc() { return m_xAimArc; }
    // Keeps the latest kMaxHitDirections directions, the oldest dropped first.
    void AddHitDirection(const Tavik_Vector_3& direction);
    uint32_t GetNumHitDirections() const { return m_uNumHitDirections; }
    const Tavik_Vector_3* GetHitDirection(uint32_t position) const;
    void StartHealthBarFlash() { ++m_uHealthBarFlashes; }
    uint32_t GetHealthBarFlashes() const { return m_uHealthBarFlashes; }
    void SetTimerProgressDisplay(float start, float current, bool show);
    float GetTimerStart() const { return m_fTimerStart; }
    float GetTimerCurrent() const { return m_fTimerCurrent; }
    bool IsTimerShown() const { return m_bTimerShown; }

    // ---- Element masks and menus ------------------------------------------------------------------------
    // Mask 0 or 1; any other index is ignored (and reads as all visible).
    void SetElementMask(uint32_t index, uint32_t mask);
    uint32_t GetElementMask(uint32_t index) const;
    bool IsBiochipMenuActive() const { return m_bBiochipMenuActive; }
    void OpenBiochipMenu() { m_bBiochipMenuActive = true; }
    void ExitBiochipMenu() { m_bBiochipMenuActive = false; }
    bool IsPullOutMenuActive() const { return false; }
    bool IsGrenadeMenuActive() const { return false; }
    bool IsWeaponMenuActive() const { return false; }

private:
    Message m_axMessages[kMaxMessages] = {};
    uint32_t m_uNumMessages = 0;
    bool m_abHintShown[kNumHints] = {};
    HintRemoval m_xLastHintRemoval;
    bool m_bAimHelperShown = false;
    KX_HUD_AimArc::TYPE m_eAimHelperType = KX_HUD_AimArc::TYPE_GRENADE;
    KX_HUD_AimArc m_xAimArc;
    Tavik_Vector_3 m_axHitDirections[kMaxHitDirections];
    uint32_t m_uNumHitDirections = 0;
    uint32_t m_uHealthBarFlashes = 0;
    float m_fTimerStart = 0.0f;
    float m_fTimerCurrent = 0.0f;
    bool m_bTimerShown = false;
    uint32_t m_auElementMasks[2] = {kAllElementsVisible, kAllElementsVisible};
    bool m_bBiochipMenuActive = false;
};
