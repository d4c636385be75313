// The bio-chip radial menu of a player's HUD: while it is open the game is frozen, sounds pause and the
// rest of the HUD fades; a disc at the screen centre carries up to four petals (up, right, down, left),
// one per chip ability, which the player points at and confirms. A confirmed petal blinks for half a
// second, then its action runs and the menu closes. Panels form a tree under a root that can never be
// chosen; a panel with children opens them as a sub-menu.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_2.h"
#include "game/hud/KX_HUD_System.h"

class KX_HUD;
class KX_HUD_BiochipMenu;
class KX_ClientActor_Player;

class KX_HUD_BiochipMenu_Panel {
public:
    static constexpr uint32_t kFlagHidden = 0x80000000u;
    static constexpr uint32_t kFlagEnabled = 0x40000000u;
    static constexpr uint32_t kFlagHighlighted = 0x20000000u;
    static constexpr float kHighlightTime = 0.25f;
    static constexpr float kUnhideTime = 0.025f;
    static constexpr float kPetalDistance = 115.0f;

    KX_HUD_BiochipMenu_Panel(uint32_t name, KX_HUD_BiochipMenu* menu, KX_HUD_TILE icon, uint32_t text);
    virtual ~KX_HUD_BiochipMenu_Panel();
    KX_HUD_BiochipMenu_Panel(const KX_HUD_BiochipMenu_Panel&) = delete;
    KX_HUD_BiochipMenu_Panel& operator=(const KX_HUD_BiochipMenu_Panel&) = delete;

    virtual void Update();
    virtual void Render(const Tavik_Vector_2& position, int32_t index);
    virtual void Reset(bool recursive);
    virtual void Select() {}
    virtual KX_HUD_BiochipMenu_Panel* GetPanelFromInputDir(const Tavik_Vector_2& direction);
    virtual KX_HUD_BiochipMenu_Panel* GetPanelFromInputPos(const Tavik_Vector_2& offset);
    virtual bool OnSelect();
    virtual void OnHighlight();
    virtual void OnUnhighlight() { m_uFlags &= ~kFlagHighlighted; }
    virtual void OnDisable() { m_uFlags &= ~kFlagEnabled; }
    virtual void OnEnable() { m_uFlags |= kFlagEnabled; }
    virtual void OnHide();
    virtual void OnUnhide();
    virtual void OnBack();
    virtual bool ShouldHide() { return false; }
    virtual bool ShouldDisable() { return false; }
    virtual bool ShouldTransitionToChild() { return m_uChildCount != 0; }
    virtual void SetText(uint32_t text) { m_uText = text; }
    virtual void SetIcon(KX_HUD_TILE icon) { m_iIcon = icon; }
    virtual bool IsCurrentRoot() const;
    virtual bool IsEnabled() const { return (m_uFlags & kFlagEnabled) != 0; }
    virtual bool IsHidden() const { return (m_uFlags & kFlagHidden) != 0; }
    virtual bool IsOn() const { return true; }
    virtual bool CanHighlight() const { return !IsHidden(); }
    virtual const char16_t* GetText() const;
    virtual uint32_t GetPanelDepth() const;
    virtual void RenderIcon(const Tavik_Vector_2& position, const Tavik_RGBA& colour, uint32_t flags);
    virtual void CalculatePanelPosition(Tavik_Vector_2& out, uint32_t index, const Tavik_Vector_2& centre) const;

    bool IsHighlighted() const { return (m_uFlags & kFlagHighlighted) != 0; }
    uint32_t GetName() const { return m_uName; }
    uint32_t GetTextID() const { return m_uText; }
    KX_HUD_TILE GetIcon() const { return m_iIcon; }
    uint32_t GetChildCount() const { return m_uChildCount; }
    KX_HUD_BiochipMenu_Panel* GetChild(uint32_t index) const {
        return index < m_uChildCount ? m_apxChildren[index] : nullptr;
    }
    KX_HUD_BiochipMenu_Panel* GetParent() const { return m_pxParent; }
    float GetHighlightTime() const { return m_fHighlightTime; }
    const Tavik_RGBA& GetColour() const { return m_xColour; }
    // The menu's HUD's owner player; null without one.
    KX_ClientActor_Player* GetOwner() const;
    KX_HUD* GetHUD() const;

protected:
    friend class KX_HUD_BiochipMenu;

    uint32_t m_uName = 0;
    uint32_t m_uText = 0;
    KX_HUD_TILE m_iIcon = KX_HUD_System::kNoTile;
    Tavik_RGBA m_xColour;
    Tavik_RGBA m_xTextColour;
    float m_fHighlightTime = 0.0f;
    float m_fUnhideTime = 0.0f;
    uint32_t m_uChildCount = 0;
    KX_HUD_BiochipMenu_Panel** m_apxChildren = nullptr;
    KX_HUD_BiochipMenu_Panel* m_pxParent = nullptr;
    KX_HUD_BiochipMenu* m_pxMenu = nullptr;
    uint32_t m_uFlags = kFlagEnabled;
};

// The root: always disabled, so confirming it does nothing but the refusal sound.
class KX_HUD_BiochipMenu_PlaceHolderPanel : public KX_HUD_BiochipMenu_Panel {
public:
    using KX_HUD_BiochipMenu_Panel::KX_HUD_BiochipMenu_Panel;
    bool ShouldDisable() override { return true; }
};

// An on/off action that never opens children.
class KX_HUD_BiochipMenu_SwitchPanel : public KX_HUD_BiochipMenu_Panel {
public:
    using KX_HUD_BiochipMenu_Panel::KX_HUD_BiochipMenu_Panel;
    bool OnSelect() override;
};

class KX_HUD_BiochipMenu {
public:
    static constexpr uint32_t kMaxPanels = 48;
    static constexpr float kSelectDelay = 0.5f;
    static constexpr float kRingInner = 65.0f;
    static constexpr float kRingOuter = 175.0f;
    static const uint32_t kRootName;
    static const Tavik_Bounding_Rectangle dbg_xTextBBTop;
    static const Tavik_Bounding_Rectangle dbg_xTextBBBottom;
    static const Tavik_Bounding_Rectangle dbg_xTextBBSide;

    KX_HUD_BiochipMenu(uint32_t nameHash, KX_HUD* hud);
    virtual ~KX_HUD_BiochipMenu();
    KX_HUD_BiochipMenu(const KX_HUD_BiochipMenu&) = delete;
    KX_HUD_BiochipMenu& operator=(const KX_HUD_BiochipMenu&) = delete;

    // Registers the panel (owned from then on) under the panel named parent (0: the root). A name
    // already registered, or a full menu, leaves the panel unregistered and deletes it.
    void AddPanel(KX_HUD_BiochipMenu_Panel* panel, uint32_t parent);
    // The HUD's four petals under the root: decoy, attract, silencer, rifle planting.
    void AddStandardPanels();
    void OpenMenu();
    void ExitMenu();
    void Reset();
    void Update();
    void Render();
    void SetPanelText(uint32_t name, uint32_t text);
    KX_HUD_BiochipMenu_Panel* FindPanel(uint32_t name) const;

    bool IsActive() const { return m_bOpen; }
    void SetCentre(const Tavik_Vector_2& centre) { m_xCentre = centre; }
    const Tavik_Vector_2& GetCentre() const { return m_xCentre; }
    KX_HUD* GetHUD() const { return m_pxHUD; }
    const Tavik_RGBA& GetColour() const { return m_xColour; }
    float GetSelectDelay() const { return m_fSelectDelay; }
    void SetSelectDelay(float delay) { m_fSelectDelay = delay; }
    KX_HUD_BiochipMenu_Panel* GetRoot() const { return m_pxRoot; }
    KX_HUD_BiochipMenu_Panel* GetCurrentRoot() const { return m_pxCurrentRoot; }
    KX_HUD_BiochipMenu_Panel* GetCurrentPanel() const { return m_pxCurrentPanel; }
    void SetCurrentRoot(KX_HUD_BiochipMenu_Panel* panel) { m_pxCurrentRoot = panel; }
    void SetCurrentPanel(KX_HUD_BiochipMenu_Panel* panel) { m_pxCurrentPanel = panel; }
    // Highlights the panel under a pointer offset in pixels from the screen centre.
    void PointAt(const Tavik_Vector_2& offset);
    void PlaySound(uint32_t sound) const;
    // The name hash the menu was made with.
    uint32_t GetName() const { return m_uName; }

private:
    void Close();

    uint32_t m_uName = 0;
    KX_HUD* m_pxHUD = nullptr;
    Tavik_RGBA m_xColour{1.0f, 1.0f, 1.0f, 0.9f};
    bool m_bOpen = false;
    float m_fSelectDelay = 0.0f;
    Tavik_Vector_2 m_xCentre{10.0f, 10.0f};
    KX_HUD_BiochipMenu_Panel* m_pxRoot = nullptr;
    KX_HUD_BiochipMenu_Panel* m_pxCurrentRoot = nullptr;
    KX_HUD_BiochipMenu_Panel* m_pxCurrentPanel = nullptr;
    uint32_t m_auNames[kMaxPanels] = {};
    KX_HUD_BiochipMenu_Panel* m_apxPanels[kMaxPanels] = {};
    uint32_t m_uNumPanels = 0;
};

// The attract petal: the radar chip calls enemies' attention to the player; 5 s between uses.
class KX_HUD_BiochipMenu_ZoruAttract : public KX_HUD_BiochipMenu_Panel {
public:
    static constexpr float kReuseTime = 5.0f;
    KX_HUD_BiochipMenu_ZoruAttract(uint32_t name, KX_HUD_BiochipMenu* menu, KX_HUD_TILE icon, uint32_t text)
        : KX_HUD_BiochipMenu_Panel(name, menu, icon, text) {}
    void Select() override;
    bool ShouldDisable() override;
    float m_fLastUseTime = 0.0f;
    bool m_bUsed = false;
};

// The hologram decoy petal, with a recharge gauge in its icon.
class KX_HUD_BiochipMenu_HoloDecoyPanel : public KX_HUD_BiochipMenu_Panel {
public:
    using KX_HUD_BiochipMenu_Panel::KX_HUD_BiochipMenu_Panel;
    void Select() override;
    bool OnSelect() override;
    bool ShouldDisable() override;
    void RenderIcon(const Tavik_Vector_2& position, const Tavik_RGBA& colour, uint32_t flags) override;
};

// The rifle's barrel attachment (the silencer): a switch fitted or taken off.
class KX_HUD_BiochipMenu_LoadBarrelAttachmentPanel : public KX_HUD_BiochipMenu_SwitchPanel {
public:
    KX_HUD_BiochipMenu_LoadBarrelAttachmentPanel(uint32_t name, KX_HUD_BiochipMenu* menu, KX_HUD_TILE icon,
                                                 uint32_t text, uint32_t attachment)
        : KX_HUD_BiochipMenu_SwitchPanel(name, menu, icon, text), m_uAttachment(attachment) {}
    void Select() override;
    bool ShouldDisable() override;
    bool IsOn() const override;
    uint32_t m_uAttachment = 0;
};

// Planting the rifle as a sentry turret, or pausing the planted one.
class KX_HUD_BiochipMenu_PlantDodezaPanel : public KX_HUD_BiochipMenu_Panel {
public:
    using KX_HUD_BiochipMenu_Panel::KX_HUD_BiochipMenu_Panel;
    void Update() override;
    void Select() override;
    bool ShouldDisable() override;
};
