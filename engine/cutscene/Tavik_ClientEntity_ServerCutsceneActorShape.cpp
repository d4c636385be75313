/*
 * Draws a single shape at the pose a server cutscene reports for it. HandleMessage feeds poses to
 * the shared ApplyPose, and Render copies the current pose into the shape instance just before
 * drawing it. The cutscene is consulted once, at construction.
 */
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorShape.h"

#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorShape.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

Tavik_ClientEntity_ServerCutsceneActorShape::Tavik_ClientEntity_ServerCutsceneActorShape(uint32_t cutsceneHash,
                                                                                         uint32_t shapeHash)
    : m_uCutsceneHash(cutsceneHash), m_uShapeHash(shapeHash) {
    m_usClassification = kClassification;
    // The cutscene is needed only for its module flag. When it is not loaded here the shape is
    // still set and drawn, just without that flag.
    const Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(cutsceneHash);
    m_xInstance.SetShape(shapeHash);
    if (cutscene != nullptr && (cutscene->GetFlags() & Tavik_Cutscene::kFlagIgnoreModuleLinking) != 0) {
        m_xInstance.AddFlags(Tavik_Shape_Instance::FLAG_IGNORE_MODULES);
    }
}

bool Tavik_ClientEntity_ServerCutsceneActorShape::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID == Tavik_Msg_ServerCutsceneActorShape::kMessageID) {
        Tavik_Msg_ServerCutsceneActorShape update;
        // A short message leaves the pose alone but is still reported as handled.
        if (Tavik_MessageData::Read(*message, update)) {
            ApplyPose(update.m_xPosition, update.m_xOrientation, message->m_fTime);
        }
        return true;
    }
    return Tavik_ClientEntity_ServerCutsceneActor::HandleMessage(message);
}

void Tavik_ClientEntity_ServerCutsceneActorShape::Render() {
    // While attached, the twin is drawn through the two-argument form, at the pose its caller
    // supplies.
    if (!m_bAttached) {
        Render(GetCurrentPosition(), GetCurrentOrientation());
    }
}

void Tavik_ClientEntity_ServerCutsceneActorShape::Render(const Tavik_Vector_3& position,
                                                         const Tavik_Matrix_3x3& orientation) {
    m_xInstance.SetNewPosAndOri(position, orientation);
    m_xInstance.Render(0);
}
