/*
 * Runs a fixed pool of beams that move, stretch and fade over time. Once ResetPool has run, the
 * pointer array is a permutation of the pool: entries below the active count are live and the rest
 * are free, so creation takes the first free entry and removal swaps with the last live one. Beams
 * come from CreateBeam directly or from a network message through HandleMessage; Update ages and
 * moves them, and Render does nothing while none is live. Initialise or Reset must come before the
 * first creation.
 */
#include "engine/fx/Tavik_Beam_System.h"

#include <cmath>
#include <initializer_list>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"

float Tavik_Beam_System::s_fEndEffectAngleTolerance{};
Tavik_Beam Tavik_Beam_System::s_axBeams[Tavik_Beam_System::kMaxBeams];
Tavik_Beam* Tavik_Beam_System::s_apxBeamPtrs[Tavik_Beam_System::kMaxBeams];
uint32_t Tavik_Beam_System::s_uNumActiveBeams = 0;
uint32_t Tavik_Beam_System::s_uNextBeamID = 1;
int32_t Tavik_Beam_System::s_iTiledTextureTextureID = -1;

namespace {

constexpr const char* kBeamTileFile = "graphics\\beams.tvkBE";
constexpr uint32_t kBeamTextureGroup = 1;

}  // namespace

void Tavik_Beam::SetPositions(const Tavik_Vector_3& start, const Tavik_Vector_3& direction, float length) {
    m_xStart = start;
    m_xDirection = direction;
    m_fLength = length;
}

// IDs restart at 1 because 0 marks a beam that is not live. An ID held from before a reset can
// match a new beam, so holders must drop theirs.
void Tavik_Beam_System::ResetPool() {
    for (uint32_t index = 0; index < kMaxBeams; ++index) {
        s_apxBeamPtrs[index] = &s_axBeams[index];
        s_axBeams[index].m_uID = 0;
    }
    s_uNumActiveBeams = 0;
    s_uNextBeamID = 1;
}

void Tavik_Beam_System::Initialise() {
    s_iTiledTextureTextureID = Tavik_Texture_Management::LoadTavikFileUsingResetGroup(kBeamTileFile, kBeamTextureGroup)
                                   ? Tavik_Texture_Management::GetLastAddedTexID()
                                   : -1;
    Project_Reset();
    ResetPool();
    Platform_Initialise();
    Project_Initialise();
}

void Tavik_Beam_System::Shutdown() {
    Project_Shutdown();
    Platform_Shutdown();
    ResetPool();
}

void Tavik_Beam_System::Reset() {
    Project_Reset();
    ResetPool();
}

Tavik_Beam* Tavik_Beam_System::CreateBeam(const Tavik_Vector_3& start, const Tavik_Vector_3& end,
                                          const Tavik_Beam_Template* beamTemplate) {
    // The template needs a resolved tile handle, so SetupTemplates has to run on it first;
    // HandleMessage resolves its own.
    if (s_uNumActiveBeams >= kMaxBeams || beamTemplate == nullptr || beamTemplate->m_iTileHandle == -1) {
        return nullptr;
    }
    const Tavik_Vector_3 span = end - start;
    const float lengthSquared = span.Dot(span);
    if (lengthSquared < kMinLengthSquared) {
        return nullptr;
    }
    Tavik_Beam* const beam = s_apxBeamPtrs[s_uNumActiveBeams++];
    const float length = std::sqrt(lengthSquared);
    beam->m_xStart = start;
    beam->m_xDirection = span * (1.0f / length);
    beam->m_fLength = length;
    beam->m_fNearRadiusFactor = 1.0f;
    beam->m_fFarRadiusFactor = 1.0f;
    beam->m_fSpeedFactor = 1.0f;
    beam->m_fNearAlphaFactor = 1.0f;
    beam->m_fFarAlphaFactor = 1.0f;
    beam->m_fLife = 1.0f;
    beam->m_fFadeRate = beamTemplate->m_fFadeRate;
    beam->m_fTimeslice = -1.0f;
    // Only the pointer is kept, so the template must outlive the beam.
    beam->m_pxTemplate = beamTemplate;
    beam->m_uID = s_uNextBeamID++;
    beam->m_ucFlag = 0;
    return beam;
}

void Tavik_Beam_System::Update() {
    for (uint32_t index = 0; index < s_uNumActiveBeams;) {
        Tavik_Beam* const beam = s_apxBeamPtrs[index];
        float step = Tavik_Timers::s_fGameTime;
        // A timeslice of 0 or more replaces the frame's step once, then returns to -1, which means
        // game time.
        if (beam->m_fTimeslice >= 0.0f) {
            step = beam->m_fTimeslice;
            beam->m_fTimeslice = -1.0f;
        }
        // Life starts at 1, so a fade rate of 0.5 ends the beam after about two seconds, and a
        // rate of 0 never fades it.
        beam->m_fLife -= beam->m_fFadeRate * step;
        if (beam->m_fLife <= 0.0f) {
            // The last live beam takes this place and is stepped next.
            --s_uNumActiveBeams;
            beam->m_uID = 0;
            s_apxBeamPtrs[index] = s_apxBeamPtrs[s_uNumActiveBeams];
            s_apxBeamPtrs[s_uNumActiveBeams] = beam;
            continue;
        }
        // The two ends move separately along the direction. With a speed factor of 1, a step of
        // 0.1, a near speed of 10 and a far speed of 30, the start advances 1 and the length grows
        // by 2, so the far end advances 3.
        const float nearMove = beam->m_fSpeedFactor * step * beam->m_pxTemplate->m_fNearSpeed;
        const float farMove = beam->m_fSpeedFactor * step * beam->m_pxTemplate->m_fFarSpeed;
        beam->m_xStart = beam->m_xStart + beam->m_xDirection * nearMove;
        beam->m_fLength += farMove - nearMove;
        ++index;
    }
}

void Tavik_Beam_System::DeallocateBeam(uint32_t id) {
    if (id == 0) {
        return;
    }
    for (uint32_t index = 0; index < s_uNumActiveBeams; ++index) {
        Tavik_Beam* const beam = s_apxBeamPtrs[index];
        if (beam->m_uID == id) {
            // Swapping keeps both pointers in the array. The order of live beams changes, so an
            // index is no lasting name for a beam; its ID is.
            --s_uNumActiveBeams;
            beam->m_uID = 0;
            s_apxBeamPtrs[index] = s_apxBeamPtrs[s_uNumActiveBeams];
            s_apxBeamPtrs[s_uNumActiveBeams] = beam;
            return;
        }
    }
}

Tavik_Beam* Tavik_Beam_System::GetBeamByID(uint32_t id) {
    if (id == 0) {
        return nullptr;
    }
    for (uint32_t index = 0; index < s_uNumActiveBeams; ++index) {
        if (s_apxBeamPtrs[index]->m_uID == id) {
            return s_apxBeamPtrs[index];
        }
    }
    return nullptr;
}

void Tavik_Beam_System::SetTimesliceForBeam(uint32_t id, float seconds) {
    Tavik_Beam* const beam = GetBeamByID(id);
    if (beam == nullptr) {
        return;
    }
    // The -1 marker has to be cleared before adding: calls with 0.02 and 0.03 then give one step
    // of 0.05, where -1 + 0.05 would stay negative and be ignored.
    if (beam->m_fTimeslice < 0.0f) {
        beam->m_fTimeslice = 0.0f;
    }
    beam->m_fTimeslice += seconds;
}

void Tavik_Beam_System::HandleMessage(const Tavik_Message* message) {
    Tavik_Msg_Beam payload;
    if (message == nullptr || message->m_usID != Tavik_Msg_Beam::kMessageID ||
        !Tavik_MessageData::Read(*message, payload)) {
        return;
    }
    // The sent handle is another machine's index: only the tile hash names the tile here.
    payload.m_xTemplate.m_iTileHandle = Tavik_TiledTextureManagement::GetHandleOfTile(payload.m_xTemplate.m_uTileHash);
    Tavik_Beam* const beam = CreateBeam(payload.m_xStart, payload.m_xEnd, &payload.m_xTemplate);
    if (beam == nullptr) {
        return;
    }
    // The beam still points at the local payload here, so it must get its own copy of the template
    // and be pointed at that before this returns.
    beam->m_xOwnedTemplate = payload.m_xTemplate;
    beam->m_pxTemplate = &beam->m_xOwnedTemplate;
    // A positive rate in the message overrides the template's, which CreateBeam has already
    // applied.
    if (payload.m_fFadeRate > 0.0f) {
        beam->m_fFadeRate = payload.m_fFadeRate;
    }
}

void Tavik_Beam_System::SetupTemplates(Tavik_Beam_Template* templates, uint32_t count) {
    if (templates == nullptr) {
        return;
    }
    for (uint32_t index = 0; index < count; ++index) {
        templates[index].m_iTileHandle = Tavik_TiledTextureManagement::GetHandleOfTile(templates[index].m_uTileHash);
    }
}

void Tavik_Beam_System::Render() {
    if (s_uNumActiveBeams == 0) {
        return;
    }
    Platform_RenderStart();
    Platform_Render();
    Platform_RenderEnd();
}
