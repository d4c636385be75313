/*
 * Builds chains of rumble steps in two shared handle pools and works out the strength a step gives
 * at any point of its pass. CreateTavikRumble takes one entry from each pool and links them,
 * AddRumbleStep hangs further steps on the end of the chain, and GetRumblePointer turns a handle
 * back into an effect. The pool pointers start null and must be filled before an effect can be
 * made; until then creation answers -1 and adding a step does nothing.
 */
#include "engine/input/Tavik_Rumble.h"

#include <cmath>

Tavik_Rumble::Pool* Tavik_Rumble::s_pxDynamicRumbleList = nullptr;
Tavik_Rumble::StepPool* Tavik_Rumble::s_pxDynamicRumbleStepList = nullptr;

namespace {

constexpr float kPi = 3.14159265358979f;

// piHandle must not be null, since it is written directly when there is no pool. The step comes
// back unlinked; the caller attaches it to a chain.
Tavik_Rumble_Step* NewStep(RUMBLE_BASE_EFFECT eBaseEffect, uint32_t uAdjust, float fEndLevel, float fStartLevel,
                           float fRate, int32_t iRepeats, int32_t* piHandle) {
    if (Tavik_Rumble::s_pxDynamicRumbleStepList == nullptr) {
        *piHandle = -1;
        return nullptr;
    }
    Tavik_Rumble_Step* const pxStep = Tavik_Rumble::s_pxDynamicRumbleStepList->Allocate(piHandle);
    if (pxStep != nullptr) {
        pxStep->m_eBaseEffect = eBaseEffect;
        pxStep->m_uAdjust = uAdjust;
        pxStep->m_fEndLevel = fEndLevel;
        pxStep->m_fStartLevel = fStartLevel;
        pxStep->m_fRate = fRate;
        pxStep->m_iRepeats = iRepeats;
        pxStep->m_pxNext = nullptr;
    }
    return pxStep;
}

}  // namespace

float Tavik_Rumble_Step::GetLevel(float fV) const {
    float fInput = fV < 0.0f ? 0.0f : (fV > 1.0f ? 1.0f : fV);
    if ((m_uAdjust & RUMBLE_ADJUST_REVERSE_INPUT) != 0) {
        fInput = 1.0f - fInput;
    }
    // Flat and unknown shapes keep this 1.0, which gives the end level, or the start level once
    // inverted.
    float fShaped = 1.0f;
    switch (m_eBaseEffect) {
        case RUMBLE_BASE_EFFECT_LINEAR:
            fShaped = fInput;
            break;
        case RUMBLE_BASE_EFFECT_QUADRATIC:
            fShaped = fInput * fInput;
            break;
        case RUMBLE_BASE_EFFECT_SINE:
            fShaped = std::sin(fInput * kPi / 2.0f);
            break;
        case RUMBLE_BASE_EFFECT_BUMP:
            fShaped = 0.5f * (1.0f + std::cos(kPi * (fInput - 0.5f)));
            break;
        default:
            break;
    }
    if ((m_uAdjust & RUMBLE_ADJUST_INVERT_OUTPUT) != 0) {
        fShaped = 1.0f - fShaped;
    }
    // A quadratic step from 0.2 to 1.0 with reversed input, at progress 0.25, shapes 0.75 to
    // 0.5625 and gives 0.2 + 0.5625 x 0.8 = 0.65.
    return m_fStartLevel + fShaped * (m_fEndLevel - m_fStartLevel);
}

int32_t Tavik_Rumble::CreateTavikRumble(RUMBLE_BASE_EFFECT eBaseEffect, uint32_t uAdjust, float fEndLevel,
                                        float fStartLevel, float fRate, int32_t iRepeats) {
    if (s_pxDynamicRumbleList == nullptr) {
        return -1;
    }
    int32_t iHandle = -1;
    Tavik_Rumble* const pxRumble = s_pxDynamicRumbleList->Allocate(&iHandle);
    if (pxRumble == nullptr) {
        return -1;
    }
    int32_t iStepHandle = -1;
    Tavik_Rumble_Step* const pxStep =
        NewStep(eBaseEffect, uAdjust, fEndLevel, fStartLevel, fRate, iRepeats, &iStepHandle);
    if (pxStep == nullptr) {
        // The effect's entry goes back to the pool, so a failed creation leaves no effect without
        // steps behind.
        s_pxDynamicRumbleList->Release(iHandle);
        return -1;
    }
    pxRumble->m_fRate = 1.0f;
    pxRumble->m_pxFirstStep = pxStep;
    return iHandle;
}

void Tavik_Rumble::AddRumbleStep(int32_t iHandle, RUMBLE_BASE_EFFECT eBaseEffect, uint32_t uAdjust, float fEndLevel,
                                 float fStartLevel, float fRate, int32_t iRepeats) {
    Tavik_Rumble* const pxRumble = GetRumblePointer(iHandle);
    if (pxRumble == nullptr) {
        return;
    }
    int32_t iStepHandle = -1;
    Tavik_Rumble_Step* const pxStep =
        NewStep(eBaseEffect, uAdjust, fEndLevel, fStartLevel, fRate, iRepeats, &iStepHandle);
    if (pxStep == nullptr) {
        return;
    }
    if (pxRumble->m_pxFirstStep == nullptr) {
        pxRumble->m_pxFirstStep = pxStep;
        return;
    }
    // Steps are linked by plain pointers, which stay valid because the pool grows by adding blocks
    // and never moves an entry.
    Tavik_Rumble_Step* pxLast = pxRumble->m_pxFirstStep;
    while (pxLast->m_pxNext != nullptr) {
        pxLast = pxLast->m_pxNext;
    }
    pxLast->m_pxNext = pxStep;
}

Tavik_Rumble* Tavik_Rumble::GetRumblePointer(int32_t iHandle) {
    return s_pxDynamicRumbleList != nullptr ? s_pxDynamicRumbleList->Get(iHandle) : nullptr;
}
