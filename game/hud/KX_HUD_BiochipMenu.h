// The bio-chip radial menu of a player's HUD: petals around the screen centre for the chips' actions
// (hologram decoy, attract, the rifle's barrel attachment, planting the rifle), chosen with the pointer.
// Not built yet beyond its place in the HUD: it opens and closes (OpenMenu, ExitMenu, Reset) and keeps
// its centre; its panels, pointer picking, blink, actions and drawing come with the menu's own work.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"

class KX_HUD;

class KX_HUD_BiochipMenu {
public:
    KX_HUD_BiochipMenu(uint32_t nameHash, KX_HUD* hud) : m_uNameHash(nameHash), m_pxHUD(hud) {}
    virtual ~KX_HUD_BiochipMenu() = default;

    void Update() {}
    void Render() {}
    void Reset() { m_bActive = false; }
    void OpenMenu() { m_bActive = true; }
    void ExitMenu() { m_bActive = false; }
    bool IsActive() const { return m_bActive; }
    void SetCentre(const Tavik_Vector_2& centre) { m_xCentre = centre; }
    const Tavik_Vector_2& GetCentre() const { return m_xCentre; }
    // The HUD's four petals (decoy, attract, silencer, rifle planting) under the root.
    void AddStandardPanels() {}
    uint32_t GetNameHash() const { return m_uNameHash; }
    KX_HUD* GetHUD() const { return m_pxHUD; }

private:
    uint32_t m_uNameHash = 0;
    KX_HUD* m_pxHUD = nullptr;
    Tavik_Vector_2 m_xCentre;
    bool m_bActive = false;
};
