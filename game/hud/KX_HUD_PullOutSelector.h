// The pull-out selectors of a player's HUD: a bar anchored at a corner of the viewing area that slides
// open (at most 0.1 s) to show a row of item icons, lets the player step through them and confirm one
// (or waits 1.5 s of game time and takes the highlighted one), and slides shut. The grenade selector
// runs along x over the five grenade kinds; the weapon selector along y over the rifle, its four
// attachments and the pistol. An item the player cannot use is hidden, and the bar grows or shrinks
// while open as items appear or vanish. While the bar stands fully open the highlighted item's name shows
// beside it on a small capped plate.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "game/hud/KX_HUD_System.h"

class KX_HUD;
class KX_ClientActor_Player;
class KX_PlayerProfile;

class KX_HUD_PullOutSelector {
public:
    static constexpr float s_fMinSize = 16.0f;
    static constexpr float kIdleSelectTime = 1.5f;
    static constexpr uint32_t kSoundOpenClose = 1708;
    static constexpr uint32_t kSoundMove = 1709;

    KX_HUD_PullOutSelector(KX_HUD* hud, const int32_t* items, int32_t count);
    virtual ~KX_HUD_PullOutSelector();
    KX_HUD_PullOutSelector(const KX_HUD_PullOutSelector&) = delete;
    KX_HUD_PullOutSelector& operator=(const KX_HUD_PullOutSelector&) = delete;

    virtual void Update();
    virtual void Render();
    virtual bool IsOpen() const { return m_fCurrentSize > s_fMinSize; }
    virtual bool IsFullyOpen() const { return m_fCurrentSize >= m_fTargetSize && m_fTargetSize != s_fMinSize; }
    virtual bool IsClosing() const { return m_fSizeSpeed < 0.0f; }
    virtual void SetOrigin(const Tavik_Vector_2& origin) { m_xOrigin = origin; }
    virtual void SetParameters(bool horizontal, uint32_t flags) {
        m_bHorizontal = horizontal;
        m_uFlags = flags;
    }
    virtual bool ShouldHideItem(int32_t item) = 0;
    virtual void SelectItem(int32_t /*item*/) {}
    virtual bool GetSelectPressed();
    virtual bool GetNextItemPressed() = 0;
    virtual bool GetPrevItemPressed() = 0;
    virtual KX_HUD_TILE GetItemIcon(int32_t item) const = 0;
    virtual uint32_t GetRenderFlags(bool horizontal) const;
    virtual void Open();
    virtual void Close();
    virtual void HighlightNextItem();
    virtual void HighlightPrevItem();
    virtual float CalculateMaxSize();
    virtual void RenderItem(int32_t item, Tavik_Vector_2& cursor, uint32_t flags);
    // The plate behind a name label: a stretched middle piece ending at the point, right cap at the point,
    // left cap at the text's start, in pixels. Only the horizontal plate exists; no label stands upright.
    virtual void RenderTextBG(float textWidth, const Tavik_Vector_2& point, bool horizontal);

    const Tavik_Vector_2& GetOrigin() const { return m_xOrigin; }
    bool IsHorizontal() const { return m_bHorizontal; }
    uint32_t GetFlags() const { return m_uFlags; }
    float GetCurrentSize() const { return m_fCurrentSize; }
    float GetTargetSize() const { return m_fTargetSize; }
    float GetSizeSpeed() const { return m_fSizeSpeed; }
    int32_t GetHighlightedItem() const { return m_iHighlighted; }
    void SetHighlightedItem(int32_t item) { m_iHighlighted = item; }
    float GetItemLevel(int32_t item) const {
        return item >= 0 && item < m_iItemCount && m_afItemLevels != nullptr ? m_afItemLevels[item] : 0.0f;
    }
    int32_t GetItemType(int32_t item) const { return item >= 0 && item < m_iItemCount ? m_piItems[item] : -1; }

protected:
    KX_ClientActor_Player* Owner() const;
    const KX_PlayerProfile* Profile() const;
    // The key of an entry of the owner's key configuration went down this frame.
    bool EntryPressed(uint32_t entry) const;
    // The item's icon length along the bar.
    float ItemLength(int32_t item) const;
    // The label's scale k (1.25 lines over the right cap's height) and the cap's size in texels; false
    // when the cap is missing or has no height.
    static bool GetLabelScale(float& scale, float& capWidth, float& capHeight);
    // The plate and the localised name at the pixel point, the text centred on the plate's middle line.
    void RenderNameLabel(int32_t nameId, const Tavik_Vector_2& point);
    // The name label shows only on a fully open bar, for the highlighted item when it is shown.
    bool ShowsLabel(int32_t item);

    KX_HUD* m_pxHUD = nullptr;
    float m_fCurrentSize = s_fMinSize;
    float m_fTargetSize = s_fMinSize;
    float m_fSizeSpeed = 0.0f;
    uint32_t m_uFlags = 0;
    bool m_bHorizontal = false;
    int32_t m_iHighlighted = 0;
    int32_t m_iItemCount = 0;
    float m_fIdleTime = 0.0f;
    Tavik_Vector_2 m_xOrigin;
    const int32_t* m_piItems = nullptr;
    float* m_afItemLevels = nullptr;
    // Set by Close until the bar is shut: a shrink while open stops at the new length.
    bool m_bClosing = false;
};

class KX_HUD_GrenadeSelector : public KX_HUD_PullOutSelector {
public:
    static const int32_t s_iItemList[5];
    static const KX_HUD_TILE s_xIconList[5];
    static const int32_t s_iNameList[5];

    explicit KX_HUD_GrenadeSelector(KX_HUD* hud);
    void Update() override;
    bool ShouldHideItem(int32_t item) override;
    void SelectItem(int32_t item) override;
    bool GetSelectPressed() override;
    bool GetNextItemPressed() override;
    bool GetPrevItemPressed() override;
    KX_HUD_TILE GetItemIcon(int32_t item) const override;
    void Open() override;
    void RenderItem(int32_t item, Tavik_Vector_2& cursor, uint32_t flags) override;
};

class KX_HUD_WeaponSelector : public KX_HUD_PullOutSelector {
public:
    static const int32_t s_iItemList[6];
    static const KX_HUD_TILE s_xIconList[6];
    static const int32_t s_iNameList[6];

    explicit KX_HUD_WeaponSelector(KX_HUD* hud);
    void Update() override;
    bool ShouldHideItem(int32_t item) override;
    void SelectItem(int32_t item) override;
    bool GetNextItemPressed() override;
    bool GetPrevItemPressed() override;
    KX_HUD_TILE GetItemIcon(int32_t item) const override;
    // Refused while the weapon in hand is being drawn or put away, the rifle changes its attachment, the
    // owner snipes or aims, a use is pending or the owner mans an emplacement.
    void Open() override;
    void RenderItem(int32_t item, Tavik_Vector_2& cursor, uint32_t flags) override;

private:
    bool MayOpen() const;
};
