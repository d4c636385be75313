/*
 * Keeps an unordered set of entity GUIDs and one flicker clock, and turns the clock into a stretch
 * matrix. UpdateFlicker counts a running flicker down, else counts the wait down and starts the
 * next flicker; ShouldFlickerThisFrame and GetFlickerMatrix read what it left. The state is
 * static, so entities drawn in the same frame share one stretch.
 */
#include "game/fx/KX_Special_Skin_Renderer.h"

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"

uint32_t KX_Special_Skin_Renderer::s_auHolographicEntities[kMaxHolographicEntities] = {};
uint32_t KX_Special_Skin_Renderer::s_uNumHolographicEntities = 0;
bool KX_Special_Skin_Renderer::s_bRenderDepthOnly = false;
float KX_Special_Skin_Renderer::s_fFlickerRate = kDefaultFlickerRate;
float KX_Special_Skin_Renderer::s_fFlickerRateVariance = kDefaultFlickerRateVariance;
float KX_Special_Skin_Renderer::s_fTimeTillNextFlicker = 0.0f;
float KX_Special_Skin_Renderer::s_fFlickerLengthRemaining = 0.0f;
float KX_Special_Skin_Renderer::s_fThisFrameFlicker = 1.0f;

namespace {

float FlickerScale() {
    // A draw of 1 gives 1.05 and a draw of -2 gives 0.9; the result is not clamped.
    return 1.0f + KX_Special_Skin_Renderer::kFlickerScaleDeviation * Tavik_Random::s_xSharedGenerator.GetNormalFloat();
}

}  // namespace

void KX_Special_Skin_Renderer::Initialise() {
    s_uNumHolographicEntities = 0;
    s_bRenderDepthOnly = false;
    s_fFlickerRate = kDefaultFlickerRate;
    s_fFlickerRateVariance = kDefaultFlickerRateVariance;
    s_fTimeTillNextFlicker = 0.0f;
    s_fFlickerLengthRemaining = 0.0f;
    s_fThisFrameFlicker = 1.0f;
}

bool KX_Special_Skin_Renderer::AddHolographicEntity(uint32_t guid) {
    if (s_uNumHolographicEntities >= kMaxHolographicEntities) {
        return false;
    }
    s_auHolographicEntities[s_uNumHolographicEntities++] = guid;
    return true;
}

void KX_Special_Skin_Renderer::RemoveHolographicEntity(uint32_t guid) {
    for (uint32_t index = 0; index < s_uNumHolographicEntities; ++index) {
        if (s_auHolographicEntities[index] == guid) {
            // The pre-decrement yields the last used index: removing A from {A, B, C} leaves {C,
            // B}. A GUID that was added twice stays in the set once.
            s_auHolographicEntities[index] = s_auHolographicEntities[--s_uNumHolographicEntities];
            return;
        }
    }
}

bool KX_Special_Skin_Renderer::IsEntityHolographic(uint32_t guid) {
    for (uint32_t index = 0; index < s_uNumHolographicEntities; ++index) {
        if (s_auHolographicEntities[index] == guid) {
            return true;
        }
    }
    return false;
}

void KX_Special_Skin_Renderer::UpdateFlicker() {
    const float timeStep = Tavik_Timers::s_fGameTime;
    // The wait stands still while a flicker runs, and a new stretch is drawn each frame, so the
    // image jitters rather than holding one size.
    if (s_fFlickerLengthRemaining > 0.0f) {
        s_fFlickerLengthRemaining -= timeStep;
        if (s_fFlickerLengthRemaining < 0.0f) {
            s_fFlickerLengthRemaining = 0.0f;
        }
        s_fThisFrameFlicker = FlickerScale();
        return;
    }
    s_fTimeTillNextFlicker -= timeStep;
    if (s_fTimeTillNextFlicker > 0.0f) {
        return;
    }
    // Length first, then the wait, then the stretch: the draws are taken in this order.
    const float lengthFraction = Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    const float waitFraction = Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    // A fraction of 0.5 gives 0.15 + 0.2 x 0.5 = 0.25 seconds.
    s_fFlickerLengthRemaining = kShortestFlicker + (kLongestFlicker - kShortestFlicker) * lengthFraction;
    // At the default rates a fraction of 0 waits 1 second, 0.5 waits 3, and values near 1 approach
    // 5.
    s_fTimeTillNextFlicker = s_fFlickerRate + s_fFlickerRateVariance * (2.0f * waitFraction - 1.0f);
    s_fThisFrameFlicker = FlickerScale();
}

bool KX_Special_Skin_Renderer::ShouldFlickerThisFrame(float& scale) {
    // The length must be tested because s_fThisFrameFlicker keeps its last value after a flicker
    // ends.
    if (s_fFlickerLengthRemaining <= 0.0f) {
        return false;
    }
    scale = s_fThisFrameFlicker;
    return true;
}

void KX_Special_Skin_Renderer::SetFlickerRate(float rate, float variance) {
    s_fFlickerRate = rate;
    s_fFlickerRateVariance = variance;
    if (s_fTimeTillNextFlicker > rate + variance) {
        s_fTimeTillNextFlicker = rate + variance;
    }
}

void KX_Special_Skin_Renderer::ResetFlickerRate() {
    s_fFlickerRate = kDefaultFlickerRate;
    s_fFlickerRateVariance = kDefaultFlickerRateVariance;
}

void KX_Special_Skin_Renderer::TriggerFlicker() { s_fTimeTillNextFlicker = 0.0f; }

bool KX_Special_Skin_Renderer::GetFlickerMatrix(const Tavik_Vector_3& centre, float matrix[3][4]) {
    float scale = 1.0f;
    if (!ShouldFlickerThisFrame(scale)) {
        return false;
    }
    // The reciprocal makes the model shorter as it widens: 1.05 across goes with about 0.952 in
    // height.
    const float scales[3] = {scale, 1.0f / scale, scale};
    const float origin[3] = {centre.x, centre.y, centre.z};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            matrix[row][column] = row == column ? scales[row] : 0.0f;
        }
        // c - s c: the centre stays where it is.
        matrix[row][3] = origin[row] - scales[row] * origin[row];
    }
    return true;
}
