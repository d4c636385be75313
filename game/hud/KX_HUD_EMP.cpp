// The HUD breaking up while one of the first three bio-chips is disabled: a second of flickering,
// jittering layers of the framed elements, a collapse into a line and a dot, darkness until every chip
// works again, then a fade back in.
#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/hud/KX_HUD_System.h"
#include "game/player/KX_ClientActor_Player.h"

KX_HUD::SoundObserver KX_HUD::s_pfnSoundObserver = nullptr;

namespace {

constexpr float kJitterPeriod = 0.04f;
// Below this the flicker ends and the element flattens; by the second it is a line.
constexpr float kCollapseStart = 0.16875f;
constexpr float kCollapseLine = 0.09375f;
// The span equals 0.16875 - 0.09375, so the height scale is 1 when the flattening begins and the
// element does not jump.
constexpr float kCollapseSpan = 0.075f;
// The width starts to shrink only here, when the height scale is already down to about 0.42, from
// (0.125 - 0.09375) / 0.075.
constexpr float kShrinkStart = 0.125f;
constexpr KX_HUD_TILE kRadarTile = 25;
constexpr KX_HUD_TILE kWeaponBoxTile = 90;
constexpr KX_HUD_TILE kHealthBackTile = 93;
constexpr KX_HUD_TILE kReticleDistorted = 35;
constexpr KX_HUD_TILE kReticleDistorted2 = 36;
constexpr uint32_t kHealthBackFlags = 0x80A024;

// Dropping the lowest bit of a 32-bit step and dividing by 2^31 gives 0 to 1. The largest values
// round up to exactly 1 in float, so the upper end can be reached.
float NextFraction(Tavik_RandomGenerator& generator) {
    return static_cast<float>(generator.Step() >> 1) / 2147483648.0f;
}

// Gives 0.1 to 0.25 seconds. It draws from the shared generator, so it does not advance the seeded
// sequence that RenderDistortedElement reads.
float FlickerTime() { return 0.1f + 0.15f * NextFraction(Tavik_Random::s_xSharedGenerator); }

}  // namespace

void KX_HUD::PlayHUDSound(uint32_t sound) {
    if (s_pfnSoundObserver != nullptr) {
        s_pfnSoundObserver(sound);
    }
    Tavik_Sound_System::Play2DSound(sound, 1.0f);
}

// Counts down an onset in progress, starts one when a chip is found disabled, or ends the effect
// once none is. One call does at most one of these.
void KX_HUD::UpdateEMPDistortion() {
    const float gameStep = Tavik_Timers::s_fGameTime;
    // The chips are not looked at during the onset second. One that recovers after 0.3 seconds
    // still gets the whole collapse, and the ending follows on a later call.
    if (m_fEMPOnsetTimer > 0.0f) {
        m_fEMPOnsetTimer -= gameStep;
        m_fEMPJitterTimer -= gameStep;
        m_fEMPFlickerTimer -= gameStep;
        if (m_fEMPFlickerTimer < 0.0f) {
            m_bEMPFlicker = !m_bEMPFlicker;
            m_fEMPFlickerTimer = FlickerTime();
        }
        if (m_fEMPJitterTimer < 0.0f) {
            m_fEMPJitterTimer = kJitterPeriod;
            m_uEMPSeed = Tavik_Timers::s_uMilliSecondsSinceStart;
        }
        return;
    }
    bool disabled = false;
    for (uint32_t chip = 0; chip < KX_BIOCHIP_COUNT && m_pxOwner != nullptr; ++chip) {
        if (m_pxOwner->IsChipDisabled(static_cast<KX_BIOCHIP>(chip))) {
            disabled = true;
            break;
        }
    }
    if (disabled) {
        // m_bEMPActive stays set after the onset timer runs out, so a chip that remains disabled
        // does not restart the second or its sound.
        if (!m_bEMPActive) {
            m_fEMPJitterTimer = kJitterPeriod;
            m_bEMPActive = true;
            m_fEMPOnsetTimer = 1.0f;
            m_bEMPFlicker = true;
            m_fEMPFlickerTimer = FlickerTime();
            m_uEMPSeed = Tavik_Timers::s_uMilliSecondsSinceStart;
            PlayHUDSound(kSoundEMPStart);
        }
        return;
    }
    if (m_bEMPActive) {
        m_bEMPActive = false;
        m_fEMPOnsetTimer = 0.0f;
        PlayHUDSound(kSoundEMPEnd);
        // The whole HUD fades back in over a third of a second.
        m_fFade = 1.0f;
        m_fFadeSpeed = -s_fDefaultFadeSpeed;
    }
}

// A timer of 0.13125 gives (0.13125 - 0.09375) / 0.075 = 0.5. From 0.09375 down the result is held
// near 0.008, so the line keeps some height.
float KX_HUD::GetEMPCollapseScaleY(float onsetTimer) {
    return std::clamp((onsetTimer - kCollapseLine) / kCollapseSpan, 0.008f, 1.0f);
}

// Chooses the look from m_fEMPOnsetTimer: above 0.16875 the plain element or a stack of random
// layers, as m_bEMPFlicker says, and from there down the flattened tile.
void KX_HUD::RenderDistortedElement(const Tavik_Vector_2& position, uint32_t flags, KX_HUD_TILE normal,
                                    KX_HUD_TILE distorted1, KX_HUD_TILE distorted2) {
    const Tavik_Vector_2 unitScale(1.0f, 1.0f);
    Tavik_Vector_2 centred = position;
    uint32_t centredFlags = flags;
    KX_HUD_System::ConvertToCentreAlignedCoords(centred, normal, centredFlags, unitScale);
    Tavik_RGBA colour = m_xOutlineColour;
    const Tavik_RGBA radarColour = m_pxRadar != nullptr ? m_pxRadar->GetColour() : m_xOutlineColour;

    // Where the health bar's back sits relative to the weapon box, so it can follow the box.
    Tavik_Vector_2 boxCentre = position;
    uint32_t boxFlags = flags;
    Tavik_Vector_2 healthCentre = g_xHealthBGPos;
    uint32_t healthFlags = 0xA024;
    if (normal == kWeaponBoxTile) {
        KX_HUD_System::ConvertToCentreAlignedCoords(boxCentre, normal, boxFlags, unitScale);
        KX_HUD_System::ConvertToCentreAlignedCoords(healthCentre, kHealthBackTile, healthFlags, unitScale);
    }

    if (m_fEMPOnsetTimer > kCollapseStart) {
        if (!m_bEMPFlicker) {
            if (normal == kRadarTile) {
                colour = radarColour;
            }
            KX_HUD_System::RenderHUDTile(centred, normal, centredFlags, colour, 1.0f);
            if (normal == kWeaponBoxTile) {
                KX_HUD_System::RenderHUDTile(g_xHealthBGPos, kHealthBackTile, kHealthBackFlags, m_xOutlineColour,
                                             1.0f);
            }
            return;
        }
        // The seeded draws come in a fixed order, so the same generator state gives the same
        // layers. Adding, removing or swapping a draw changes all that follow it.
        Tavik_RandomGenerator& random = Tavik_Random::s_xSeededGenerator;
        const uint32_t layers = 2 + random.Step() % 3;
        for (uint32_t layer = 0; layer < layers; ++layer) {
            // Two to four layers run through distorted1, normal, distorted2 and distorted1 again,
            // so layer 1 is the normal tile whatever the count.
            const KX_HUD_TILE tile = layer % 3 == 0 ? distorted1 : (layer % 3 == 1 ? normal : distorted2);
            colour.a = m_xOutlineColour.a * (0.5f + 0.5f * NextFraction(random));
            float width = 0.0f;
            float height = 0.0f;
            if (!GetUsableTileSize(tile, width, height, false)) {
                continue;  // a layer without a usable size is skipped like a missing one
            }
            const float r1 = NextFraction(random);
            const float r2 = NextFraction(random);
            // The size changes by -3.25 to +15 units whatever the tile's size: a width of 100
            // gives a scale of 0.9675 to 1.15.
            Tavik_Vector_2 scale(1.0f - 3.25f / width + 18.25f * r2 / width, 1.0f - 3.25f / height + 18.25f * r1 / height);
            if (tile != normal && tile != kReticleDistorted && tile != kReticleDistorted2) {
                scale.x += 1.0f;
                scale.y += 1.0f;
            }
            const float angle = -0.1f + 0.2f * NextFraction(random);
            Tavik_Vector_2 at = position;
            uint32_t atFlags = flags;
            // Placed by the normal tile even for a distorted layer, so the layers share one centre
            // before the half-unit jitter.
            KX_HUD_System::ConvertToCentreAlignedCoords(at, normal, atFlags, unitScale);
            at.x += -0.5f + NextFraction(random);
            at.y += -0.5f + NextFraction(random);
            if (tile == kRadarTile) {
                colour.r = radarColour.r;
                colour.g = radarColour.g;
                colour.b = radarColour.b;
            }
            KX_HUD_System::RenderRotatedHUDTile(at, tile, atFlags, angle, colour, scale);
            if (normal == kWeaponBoxTile) {
                // The offset between the two centres is scaled, then rotated by the layer's angle,
                // so the health back moves with the box as one piece.
                const float dx = (healthCentre.x - boxCentre.x) * scale.x;
                const float dy = (healthCentre.y - boxCentre.y) * scale.y;
                const Tavik_Vector_2 healthAt(at.x + dx * std::cos(angle) - dy * std::sin(angle),
                                              at.y + dy * std::cos(angle) + dx * std::sin(angle));
                KX_HUD_System::RenderRotatedHUDTile(healthAt, kHealthBackTile, healthFlags, angle, colour, scale);
            }
        }
        return;
    }

    const Tavik_TiledTextureInfo* const info = KX_HUD_System::GetTileInfo(normal);
    if (info == nullptr) {
        return;
    }
    // Copied because the texture index may change below, while the tile's own entry has to stay as
    // it is for other draws.
    Tavik_TiledTextureInfo flattened = *info;
    Tavik_Vector_2 scale(1.0f, GetEMPCollapseScaleY(m_fEMPOnsetTimer));
    if (m_fEMPOnsetTimer < kShrinkStart) {
        // The height scale falls to 0.1 at a timer of 0.10125, already inside the shrinking phase.
        // From there the texture is dropped and the text colour takes over.
        if (scale.y <= 0.1f) {
            flattened.m_iTextureIndex = -1;
            colour = m_xTextColour;
            colour.a = m_xOutlineColour.a;
        }
        scale.x = std::clamp(m_fEMPOnsetTimer / kShrinkStart, 0.0f, 1.0f);
    }
    KX_HUD_System::RenderHUDTile(centred, &flattened, centredFlags, colour, scale);
    if (normal == kWeaponBoxTile) {
        const Tavik_TiledTextureInfo* const healthInfo = KX_HUD_System::GetTileInfo(kHealthBackTile);
        if (healthInfo != nullptr) {
            Tavik_TiledTextureInfo health = *healthInfo;
            if (scale.y <= 0.1f) {
                health.m_iTextureIndex = -1;
            }
            // The offset shrinks with the scale, so at a timer of 0.0625 a horizontal gap of 40
            // becomes 20 and both pieces close in on the box's centre.
            const Tavik_Vector_2 at(boxCentre.x + (healthCentre.x - boxCentre.x) * scale.x,
                                    boxCentre.y + (healthCentre.y - boxCentre.y) * scale.y);
            KX_HUD_System::RenderHUDTile(at, &health, healthFlags, colour, scale);
        }
    }
}
