/*
 * Applies server pose updates to a client twin and leaves drawing to derived kinds, since both
 * Render forms here are empty. A pose message passes from HandleMessage through ApplyPose, which
 * drops it while the twin is attached; messages with other ids go on to the renderable entity.
 */
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActor.h"

#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

Tavik_ClientEntity_ServerCutsceneActor::Tavik_ClientEntity_ServerCutsceneActor() { DeleteInterpolator(); }

void Tavik_ClientEntity_ServerCutsceneActor::ApplyPose(const Tavik_Vector_3& position, const Tavik_Quat& orientation,
                                                       float time) {
    if (!m_bAttached) {
        ProcessNewPositionAndOrientationData(position, orientation, time);
    }
}

bool Tavik_ClientEntity_ServerCutsceneActor::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID == Tavik_Msg_ServerCutsceneActorCamera::kMessageID) {
        Tavik_Msg_ServerCutsceneActorCamera update;
        // A message too short to read changes nothing but still counts as handled, so the base
        // class does not see it.
        if (Tavik_MessageData::Read(*message, update)) {
            ApplyPose(update.m_xPosition, update.m_xOrientation, message->m_fTime);
        }
        return true;
    }
    return Tavik_Entity_Renderable::HandleMessage(message);
}

void Tavik_ClientEntity_ServerCutsceneActor::Render() {}

void Tavik_ClientEntity_ServerCutsceneActor::Render(const Tavik_Vector_3& /*position*/,
                                                    const Tavik_Matrix_3x3& /*orientation*/) {}
