#include "engine/entities/Tavik_ClientEntity_AdvancedLight.h"

#include <algorithm>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_Photon_System.h"

Tavik_Hashed_List<Tavik_ClientEntity_AdvancedLight> Tavik_ClientEntity_AdvancedLight::s_xList(32);

namespace {

using LightUpdate = Tavik_Message_DestructibleLight_ClientUpdate;

// As for the destructible light: a 0 to 255 colour at full brightness is half that on the photon.
float PhotonComponent(float colour, float brightness) { return colour * brightness / 255.0f * 0.5f; }
// A phase of this length never ends.
constexpr float kNever = -1.0f;

// A length between a and b (either may be the larger) by a fresh draw of the shared generator.
float DrawLength(float from, float to) { return from + (to - from) * Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// How far a fade is: the share of its phase that has run, at most all of it.
float FadeShare(float timer, float length) { return std::min(timer / length, 1.0f); }

bool AllNever(float a, float b, float c, float d) { return a == kNever && b == kNever && c == kNever && d == kNever; }

using Light = Tavik_ClientEntity_AdvancedLight;

// The colour and range cycles run the same round, each between its own two values: a hold after the
// return, the outward fade, a hold after it and, when the cycle repeats, the fade back. Each phase lasts
// between its two times (a fade's are drawn the other way round); with both holds never, no cycle runs.
struct CyclePhases {
    float outwardFadeA, outwardFadeB;
    float holdAfterOutwardA, holdAfterOutwardB;
    float returnFadeA, returnFadeB;
    float holdAfterReturnA, holdAfterReturnB;
};

// Advances one cycle by step; fade(share, outward) shows the value while a fade runs.
template <class Fade>
void AdvanceCycle(int32_t& state, float& timer, float& phaseLength, const CyclePhases& phases, bool repeats,
                  float step, Fade&& fade) {
    if (AllNever(phases.holdAfterReturnA, phases.holdAfterReturnB, phases.holdAfterOutwardA, phases.holdAfterOutwardB)) {
        state = Light::kStateNoCycle;
        return;
    }
    if (state == Light::kStateNoCycle) {
        state = Light::kStateHoldAfterReturn;
    }
    timer += step;
    // Only a fade with a length of its own moves the value; a length of 0 or -1 would give no share.
    if ((state == Light::kStateOutwardFade || state == Light::kStateReturnFade) && phaseLength > 0.0f) {
        fade(FadeShare(timer, phaseLength), state == Light::kStateOutwardFade);
    }
    if (timer <= phaseLength || phaseLength == kNever) {
        return;
    }
    switch (state) {
        case Light::kStateReturnFade:
            state = Light::kStateHoldAfterReturn;
            phaseLength = DrawLength(phases.holdAfterReturnA, phases.holdAfterReturnB);
            break;
        case Light::kStateOutwardFade:
            state = Light::kStateHoldAfterOutward;
            phaseLength = DrawLength(phases.holdAfterOutwardA, phases.holdAfterOutwardB);
            break;
        case Light::kStateHoldAfterReturn:
            state = Light::kStateOutwardFade;
            phaseLength = DrawLength(phases.outwardFadeB, phases.outwardFadeA);
            break;
        default:
            // Without its repeat flag the cycle rests at the end of the outward fade for good.
            if (!repeats) {
                return;
            }
            state = Light::kStateReturnFade;
            phaseLength = DrawLength(phases.returnFadeB, phases.returnFadeA);
            break;
    }
    timer = 0.0f;
}

}  // namespace

Tavik_ClientEntity_AdvancedLight::Tavik_ClientEntity_AdvancedLight() {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
}

Tavik_ClientEntity_AdvancedLight::~Tavik_ClientEntity_AdvancedLight() { s_xList.Remove(this); }

bool Tavik_ClientEntity_AdvancedLight::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == kMessageCreate) {
        Tavik_Msg_AdvancedLightCreate record;
        if (Tavik_PhysicalObjectMessages::ReadPayload(message, record)) {
            ApplyCreateRecord(record, message->m_fTime);
        }
        return true;
    }
    if (message->m_usID != kMessageClientUpdate) {
        return false;
    }
    LightUpdate update;
    if (!Tavik_PhysicalObjectMessages::ReadPayload(message, update)) {
        return true;
    }
    // While a cutscene drives the light it owns the body's pose and the switch.
    const bool drivenByCutscene = IsDrivenByCutscene();
    if (!drivenByCutscene) {
        ProcessClientUpdate(&update.m_xPhysical, message->m_fTime, true);
    }
    // Range and colour come from the update only while no cycle runs them.
    if (m_pxPhoton != nullptr) {
        if (m_iRangeState == kStateNoCycle) {
            m_pxPhoton->m_fRange = update.m_fRange;
        }
        if (m_iColourState == kStateNoCycle) {
            SetPhotonAndCoronaColour(PhotonComponent(update.m_afColour[0], update.m_fBrightness),
                                     PhotonComponent(update.m_afColour[1], update.m_fBrightness),
                                     PhotonComponent(update.m_afColour[2], update.m_fBrightness));
        }
    }
    if (!drivenByCutscene) {
        m_uAdvancedFlags = (update.m_ucAdvancedFlags & LightUpdate::kAdvancedActive) != 0
                               ? (m_uAdvancedFlags | kFlagActive)
                               : (m_uAdvancedFlags & ~kFlagActive);
    }
    return true;
}

void Tavik_ClientEntity_AdvancedLight::ApplyCreateRecord(const Tavik_Msg_AdvancedLightCreate& record, float time) {
    const LightUpdate& update = record.m_xUpdate;
    ProcessClientUpdate(&update.m_xPhysical, time, true);

    const float brightness = update.m_fBrightness;
    m_xSettings = record.m_xSettings;
    for (uint32_t component = 0; component < 3; ++component) {
        m_xSettings.m_afFirstColour[component] = PhotonComponent(m_xSettings.m_afFirstColour[component], brightness);
        m_xSettings.m_afSecondColour[component] = PhotonComponent(m_xSettings.m_afSecondColour[component], brightness);
    }
    m_uParentGuid = record.m_uParentGuid;
    m_xOffset = record.m_xOffset;
    m_uParentMarkerHash = record.m_uParentMarkerHash;
    m_uAdvancedFlags = (m_uAdvancedFlags & kFlagDrivenByCutscene) | (record.m_uAdvancedFlags & kAdvancedFlagMask);

    if (m_pxPhoton == nullptr) {
        m_pxPhoton = Tavik_Photon_System::CreatePhoton();
    }
    if (m_pxPhoton != nullptr) {
        Tavik_Photon& photon = *m_pxPhoton;
        photon.m_xPosition = update.m_xPhysical.m_xPosition;
        photon.m_fRange = update.m_fRange;
        photon.m_fRed = PhotonComponent(update.m_afColour[0], brightness);
        photon.m_fGreen = PhotonComponent(update.m_afColour[1], brightness);
        photon.m_fBlue = PhotonComponent(update.m_afColour[2], brightness);
        const auto setFlag = [&photon](uint32_t flag, bool set) {
            photon.m_uFlags = set ? (photon.m_uFlags | flag) : (photon.m_uFlags & ~flag);
        };
        setFlag(Tavik_Photon::FLAG_BOX, (update.m_ucLightFlags & LightUpdate::kLightPhotonConfinedToBox) != 0);
        photon.m_xBoundingBox = update.m_xPhotonBox;
        setFlag(Tavik_Photon::FLAG_NOT_FOR_LEVEL_GEOMETRY,
                (update.m_ucLightFlags & LightUpdate::kLightNotOnLevelGeometry) != 0);
    }
    UpdateCorona(&update);
}

void Tavik_ClientEntity_AdvancedLight::SwitchPhoton(bool on) {
    if (m_pxPhoton != nullptr) {
        m_pxPhoton->m_uFlags =
            on ? (m_pxPhoton->m_uFlags | Tavik_Photon::FLAG_ON) : (m_pxPhoton->m_uFlags & ~Tavik_Photon::FLAG_ON);
    }
    if (Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(m_iCoronaHandle)) {
        corona->m_uFlags = on ? (corona->m_uFlags & ~Tavik_Corona::FLAG_HIDDEN)
                              : (corona->m_uFlags | Tavik_Corona::FLAG_HIDDEN);
    }
}

// The destructible light's step (putting out a dead lamp) is not run here: the game light that joins the
// two shared bases runs each step once, this one first.
void Tavik_ClientEntity_AdvancedLight::Update() {
    if (IsDead() || IsDestroyed() || m_pxPhoton == nullptr) {
        return;
    }
    if (IsActive()) {
        const float step = Tavik_Timers::GetGameTimeSlice();
        UpdateFlicker(step);
        UpdateColourCycle(step);
        UpdateRangeCycle(step);
    } else {
        SwitchPhoton(false);
    }
    FollowParent();
    m_pxPhoton->m_xPosition = GetCurrentPosition();
}

void Tavik_ClientEntity_AdvancedLight::UpdateFlicker(float step) {
    const auto photonOn = [this] { return (m_pxPhoton->m_uFlags & Tavik_Photon::FLAG_ON) != 0; };
    if (!photonOn() && m_fFlickerPhaseLength == kNever) {
        SwitchPhoton(true);
    }
    m_fFlickerTimer += step;
    if (m_fFlickerTimer > m_fFlickerPhaseLength && m_fFlickerPhaseLength != kNever) {
        if (photonOn()) {
            m_fFlickerPhaseLength = DrawLength(m_xSettings.m_fOffTimeMin, m_xSettings.m_fOffTimeMax);
            SwitchPhoton(false);
        } else {
            m_fFlickerPhaseLength = DrawLength(m_xSettings.m_fOnTimeMin, m_xSettings.m_fOnTimeMax);
            SwitchPhoton(true);
        }
        m_fFlickerTimer = 0.0f;
    }
    // A light whose next phase never ends stays on: with the default times it never flickers at all.
    if (m_fFlickerPhaseLength == kNever) {
        SwitchPhoton(true);
    }
}

void Tavik_ClientEntity_AdvancedLight::UpdateColourCycle(float step) {
    const Tavik_AdvancedLight_Settings& settings = m_xSettings;
    const CyclePhases phases = {settings.m_fColourFadeToFirstA,  settings.m_fColourFadeToFirstB,
                                settings.m_fColourHoldAtFirstA,  settings.m_fColourHoldAtFirstB,
                                settings.m_fColourFadeToSecondA, settings.m_fColourFadeToSecondB,
                                settings.m_fColourHoldAtSecondA, settings.m_fColourHoldAtSecondB};
    // Outward runs from the second colour to the first.
    const auto fade = [this, &settings](float share, bool outward) {
        const float* const from = outward ? settings.m_afSecondColour : settings.m_afFirstColour;
        const float* const to = outward ? settings.m_afFirstColour : settings.m_afSecondColour;
        SetPhotonAndCoronaColour(from[0] + share * (to[0] - from[0]), from[1] + share * (to[1] - from[1]),
                                 from[2] + share * (to[2] - from[2]));
    };
    AdvanceCycle(m_iColourState, m_fColourTimer, m_fColourPhaseLength, phases,
                 (m_uAdvancedFlags & kFlagColourCycleRepeats) != 0, step, fade);
}

void Tavik_ClientEntity_AdvancedLight::UpdateRangeCycle(float step) {
    const Tavik_AdvancedLight_Settings& settings = m_xSettings;
    const CyclePhases phases = {settings.m_fRangeFadeToSecondA, settings.m_fRangeFadeToSecondB,
                                settings.m_fRangeHoldAtSecondA, settings.m_fRangeHoldAtSecondB,
                                settings.m_fRangeFadeToFirstA,  settings.m_fRangeFadeToFirstB,
                                settings.m_fRangeHoldAtFirstA,  settings.m_fRangeHoldAtFirstB};
    // Outward runs from the first range to the second.
    const auto fade = [this, &settings](float share, bool outward) {
        const float from = outward ? settings.m_fFirstRange : settings.m_fSecondRange;
        const float to = outward ? settings.m_fSecondRange : settings.m_fFirstRange;
        m_pxPhoton->m_fRange = from + share * (to - from);
    };
    AdvanceCycle(m_iRangeState, m_fRangeTimer, m_fRangePhaseLength, phases,
                 (m_uAdvancedFlags & kFlagRangeCycleRepeats) != 0, step, fade);
}

void Tavik_ClientEntity_AdvancedLight::FollowParent() {
    if (m_uParentGuid == kGuidNone) {
        return;
    }
    Tavik_ClientEntity_PhysicalObject* const parent = Tavik_ClientEntity_PhysicalObject::s_xList.FindObject(m_uParentGuid);
    // A light named as its own parent would creep by its offset every frame: it stays where it is.
    if (parent == nullptr || parent == static_cast<Tavik_ClientEntity_PhysicalObject*>(this)) {
        return;
    }
    const bool followOrientation = (m_uAdvancedFlags & kFlagFollowOrientation) != 0;
    Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
    if (m_uParentMarkerHash != 0) {
        Tavik_Vector_3 markerPosition;
        Tavik_Matrix_3x3 markerOrientation;
        if (parent->GetShapeInstance().GetMarkerLocationFromHash(m_uParentMarkerHash, &markerPosition,
                                                                 &markerOrientation)) {
            position = markerPosition;
            if (followOrientation) {
                orientation = markerOrientation;
            }
        }
    } else {
        const Tavik_Vector_3 parentPosition = parent->GetCurrentPosition();
        if (followOrientation) {
            const Tavik_Matrix_3x3 parentOrientation = parent->GetCurrentOrientation();
            position = parentPosition + parentOrientation * m_xOffset;
            orientation = parentOrientation;
        } else {
            position = parentPosition + m_xOffset;
        }
    }
    TeleportTo(position, orientation);
    m_xShapeInstance.SetNewPosAndOri(position, orientation);
    MoveCorona(position);
}

void Tavik_ClientEntity_AdvancedLight::ClientSideActivate(bool active) {
    m_uAdvancedFlags = active ? (m_uAdvancedFlags | kFlagActive) : (m_uAdvancedFlags & ~kFlagActive);
    SwitchPhoton(active);
}

void Tavik_ClientEntity_AdvancedLight::SetPositionAndOrientation(const Tavik_Vector_3& position,
                                                                 const Tavik_Matrix_3x3& orientation) {
    TeleportTo(position, orientation);
    m_xShapeInstance.SetNewPosAndOri(position, orientation);
    if (m_pxPhoton != nullptr) {
        m_pxPhoton->m_xPosition = position;
    }
    MoveCorona(position);
}

void Tavik_ClientEntity_AdvancedLight::SetDrivenByCutscene(bool driven) {
    m_uAdvancedFlags =
        driven ? (m_uAdvancedFlags | kFlagDrivenByCutscene) : (m_uAdvancedFlags & ~kFlagDrivenByCutscene);
}
