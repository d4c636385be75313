// The pull-out selectors of a player's HUD: a bar anchored at a corner of the viewing area that slides
// open to show the grenade kinds (KX_HUD_GrenadeSelector, along x) or the rifle, its attachments and the
// pistol (KX_HUD_WeaponSelector, along y).
// Not built yet beyond its place in the HUD: the bar stays shut (its minimum size), so the HUD's
// pull-out queries answer closed; browsing, choosing and drawing come with the selectors' own work.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"

class KX_HUD;

class KX_HUD_PullOutSelector {
public:
    static constexpr float s_fMinSize = 16.0f;

    explicit KX_HUD_PullOutSelector(KX_HUD* hud) : m_pxHUD(hud) {}
    virtual ~KX_HUD_PullOutSelector() = default;

    virtual void Update() {}
    virtual void Render() {}
    virtual bool IsOpen() const { return m_fCurrentSize > s_fMinSize; }
    virtual bool IsFullyOpen() const { return m_fCurrentSize >= m_fTargetSize && m_fTargetSize != s_fMinSize; }
    virtual bool IsClosing() const { return m_fSizeSpeed < 0.0f; }
    virtual void SetOrigin(const Tavik_Vector_2& origin) { m_xOrigin = origin; }
    virtual void SetParameters(bool horizontal, uint32_t flags) {
        m_bHorizontal = horizontal;
        m_uFlags = flags;
    }
    const Tavik_Vector_2& GetOrigin() const { return m_xOrigin; }
    bool IsHorizontal() const { return m_bHorizontal; }
    uint32_t GetFlags() const { return m_uFlags; }

protected:
    KX_HUD* m_pxHUD = nullptr;
    float m_fCurrentSize = s_fMinSize;
    float m_fTargetSize = s_fMinSize;
    float m_fSizeSpeed = 0.0f;
    uint32_t m_uFlags = 0;
    bool m_bHorizontal = false;
    Tavik_Vector_2 m_xOrigin;
};

class KX_HUD_GrenadeSelector : public KX_HUD_PullOutSelector {
public:
    using KX_HUD_PullOutSelector::KX_HUD_PullOutSelector;
};

class KX_HUD_WeaponSelector : public KX_HUD_PullOutSelector {
public:
    using KX_HUD_PullOutSelector::KX_HUD_PullOutSelector;
};
