/*
 * Picks one fog volume per frame and mixes its fog with the base fog. Each volume's Update
 * measures the camera's distance and passes a blend to Report, which keeps the strongest in static
 * members shared by the class. ApplyFogSettings then compares that winner with the last one
 * applied and sets the engine fog if either blend or GUID differs. The order matters: ResetLevel
 * before new volumes are constructed, the volumes' updates next, ApplyFogSettings after them.
 */
#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Fog.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Stands for no winner. ResetLevel puts it in both GUID members, so ApplyFogSettings returns at
// once until a volume reports.
constexpr uint32_t kNoVolume = 999;

// Strength 1 gives the volume's value and 0 the base's. With volume 100, base 200 and strength
// 0.25 the result is 25 + 150 = 175.
float Blend(float volume, float base, float strength) { return strength * volume + (1.0f - strength) * base; }

}  // namespace

KX_ClientEntity_DistanceFogVolume::FogSettings KX_ClientEntity_DistanceFogVolume::s_xInitialFogSettings;
float KX_ClientEntity_DistanceFogVolume::s_fHighestLerp = 0.0f;
uint32_t KX_ClientEntity_DistanceFogVolume::s_uFogFrameStamp = 0;
uint32_t KX_ClientEntity_DistanceFogVolume::s_uGuidWithHighestLerp = kNoVolume;
float KX_ClientEntity_DistanceFogVolume::s_fLastHighestLerp = 0.0f;
uint32_t KX_ClientEntity_DistanceFogVolume::s_uLastGuidWithHighestLerp = kNoVolume;
Tavik_Hashed_List<KX_ClientEntity_DistanceFogVolume> KX_ClientEntity_DistanceFogVolume::s_xList(4);

KX_ClientEntity_DistanceFogVolume::KX_ClientEntity_DistanceFogVolume(uint32_t guid, Tavik_Chunk_Stream& data)
    : Tavik_Entity_Client(guid) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
    AddToUpdateableList();
    if (!Tavik_FieldList::Read(data, m_xData)) {
        data.SetError();
    }
    // Taken before any volume has applied its fog.
    s_xInitialFogSettings.m_afColour[0] = Tavik_Fog::s_xFogColour.r;
    s_xInitialFogSettings.m_afColour[1] = Tavik_Fog::s_xFogColour.g;
    s_xInitialFogSettings.m_afColour[2] = Tavik_Fog::s_xFogColour.b;
    // These settings are shared, so each volume constructed overwrites them with the engine's fog
    // at that moment. That is why ResetLevel restores the base fog first.
    s_xInitialFogSettings.m_fNearPlane = Tavik_Fog::s_fFogNearPlane;
    s_xInitialFogSettings.m_fFarPlane = Tavik_Fog::s_fFogFarPlane;
    s_xInitialFogSettings.m_fValueAtFarPlane = Tavik_Fog::s_fFogValueAtFarPlane;
    s_xInitialFogSettings.m_fSkyboxFogBlendFactor = Tavik_Fog::s_fSkyboxFogBlendFactor;
}

KX_ClientEntity_DistanceFogVolume::~KX_ClientEntity_DistanceFogVolume() {
    RemoveFromUpdateableList();
    s_xList.Remove(this);
}

KX_ClientEntity_DistanceFogVolume* KX_ClientEntity_DistanceFogVolume::CreateFromChunkBuffer(uint32_t guid,
                                                                                            Tavik_Chunk_Stream& data) {
    KX_ClientEntity_DistanceFogVolume* const volume = new (std::nothrow) KX_ClientEntity_DistanceFogVolume(guid, data);
    if (volume == nullptr) {
        data.SetError();
        return nullptr;
    }
    // The constructor can't return a failure, so the stream's error state carries it. Deleting the
    // volume also takes it off both lists.
    if (data.IsInError()) {
        delete volume;
        return nullptr;
    }
    return volume;
}

float KX_ClientEntity_DistanceFogVolume::GetBlendAt(const Tavik_Vector_3& camera) const {
    const float inner = m_xData.m_fInnerRadius;
    const float outer = m_xData.m_fOuterRadius;
    const float span = outer - inner;
    // Equal radii leave no fade band and would divide by zero, so the blend is full. Update asks
    // only for cameras inside the outer radius.
    if (span == 0.0f) {
        return 1.0f;
    }
    const float distance = (camera - m_xData.m_xCentre).Length();
    // Falls linearly from 1 at the inner radius to 0 at the outer. With radii 10 and 30, distance
    // 15 gives 1 - 5/20 = 0.75; distance 5 gives 1.25, clamped to 1.
    const float blend = 1.0f - (distance - inner) / span;
    return blend < 0.0f ? 0.0f : (blend > 1.0f ? 1.0f : blend);
}

void KX_ClientEntity_DistanceFogVolume::Update() {
    const Tavik_CameraData* const camera = Tavik_Camera::s_pxCurrentCamera;
    if (camera == nullptr) {
        return;
    }
    const Tavik_Vector_3 offset = camera->m_xPosition - m_xData.m_xCentre;
    const float outer = m_xData.m_fOuterRadius;
    // Compares squared lengths, which needs no square root. A camera exactly on the outer radius
    // counts as outside.
    if (offset.Dot(offset) < outer * outer) {
        Report(GetBlendAt(camera->m_xPosition));
        m_bInside = true;
    } else if (m_bInside) {
        // Leaving fades the fog out even when no other volume reports.
        Report(0.0f);
        m_bInside = false;
    }
}

void KX_ClientEntity_DistanceFogVolume::Report(float blend) const {
    const uint32_t frame = Tavik_Timers::s_uFrameNumber;
    // The frame's first report always replaces the stored one, even with a lower blend, so the fog
    // can weaken from frame to frame. After 0.8 last frame, reports of 0.3 and 0.5 leave 0.5.
    // Later reports must be strictly greater to win.
    if (s_uFogFrameStamp != frame) {
        s_uFogFrameStamp = frame;
    } else if (!(blend > s_fHighestLerp)) {
        return;
    }
    s_fHighestLerp = blend;
    s_uGuidWithHighestLerp = GetGuid();
}

void KX_ClientEntity_DistanceFogVolume::SetFog(const FogSettings& settings) {
    Tavik_Fog::SetFogColour(settings.m_afColour[0], settings.m_afColour[1], settings.m_afColour[2]);
    Tavik_Fog::SetFogNearPlane(settings.m_fNearPlane);
    Tavik_Fog::SetFogFarPlane(settings.m_fFarPlane);
    Tavik_Fog::SetFogValueAtFarPlane(settings.m_fValueAtFarPlane);
    Tavik_Fog::SetSkyboxFogBlendFactor(settings.m_fSkyboxFogBlendFactor);
}

void KX_ClientEntity_DistanceFogVolume::ApplyFogSettings() {
    // When no volume reports in a frame, the stored winner is unchanged and this returns. The fog
    // therefore holds its last blend, and a volume must report 0.0 on leaving to bring the base
    // back.
    if (s_fHighestLerp == s_fLastHighestLerp && s_uGuidWithHighestLerp == s_uLastGuidWithHighestLerp) {
        return;
    }
    s_fLastHighestLerp = s_fHighestLerp;
    s_uLastGuidWithHighestLerp = s_uGuidWithHighestLerp;
    // The winner is kept as a GUID and looked up here, so a volume deleted since its report is
    // simply not found and the engine fog stays as it was.
    const KX_ClientEntity_DistanceFogVolume* const volume = s_xList.FindObject(s_uGuidWithHighestLerp);
    if (volume == nullptr) {
        return;
    }
    const float t = s_fHighestLerp;
    const KX_DistanceFogVolumeData& fog = volume->m_xData;
    const FogSettings& base = s_xInitialFogSettings;
    FogSettings blended;
    for (int component = 0; component < 3; ++component) {
        blended.m_afColour[component] = Blend(fog.m_afColour[component], base.m_afColour[component], t);
    }
    blended.m_fNearPlane = Blend(fog.m_fNearPlane, base.m_fNearPlane, t);
    blended.m_fFarPlane = Blend(fog.m_fFarPlane, base.m_fFarPlane, t);
    blended.m_fValueAtFarPlane = Blend(fog.m_fValueAtFarPlane, base.m_fValueAtFarPlane, t);
    blended.m_fSkyboxFogBlendFactor = Blend(fog.m_fSkyboxFogBlendFactor, base.m_fSkyboxFogBlendFactor, t);
    SetFog(blended);
}

void KX_ClientEntity_DistanceFogVolume::ResetLevel() {
    // A blend of 0.0 already is the base fog; anything else would be taken for the next level's base.
    if (s_uLastGuidWithHighestLerp != kNoVolume && s_fLastHighestLerp != 0.0f) {
        SetFog(s_xInitialFogSettings);
    }
    // Cleared after the test above, which needs the last applied values. With the last blend at
    // 0.0 and no last GUID, the new level's first report counts as a change.
    s_fHighestLerp = 0.0f;
    s_uFogFrameStamp = 0;
    s_uGuidWithHighestLerp = kNoVolume;
    s_fLastHighestLerp = 0.0f;
    s_uLastGuidWithHighestLerp = kNoVolume;
}
