// The full-screen blurs of the local players' views: the scope blur that the sniper scope and some menus
// hold, and the timed EMP and explosion blurs. One slot per local player view; on this console the
// blurs are kept as state only, and the console half draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_SFX_Blur {
public:
    // One per local player: split-screen play has up to four views that each blur on their own.
    static constexpr uint32_t kNumSlots = 4;
    static constexpr float kEMPStrength = 0.6f;
    static constexpr float kEMPDuration = 5.0f;
    static constexpr float kExplosionDurationScale = 5.0f;

    struct BlurInfo {
        bool m_bActive = false;
        bool m_bTimed = false;  // ends by itself when its time runs out
        float m_fStrength = 0.0f;
        int32_t m_iMaskTexture = -1;
        float m_fDuration = 0.0f;
        float m_fTimeRemaining = 0.0f;
    };

    static void Initialise();
    // Between levels: every slot cleared.
    static void Reset();
    // Runs the timed slots down by the frame's game time; one with no time left ends.
    static void Update();
    static void DisableAllBlurs();
    // Held blur: callers repeat it every frame they hold it; strength 0.0 ends the slot. A slot index
    // past the local players is ignored.
    static void UpdateScopeBlur(uint32_t uSlot, float fStrength, bool bUseMask);
    // Slot 0 only, and only while nothing runs there.
    static void StartEMPBlur();
    // Only while the slot is free: full strength for 5 seconds times the scale.
    static void StartExplosionBlur(uint32_t uSlot, float fScale);

    static const BlurInfo& GetBlurInfo(uint32_t uSlot) { return s_axBlurInfo[uSlot < kNumSlots ? uSlot : 0]; }

    // The console half: empty here.
    static void Platform_Initialise() {}
    static void Platform_Shutdown() {}
    static void Platform_Render() {}
    static int32_t Platform_GetExplosionMaskTextureID() { return -1; }

    static BlurInfo s_axBlurInfo[kNumSlots];
};
