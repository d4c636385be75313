/*
 * Fails the level once a set time passes, fades hierarchy actors by their distance to the cameras,
 * and slows a wreck's playback until it stands still. Each class adds its own step to one
 * per-frame call of its base: the two updates act after the base update, and the draw sets its
 * alpha before the base draws.
 */
#include "game/cutscene/KX_Cutscene_GameKinds.h"

#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Camera.h"

// ---- Train destruction ------------------------------------------------------------------------------------

void KX_Cutscene_TrainDestruction::Update(float step) {
    Tavik_Cutscene::Update(step);
    if (m_fLevelFailTime == kNoFailTime || Tavik_Timers::s_fServerAbsoluteTime < m_fLevelFailTime) {
        return;
    }
    // Only the machine that runs the server tells it; a client alone just forgets the time.
    if (Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr) {
        if (Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageLevelFailed, 0, 0, nullptr)) {
            message->m_uDestination = Tavik_Network::ROUTE_SERVER;
            message->m_uSource = Tavik_Cutscene_Actor::kNoGuid;
            message->m_uFlags |= Tavik_Message::kFlagReliable;
            Tavik_Network::Send(message, true, true);
        }
    }
    // Cleared whether or not a message could be created, so one set time is acted on at most once
    // and the early return above holds again from the next update.
    m_fLevelFailTime = kNoFailTime;
}

// ---- Short-range hierarchy ------------------------------------------------------------------------------

bool KX_ClientCutscene_Actor_ShortRangeHierarchy::GetRangeAlpha(float& alpha) const {
    // Larger than any distance that passes the range test, so with no active camera the result is
    // false and nothing is drawn.
    float nearest = 1.0e30f;
    const int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
    for (int32_t index = 0; index < cameras && index < static_cast<int32_t>(Tavik_Camera::kNumCameras); ++index) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(index));
        const Tavik_CameraData& camera = *Tavik_Camera::s_pxCurrentCamera;
        if (!camera.m_bActive) {
            continue;
        }
        const Tavik_Vector_3 offset = GetPosition() - camera.m_xPosition;
        const float squared = offset.Dot(offset);
        if (squared < nearest) {
            nearest = squared;
        }
    }
    if (nearest > kVisibleRangeSquared) {
        return false;
    }
    const float distance = nearest <= kZeroDistanceSquared ? 0.0f : std::sqrt(nearest);
    // At a distance of 9.4 the fade is 0.6; at 4 it is 6, which is capped to an alpha of 1.
    const float fade = kVisibleRange - distance;
    alpha = fade < 1.0f ? fade : 1.0f;
    return true;
}

void KX_ClientCutscene_Actor_ShortRangeHierarchy::Render() {
    float alpha = 1.0f;
    if (!GetRangeAlpha(alpha)) {
        return;
    }
    if (Tavik_Animation* const animation = GetAnimation()) {
        animation->SetAlpha(alpha, true);
    }
    Tavik_ClientCutscene_Actor_Hierarchy::Render();
}

// ---- Destroyed train ------------------------------------------------------------------------------------

KX_Cutscene_Actor_DestroyedTrain::KX_Cutscene_Actor_DestroyedTrain(Tavik_Cutscene* cutscene)
    : Tavik_ClientCutscene_Actor_Hierarchy(cutscene) {
    m_iKind = kKind;
}

void KX_Cutscene_Actor_DestroyedTrain::Update(float step) {
    Tavik_ClientCutscene_Actor_Hierarchy::Update(step * m_fSpeedFactor);
    if (m_fSpeedFactor > 0.0f) {
        // Falls by one for each second of game time: after half a second the factor is 2.5. The
        // clamp below keeps a long frame from leaving a negative factor, which would run the base
        // update backwards.
        m_fSpeedFactor -= Tavik_Timers::s_fGameTime;
        if (m_fSpeedFactor < 0.0f) {
            m_fSpeedFactor = 0.0f;
        }
    }
}
