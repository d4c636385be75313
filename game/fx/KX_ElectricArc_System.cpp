/*
 * Keeps a table of up to 32 live arcs, packed at the front, and updates them in one pass per call.
 * CreateArc allocates the table on first use and appends; each arc's Update then strikes beam
 * segments, flickers its light and sound and runs its life down, and the system removes it once
 * the life is exactly 0. Removal moves the last arc into the gap, so a table index does not
 * identify an arc over time, while its handle does.
 */
#include "game/fx/KX_ElectricArc_System.h"

#include <new>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/fx/KX_BeamTemplates.h"

KX_SFX_ElectricArc** KX_ElectricArc_System::s_ppxCurrentArcs = nullptr;
uint32_t KX_ElectricArc_System::s_uNumCurrentArcs = 0;
int32_t KX_ElectricArc_System::s_iNextHandle = 0;

namespace {

constexpr float kLightRange = 4.0f;
constexpr float kFlickerBaseRange = 3.0f;
constexpr float kFlickerRangeSpread = 2.0f;
constexpr float kCrackleOuterRadius = 20.0f;
constexpr float kCrackleInnerRadius = 5.0f;
constexpr float kCrackleVolume = 0.7f;
// Added to ELECTRIC_ARC_FIRST this covers templates 10 to 12, the last of the 13 in the table; a
// larger count would index past its end.
constexpr uint32_t kArcTemplateCount = 3;

Tavik_Vector_3 Middle(const Tavik_Vector_3& start, const Tavik_Vector_3& end) { return (start + end) * 0.5f; }

}  // namespace

KX_SFX_ElectricArc::KX_SFX_ElectricArc(const Tavik_Vector_3& start, const Tavik_Vector_3& end, int32_t handle,
                                       float life, bool withLight, bool withSound)
    : m_fLife(life), m_xStart(start), m_xEnd(end), m_iHandle(handle), m_bWithSound(withSound) {
    if (withLight) {
        m_pxLight = Tavik_Photon_System::CreatePhoton();
        // Without a photon the arc simply runs unlit, since Update and the destructor both test
        // the pointer.
        if (m_pxLight != nullptr) {
            m_pxLight->m_xPosition = Middle(start, end);
            m_pxLight->m_fRange = kLightRange;
            m_pxLight->m_fRed = 0.5f;
            m_pxLight->m_fGreen = 0.5f;
            m_pxLight->m_fBlue = 1.0f;
        }
    }
}

KX_SFX_ElectricArc::~KX_SFX_ElectricArc() {
    if (m_pxLight != nullptr) {
        Tavik_Photon_System::DestroyPhoton(m_pxLight);
        m_pxLight = nullptr;
    }
    if (m_iSoundHandle != -1) {
        Tavik_Sound_System::DestroySound(m_iSoundHandle);
    }
}

void KX_SFX_ElectricArc::Update() {
    const float step = Tavik_Timers::s_fGameTime;
    // One draw serves the segment's radius, the light's flicker and the crackle's volume.
    const float r = static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) / 2147483648.0f;
    // The timer is reset to the full interval rather than carrying the overshoot, so a call
    // strikes at most one segment: a step of 0.016 against 0.005 gives one, not three. A step of 0
    // strikes none.
    if (m_fStrikeTimer > 0.0f) {
        m_fStrikeTimer -= step;
        if (m_fStrikeTimer <= 0.0f) {
            const uint32_t kind = (Tavik_Random::s_xSeededGenerator.Step() >> 1) % kArcTemplateCount;
            const bool forwards = ((Tavik_Random::s_xSeededGenerator.Step() >> 1) & 1u) != 0;
            const Tavik_Vector_3& from = forwards ? m_xStart : m_xEnd;
            const Tavik_Vector_3& to = forwards ? m_xEnd : m_xStart;
            Tavik_Beam* const segment = Tavik_Beam_System::CreateBeam(
                from, to, &KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::ELECTRIC_ARC_FIRST + kind]);
            if (segment != nullptr) {
                // r from 0 to 1 gives a factor from 0.1 to about 0.43, the same at both ends of
                // the segment.
                segment->m_fNearRadiusFactor = segment->m_fFarRadiusFactor = 0.1f + r / 3.0f;
                segment->m_fLife = kSegmentLife;
            }
            m_fStrikeTimer = kStrikeInterval;
        }
    }
    if (m_pxLight != nullptr) {
        // While game time stands still the range holds its last value; otherwise it varies between
        // 3 and 5.
        if (step > 0.0f) {
            m_pxLight->m_fRange = kFlickerBaseRange + kFlickerRangeSpread * r;
        }
        m_pxLight->m_xPosition = Middle(m_xStart, m_xEnd);
    }
    if (m_fLife > 0.0f) {
        m_fLife -= step;
        // Clamping to exactly 0 matters because the system's Update tests for equality. A life
        // that began negative skips this block and so never reaches 0.
        if (m_fLife < 0.0f) {
            m_fLife = 0.0f;
        }
    }
    if (m_bWithSound) {
        const Tavik_Vector_3 middle = Middle(m_xStart, m_xEnd);
        // -1 means no sound yet. The first update starts the loop, and later ones set its volume,
        // between 0.35 and 0.7, and follow the moving ends.
        if (m_iSoundHandle == -1) {
            m_iSoundHandle =
                Tavik_Sound_System::PlayLoopingSound(kCrackleSound, &middle, kCrackleOuterRadius, kCrackleInnerRadius);
        } else {
            Tavik_Sound_System::SetSoundVolume(m_iSoundHandle, kCrackleVolume * (0.5f + 0.5f * r));
            Tavik_Sound_System::SetSoundPosition(m_iSoundHandle, middle, Tavik_Sound_System::s_b3dSoundEQDefault);
        }
    }
}

void KX_ElectricArc_System::Initialise() {
    s_uNumCurrentArcs = 0;
    // The pointer is dropped without freeing anything, so call this before the first arc is made
    // or after Reset.
    s_ppxCurrentArcs = nullptr;
}

void KX_ElectricArc_System::Reset() {
    if (s_ppxCurrentArcs != nullptr) {
        for (uint32_t index = 0; index < s_uNumCurrentArcs; ++index) {
            delete s_ppxCurrentArcs[index];
        }
        delete[] s_ppxCurrentArcs;
        s_ppxCurrentArcs = nullptr;
    }
    s_uNumCurrentArcs = 0;
}

void KX_ElectricArc_System::Shutdown() { Reset(); }

void KX_ElectricArc_System::Update() {
    for (uint32_t index = 0; index < s_uNumCurrentArcs;) {
        KX_SFX_ElectricArc* const arc = s_ppxCurrentArcs[index];
        arc->Update();
        // The test comes after the arc's own update, so an arc created with life 0 still gets one
        // update before it goes.
        if (arc->m_fLife == 0.0f) {
            // The last arc takes this place and is updated next, in this same pass.
            RemoveAt(index);
        } else {
            ++index;
        }
    }
}

int32_t KX_ElectricArc_System::CreateArc(const Tavik_Vector_3& start, const Tavik_Vector_3& end, float life,
                                         bool withLight, bool withSound) {
    // Reset frees the table, so the first arc after it allocates a new one. Entries from
    // s_uNumCurrentArcs on are not initialised here, and loops must stop at the count.
    if (s_ppxCurrentArcs == nullptr) {
        s_ppxCurrentArcs = new (std::nothrow) KX_SFX_ElectricArc*[kMaxArcs];
        if (s_ppxCurrentArcs == nullptr) {
            return -1;
        }
        s_uNumCurrentArcs = 0;
    }
    if (s_uNumCurrentArcs >= kMaxArcs) {
        return -1;
    }
    // The number is used up even if the allocation below fails, so handles may have gaps.
    const int32_t handle = s_iNextHandle++;
    KX_SFX_ElectricArc* const arc = new (std::nothrow) KX_SFX_ElectricArc(start, end, handle, life, withLight, withSound);
    if (arc == nullptr) {
        return -1;
    }
    s_ppxCurrentArcs[s_uNumCurrentArcs++] = arc;
    return handle;
}

// Fills the gap with the last arc: removing index 0 from A, B, C leaves C, B. The index must be
// below the count. For the last arc the entry is copied onto itself and then cleared.
void KX_ElectricArc_System::RemoveAt(uint32_t index) {
    delete s_ppxCurrentArcs[index];
    --s_uNumCurrentArcs;
    s_ppxCurrentArcs[index] = s_ppxCurrentArcs[s_uNumCurrentArcs];
    s_ppxCurrentArcs[s_uNumCurrentArcs] = nullptr;
}

void KX_ElectricArc_System::DestroyArc(int32_t handle) {
    for (uint32_t index = 0; s_ppxCurrentArcs != nullptr && index < s_uNumCurrentArcs; ++index) {
        if (s_ppxCurrentArcs[index]->m_iHandle == handle) {
            RemoveAt(index);
            return;
        }
    }
}

// The pointer is good only until the arc is removed, which Update does when its life ends, so
// owners should keep the handle and look it up again, expecting null.
KX_SFX_ElectricArc* KX_ElectricArc_System::GetArc(int32_t handle) {
    for (uint32_t index = 0; s_ppxCurrentArcs != nullptr && index < s_uNumCurrentArcs; ++index) {
        if (s_ppxCurrentArcs[index]->m_iHandle == handle) {
            return s_ppxCurrentArcs[index];
        }
    }
    return nullptr;
}
