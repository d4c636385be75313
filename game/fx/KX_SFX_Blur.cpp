/*
 * Keeps the blur state of the view slots in one static array, which GetBlurInfo hands out. A scope
 * blur is written anew by each call and lasts until it is ended, while a timed blur starts only in
 * a free slot and is counted down by Update. Both kinds share the slots, so a held blur keeps a
 * timed one from starting, and a scope call replaces a timed blur that is running.
 */
#include "game/fx/KX_SFX_Blur.h"

#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Texture_Management.h"

KX_SFX_Blur::BlurInfo KX_SFX_Blur::s_axBlurInfo[KX_SFX_Blur::kNumSlots];

namespace {
constexpr const char* kScopeMaskTexture = "\\specialfx\\ss_blur_mask.tga";
constexpr uint32_t kScopeMaskResetGroup = 1;
}  // namespace

void KX_SFX_Blur::Initialise() {
    Reset();
    Platform_Initialise();
}

void KX_SFX_Blur::Reset() {
    for (BlurInfo& slot : s_axBlurInfo) {
        slot = BlurInfo{};
    }
}

void KX_SFX_Blur::Update() {
    for (BlurInfo& slot : s_axBlurInfo) {
        if (!slot.m_bActive || !slot.m_bTimed) {
            continue;
        }
        slot.m_fTimeRemaining -= Tavik_Timers::s_fGameTime;
        if (slot.m_fTimeRemaining <= 0.0f) {
            // Only the flag is cleared; the strength and mask keep their old values, so readers
            // must look at m_bActive first.
            slot.m_bActive = false;
        }
    }
}

void KX_SFX_Blur::DisableAllBlurs() {
    for (BlurInfo& slot : s_axBlurInfo) {
        slot.m_bActive = false;
    }
}

void KX_SFX_Blur::UpdateScopeBlur(uint32_t uSlot, float fStrength, bool bUseMask) {
    if (uSlot >= kNumSlots) {
        return;
    }
    BlurInfo& slot = s_axBlurInfo[uSlot];
    // Zero ends whatever runs in the slot, a timed blur included.
    if (fStrength == 0.0f) {
        slot.m_bActive = false;
        return;
    }
    slot.m_iMaskTexture =
        bUseMask ? Tavik_Texture_Management::AddTextureWithResetGroup(kScopeMaskTexture, kScopeMaskResetGroup, nullptr)
                 : -1;
    slot.m_bActive = true;
    slot.m_bTimed = false;
    slot.m_fStrength = fStrength;
    slot.m_fDuration = 0.0f;
    slot.m_fTimeRemaining = 0.0f;
}

void KX_SFX_Blur::StartEMPBlur() {
    BlurInfo& slot = s_axBlurInfo[0];
    // A second pulse does not restart the five seconds.
    if (slot.m_bActive) {
        return;
    }
    slot.m_bActive = true;
    slot.m_bTimed = true;
    slot.m_fStrength = kEMPStrength;
    slot.m_iMaskTexture = -1;
    slot.m_fDuration = kEMPDuration;
    slot.m_fTimeRemaining = kEMPDuration;
}

void KX_SFX_Blur::StartExplosionBlur(uint32_t uSlot, float fScale) {
    if (uSlot >= kNumSlots || s_axBlurInfo[uSlot].m_bActive) {
        return;
    }
    BlurInfo& slot = s_axBlurInfo[uSlot];
    const float duration = kExplosionDurationScale * fScale;
    slot.m_bActive = true;
    // A scale of 0.5 gives 2.5 seconds. A scale of zero gives an untimed blur, which Update leaves
    // alone.
    slot.m_bTimed = duration > 0.0f;
    slot.m_fStrength = 1.0f;
    slot.m_iMaskTexture = Platform_GetExplosionMaskTextureID();
    slot.m_fDuration = duration;
    slot.m_fTimeRemaining = duration;
}
