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

    const Tavik_AdvancedLight_Settings& settings = record.m_xSettings;
    const float brightness = update.m_fBrightness;
    m_fOffTimeMin = settings.m_fOffTimeMin;
    m_fOffTimeMax = settings.m_fOffTimeMax;
    m_fOnTimeMin = settings.m_fOnTimeMin;
    m_fOnTimeMax = settings.m_fOnTimeMax;
    for (uint32_t component = 0; component < 3; ++component) {
        m_afFirstColour[component] = PhotonComponent(settings.m_afFirstColour[component], brightness);
        m_afSecondColour[component] = PhotonComponent(settings.m_afSecondColour[component], brightness);
    }
    m_fColourFadeToFirstA = settings.m_fColourFadeToFirstA;
    m_fColourFadeToFirstB = settings.m_fColourFadeToFirstB;
    m_fColourFadeToSecondA = settings.m_fColourFadeToSecondA;
    m_fColourFadeToSecondB = settings.m_fColourFadeToSecondB;
    m_fColourHoldAtSecondA = settings.m_fColourHoldAtSecondA;
    m_fColourHoldAtSecondB = settings.m_fColourHoldAtSecondB;
    m_fColourHoldAtFirstA = settings.m_fColourHoldAtFirstA;
    m_fColourHoldAtFirstB = settings.m_fColourHoldAtFirstB;
    m_fFirstRange = settings.m_fFirstRange;
    m_fSecondRange = settings.m_fSecondRange;
    m_fRangeFadeToSecondA = settings.m_fRangeFadeToSecondA;
    m_fRangeFadeToSecondB = settings.m_fRangeFadeToSecondB;
    m_fRangeFadeToFirstA = settings.m_fRangeFadeToFirstA;
    m_fRangeFadeToFirstB = settings.m_fRangeFadeToFirstB;
    m_fRangeHoldAtFirstA = settings.m_fRangeHoldAtFirstA;
    m_fRangeHoldAtFirstB = settings.m_fRangeHoldAtFirstB;
    m_fRangeHoldAtSecondA = settings.m_fRangeHoldAtSecondA;
    m_fRangeHoldAtSecondB = settings.m_fRangeHoldAtSecondB;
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
            m_fFlickerPhaseLength = DrawLength(m_fOffTimeMin, m_fOffTimeMax);
            SwitchPhoton(false);
        } else {
            m_fFlickerPhaseLength = DrawLength(m_fOnTimeMin, m_fOnTimeMax);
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
    if (AllNever(m_fColourHoldAtSecondA, m_fColourHoldAtSecondB, m_fColourHoldAtFirstA, m_fColourHoldAtFirstB)) {
        m_iColourState = kStateNoCycle;
        return;
    }
    if (m_iColourState == kStateNoCycle) {
        m_iColourState = kStateHoldAfterReturn;
    }
    m_fColourTimer += step;
    // Only a fade with a length of its own moves the colour; a length of 0 or -1 would give no share.
    if ((m_iColourState == kStateOutwardFade || m_iColourState == kStateReturnFade) && m_fColourPhaseLength > 0.0f) {
        const float share = FadeShare(m_fColourTimer, m_fColourPhaseLength);
        const float* const from = m_iColourState == kStateOutwardFade ? m_afSecondColour : m_afFirstColour;
        const float* const to = m_iColourState == kStateOutwardFade ? m_afFirstColour : m_afSecondColour;
        SetPhotonAndCoronaColour(from[0] + share * (to[0] - from[0]), from[1] + share * (to[1] - from[1]),
                                 from[2] + share * (to[2] - from[2]));
    }
    if (m_fColourTimer <= m_fColourPhaseLength || m_fColourPhaseLength == kNever) {
        return;
    }
    switch (m_iColourState) {
        case kStateReturnFade:
            m_iColourState = kStateHoldAfterReturn;
            m_fColourPhaseLength = DrawLength(m_fColourHoldAtSecondA, m_fColourHoldAtSecondB);
            break;
        case kStateOutwardFade:
            m_iColourState = kStateHoldAfterOutward;
            m_fColourPhaseLength = DrawLength(m_fColourHoldAtFirstA, m_fColourHoldAtFirstB);
            break;
        case kStateHoldAfterReturn:
            m_iColourState = kStateOutwardFade;
            m_fColourPhaseLength = DrawLength(m_fColourFadeToFirstB, m_fColourFadeToFirstA);
            break;
        default:
            // Without its repeat flag the cycle rests at the first colour for good.
            if ((m_uAdvancedFlags & kFlagColourCycleRepeats) == 0) {
                return;
            }
            m_iColourState = kStateReturnFade;
            m_fColourPhaseLength = DrawLength(m_fColourFadeToSecondB, m_fColourFadeToSecondA);
            break;
    }
    m_fColourTimer = 0.0f;
}

void Tavik_ClientEntity_AdvancedLight::UpdateRangeCycle(float step) {
    if (AllNever(m_fRangeHoldAtFirstA, m_fRangeHoldAtFirstB, m_fRangeHoldAtSecondA, m_fRangeHoldAtSecondB)) {
        m_iRangeState = kStateNoCycle;
        return;
    }
    if (m_iRangeState == kStateNoCycle) {
        m_iRangeState = kStateHoldAfterReturn;
    }
    m_fRangeTimer += step;
    if ((m_iRangeState == kStateOutwardFade || m_iRangeState == kStateReturnFade) && m_fRangePhaseLength > 0.0f) {
        const float share = FadeShare(m_fRangeTimer, m_fRangePhaseLength);
        m_pxPhoton->m_fRange = m_iRangeState == kStateOutwardFade
                                   ? m_fFirstRange + share * (m_fSecondRange - m_fFirstRange)
                                   : m_fSecondRange + share * (m_fFirstRange - m_fSecondRange);
    }
    if (m_fRangeTimer <= m_fRangePhaseLength || m_fRangePhaseLength == kNever) {
        return;
    }
    switch (m_iRangeState) {
        case kStateReturnFade:
            m_iRangeState = kStateHoldAfterReturn;
            m_fRangePhaseLength = DrawLength(m_fRangeHoldAtFirstA, m_fRangeHoldAtFirstB);
            break;
        case kStateOutwardFade:
            m_iRangeState = kStateHoldAfterOutward;
            m_fRangePhaseLength = DrawLength(m_fRangeHoldAtSecondA, m_fRangeHoldAtSecondB);
            break;
        case kStateHoldAfterReturn:
            m_iRangeState = kStateOutwardFade;
            m_fRangePhaseLength = DrawLength(m_fRangeFadeToSecondB, m_fRangeFadeToSecondA);
            break;
        default:
            if ((m_uAdvancedFlags & kFlagRangeCycleRepeats) == 0) {
                return;
            }
            m_iRangeState = kStateReturnFade;
            m_fRangePhaseLength = DrawLength(m_fRangeFadeToFirstB, m_fRangeFadeToFirstA);
            break;
    }
    m_fRangeTimer = 0.0f;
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
